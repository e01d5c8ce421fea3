/*
 * Tests the regular-expression engine of the script runtime's string library through its C
 * interface: compile errors with their exact messages, patterns that must compile, nesting limits,
 * whole-text matching, range searches and capture groups. Compiled patterns live in a unique_ptr
 * whose deleter calls sqstd_rex_free. The helpers turn search results and subexpressions into
 * "begin,end" strings of offsets from the start of the text, so each case is one string
 * comparison. group reads the captures left by the latest match or search on the same SQRex, so it
 * must run after that call and be given the same text buffer.
 */
#include <sqstdstring.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Lets a unique_ptr release a compiled pattern through the library's own free function.
struct RexDeleter {
    void operator()(SQRex* r) const { sqstd_rex_free(r); }
};
using RexPtr = std::unique_ptr<SQRex, RexDeleter>;

// Returns an owning pointer that is null when compilation fails. When a string is passed in, it
// also reports the library's message.
RexPtr compile(const std::string& pattern, std::string* error = nullptr)
{
    const SQChar* err = nullptr;
    SQRex* r = sqstd_rex_compile(pattern.c_str(), &err);
    // err can stay null after a successful compile, and building a std::string from a null pointer
    // is undefined, so that case becomes an empty string.
    if (error) *error = err ? err : "";
    return RexPtr(r);
}

// Search result as "begin,end" or "none".
std::string search(SQRex* r, const std::string& text, size_t start = 0)
{
    const SQChar* b = nullptr;
    const SQChar* e = nullptr;
    // The search begins at start, but both offsets are taken from text.c_str(). The result is
    // therefore an absolute position: "a(b)c" in "abcabc" from 2 gives "3,6", not "1,4".
    if (!sqstd_rex_searchrange(r, text.c_str() + start, text.c_str() + text.size(), &b, &e)) return "none";
    return std::to_string(b - text.c_str()) + "," + std::to_string(e - text.c_str());
}

// Returns "invalid" when the library rejects the index, such as 2 or -1 for a pattern with a count
// of 2. It returns "0,0" for a group that took no part in the match.
std::string group(SQRex* r, const std::string& text, SQInteger n)
{
    SQRexMatch m;
    if (!sqstd_rex_getsubexp(r, n, &m)) return "invalid";
    // A group that took no part has a length of zero or less, and its begin pointer is not read.
    if (m.len <= 0) return "0,0";
    return std::to_string(m.begin - text.c_str()) + "," + std::to_string(m.begin - text.c_str() + m.len);
}

} // namespace

// Each pattern must fail to compile, and the message must match exactly. This ties the cases to
// the library's error texts.
TEST(SqstdRex, CompileErrors)
{
    struct Case {
        const char* pattern;
        const char* message;
    };
    const Case cases[] = {
        {"", "letter expected"},
        {"a)", "unexpected character"},
        {"(a", "expected paren"},
        {"(?a)", "expected paren"},
        {"[abc", "letter expected"},
        {"[]", "empty class"},
        {"[^]", "empty class"},
        {"[a-]", "unfinished range"},
        {"[z-a]", "invalid range"},
        {"[\\d-z]", "invalid range"},
        {"a\\", "letter expected for argument of escape sequence"},
        {"\\m(", "balanced chars expected"},
        {"\\m", "balanced chars expected"},
        {"\\m((", "open/close char can't be the same"},
        {"a{x}", "number expected"},
        {"a{3", ", or } expected"},
        {"a{3x}", ", or } expected"},
        {"a{3,", "expected paren"},
        {"a{3,4", "expected paren"},
        {"a{12345678901}", "overflow in numeric constant"},
        {"a**", "unexpected character"},
        {"a+*", "unexpected character"},
        {"a\x01", "letter expected"},
        {"\xe9", "letter expected"},
        {"^", "letter expected"},
        {"a|", "letter expected"},
        {"[a-\\", "invalid range"}, // the end of the pattern is no range end
        {"[\\", "letter expected for argument of escape sequence"},
    };
    for (const Case& c : cases) {
        std::string err;
        RexPtr r = compile(c.pattern, &err);
        EXPECT_EQ(r, nullptr) << c.pattern;
        EXPECT_EQ(err, c.message) << c.pattern;
    }
}

// Characters that act as operators elsewhere are taken as literals where no operand comes before
// them: a lone ")", a leading "*", "^" after a letter, and "-" at the start of a class.
TEST(SqstdRex, CompileAcceptsLiteralsWhereOperatorsCannotStand)
{
    for (const char* p : {")", "*", "*a", "a^", "[-a]", "a{2}?", "a{1234567890}", "(?:a)", "\\L\\U", "[\\b]"}) {
        std::string err;
        EXPECT_NE(compile(p, &err), nullptr) << p << ": " << err;
    }
}

