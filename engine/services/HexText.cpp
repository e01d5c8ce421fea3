/*
 * Decodes fixed-length hexadecimal text into bytes, two digits per byte, with the high digit
 * first.
 */
#include "services/HexText.h"

namespace bk {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseHexBytes(std::string_view hex, std::uint8_t* bytes, std::size_t count)
{
    // Any length other than exactly two digits per byte is refused, for example 31 digits for 16
    // bytes.
    if (hex.size() != 2 * count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
    {
        const int high = hexDigit(hex[2 * i]);
        const int low = hexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For example, the digits 'a' and '3' give 10 << 4 | 3 = 0xa3.
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

} // namespace bk
