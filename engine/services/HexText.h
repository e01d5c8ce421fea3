#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bk {

/// Reads exactly `count` bytes written as 2 * `count` hexadecimal digits (either case, nothing else);
/// false, with `bytes` undefined, for any other text.
bool parseHexBytes(std::string_view hex, std::uint8_t* bytes, std::size_t count);

} // namespace bk
