#pragma once

#include <bkf/QZPackValue.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bk {

/// The private preferences ("earnedAchievements" and whatever the scripts keep across runs): a store
/// read from and written to "save.dat", a sealed file under the private key
/// (`EngineSettings::getPrivateKey`, the built-in key while no settings are published).
class AchievementManager
{
public:
    /// Replaces the store with the file's content. A file that cannot be read or opened (too short, not
    /// a whole number of blocks, a padding byte outside 1 to 8) logs a warning and empties the store.
    /// The checksum is not tested.
    void load(const std::filesystem::path& path);
    /// The same for sealed bytes; `name` names them in warnings.
    void open(std::vector<char> bytes, const std::string& name);

    /// Writes the store as preference lines, sealed, through a temporary file; a failure is logged and
    /// leaves the old file. The result tells whether the file was written.
    bool save(const std::filesystem::path& path) const;
    /// The sealed bytes of the store, stamped with the current time.
    [[nodiscard]] std::vector<char> seal() const;

    /// A copy of the stored value; null when the key is absent.
    [[nodiscard]] bkf::QZPackValue getPrivatePreference(const std::string& key) const;
    void setPrivatePreference(const std::string& key, const bkf::QZPackValue& value);

private:
    bkf::QZPackValue m_store;
};

} // namespace bk
