/*
 * Tests the free helpers in services/Util: swapping a language suffix in a path, string edits,
 * reading lines from a pack stream, UTF-8 conversion, small vector math, facing and direction
 * mapping, and parsing positions, polygons, rectangles, colours and pack values. Most tests call
 * the helpers directly. Only the language test needs a working folder and an installed Preferences
 * service, because checkLanguage reads the language from the preferences. Many cases pin behaviour
 * on bad input: which inputs throw, which give defaults, and which clamp.
 */
#include <services/Util.h>

#include <services/Preferences.h>

#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <bkf/QZPackBufferStream.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;

TEST(UtilTest, CheckLanguageReplacesOnlyTheRecognisedForms)
{
    ScopedWorkingDirectory folder;
    // Services are installed without a logger; only the preferences are needed here.
    ScopedServices services(ScopedServices::NoLogger{});
    auto& preferences = services.install<bk::Preferences>();
    struct Case
    {
        std::string path;
        std::string expected;
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const auto& c : cases)
        {
            std::string path = c.path;
            bk::checkLanguage(path);
            EXPECT_EQ(path, c.expected) << c.path;
        }
    };
    // With no language set in the preferences, paths stay as they are.
    check({{"x_en", "x_en"}, {"icon_en.png", "icon_en.png"}});
    preferences.setUserPreference(bk::PreferenceNames::Language, std::string("de"));
    // Only a trailing "_en", or "_en" before ".png" with something in front of it, is replaced;
    // ".jpeg", other languages and a bare "_en.png" are left unchanged.
    check({{"x_en", "x_de"},
           {"icon_en.png", "icon_de.png"},
           {"icon_en.jpeg", "icon_en.jpeg"},
           {"_en", "_de"},
           {"_en.png", "_en.png"},
           {"HelpScreen_fr", "HelpScreen_fr"},
           {"", ""}});
}

