#pragma once

// Writes game scripts as ".bnut" data: the script's bytes XORed with a 4096-byte table from index
// (length mod 256) on, wrapping at the table's end. Packs get the result as an entry, loose files as
// a file of their own; "QZPackKey.json" carries a table of the test's choice as hexadecimal digits.

#include <PackWriter.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace brelk::testing {

class BnutWriter
{
public:
    using Table = std::array<std::uint8_t, 4096>;

    /// Scrambles with the engine's built-in table.
    BnutWriter();
    explicit BnutWriter(const Table& table) : m_table(table) {}

    /// The script text scrambled.
    std::string scramble(const std::string& text) const;

    /// Adds the script to a pack under `name` with ".bnut" in place of ".nut" (every occurrence).
    void addTo(PackWriter& pack, const std::string& name, const std::string& text) const;

    /// Writes the scrambled script to a file.
    void writeFile(const std::filesystem::path& path, const std::string& text) const;

    /// A table made of a seed, for tests that hand the engine a table of their own.
    static Table makeTable(std::uint32_t seed);

    /// The member "bnutTable" of a key file: the table as 8192 hexadecimal digits, quoted.
    static std::string keyFileMember(const Table& table);

    const Table& table() const { return m_table; }

private:
    Table m_table;
};

} // namespace brelk::testing
