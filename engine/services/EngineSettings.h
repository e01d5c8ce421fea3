#pragma once

#include "services/BTEACrypto.h"

#include <bkf/QZPack.h>
#include <bkf/QZPackValue.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace bk {

/// Where the game's data lives and the source of every asset: a loose file of the name in the working
/// directory overrides the packs, else the first mounted pack holding the name answers.
class EngineSettings
{
public:
    using Packs = std::vector<std::unique_ptr<bkf::QZPack>>;

    EngineSettings();
    ~EngineSettings();
    EngineSettings(const EngineSettings&) = delete;
    EngineSettings& operator=(const EngineSettings&) = delete;

    /// The preference "devPath" when it is not empty, else the working directory; read at every call.
    [[nodiscard]] std::filesystem::path getPath() const;

    /// Reads the key file of the data path, then mounts every regular file of the data path whose
    /// extension begins with ".qzpack", in directory order. A pack that cannot be opened is skipped with
    /// a warning. A data path that cannot be listed throws std::filesystem::filesystem_error.
    void loadPacks();

    /// A loose regular file of the name opens in the working directory, or a mounted pack holds it.
    [[nodiscard]] bool hasEntry(const std::string& name) const;
    /// The loose file's bytes, else the first pack's entry (followed by one NUL byte); else throws
    /// std::logic_error "File '<name>' not found in qzpack files.".
    [[nodiscard]] std::vector<char> readBuffer(const std::string& name) const;
    /// The first pack's entry read as a binary dictionary (packs only); else the not-found error.
    [[nodiscard]] bkf::QZPackValue readEntry(const std::string& name) const;

    /// The mounted packs in mount order (lookup order).
    [[nodiscard]] const Packs& getPacks() const { return m_packs; }

    /// The key of savegame files and of the private preferences file "save.dat": built-in values unless
    /// the data path's key file names others ("savegameKey", "privateKey").
    [[nodiscard]] const CipherKey& getSavegameKey() const { return m_savegameKey; }
    [[nodiscard]] const CipherKey& getPrivateKey() const { return m_privateKey; }

    /// The built-in keys.
    [[nodiscard]] static CipherKey defaultSavegameKey();
    [[nodiscard]] static CipherKey defaultPrivateKey();

private:
    Packs m_packs;
    CipherKey m_savegameKey;
    CipherKey m_privateKey;
};

/// Throws std::logic_error "File '" + name + "' not found in qzpack files.".
[[noreturn]] void throwEntryNotFound(const std::string& name);

} // namespace bk
