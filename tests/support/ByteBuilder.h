#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brelk::testing {

/// Builds byte strings by hand for format fixtures: little-endian numbers and raw bytes.
class ByteBuilder
{
public:
    ByteBuilder& u8(std::uint8_t value)
    {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    ByteBuilder& u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    ByteBuilder& i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
    ByteBuilder& raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    /// A string followed by its zero byte.
    ByteBuilder& cstr(const std::string& text)
    {
        m_bytes += text;
        m_bytes.push_back('\0');
        return *this;
    }

    const std::string& str() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

/// A binary dictionary assembled from an encoded tree and its strings (in index order): signature,
/// zero word, string table offset, tree, string data, marker 7, offsets, end marker.
inline std::string makeDictionary(const std::string& tree, const std::vector<std::string>& strings)
{
    ByteBuilder data;
    data.u32(0x04030201).u32(0);
    std::uint32_t position = static_cast<std::uint32_t>(12 + tree.size());
    std::uint32_t tableOffset = position;
    for (const auto& s : strings)
        tableOffset += static_cast<std::uint32_t>(s.size()) + 1;
    data.u32(tableOffset).raw(tree);
    for (const auto& s : strings)
        data.cstr(s);
    data.u8(7);
    for (const auto& s : strings)
    {
        data.u32(position);
        position += static_cast<std::uint32_t>(s.size()) + 1;
    }
    data.u32(0xFFFFFFFF);
    return data.str();
}

} // namespace brelk::testing
