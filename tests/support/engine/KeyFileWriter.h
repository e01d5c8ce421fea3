#pragma once

#include <bkf/QZPack.h>

#include <filesystem>
#include <string>

namespace brelk::testing {

/// The text of a "QZPackKey.json" naming a pack key and, when not empty, the two sealed-file keys
/// (32 hexadecimal digits each). `extra` is appended as it stands (more members, damage).
std::string keyFileText(const bkf::QZPackKey& key, const std::string& savegameKey = {},
                        const std::string& privateKey = {}, const std::string& extra = {});

/// Writes that text as "QZPackKey.json" in the folder.
void writeKeyFile(const std::filesystem::path& folder, const bkf::QZPackKey& key,
                  const std::string& savegameKey = {}, const std::string& privateKey = {},
                  const std::string& extra = {});

/// A pack key unlike the built-in one, for packs that only open with their key file.
bkf::QZPackKey otherPackKey();

} // namespace brelk::testing
