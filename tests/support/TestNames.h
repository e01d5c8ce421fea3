#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace brelk::testing {

/// A parameterized case's description as a test name: letters and digits stay, every run of other
/// characters becomes one '_' ("directory beyond the file" -> "directory_beyond_the_file").
inline std::string testName(std::string_view text)
{
    std::string name;
    for (const char c : text)
    {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "_" : name;
}

/// The shortest text that reads back as `value` ("2.9", "-3e+09", "inf").
inline std::string shortestText(double value)
{
    char text[32];
    for (int precision = 1; precision <= 17; ++precision)
    {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

/// The shortest text that reads back as the float `value` ("0.0015", not the double's digits).
inline std::string shortestText(float value)
{
    char text[32];
    for (int precision = 1; precision <= 9; ++precision)
    {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

/// A number as a test name: "-2.5" -> "minus2_5", "3e+09" -> "3e09".
template <typename Number>
std::string numberName(Number value)
{
    const std::string text = shortestText(value);
    std::string name;
    for (const char c : text)
    {
        if (c == '-')
            name += "minus";
        else if (c == '.')
            name += '_';
        else if (c != '+')
            name += c;
    }
    return name;
}

} // namespace brelk::testing