TEST(SqstdRex, DeepNestingIsAnErrorNotACrash)
{
    // 100000 open parentheses go past the parser's nesting limit, and the result is the error
    // message rather than a crash from deep recursion.
    std::string deep(100000, '(');
    deep += "a";
    deep += std::string(100000, ')');
    std::string err;
    EXPECT_EQ(compile(deep, &err), nullptr);
    EXPECT_EQ(err, "expression nested too deeply");

    // A flat alternation of 100002 branches is not nesting. It compiles, and its last branch "c"
    // still matches.
    std::string alternatives = "a";
    for (int i = 0; i < 100000; ++i) alternatives += "|b";
    RexPtr r = compile(alternatives + "|c", &err);
    ASSERT_NE(r, nullptr) << err;
    EXPECT_TRUE(sqstd_rex_match(r.get(), "c"));

    std::string chain;
    // The chain needs at least 50000 letters, so "aaaa" can never match. The check is that the
    // call returns false and does not exhaust the stack.
    for (int i = 0; i < 50000; ++i) chain += "a+";
    r = compile(chain, &err);
    ASSERT_NE(r, nullptr) << err;
    EXPECT_FALSE(sqstd_rex_match(r.get(), "aaaa")); // the matcher gives up instead of overflowing
}

// sqstd_rex_match succeeds only when the pattern covers the whole text, so "abc" fails on "abcd"
// and "a{2}" fails on "aaa".
TEST(SqstdRex, MatchWholeText)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"a*b", "aaab", true},
        {"a*b", "b", true},
        {"a*a", "aaa", false},
        {"a{2}", "aa", true},
        {"a{2}", "aaa", false},
        {"a{2}", "a", false},
        {"a{2,}", "aaaaa", true},
        {"a{2,}", "a", false},
        {"x|yz", "x", true},
        {"x|yz", "yz", true},
        {"x|yz", "y", false},
        {"a|b|c", "c", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"a(b)c", "abc", true},
        {"[a-c]+", "cab", true},
        {"[^0-9]+", "ab", true},
        {"[^0-9]+", "a1", false},
        {"[\\d]+", "123", true},
        {"\\d+\\.\\d*", "3.14", true},
        {"\\w+", "a_9", true},
        {"\\s", " ", true},
        {"\\S", " ", false},
        {"\\x\\X", "fg", true},
        {"\\a\\A", "a1", true},
        {"\\p\\P", "!a", true},
        {"\\l\\u", "aB", true},
        {"\\c\\C", "\x01x", true},
        {"\\L", "L", true},
        {".", "\xe9", true},
        {"\\A", "\xe9", true}, // bytes above 0x7F are no letters
        {"\\t\\n", "\t\n", true},
        {"a?b", "b", true},
        {"a?b", "ab", true},
        {"(?:ab)+", "abab", true},
        {"a$", "a", true},
        {"^a", "a", true},
        {"", "", false},
        {"a*", "", true},
        {"[-a]+", "-a-", true},
        {"\\m()", "(a(b)c)", true},
        {"\\m()", "(a(b)c", false},
        {"(a*)*", "b", false},
        {"(a*)*b", "b", true},
        {"((a*)*)*b", "aab", true},
    };
    for (const Case& c : cases) {
        std::string err;
        RexPtr r = compile(c.pattern, &err);
        // The empty pattern is the one row expected not to compile ("letter expected" above), so
        // for it only the null result is checked.
        if (std::string(c.pattern).empty()) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr) << c.pattern << ": " << err;
        EXPECT_EQ(sqstd_rex_match(r.get(), c.text) != 0, c.matches) << c.pattern << " on " << c.text;
    }
}

