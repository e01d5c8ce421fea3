#pragma once

#include <bkf/QZPackValue.h>

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace bkf {

/// Reads a binary dictionary (see QZPackHashWriter) back into a value tree. Damaged data fails with
/// std::logic_error (std::length_error for a negative array count); nothing is returned then.
class QZPackHashReader
{
public:
    /// Hashes and arrays nested deeper than this are refused.
    static constexpr int MaxDepth = 1000;

    /// Reads a complete dictionary from `input`, which must be seekable and positioned at 0.
    static QZPackValue read(std::istream& input);
    /// Reads the dictionary stored in a file.
    static QZPackValue load(const std::filesystem::path& path);

private:
    explicit QZPackHashReader(std::istream& input);

    void readOffsets();
    QZPackValue readHash();
    QZPackValue readValue();
    std::string readString(unsigned index);

    std::uint8_t readByte();
    std::uint32_t readUInt32();
    std::int32_t readCount(std::int64_t minBytesPerItem);
    void enter();

    std::istream& m_input;
    std::vector<std::uint32_t> m_offsets;
    std::int64_t m_length{0};
    int m_depth{0};
};

} // namespace bkf
