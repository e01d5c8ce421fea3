/*
 * Small shared helpers: saturating number conversions, string replacement and upper-casing,
 * language-dependent paths, line reading from pack streams, UTF-8 decoding, plane geometry, facing
 * mapping, and parsers for points, polygons, rectangles, colours and pack values. getShownLanguage
 * reads the text database and preferences through the Locator, and checkLanguage builds on it.
 * Numbers go through strtol or strtof, so trailing characters are ignored and text without a
 * number reads as 0.
 */
#include "services/Util.h"

#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/TextDatabase.h"

#include <bkf/StringHelper.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <stdexcept>
#include <utility>

namespace bk {

namespace {

/// strtol (base 10) of the text at `start`, saturated to the int range.
int readInt(const std::string& text, std::size_t start)
{
    // strtol itself stops at the long range; "99999999999" still gives the int maximum.
    return saturateToInt(std::strtol(text.c_str() + start, nullptr, 10));
}

template <typename String>
void replaceAllIn(String& text, const String& from, const String& to)
{
    // An empty pattern is handled apart: find would match it again at the same place and never
    // advance.
    if (from.empty())
    {
        // the empty text is found before every character and at the end
        if (to.empty())
            return;
        String result;
        // The exact result size: "ab" with "-" gives "-a-b-", 2 × 2 + 1 characters.
        result.reserve(text.size() * (to.size() + 1) + to.size());
        for (const auto c : text)
        {
            result += to;
            result += c;
        }
        result += to;
        text = std::move(result);
        return;
    }
    // built in one pass into a new text: replacing in place would move the rest at every hit
    std::size_t position = text.find(from);
    if (position == String::npos)
        return;
    String result;
    result.reserve(text.size());
    std::size_t copied = 0;
    // Each search starts after the last hit, so inserted text is never searched: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (; position != String::npos; position = text.find(from, copied))
    {
        result.append(text, copied, position - copied);
        result += to;
        copied = position + from.size();
    }
    result.append(text, copied, String::npos);
    text = std::move(result);
}

} // namespace

int saturateToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

/// A float truncated toward zero and saturated to the int range; NaN gives 0.
int truncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The int maximum rounds up to 2^31 as a float, so >= catches every float the cast could not
    // hold; below that the cast truncates toward zero, -2.9 giving -2.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

std::string str_toupper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    replaceAllIn(text, from, to);
}

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    replaceAllIn(text, from, to);
}

void removeFirstParenthesis(std::wstring& text)
{
    // Only text opening with "(" is touched: "(sad) Hello" becomes " Hello", and without any ")"
    // nothing changes.
    if (text.size() < 2 || text.front() != L'(')
        return;
    const std::size_t close = text.find(L')');
    if (close != std::wstring::npos)
        text.erase(0, close + 1);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string getShownLanguage()
{
    // The loaded table's language wins over the user preference, which wins over the default; an
    // empty language counts as no table loaded.
    if (const auto* pTexts = Locator<TextDatabase>::get(); pTexts != nullptr && !pTexts->getLanguage().empty())
        return pTexts->getLanguage();
    if (const auto* pPreferences = Locator<Preferences>::get())
        return pPreferences->getUserPreference(PreferenceNames::Language, PreferenceDefaultValues::Language);
    return PreferenceDefaultValues::Language;
}

void checkLanguage(std::string& path)
{
    const std::string language = getShownLanguage();
    // "Intro_en" with language "de" becomes "Intro_de".
    if (endsWith(path, "_en"))
    {
        path.replace(path.size() - 3, 3, "_" + language);
        return;
    }
    // Otherwise "_en" right before a three-character extension: "Intro_en.ogg" ('.' at 8, "_en" at
    // 5 of 12) becomes "Intro_de.ogg".
    if (path.size() >= 8 && path[path.size() - 4] == '.' && path.compare(path.size() - 7, 3, "_en") == 0)
        path.replace(path.size() - 7, 3, "_" + language);
}

bool getLine(bkf::QZPackBufferStream& stream, std::string& line)
{
    line.clear();
    // The LF or NUL ending a line is consumed but not stored; a CR stays in the line.
    while (stream.tell() < stream.getLength())
    {
        char c = 0;
        stream.read(&c, 1);
        if (c == '\0' || c == '\n')
            break;
        line += c;
    }
    // True only while bytes remain, so the last line comes with false and must still be used: "ab"
    // and "ab\n" both give "ab" and false.
    return stream.tell() < stream.getLength();
}

bool getLine(bkf::QZPackBufferStream& stream, std::wstring& line)
{
    std::string bytes;
    const bool more = getLine(stream, bytes);
    line = towstring(bytes);
    return more;
}

bool decodeUtf8(std::string_view text, std::wstring& out)
{
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto c1 = static_cast<unsigned char>(text[i]);
        if (c1 < 0x80)
        {
            out.push_back(static_cast<wchar_t>(c1));
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (c1 < 0xC2)
            return false; // a continuation byte, or an overlong two-byte form
        if (c1 < 0xE0)
        {
            length = 2;
            codePoint = c1 & 0x1Fu;
        }
        else if (c1 < 0xF0)
        {
            length = 3;
            codePoint = c1 & 0x0Fu;
        }
        else if (c1 < 0xF5)
        {
            // F0..F4 lead four-byte forms; a lead byte from F5 up would pass U+10FFFF.
            length = 4;
            codePoint = c1 & 0x07u;
        }
        else
            return false;
        if (i + length > text.size())
            return true; // a sequence cut off at the end is dropped, whatever its bytes
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            if (k == 1 && ((c1 == 0xE0 && c < 0xA0) || (c1 == 0xF0 && c < 0x90) || (c1 == 0xF4 && c >= 0x90)))
                return false; // overlong, or beyond U+10FFFF
            // Each continuation byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
            codePoint = codePoint << 6 | (c & 0x3Fu);
        }
        out.push_back(static_cast<wchar_t>(codePoint));
        i += length;
    }
    return true;
}