// Each row gives a start offset and the expected absolute "begin,end" of the first match. An empty
// match, as "a*" on "", reads as "none".
TEST(SqstdRex, Search)
{
    struct Case {
        const char* pattern;
        const char* text;
        size_t start;
        const char* result;
    };
    const Case cases[] = {
        {"a*a", "aaa", 0, "0,2"},
        {"a{1,3}", "aaaa", 0, "0,3"},
        {"[a-c]+", "xcabz", 0, "1,4"},
        {"[^0-9]", "12x3", 0, "2,3"},
        {"a(b)c", "abcabc", 2, "3,6"},
        {"^a", "ba", 0, "none"},
        {"^a", "ab", 0, "0,1"},
        {"a$", "aba", 0, "2,3"},
        {"a$", "ab", 0, "none"},
        {"a^", "xa^", 0, "1,3"},
        {"\\m()", "(a(b)c)d", 0, "0,7"},
        {"\\bfoo", "a foo", 0, "none"},
        {"\\bfoo", "foo", 0, "0,3"},
        {"o\\b", "foo bar", 0, "1,2"}, // looks at the byte at the position and the next one
        {"\\Bo", "foo", 0, "1,2"},
        {"x", "", 0, "none"},
        {"a*", "", 0, "none"},
        {"b", "abc", 3, "none"},
        // the nodes of an alternative get no continuation: a group there ends its repetition on
        // its own, without looking at what follows the group
        {"x|(a*)ab", "aaab", 0, "none"},
        {"(a*)ab|x", "aab", 0, "none"},
        {"(a*)ab", "aab", 0, "0,3"},
        {"x|(a*)b", "aab", 0, "0,3"},
    };
    for (const Case& c : cases) {
        std::string err;
        RexPtr r = compile(c.pattern, &err);
        ASSERT_NE(r, nullptr) << c.pattern << ": " << err;
        EXPECT_EQ(search(r.get(), c.text, c.start), c.result) << c.pattern << " in " << c.text;
    }
    // 16-bit counts: a{70000} is a{4464}.
    RexPtr r = compile("a{70000}");
    // The count wraps at 16 bits: 70000 - 65536 = 4464. The search over 5000 letters therefore
    // stops after exactly 4464.
    EXPECT_EQ(search(r.get(), std::string(5000, 'a')), "0,4464");
    EXPECT_FALSE(sqstd_rex_match(r.get(), std::string(4463, 'a').c_str()));
    EXPECT_TRUE(sqstd_rex_match(r.get(), std::string(4464, 'a').c_str()));
}

TEST(SqstdRex, WordBoundaryNeverReadsPastTheRange)
{
    // The range stops before 'x'. At offset 0 the next byte is 'a', so there is no boundary. At
    // offset 1 the end of the range counts as the boundary, which gives "1,2".
    RexPtr r = compile("a\\b");
    const std::string text = "aax"; // the range ends before 'x': the boundary sees the end
    const SQChar* b = nullptr;
    const SQChar* e = nullptr;
    ASSERT_TRUE(sqstd_rex_searchrange(r.get(), text.c_str(), text.c_str() + 2, &b, &e));
    EXPECT_EQ(b - text.c_str(), 1);
    EXPECT_EQ(e - text.c_str(), 2);
}

TEST(SqstdRex, Captures)
{
    RexPtr r = compile("a(b)c");
    // The count includes the whole match as group 0, so one pair of parentheses gives 2.
    EXPECT_EQ(sqstd_rex_getsubexpcount(r.get()), 2);
    std::string text = "xabcx";
    ASSERT_EQ(search(r.get(), text), "1,4");
    EXPECT_EQ(group(r.get(), text, 0), "1,4");
    EXPECT_EQ(group(r.get(), text, 1), "2,3");
    // Any index outside 0 to count-1 is rejected, whether negative or too high.
    EXPECT_EQ(group(r.get(), text, 2), "invalid");
    EXPECT_EQ(group(r.get(), text, -1), "invalid");

    // Groups are numbered by their opening parenthesis; non-capturing groups take no number.
    r = compile("((a)(?:b)(c))");
    // The whole match plus the three capturing groups makes 4. "(?:b)" adds nothing.
    EXPECT_EQ(sqstd_rex_getsubexpcount(r.get()), 4);
    text = "abc";
    ASSERT_TRUE(sqstd_rex_match(r.get(), text.c_str()));
    EXPECT_EQ(group(r.get(), text, 1), "0,3");
    EXPECT_EQ(group(r.get(), text, 2), "0,1");
    EXPECT_EQ(group(r.get(), text, 3), "2,3");

    // A group that takes no part reads as empty, also after an earlier match filled it.
    r = compile("x|(a)");
    std::string a = "a";
    ASSERT_EQ(search(r.get(), a), "0,1");
    EXPECT_EQ(group(r.get(), a, 1), "0,1");
    std::string x = "x";
    // The second search on a different buffer must clear group 1, which the first search had
    // filled with "0,1".
    ASSERT_EQ(search(r.get(), x), "0,1");
    EXPECT_EQ(group(r.get(), x, 1), "0,0");
}

// Freeing a null pattern must be a no-op.
TEST(SqstdRex, FreeAcceptsNull) { sqstd_rex_free(nullptr); }
