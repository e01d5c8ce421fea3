#pragma once

#include "services/BTEACrypto.h"

#include <bkf/QZPackValue.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bk {

/// Writes and reads savegame files: the savegame tree as a binary dictionary, zero-filled to a fixed
/// payload of 500000 bytes, sealed under the savegame key (`EngineSettings::getSavegameKey`, the
/// built-in key while no settings are published).
class SavegameManager
{
public:
    static constexpr std::size_t PayloadSize = 500000;
    static constexpr std::size_t FileSize = PayloadSize + 16;

    /// The checksum of the first `length` bytes.
    [[nodiscard]] static int computeHash(const std::vector<char>& bytes, std::size_t length);

    /// Writes the savegame file through a temporary file. A tree that is no hash or whose dictionary is
    /// larger than the payload is refused; every failure is logged and leaves the old file. The result
    /// tells whether the file was written; `reason` (when given) gets why it was not, in words for the
    /// player ("its file cannot be written (Permission denied)").
    static bool saveGame(const std::filesystem::path& path, const bkf::QZPackValue& tree,
                         std::string* reason = nullptr);
    /// The tree of a savegame file, or null after the warning "Invalid savegame: {}" (a missing, damaged,
    /// too large or foreign file).
    [[nodiscard]] static bkf::QZPackValue loadGame(const std::filesystem::path& path);

    /// The sealed bytes of a tree; nothing (after logging why, and telling `reason` when given) when it
    /// cannot be sealed.
    [[nodiscard]] static std::optional<std::vector<char>> sealGame(const bkf::QZPackValue& tree,
                                                                   const CipherKey& key,
                                                                   std::string* reason = nullptr);
    /// The tree of sealed bytes; null after the warning "Invalid savegame: {}" with `name`.
    [[nodiscard]] static bkf::QZPackValue openGame(std::vector<char> bytes, const CipherKey& key,
                                                   const std::string& name);

    /// The savegame key in force.
    [[nodiscard]] static CipherKey currentKey();
};

} // namespace bk
