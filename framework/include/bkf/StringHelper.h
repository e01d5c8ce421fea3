#pragma once

#include <string>

namespace bkf {

/// Conversions between UTF-8 text and wide strings of one code point per element.
class StringHelper
{
public:
    /// Decodes UTF-8; invalid bytes throw std::range_error, a sequence cut off at the end is dropped.
    static std::wstring towstring(const std::string& text);
    /// Encodes code points as UTF-8; a value above U+10FFFF throws std::range_error.
    static std::string tostring(const std::wstring& text);
};

} // namespace bkf
