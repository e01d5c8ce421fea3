/*
 * Writes pack key files for tests. keyFileText prints a QZPackKey's table as hex and its numeric
 * fields as JSON members, writeKeyFile stores that text as QZPackKey.json in a folder, and
 * otherPackKey builds a second key.
 */
#include "KeyFileWriter.h"

#include "PackWriter.h"

#include <cstdio>

namespace brelk::testing {

std::string keyFileText(const bkf::QZPackKey& key, const std::string& savegameKey, const std::string& privateKey,
                        const std::string& extra)
{
    std::string table;
    for (const auto byte : key.table)
    {
        char digits[3];
        // Each table byte becomes two lowercase hex digits; the 3-char buffer holds both digits
        // and the terminator.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        table += digits;
    }
    std::string text = "{\n";
    text += "  \"table\": \"" + table + "\",\n";
    text += "  \"chainMask\": " + std::to_string(key.chainMask) + ",\n";
    text += "  \"step\": " + std::to_string(key.step) + ",\n";
    text += "  \"step2\": " + std::to_string(key.step2) + ",\n";
    text += "  \"pairMask\": " + std::to_string(key.pairMask) + ",\n";
    // An empty sealed-file key leaves its member out entirely rather than writing an empty string.
    if (!savegameKey.empty())
        text += "  \"savegameKey\": \"" + savegameKey + "\",\n";
    if (!privateKey.empty())
        text += "  \"privateKey\": \"" + privateKey + "\",\n";
    text += extra;
    text += "}\n";
    return text;
}

void writeKeyFile(const std::filesystem::path& folder, const bkf::QZPackKey& key, const std::string& savegameKey,
                  const std::string& privateKey, const std::string& extra)
{
    PackWriter::writeFile(folder / "QZPackKey.json", keyFileText(key, savegameKey, privateKey, extra));
}

bkf::QZPackKey otherPackKey()
{
    bkf::QZPackKey key;
    for (std::size_t i = 0; i < key.table.size(); ++i)
        key.table[i] = static_cast<std::uint8_t>(0x11 * i + 7);
    key.chainMask = 0x21;
    key.step = 0x35;
    key.step2 = 0x49;
    key.pairMask = 0x0C;
    return key;
}

} // namespace brelk::testing
