/*
 * Checks StringHelper's conversion between UTF-8 byte strings and wide strings. Round trips must
 * return the same bytes, including a leading byte-order mark kept as its own wide character.
 * Malformed input throws range_error carrying the standard converter's message, while an
 * incomplete sequence at the very end is dropped.
 */
#include <bkf/StringHelper.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using bkf::StringHelper;

TEST(StringHelper, DecodesAndEncodesCodePoints)
{
    EXPECT_EQ(StringHelper::towstring("\xC3\xA9"), std::wstring(1, L'\u00E9'));
    EXPECT_EQ(StringHelper::tostring(std::wstring(1, L'\u00E9')), "\xC3\xA9");
    EXPECT_EQ(StringHelper::towstring(""), L"");
    EXPECT_EQ(StringHelper::tostring(L""), "");
    EXPECT_EQ(StringHelper::towstring("\xF0\x9F\x98\x80").size(), 1u); // U+1F600, one element

    for (const std::string text : {"plain ASCII", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF4\x8F\xBF\xBF", "\xEF\xBB\xBFx"})
        EXPECT_EQ(StringHelper::tostring(StringHelper::towstring(text)), text);
    EXPECT_EQ(StringHelper::towstring("\xEF\xBB\xBFx").size(), 2u); // a byte-order mark is kept as U+FEFF
}

TEST(StringHelper, InvalidInput)
{
    // Each string holds an invalid or out-of-range byte sequence, and the conversion must throw
    // rather than substitute a character.
    for (const std::string bad : {"\xFF", "\x80", "a\xC0\xAF", "\xF4\x90\x80\x80"})
    {
        try
        {
            StringHelper::towstring(bad);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::range_error& e)
        {
            EXPECT_STREQ(e.what(), "wstring_convert::from_bytes");
        }
    }
    // A sequence cut off by the end is dropped.
    EXPECT_EQ(StringHelper::towstring("A\xE2\x82"), L"A");

    try
    {
        // 0x110000 lies just past the largest Unicode code point, so encoding it throws.
        StringHelper::tostring(std::wstring(1, static_cast<wchar_t>(0x110000)));
        ADD_FAILURE() << "no exception";
    }
    catch (const std::range_error& e)
    {
        EXPECT_STREQ(e.what(), "wstring_convert::to_bytes");
    }
}
