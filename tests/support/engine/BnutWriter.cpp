/*
 * Produces ".bnut" script data by XORing text with a 4096-byte table. The writer stores the result
 * into a pack entry or a file, and builds seeded tables and their hex form for key files.
 */
#include "BnutWriter.h"

#include <scripting/BnutTable.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>

namespace brelk::testing {

BnutWriter::BnutWriter() : m_table(bk::BnutTable::standIn()) {}

std::string BnutWriter::scramble(const std::string& text) const
{
    std::string bytes = text;
    // The start index depends on the text's length: a 300-byte script starts at table index 44.
    // XOR with the same table and start reverses it.
    std::size_t k = text.size() % 256;
    for (auto& byte : bytes)
    {
        byte = static_cast<char>(static_cast<std::uint8_t>(byte) ^ m_table[k]);
        // Wraps at 4096, the table size, not at 256.
        k = (k + 1) % m_table.size();
    }
    return bytes;
}

void BnutWriter::addTo(PackWriter& pack, const std::string& name, const std::string& text) const
{
    // The unanchored regex replaces every ".nut" in the name, not only a trailing one.
    pack.add(std::regex_replace(name, std::regex("\\.nut"), ".bnut"), scramble(text));
}

void BnutWriter::writeFile(const std::filesystem::path& path, const std::string& text) const
{
    PackWriter::writeFile(path, scramble(text));
}

BnutWriter::Table BnutWriter::makeTable(std::uint32_t seed)
{
    Table table{};
    // OR-ing in 1 makes the state odd, so seeds 0 and 1 give the same table.
    std::uint32_t state = seed | 1u;
    for (auto& byte : table)
    {
        state = state * 1664525u + 1013904223u;
        // Each byte is the top 8 bits of the next state.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return table;
}

std::string BnutWriter::keyFileMember(const Table& table)
{
    std::string text = "\"bnutTable\": \"";
    char digits[3];
    for (auto byte : table)
    {
        // `digits` holds two hex digits plus the terminator, so 4096 bytes become 8192 digits.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
        text += digits;
    }
    return text + "\"";
}

} // namespace brelk::testing
