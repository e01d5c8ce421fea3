/*
 * Serialises a hash value into the layout the reader parses: a header of signature, a zero word
 * and a placeholder table offset, then the root hash, the strings and the offset table. Every key
 * and scalar is written as an index into m_strings, which stores each distinct text once and
 * numbers texts in first-use order. After the structure is written, the strings are emitted in
 * index order, their offsets are listed, and the header's third word is patched by seeking back.
 * Offsets come from tellp, so they match the reader's positions only when writing starts at stream
 * position 0.
 */
#include <bkf/QZPackHashWriter.h>

#include "QZPackDictionaryFormat.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace bkf {

namespace {

using QZPackDictionaryFormat::typeByte;
using detail::QZPackValueType;

void putType(std::ostream& stream, QZPackValueType type)
{
    stream.put(static_cast<char>(typeByte(type)));
}

void writeUInt32(std::ostream& stream, std::uint32_t value)
{
    // The low byte goes first, which is the little-endian order the reader decodes.
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    stream.write(bytes, sizeof bytes);
}

void writeInt32(std::ostream& stream, std::int32_t value)
{
    writeUInt32(stream, static_cast<std::uint32_t>(value));
}

template<typename T>
std::string toText(T value)
{
    std::ostringstream text;
    // This uses default stream formatting, which keeps six significant digits for doubles, so
    // 0.1234567 is stored as "0.123457".
    text << value;
    return text.str();
}

} // namespace

void QZPackHashWriter::write(const QZPackValue& value, std::ostream& stream)
{
    if (!value.isHash())
        throw std::logic_error("trying to write a non-hash");

    QZPackHashWriter writer;
    writeUInt32(stream, 0x04030201);
    writeUInt32(stream, 0);
    writeUInt32(stream, 0); // string table offset, filled in below
    writer.writeHash(value, stream);

    // Indices run from 0 without gaps because m_index grows only on a new text, so every slot is
    // filled. The pointers stay valid since the map is not changed again.
    std::vector<const std::string*> byIndex(writer.m_strings.size());
    for (const auto& [text, index] : writer.m_strings)
        byIndex[static_cast<std::size_t>(index)] = &text;

    // The first string starts right after the root hash.
    auto position = static_cast<std::uint32_t>(stream.tellp());
    for (const auto* text : byIndex)
    {
        stream.write(text->data(), static_cast<std::streamsize>(text->size()));
        stream.put('\0');
    }

    const auto tableOffset = static_cast<std::uint32_t>(stream.tellp());
    stream.put(static_cast<char>(QZPackDictionaryFormat::TableMarker));
    for (const auto* text : byIndex)
    {
        writeUInt32(stream, position);
        // Each string takes its length plus its NUL: "a" and "bc" written from 100 get offsets 100
        // and 102.
        position += static_cast<std::uint32_t>(text->size()) + 1;
    }
    writeUInt32(stream, QZPackDictionaryFormat::TableEnd);

    // The table's position is known only now, so the third header word is overwritten in place.
    stream.seekp(8);
    writeUInt32(stream, tableOffset);
    // Returns to the end so that later writes append instead of overwriting the header.
    stream.seekp(0, std::ios::end);
}

void QZPackHashWriter::writeHash(const QZPackValue& value, std::ostream& stream)
{
    if (!value.isHash())
        throw std::logic_error("trying to write a non-hash");
    putType(stream, QZPackValueType::Hash);
    writeInt32(stream, static_cast<std::int32_t>(value.size()));
    // Each member is written as a key index followed by the value's own type byte and payload.
    for (const auto& member : detail::HashIterator(value))
    {
        writeString(member.key(), stream);
        writeValue(member.value(), stream);
    }
    putType(stream, QZPackValueType::Hash);
}

void QZPackHashWriter::writeArray(const QZPackValue& value, std::ostream& stream)
{
    if (!value.isArray())
        throw std::logic_error("trying to write a non-array");
    putType(stream, QZPackValueType::Array);
    writeInt32(stream, static_cast<std::int32_t>(value.size()));
    for (const auto& element : value)
        writeValue(element, stream);
    putType(stream, QZPackValueType::Array);
}

void QZPackHashWriter::writeValue(const QZPackValue& value, std::ostream& stream)
{
    switch (value.type())
    {
    case detail::QZPackValueType::Hash:
        writeHash(value, stream);
        break;
    case detail::QZPackValueType::Array:
        writeArray(value, stream);
        break;
    case detail::QZPackValueType::String:
        putType(stream, QZPackValueType::String);
        writeString(value.getString(), stream);
        break;
    case detail::QZPackValueType::Integer:
        putType(stream, QZPackValueType::Integer);
        writeString(toText(value.getInt()), stream);
        break;
    case detail::QZPackValueType::Double:
        putType(stream, QZPackValueType::Double);
        writeString(toText(value.getDouble()), stream);
        break;
    // Any other kind, including null, is written as a lone Null type byte with no payload.
    default:
        putType(stream, QZPackValueType::Null);
        break;
    }
}

void QZPackHashWriter::writeString(const std::string& value, std::ostream& stream)
{
    // Repeated texts share one index: the key "x" used twice is stored once and written as the
    // same number both times.
    auto it = m_strings.find(value);
    if (it == m_strings.end())
        it = m_strings.emplace(value, m_index++).first;
    writeUInt32(stream, static_cast<std::uint32_t>(it->second));
}

} // namespace bkf
