/*
 * Parses a binary dictionary laid out as a 4-byte signature, a little-endian string-table offset
 * at byte 8, the root hash from byte 12, and a table listing where each NUL-terminated string
 * starts. read checks the signature and loads the whole offset table into m_offsets first. It then
 * seeks to byte 12 and descends through readHash and readValue, which resolve every key and scalar
 * by index through readString. Each hash and array is framed by its type byte at both ends.
 * m_depth caps nesting, and readCount refuses counts the remaining data cannot hold.
 */
#include <bkf/QZPackHashReader.h>

#include "QZPackDictionaryFormat.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bkf {

namespace {

using QZPackDictionaryFormat::readLittleEndian32;
using QZPackDictionaryFormat::TableEnd;
using QZPackDictionaryFormat::TableMarker;
using QZPackDictionaryFormat::typeByte;
using detail::QZPackValueType;

constexpr std::uint8_t HashType = typeByte(QZPackValueType::Hash);
constexpr std::uint8_t ArrayType = typeByte(QZPackValueType::Array);

[[noreturn]] void truncated()
{
    throw std::logic_error("QZPack dictionary truncated");
}

} // namespace

QZPackHashReader::QZPackHashReader(std::istream& input) : m_input(input) {}

QZPackValue QZPackHashReader::read(std::istream& input)
{
    QZPackHashReader reader(input);
    unsigned char signature[4] = {};
    input.read(reinterpret_cast<char*>(signature), sizeof signature);
    // A stream shorter than four bytes fails the gcount test, so it is reported as a bad signature
    // rather than read as zeros.
    if (input.gcount() != 4 || readLittleEndian32(signature) != 0x04030201)
        throw std::logic_error("QZPack directory signature incorrect");
    // The offsets must be loaded before any key is read, because every string is looked up by
    // index in m_offsets.
    reader.readOffsets();
    // Reading the table can leave error flags set, and seekg does nothing on a failed stream, so
    // they are cleared first.
    input.clear();
    input.seekg(12);
    return reader.readHash();
}

QZPackValue QZPackHashReader::load(const std::filesystem::path& path)
{
    // If the file cannot be opened, read gets no bytes and throws the signature error.
    std::ifstream input(path, std::ios::binary);
    return read(input);
}

void QZPackHashReader::readOffsets()
{
    m_input.clear();
    m_input.seekg(8);
    unsigned char bytes[4] = {};
    m_input.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // Data too short to hold the offset counts as an offset of 0, which the range test refuses.
    const std::uint32_t tableOffset = m_input.gcount() == 4 ? readLittleEndian32(bytes) : 0;
    m_input.clear();
    m_input.seekg(0, std::ios::end);
    m_length = static_cast<std::int64_t>(m_input.tellg());
    // The table must start after the 12-byte header and leave room for its marker plus one word.
    // For a length of 20, offsets 12 to 15 pass; at 15, exactly four bytes follow the marker.
    if (!(11 < static_cast<std::int64_t>(tableOffset) && static_cast<std::int64_t>(tableOffset) < m_length - 4))
        throw std::logic_error("QZPack plo out of range");

    m_input.seekg(tableOffset);
    if (readByte() != TableMarker)
        throw std::logic_error("QZPack cannot find plo");

    // The table runs from here to its end marker; read what is left of the data at once and scan it.
    const auto available = static_cast<std::size_t>(m_length - tableOffset - 1);
    std::vector<unsigned char> table(available);
    m_input.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(available));
    const auto got = static_cast<std::size_t>(m_input.gcount());
    // A trailing piece shorter than four bytes is ignored; running out before TableEnd means the
    // table has no terminator.
    for (std::size_t i = 0; i + 4 <= got; i += 4)
    {
        const std::uint32_t offset = readLittleEndian32(&table[i]);
        if (offset == TableEnd)
            return;
        m_offsets.push_back(offset);
    }
    throw std::logic_error("QZPack string table unterminated");
}

void QZPackHashReader::enter()
{
    // A reader is used for a single parse, so a throw that skips the matching decrement leaves
    // nothing behind.
    if (++m_depth > MaxDepth)
        throw std::logic_error("QZPack dictionary nested too deeply");
}

