/*
 * Turns a preference store into its line text, one "key: value" line per hash entry.
 * toPreferenceLines walks the entries and skips those with no line form. It quotes keys unless
 * isBareWord accepts them, and renders doubles through toPreferenceNumber, which rewrites any
 * exponent form from printf's %g with expandExponent.
 */
#include "services/PreferenceLines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace bk {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isBareWord(std::string_view key)
{
    // An empty key is not bare, so it is written as two double quotes.
    if (key.empty())
        return false;
    for (const char c : key)
    {
        if (!isAsciiLetter(c))
            return false;
    }
    return true;
}

/// "1.23457e-05" -> "0.0000123457", "1e+20" -> "100000000000000000000.0".
std::string expandExponent(std::string_view text)
{
    std::string sign;
    if (!text.empty() && text.front() == '-')
    {
        sign = "-";
        text.remove_prefix(1);
    }
    const std::size_t e = text.find_first_of("eE");
    std::string digits;
    for (const char c : text.substr(0, e))
    {
        if (c != '.')
            digits += c;
    }
    // Trace "1.5e+06": digits "15", exponent 6, point 7, so the second branch gives "15", five
    // zeros and ".0", which is "1500000.0".
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int point = exponent + 1; // digits before the decimal point
    // For "1e-05" the point is -4, so four zeros follow "0." before the digits, giving "0.00001".
    if (point <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    if (static_cast<std::size_t>(point) >= digits.size())
        return sign + digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
    return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

} // namespace

std::string toPreferenceNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    const std::string_view view(text);
    if (view.find('e') == std::string_view::npos)
        return std::string(view);
    return expandExponent(view);
}

std::string toPreferenceLines(const bkf::QZPackValue& store)
{
    std::string lines;
    for (const auto& entry : bkf::detail::HashIterator(store))
    {
        const std::string& key = entry.key();
        // The two-character string_view carries the NUL, where a plain C string literal would end.
        if (key.find_first_of(std::string_view("\"\0", 2)) != std::string::npos)
            continue;
        const bkf::QZPackValue& value = entry.value();
        std::string text;
        if (value.isString())
        {
            const std::string string = value.getString();
            // A value such as ab"cd is written as "ab", with the cut part dropped.
            text = '"' + string.substr(0, string.find_first_of(std::string_view("\"\0", 2))) + '"';
        }
        else if (value.isInteger())
            text = std::to_string(value.getInt());
        else if (value.isDouble())
            text = toPreferenceNumber(value.getDouble());
        else
            continue;
        if (isBareWord(key))
            lines += key;
        else
            lines += '"' + key + '"';
        lines += ": ";
        lines += text;
        lines += '\n';
    }
    return lines;
}

} // namespace bk
