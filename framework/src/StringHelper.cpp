#include <bkf/StringHelper.h>

#include <codecvt>
#include <locale>

// The standard UTF-8 converter is deprecated since C++17 but remains the converter these texts are
// defined by; silence the deprecation for this file only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace bkf {

namespace {

using Converter = std::wstring_convert<std::codecvt_utf8<wchar_t>, wchar_t>;

} // namespace

std::wstring StringHelper::towstring(const std::string& text)
{
    Converter converter;
    return converter.from_bytes(text);
}

std::string StringHelper::tostring(const std::wstring& text)
{
    Converter converter;
    return converter.to_bytes(text);
}

} // namespace bkf

#pragma GCC diagnostic pop
