#pragma once

// The layout of the binary dictionary that the reader and the writer share: the byte that opens
// the string offset table, the offset that ends it, and the type bytes (the value kinds' numbers).

#include <bkf/QZPackValue.h>

#include <cstdint>

namespace bkf::QZPackDictionaryFormat {

inline constexpr std::uint8_t TableMarker = 7;
inline constexpr std::uint32_t TableEnd = 0xFFFFFFFF;

/// The type byte of a kind of value.
constexpr std::uint8_t typeByte(detail::QZPackValueType type)
{
    return static_cast<std::uint8_t>(type);
}

/// The 32-bit word stored little-endian at `bytes`.
inline std::uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace bkf::QZPackDictionaryFormat