std::wstring towstring(const std::string& text)
{
    std::wstring result;
    if (!decodeUtf8(text, result))
        throw std::range_error("wstring_convert::from_bytes");
    return result;
}

std::string tostring(const std::wstring& text)
{
    return bkf::StringHelper::tostring(text);
}

std::string toUtf8(const std::wstring& text)
{
    return tostring(text);
}

float distanceSquared(const glm::vec2& a, const glm::vec2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float distance(const glm::vec2& a, const glm::vec2& b)
{
    return std::sqrt(distanceSquared(a, b));
}

float length(const glm::vec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float det(float a, float b, float c, float d)
{
    return a * d - b * c;
}

// Orders by x, then by y, counting values less than 1e-9 apart as equal, compared in double.
bool less(const glm::vec2& a, const glm::vec2& b)
{
    constexpr double eps = 1e-9;
    const double ax = a.x;
    const double bx = b.x;
    if (ax < bx - eps)
        return true;
    if (std::fabs(ax - bx) < eps)
        return static_cast<double>(a.y) < static_cast<double>(b.y) - eps;
    return false;
}

Facing toFacing(std::optional<UseDirection> direction)
{
    if (!direction)
        return Facing::FRONT;
    // Maps by the underlying value: 4 gives front, above 4 back, 1 right, any other left.
    const int value = static_cast<int>(*direction);
    if (value == 4)
        return Facing::FRONT;
    if (value > 4)
        return Facing::BACK;
    if (value == 1)
        return Facing::RIGHT;
    return Facing::LEFT;
}

Facing getOppositeFacing(Facing facing)
{
    const int value = static_cast<int>(facing);
    if (value == 4)
        return Facing::BACK;
    if (value > 4)
        return Facing::FRONT;
    if (value == 1)
        return Facing::LEFT;
    return Facing::RIGHT;
}

UseDirection toDirection(const std::string& text)
{
    if (text == "DIR_FRONT")
        return UseDirection::FRONT;
    if (text == "DIR_LEFT")
        return UseDirection::LEFT;
    if (text == "DIR_BACK")
        return UseDirection::BACK;
    if (text == "DIR_RIGHT")
        return UseDirection::RIGHT;
    return UseDirection::FRONT;
}

glm::vec2 parsePos(const std::string& text)
{
    // Expects "{x,y}": the first character is skipped and strtof stops at "}", so "{12,34}" gives
    // (12, 34).
    const std::size_t comma = text.find(',');
    const std::string x = text.substr(1, comma - 1); // throws std::out_of_range for the empty text
    const std::string y = text.substr(comma + 1);    // the whole text when there is no comma
    return {std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr)};
}

void parsePolygon(const std::string& text, std::vector<glm::ivec2>& points)
{
    if (text.empty())
        return;
    std::size_t start = 1;
    for (;;)
    {
        // Text after a "}" that is not the last character ends in one of these throws; points read
        // before it stay in the vector.
        if (start > text.size())
            throw std::out_of_range("parsePolygon: a point starts beyond the end of the text");
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            throw std::out_of_range("parsePolygon: a point has no ','");
        const std::size_t close = text.find('}', comma + 1);
        if (close == std::string::npos)
            throw std::out_of_range("parsePolygon: a point has no '}'");
        points.emplace_back(readInt(text, start), readInt(text, comma + 1));
        if (close + 1 == text.size())
            return;
        // Moves past the "}" and a two-character separator: "{1,2},{3,4}" gives (1, 2), then (3,
        // 4) starting at 7, and ends at the final "}".
        start = close + 3;
    }
}

bkf::Rect<int> parseRect(const std::string& text)
{
    // Compiled once; finds "{{a,b},{c,d}}" with optional minus signs anywhere in the text, and no
    // match gives a default rectangle.
    static const std::regex pattern(R"(\{\{(\-?\d+),(\-?\d+)\},\{(\-?\d+),(\-?\d+)\}\})",
                                    std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_search(text, match, pattern))
        return {};
    const auto group = [&](int index) {
        return saturateToInt(std::strtol(match[index].str().c_str(), nullptr, 10));
    };
    return {{group(1), group(2)}, {group(3), group(4)}};
}

bkf::Color parseColor(const std::string& text)
{
    // Hex with or without "0x", alpha forced opaque: "FF8000" gives 255, 128, 0 and alpha 255.
    return fromRgb(std::strtol(text.c_str(), nullptr, 16));
}

bkf::Color fromRgb(std::int64_t value)
{
    return fromRgba((value & 0xFFFFFF) | 0xFF000000);
}

bkf::Color fromRgba(std::int64_t value)
{
    // Bits 16..23, 8..15, 0..7 and 24..31 give the four constructor arguments in that order.
    return bkf::Color(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>(value & 0xFF), static_cast<int>((value >> 24) & 0xFF));
}

int toInteger(const bkf::Color& color)
{
    const auto component = [](float value) {
        return static_cast<std::uint32_t>(truncateToInt(value * 255.0f));
    };
    // Each component is scaled by 255 and truncated, with alpha in the top byte: (1, 0.5, 0, 1)
    // gives 0xFFFF7F00.
    const std::uint32_t value = component(color.r) << 16 | component(color.g) << 8 | component(color.b) |
                                component(color.a) << 24;
    return static_cast<int>(value);
}

glm::vec2 toDefaultView(const glm::ivec2& position, const glm::ivec2& screenSize)
{
    const auto scale = [](int value, int logical, int size) -> float {
        if (size == 0)
            return 0.0f;
        // Scaled to a 1280 × 720 view in long long integer arithmetic: x 960 of 1920 gives 640 and
        // x 1 gives 0; a zero size gives 0.
        return static_cast<float>(static_cast<long long>(value) * logical / size);
    };
    return {scale(position.x, 1280, screenSize.x), scale(position.y, 720, screenSize.y)};
}

InterpolationMethod toInterpolationMethod(std::int64_t value)
{
    // The low three bits plus one give the base method; bits 0x100 and 0x200 add Looping and
    // Swing: 0x102 gives 3 with Looping.
    int method = static_cast<int>(value & 7) + 1;
    if (value & 0x100)
        method |= static_cast<int>(InterpolationMethod::Looping);
    if (value & 0x200)
        method |= static_cast<int>(InterpolationMethod::Swing);
    return static_cast<InterpolationMethod>(method);
}

glm::ivec2 toSize(const bkf::QZPackValue& value)
{
    if (!value.isHash())
        return {0, 0};
    return {value["w"].getInt(), value["h"].getInt()};
}

bkf::Rect<int> toRect(const bkf::QZPackValue& value)
{
    if (!value.isHash())
        return {};
    const int x = value["x"].getInt();
    const int y = value["y"].getInt();
    const glm::ivec2 size = toSize(value);
    // The far corner is position plus size, summed in long long and saturated: x 10 with w 20
    // gives 30.
    return {{x, y},
            {saturateToInt(static_cast<long long>(x) + size.x), saturateToInt(static_cast<long long>(y) + size.y)}};
}

} // namespace bk