TEST(UtilTest, StringHelpers)
{
    std::string text = "aaa";
    // Text that is inserted is not searched again, so each of the three 'a's becomes "aa" once and
    // the result has six, with no endless loop.
    bk::replaceAll(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    text = "abc";
    bk::replaceAll(text, "", "");
    EXPECT_EQ(text, "abc");
    // An empty search string with a non-empty replacement inserts it at every position, including
    // both ends.
    bk::replaceAll(text, "", "-");
    EXPECT_EQ(text, "-a-b-c-");
    std::wstring wide = L"x\\\"y\\\"";
    bk::replaceAll(wide, L"\\\"", L"\"");
    EXPECT_EQ(wide, L"x\"y\"");

    // Only a closed parenthesis at the very start is removed, and the blank after it is kept.
    const std::vector<std::pair<std::wstring, std::wstring>> parentheses{
        {L"(sigh) Hello", L" Hello"}, {L"Hello (sigh)", L"Hello (sigh)"}, {L"(", L"("}, {L"(open", L"(open"},
        {L"()", L""}};
    for (auto [in, out] : parentheses)
    {
        bk::removeFirstParenthesis(in);
        EXPECT_EQ(in, out);
    }
    // Only ASCII letters are upper-cased; the byte 0xE9 is left unchanged.
    EXPECT_EQ(bk::str_toupper("ab1z\xe9"), "AB1Z\xe9");
    EXPECT_TRUE(bk::startsWith("abc", "ab"));
    // A prefix or suffix longer than the text never matches.
    EXPECT_FALSE(bk::startsWith("a", "ab"));
    EXPECT_TRUE(bk::endsWith("abc", "bc"));
    EXPECT_FALSE(bk::endsWith("c", "bc"));
}

TEST(UtilTest, GetLineStopsAtNewlineNulOrEndAndTellsWhetherMoreFollows)
{
    bkf::QZPackBufferStream stream(std::vector<char>{'a', '\n', 'b', '\n'});
    std::string line;
    EXPECT_TRUE(bk::getLine(stream, line));
    EXPECT_EQ(line, "a");
    // The return value tells whether more bytes follow, so the last line returns false even when a
    // line feed ends it.
    EXPECT_FALSE(bk::getLine(stream, line));
    EXPECT_EQ(line, "b");

    bkf::QZPackBufferStream noNewline(std::vector<char>{'a', 'b', 'c'});
    EXPECT_FALSE(bk::getLine(noNewline, line));
    EXPECT_EQ(line, "abc");

    bkf::QZPackBufferStream mixed(std::vector<char>{'\n', 'x', '\r', '\0', 'y'});
    EXPECT_TRUE(bk::getLine(mixed, line));
    EXPECT_EQ(line, "");
    // A NUL ends a line just as a line feed does, and a carriage return before it is kept in the
    // line.
    EXPECT_TRUE(bk::getLine(mixed, line));
    EXPECT_EQ(line, "x\r");
    EXPECT_FALSE(bk::getLine(mixed, line));
    EXPECT_EQ(line, "y");
    // Reading again past the end gives an empty line and false.
    EXPECT_FALSE(bk::getLine(mixed, line));
    EXPECT_EQ(line, "");

    bkf::QZPackBufferStream utf8(std::vector<char>{'\xc3', '\xa9', '\n', '\xff', '\n'});
    std::wstring wide;
    EXPECT_TRUE(bk::getLine(utf8, wide));
    EXPECT_EQ(wide, L"\u00e9");
    // The wide overload decodes each line from UTF-8, so the byte 0xFF throws std::range_error.
    EXPECT_THROW(bk::getLine(utf8, wide), std::range_error);
}

TEST(UtilTest, Utf8RoundTrip)
{
    const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(bk::towstring(text), std::wstring(L"a\u00e9\u20ac\U0001F600"));
    EXPECT_EQ(bk::tostring(bk::towstring(text)), text);
    EXPECT_EQ(bk::toUtf8(bk::towstring(text)), text);
    // A lead byte followed by a byte that is not a continuation byte throws.
    EXPECT_THROW((void)bk::towstring("\xc3\x28"), std::range_error);
    EXPECT_THROW((void)bk::towstring("\xe0\x80\x80"), std::range_error); // overlong
    EXPECT_THROW((void)bk::towstring("\xf4\x90\x80\x80"), std::range_error); // beyond U+10FFFF
    EXPECT_THROW((void)bk::towstring("\xff"), std::range_error);
    // 0xF2 starts a four-byte sequence, but the bytes after it cannot complete one, so that part
    // is dropped without throwing.
    EXPECT_EQ(bk::towstring("ab\xf2g"), L"ab"); // a sequence cut off at the end is dropped
    // An encoded surrogate is decoded to the lone code unit 0xD800 and does not throw.
    EXPECT_EQ(bk::towstring("\xed\xa0\x80"), std::wstring(1, static_cast<wchar_t>(0xD800)));
    // Going the other way, a code point above U+10FFFF throws.
    EXPECT_THROW((void)bk::tostring(std::wstring(1, static_cast<wchar_t>(0x110000))), std::range_error);
}

TEST(UtilTest, VectorArithmetic)
{
    // (4-1)^2 + (6-2)^2 = 9 + 16 = 25, and its square root is the distance, 5.
    EXPECT_FLOAT_EQ(bk::distanceSquared({1, 2}, {4, 6}), 25.0f);
    EXPECT_FLOAT_EQ(bk::distance({1, 2}, {4, 6}), 5.0f);
    EXPECT_FLOAT_EQ(bk::length({3, 4}), 5.0f);
    // 1*4 - 2*3 = -2.
    EXPECT_FLOAT_EQ(bk::det(1, 2, 3, 4), -2.0f);
    // less orders by x first and uses y only when x is equal, and equal points are not less.
    EXPECT_TRUE(bk::less({1, 5}, {2, 0}));
    EXPECT_TRUE(bk::less({1, 1}, {1, 2}));
    EXPECT_FALSE(bk::less({1, 2}, {1, 2}));
    EXPECT_FALSE(bk::less({2, 0}, {1, 5}));
}

TEST(UtilTest, FacingsAndDirections)
{
    using bk::Facing;
    using bk::UseDirection;
    // No direction maps to FRONT.
    EXPECT_EQ(bk::toFacing(std::nullopt), Facing::FRONT);
    EXPECT_EQ(bk::toFacing(UseDirection::LEFT), Facing::LEFT);
    EXPECT_EQ(bk::toFacing(UseDirection::RIGHT), Facing::RIGHT);
    EXPECT_EQ(bk::toFacing(UseDirection::FRONT), Facing::FRONT);
    EXPECT_EQ(bk::toFacing(UseDirection::BACK), Facing::BACK);
    // Values outside the named directions still map to a facing: 5 gives BACK and 0 gives LEFT.
    EXPECT_EQ(bk::toFacing(static_cast<UseDirection>(5)), Facing::BACK);
    EXPECT_EQ(bk::toFacing(static_cast<UseDirection>(0)), Facing::LEFT);
    EXPECT_EQ(bk::getOppositeFacing(Facing::FRONT), Facing::BACK);
    EXPECT_EQ(bk::getOppositeFacing(Facing::BACK), Facing::FRONT);
    EXPECT_EQ(bk::getOppositeFacing(Facing::RIGHT), Facing::LEFT);
    EXPECT_EQ(bk::getOppositeFacing(Facing::LEFT), Facing::RIGHT);
    EXPECT_EQ(bk::toDirection("DIR_RIGHT"), UseDirection::RIGHT);
    EXPECT_EQ(bk::toDirection("DIR_LEFT"), UseDirection::LEFT);
    EXPECT_EQ(bk::toDirection("DIR_BACK"), UseDirection::BACK);
    EXPECT_EQ(bk::toDirection("DIR_FRONT"), UseDirection::FRONT);
    // Names match only in upper case, and an unknown name falls back to FRONT.
    EXPECT_EQ(bk::toDirection("dir_right"), UseDirection::FRONT);
}

TEST(UtilTest, ParsePos)
{
    EXPECT_EQ(bk::parsePos("{12.5,-3}"), glm::vec2(12.5f, -3.0f));
    // A missing second part leaves y at 0.
    EXPECT_EQ(bk::parsePos("{7}"), glm::vec2(7.0f, 0.0f));
    // An empty string throws std::out_of_range rather than giving a default point.
    EXPECT_THROW((void)bk::parsePos(""), std::out_of_range);
}

TEST(UtilTest, ParsePolygon)
{
    // Points are appended, so the {9, 9} already in the vector stays in front.
    std::vector<glm::ivec2> points{{9, 9}};
    bk::parsePolygon("{1,2};{3,4}", points);
    EXPECT_EQ(points, (std::vector<glm::ivec2>{{9, 9}, {1, 2}, {3, 4}}));

    points.clear();
    // The blank after the semicolon is not skipped, so x reads as 0 while y still reads 4.
    bk::parsePolygon("{1,2}; {3,4}", points); // the blank shifts the second point's start
    EXPECT_EQ(points, (std::vector<glm::ivec2>{{1, 2}, {0, 4}}));

    points.clear();
    EXPECT_THROW(bk::parsePolygon("{1,2};{3,4} ", points), std::out_of_range);
    // When a later part throws, the points already parsed stay in the output vector.
    EXPECT_EQ(points, (std::vector<glm::ivec2>{{1, 2}, {3, 4}}));

    points.clear();
    // An empty string adds nothing and does not throw.
    bk::parsePolygon("", points);
    EXPECT_TRUE(points.empty());

    // Unclosed braces, a lone coordinate, trailing junk and a trailing or unfinished point after
    // ';' all throw.
    for (const char* malformed : {"{1,2", "{1,2};{3,4", "{1", "{1,2}ab", "{", "x", "{1,2};", "{1,2};{"})
    {
        std::vector<glm::ivec2> out;
        EXPECT_THROW(bk::parsePolygon(malformed, out), std::out_of_range) << malformed;
    }

    points.clear();
    bk::parsePolygon("{99999999999,-99999999999}", points);
    // Values beyond int are clamped to the int limits instead of wrapping.
    EXPECT_EQ(points, (std::vector<glm::ivec2>{{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}}));
}

TEST(UtilTest, ParseRect)
{
    // The rectangle is found inside surrounding text, and the leading "pos " and trailing " x" are
    // ignored.
    EXPECT_EQ(bk::parseRect("pos {{-5,10},{20,30}} x"), bkf::Rect<int>({-5, 10}, {20, 30}));
    EXPECT_EQ(bk::parseRect(""), bkf::Rect<int>());
    // Empty or incomplete input gives a default rectangle instead of throwing.
    EXPECT_EQ(bk::parseRect("{{1,2},{3}}"), bkf::Rect<int>());
}

TEST(UtilTest, Colours)
{
    EXPECT_EQ(bk::parseColor("0xFF8000"), bkf::Color(255, 128, 0, 255));
    // The "0x" prefix is optional, and six hex digits always give full alpha.
    EXPECT_EQ(bk::parseColor("ff8000"), bkf::Color(255, 128, 0, 255));
    // fromRgb ignores the top byte (0x7F here) and sets alpha to 255, while fromRgba uses the top
    // byte as alpha.
    EXPECT_EQ(bk::fromRgb(0x7F112233), bkf::Color(0x11, 0x22, 0x33, 255));
    EXPECT_EQ(bk::fromRgba(0x80112233), bkf::Color(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(static_cast<std::uint32_t>(bk::toInteger(bkf::Color(1.0f, 1.0f, 1.0f, 1.0f))), 0xFFFFFFFFu);
    // Alpha goes into the top byte, and 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(static_cast<std::uint32_t>(bk::toInteger(bkf::Color(1.0f, 0.0f, 0.0f, 0.5f))) >> 24, 127u);
    // Blue sits in the lowest byte, so with alpha 0 the result is 0xFF.
    EXPECT_EQ(bk::toInteger(bkf::Color(0.0f, 0.0f, 1.0f, 0.0f)), 0xFF);
}

TEST(UtilTest, DefaultView)
{
    // The expected values are 640 * 1280 / 1920 = 426.67, cut to 426, and 360 * 720 / 1080 = 240.
    EXPECT_EQ(bk::toDefaultView({640, 360}, {1920, 1080}), glm::vec2(426.0f, 240.0f));
    // A zero size on one axis gives 0 on that axis rather than a division by zero.
    EXPECT_EQ(bk::toDefaultView({640, 360}, {0, 1080}), glm::vec2(0.0f, 240.0f));
    EXPECT_EQ(bk::toDefaultView({640, 360}, {1920, 0}), glm::vec2(426.0f, 0.0f));
    // A size of INT_MAX still gives exactly 1280, so the multiply does not overflow int.
    EXPECT_EQ(bk::toDefaultView({std::numeric_limits<int>::max(), 0}, {std::numeric_limits<int>::max(), 1}),
              glm::vec2(1280.0f, 0.0f));
}

TEST(UtilTest, InterpolationMethods)
{
    // The expected values pin the mapping from stored codes to interpolation methods, including
    // the one for a negative code.
    EXPECT_EQ(static_cast<int>(bk::toInterpolationMethod(0x103)), 0x14);
    EXPECT_EQ(static_cast<int>(bk::toInterpolationMethod(2)), 3);
    EXPECT_EQ(static_cast<int>(bk::toInterpolationMethod(0x301)), 0x32);
    EXPECT_EQ(static_cast<int>(bk::toInterpolationMethod(7)), 8);
    EXPECT_EQ(static_cast<int>(bk::toInterpolationMethod(-1)), 0x38);
}

TEST(UtilTest, SizesAndRectanglesFromValues)
{
    bkf::QZPackValue value;
    value["x"] = 10;
    value["y"] = 2.9;
    value["w"] = 5;
    value["h"] = std::string("7");
    // toSize reads only w and h, and the string "7" is not converted, so h is 0.
    EXPECT_EQ(bk::toSize(value), glm::ivec2(5, 0));
    // The fractional y 2.9 is cut to 2, and max is min plus size: (10 + 5, 2 + 0).
    EXPECT_EQ(bk::toRect(value), bkf::Rect<int>({10, 2}, {15, 2}));
    // A value that is not an object gives an empty rectangle.
    EXPECT_EQ(bk::toRect(bkf::QZPackValue(3)), bkf::Rect<int>());
    EXPECT_EQ(bk::toSize(bkf::QZPackValue()), glm::ivec2(0, 0));

    bkf::QZPackValue extreme;
    extreme["x"] = std::numeric_limits<int>::max();
    extreme["y"] = -1e300;
    extreme["w"] = std::nan("");
    extreme["h"] = -5;
    // The y of -1e300 clamps to INT_MIN, the NaN width counts as 0, and the height of -5 saturates
    // at INT_MIN instead of wrapping.
    const auto rect = bk::toRect(extreme);
    EXPECT_EQ(rect.min, glm::ivec2(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    EXPECT_EQ(rect.max, glm::ivec2(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    // A huge width added to x = INT_MAX saturates at INT_MAX.
    extreme["w"] = 1e300;
    EXPECT_EQ(bk::toRect(extreme).max.x, std::numeric_limits<int>::max());
}

} // namespace
