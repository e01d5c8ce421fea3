#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace bk {

/// The 4096-byte table with which game scripts are scrambled in the data packs (".bnut" entries).
/// A script's bytes are XORed with consecutive table bytes, starting at the index given by the
/// script's length modulo 256 and wrapping at the end of the table; the same pass unscrambles.
///
/// The table is a key: it comes from the optional member "bnutTable" (8192 hexadecimal digits) of
/// "QZPackKey.json" in the data path, otherwise from a built-in stand-in. It is never logged.
class BnutTable
{
public:
    static constexpr std::size_t Size = 4096;
    using Bytes = std::array<std::uint8_t, Size>;

    /// The built-in stand-in table.
    BnutTable();
    explicit BnutTable(const Bytes& bytes) : m_bytes(bytes) {}

    /// The stand-in table's bytes (what packs written without a key file are scrambled with).
    static const Bytes& standIn();

    /// The member of the key file that holds the table.
    static constexpr const char* MemberName = "bnutTable";

    /// The table of the key file in `folder` (the data path): the stand-in when the file or its member
    /// is absent; a member that is not 8192 hexadecimal digits is reported by name (never by value)
    /// and gives the stand-in too.
    static BnutTable fromKeyFile(const std::filesystem::path& folder);

    /// XORs `size` bytes with the table, starting at table index `length % 256`, where `length` is
    /// the script's length without any added zero byte.
    void apply(char* data, std::size_t size, std::size_t length) const;

    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

} // namespace bk
