/*
 * Runs script snippets through the fixture's cases and compares each result, or error text, with
 * the expected string, for the general pack's string natives: counting, finding, first and last
 * characters, splitting into lines or at a delimiter, replacing and CRC. Several cases put a zero
 * byte inside the text. They show that strcount, strfind, strlast, strlines, strreplace and strcrc
 * all treat the text as ending at that byte. The CRC test also builds a 1000-byte string in C++
 * and stores it in the root table, so the native reads bytes that no script literal spells out. It
 * then checks the native's result against referenceCrc.
 */
#include "PackFixture.h"

#include <cstdint>
#include <string>

namespace brelk::testing {
namespace {

using GeneralPackStringsTest = PackFixture;

/// CRC-32 bit by bit (reflected polynomial 0xedb88320, initial and final inversion).
std::uint32_t referenceCrc(const std::string& bytes)
{
    // Starts from all ones. Each byte is XORed into the low bits, and then eight shifts fold in
    // the polynomial whenever the bit shifted out was set.
    std::uint32_t crc = 0xffffffffu;
    for (const char c : bytes)
    {
        // Going through unsigned char keeps bytes above 0x7f from sign-extending into the upper
        // bits where char is signed.
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    // For empty input the loop never runs, and inverting 0xffffffff gives 0, which matches the
    // strcrc("") case below.
    return ~crc;
}

// Counting does not overlap: "aaaa" holds "aa" twice, not three times. An empty needle counts 0,
// yet strfind finds it at 0. A bad first or second argument gives the same "string1" error text.
TEST_F(GeneralPackStringsTest, CountFindFirstAndLast)
{
    cases.run({
        {"strcount(\"abcabc\", \"bc\")", "2"},
        {"strcount(\"aaaa\", \"aa\")", "2"},
        {"strcount(\"abc\", \"x\")", "0"},
        {"strcount(\"abc\", \"\")", "0"},
        {"strcount(\"\", \"a\")", "0"},
        {"strcount(\"a\\x00a\", \"a\")", "1"},
        {"strcount(\"abc\", 1)", "error: failed to get string1"},
        {"strcount(1, \"a\")", "error: failed to get string1"},
        {"strfind(\"abc\", \"c\")", "2"},
        {"strfind(\"abc\", \"d\")", "-1"},
        {"strfind(\"abc\", \"\")", "0"},
        {"strfind(\"abcabc\", \"ca\")", "2"},
        {"strfind(\"a\\x00c\", \"c\")", "-1"},
        {"strfind(null, \"c\")", "error: failed to get string1"},
        {"strfind(\"abc\")", "error: failed to get string1"},
        {"strfirst(\"xyz\")", "\"x\""},
        {"strlast(\"xyz\")", "\"z\""},
        {"strfirst(\"q\")", "\"q\""},
        {"strlast(\"q\")", "\"q\""},
        {"strfirst(\"\")", "null"},
        {"strlast(\"\")", "null"},
        {"strlast(\"ab\\x00cd\")", "\"b\""},
        {"strfirst(5)", "error: failed to get string"},
        {"strlast()", "error: failed to get string"},
    });
}

// strlines drops the empty line after a trailing newline but keeps inner empty lines, and it
// leaves "\r" on each line. strsplit matches its delimiter as a whole string, so ",;" does not
// split at either character alone, and an empty delimiter returns the input unsplit. The two
// strsplit error texts start with a capital, unlike the others.
TEST_F(GeneralPackStringsTest, LinesAndSplits)
{
    cases.run({
        {"strlines(\"a\\nb\")", "[\"a\", \"b\"]"},
        {"strlines(\"a\\nb\\n\")", "[\"a\", \"b\"]"},
        {"strlines(\"a\\n\\nb\")", "[\"a\", \"\", \"b\"]"},
        {"strlines(\"\\n\")", "[\"\"]"},
        {"strlines(\"\")", "[]"},
        {"strlines(\"a\\r\\nb\\r\\n\")", "[\"a\\r\", \"b\\r\"]"},
        {"strlines(\"a\\nb\\x00\\nc\")", "[\"a\", \"b\"]"},
        {"strlines(1)", "error: failed to get text"},
        {"strsplit(\"a,b,,c\", \",\")", "[\"a\", \"b\", \"\", \"c\"]"},
        {"strsplit(\"a,b,\", \",\")", "[\"a\", \"b\"]"},
        {"strsplit(\",a\", \",\")", "[\"\", \"a\"]"},
        {"strsplit(\"a,b;c\", \",;\")", "[\"a\", \"b;c\"]"},
        {"strsplit(\"a,b\", \"\")", "[\"a,b\"]"},
        {"strsplit(\"\", \",\")", "[]"},
        {"strsplit(1, \",\")", "error: Failed to get text"},
        {"strsplit(\"a\", 1)", "error: Failed to get delimiter"},
    });
}

// An empty search string puts the replacement before each character and once at the end, so "ab"
// becomes "-a-b-". Inserted text is not scanned again, so replacing "a" with "aa" ends after one
// pass.
TEST_F(GeneralPackStringsTest, Replace)
{
    cases.run({
        {"strreplace(\"aaa\", \"a\", \"b\")", "\"bbb\""},
        {"strreplace(\"ab\", \"a\", \"aa\")", "\"aab\""},
        {"strreplace(\"hello world\", \"o\", \"\")", "\"hell wrld\""},
        {"strreplace(\"abc\", \"\", \"\")", "\"abc\""},
        {"strreplace(\"ab\", \"\", \"-\")", "\"-a-b-\""},
        {"strreplace(\"a\\x00a\", \"a\", \"b\")", "\"b\""},
        {"strreplace(1, \"a\", \"b\")", "error: failed to get input"},
        {"strreplace(\"a\", null, \"b\")", "error: failed to get search"},
        {"strreplace(\"a\", \"a\")", "error: failed to get replace"},
    });
}

TEST_F(GeneralPackStringsTest, CrcIsTheStandardCrc32OfTheBytes)
{
    cases.run({
        {"strcrc(\"\")", "0"},
        {"strcrc(\"123456789\")", "3421780262"}, // 0xcbf43926, the check value of CRC-32
        {"strcrc(\"a\\x00b\")", std::to_string(referenceCrc("a"))},
        {"strcrc(12)", "error: failed to get string"},
    });
    // Each byte is 1 + (i * 37) % 255, so it lies in 1..255 and never cuts the text short at a
    // zero. For example, i = 7 gives 1 + 259 % 255 = 5.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>(1 + (i * 37) % 255);
    // With root table, key and value pushed, the table sits at -3 for sq_newslot, which pops key
    // and value. sq_poptop then removes the root table and leaves the stack as it was.
    sq_pushroottable(vm());
    sq_pushstring(vm(), "g_text", -1);
    sq_pushstring(vm(), text.c_str(), static_cast<SQInteger>(text.size()));
    sq_newslot(vm(), -3, SQFalse);
    sq_poptop(vm());
    // The native must read all 1000 bytes of the slot to match the CRC computed here.
    cases.run({{"strcrc(g_text)", std::to_string(referenceCrc(text))}});
}

} // namespace
} // namespace brelk::testing