QZPackValue QZPackHashReader::readHash()
{
    if (readByte() != HashType)
        throw std::logic_error("trying to parse a non-hash");
    enter();
    // Each member needs at least a key index and a type byte.
    const std::int32_t count = readCount(5);
    QZPackValue result(detail::QZPackValueType::Hash);
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The key is resolved before the value is parsed, because readString restores the cursor
        // to just after the index.
        std::string key = readString(readUInt32());
        result[key] = readValue();
    }
    // The closing type byte must follow the last member; a count that is too small fails here.
    if (readByte() != HashType)
        throw std::logic_error("unterminated hash");
    --m_depth;
    return result;
}

QZPackValue QZPackHashReader::readValue()
{
    const std::uint8_t type = readByte();
    switch (type)
    {
    case typeByte(QZPackValueType::Null):
        return QZPackValue();
    case HashType:
        // Steps back over the type byte just read, because readHash checks the opening byte
        // itself.
        m_input.seekg(-1, std::ios::cur);
        return readHash();
    case ArrayType:
    {
        enter();
        // Each element needs at least its type byte, so the bound is one byte per item.
        const std::int32_t count = readCount(1);
        QZPackValue result(detail::QZPackValueType::Array);
        for (std::int32_t i = 0; i < count; ++i)
            result.push_back(readValue());
        if (readByte() != ArrayType)
            throw std::logic_error("unterminated array");
        --m_depth;
        return result;
    }
    case typeByte(QZPackValueType::String):
        return QZPackValue(readString(readUInt32()));
    case typeByte(QZPackValueType::Integer):
    {
        const std::string text = readString(readUInt32());
        const long number = std::strtol(text.c_str(), nullptr, 10);
        // Integers are stored as decimal text and wrap through 32 bits: where long is 64 bits,
        // "4294967295" becomes -1. Text that does not parse gives 0.
        return QZPackValue(static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(number))));
    }
    case typeByte(QZPackValueType::Double):
    {
        const std::string text = readString(readUInt32());
        // Text that does not parse gives 0.0.
        return QZPackValue(std::strtod(text.c_str(), nullptr));
    }
    default:
        throw std::logic_error(std::string("Not Implemented: value type ") + static_cast<char>(type));
    }
}

std::string QZPackHashReader::readString(unsigned index)
{
    if (index >= m_offsets.size())
        throw std::logic_error("QZPack string index out of range");
    const std::uint32_t offset = m_offsets[index];
    // Bounding the offset by the data length keeps the seek inside the data.
    if (static_cast<std::int64_t>(offset) >= m_length)
        throw std::logic_error("QZPack string offset out of range");

    // The structure cursor is saved and restored, so strings can be fetched in the middle of
    // parsing a container.
    const auto position = m_input.tellg();
    m_input.seekg(offset);
    std::string result;
    std::getline(m_input, result, '\0');
    // If getline reaches the end without finding a NUL, it sets eofbit, so good() fails.
    if (!m_input.good())
        throw std::logic_error("QZPack string unterminated");
    m_input.seekg(position);
    return result;
}

std::uint8_t QZPackHashReader::readByte()
{
    const auto c = m_input.get();
    if (c == std::char_traits<char>::eof())
        truncated();
    return static_cast<std::uint8_t>(c);
}

std::uint32_t QZPackHashReader::readUInt32()
{
    unsigned char bytes[4];
    m_input.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (m_input.gcount() != 4)
        truncated();
    return readLittleEndian32(bytes);
}

std::int32_t QZPackHashReader::readCount(std::int64_t minBytesPerItem)
{
    const auto count = static_cast<std::int32_t>(readUInt32());
    // The sign of the count decides the outcome: arrays, the only callers passing 1, reject a
    // negative count, while hashes treat it as empty and still need their closing byte.
    if (count < 0)
    {
        if (minBytesPerItem == 1)
            throw std::length_error("QZPack negative array count");
        return 0; // a hash with a negative count is empty
    }
    const std::int64_t remaining = m_length - static_cast<std::int64_t>(m_input.tellg());
    // The product is taken in 64 bits: a count of 2^31-1 times 5 would overflow 32 bits.
    if (static_cast<std::int64_t>(count) * minBytesPerItem > remaining)
        throw std::logic_error("QZPack count larger than the data");
    return count;
}

} // namespace bkf
