/*
 * Checks the lexer on its own against a bare shared state, with no VM. The fixture feeds source
 * text through StringReader, collects each token's kind and value, and turns the lexer's error
 * callback into an SQCompileAbort exception so it can record the line and column where lexing
 * stopped. Table-driven tests cover token kinds, integer and float values, string escapes and
 * error messages with positions. Other tests drive SQLexer by hand to check how raw reader values
 * are handled, how lines and columns are tracked, and how keywords map back to text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CompilerTestSupport.h"

namespace {

using sqtest::StringReader;

// Only the field that matches the token kind is filled: text for identifiers, strings and
// constructor; integer for integers; floating for floats. The other fields keep the zero values
// set in lex.
struct Token {
    SQInteger token;
    std::string text;    // identifiers and strings
    SQInteger integer;   // integers and character constants
    float floating;      // floats
};

// Holds the tokens read before any error. error stays empty on success, and line and column are
// written only when lexing was aborted.
struct LexRun {
    std::vector<Token> tokens;
    std::string error;
    SQInteger line = 0;
    SQInteger column = 0;
};

// Each test gets its own shared state, so strings interned by one test do not reach the next.
struct LexerFixture : ::testing::Test {
    sqtest::SharedState state;

    // Stores the message in the LexRun passed to Init, then throws so Lex unwinds straight to the
    // catch in lex. ReaderValues relies on this throw to reach EXPECT_THROW.
    static void onError(void *target, const SQChar *message) {
        static_cast<LexRun *>(target)->error = message;
        throw SQCompileAbort{};
    }

    LexRun lex(const std::string &source) {
        StringReader reader(source);
        SQLexer lexer;
        LexRun run;
        try {
            lexer.Init(state.ss, &StringReader::read, &reader, &LexerFixture::onError, &run);
            // Lex returns 0 at the end of input, which ends the loop. Every token before that,
            // including single-character ones, is recorded.
            for (SQInteger t; (t = lexer.Lex()) != 0;) {
                Token tok{t, "", 0, 0.0f};
                // The text is copied with an explicit length rather than read up to a terminator,
                // so strings with embedded zero bytes keep them (see the "a\0b" case).
                if (t == TK_IDENTIFIER || t == TK_STRING_LITERAL || t == TK_CONSTRUCTOR) {
                    tok.text.assign(lexer.stringValue, static_cast<size_t>(lexer.StringLength()));
                }
                if (t == TK_INTEGER) tok.integer = lexer.integerValue;
                if (t == TK_FLOAT) tok.floating = lexer.floatValue;
                run.tokens.push_back(tok);
            }
        } catch (const SQCompileAbort &) {
            // These are the lexer's position when the error was raised, not where the failing
            // token began. For example, "\"abc" reports column 4, after the last character was
            // read.
            run.line = lexer.currentLine;
            run.column = lexer.currentColumn;
        }
        return run;
    }

    // Returns the kinds only and flags any error, for tests that expect the whole source to lex
    // cleanly.
    std::vector<SQInteger> tokens(const std::string &source) {
        LexRun run = lex(source);
        EXPECT_EQ(run.error, "") << source;
        std::vector<SQInteger> out;
        for (const Token &t : run.tokens) out.push_back(t.token);
        return out;
    }
};

// "script" lexes as the same token as "function". ".5" is '.' followed by an integer. A byte above
// 127 comes back as its unsigned value (0xE9). The //, # and block comment forms all produce no
// tokens.
TEST_F(LexerFixture, TokenSequences) {
    const struct {
        const char *source;
        std::vector<SQInteger> expected;
    } cases[] = {
        {"script function scripts Function", {TK_FUNCTION, TK_FUNCTION, TK_IDENTIFIER, TK_IDENTIFIER}},
        {"x<-1", {TK_IDENTIFIER, TK_NEWSLOT, TK_INTEGER}},
        {"a<=>b", {TK_IDENTIFIER, TK_3WAYSCMP, TK_IDENTIFIER}},
        {"a<=b", {TK_IDENTIFIER, TK_LE, TK_IDENTIFIER}},
        {".5", {'.', TK_INTEGER}},
        {"...", {TK_VARPARAMS}},
        {"::x a:b", {TK_DOUBLE_COLON, TK_IDENTIFIER, TK_IDENTIFIER, ':', TK_IDENTIFIER}},
        {"</ /> / /=", {TK_ATTR_OPEN, TK_ATTR_CLOSE, '/', TK_DIVEQ}},
        {"<< >> >>> > >= < <- <", {TK_SHIFTL, TK_SHIFTR, TK_USHIFTR, '>', TK_GE, '<', TK_NEWSLOT, '<'}},
        {"== = != ! && & || |", {TK_EQ, '=', TK_NE, '!', TK_AND, '&', TK_OR, '|'}},
        {"+= ++ + -= -- - *= * %= %", {TK_PLUSEQ, TK_PLUSPLUS, '+', TK_MINUSEQ, TK_MINUSMINUS, '-', TK_MULEQ, '*', TK_MODEQ, '%'}},
        {"{}()[];,?^~", {'{', '}', '(', ')', '[', ']', ';', ',', '?', '^', '~'}},
        {"@ @\"v\" $ \\", {'@', TK_STRING_LITERAL, '$', '\\'}},
        {"\xE9", {0xE9}},
        {"a // c\n# c\n/* c\n c **/ b", {TK_IDENTIFIER, TK_IDENTIFIER}},
        {"+", {'+'}},
        {"constructor instanceof rawcall __LINE__ __FILE__ static enum const",
         {TK_CONSTRUCTOR, TK_INSTANCEOF, TK_RAWCALL, TK___LINE__, TK___FILE__, TK_STATIC, TK_ENUM, TK_CONST}},
        {"while do if else break continue return null local for foreach in typeof base delete",
         {TK_WHILE, TK_DO, TK_IF, TK_ELSE, TK_BREAK, TK_CONTINUE, TK_RETURN, TK_NULL, TK_LOCAL, TK_FOR,
          TK_FOREACH, TK_IN, TK_TYPEOF, TK_BASE, TK_DELETE}},
        {"try catch throw clone yield resume switch case default this class extends true false",
         {TK_TRY, TK_CATCH, TK_THROW, TK_CLONE, TK_YIELD, TK_RESUME, TK_SWITCH, TK_CASE, TK_DEFAULT,
          TK_THIS, TK_CLASS, TK_EXTENDS, TK_TRUE, TK_FALSE}},
    };
    // The source is streamed after the expected sequence so a failure names the case.
    for (const auto &c : cases) EXPECT_EQ(tokens(c.source), c.expected) << c.source;
}

// Each source must lex to exactly one TK_INTEGER. Literals wrap to 64 bits, so 2^64 gives 0 and
// 2^63 gives INT64_MIN. Character constants are signed bytes, so '\xff' is -1 and the byte 0xE9 is
// -23.
TEST_F(LexerFixture, Numbers) {
    const struct {
        const char *source;
        SQInteger value;
    } integers[] = {
        {"0x", 0},
        {"0xFFFFFFFFFFFFFFFF", -1},
        {"0x7fffffffffffffff", INT64_MAX},
        {"010", 8},
        {"08", 8},
        {"0", 0},
        {"18446744073709551616", 0}, // 2^64 wraps
        {"9223372036854775808", INT64_MIN},
        {"'\\xff'", -1},
        {"'\\x41'", 65},
        {"'a'", 97},
        {"'\xE9'", -23},
    };
    for (const auto &c : integers) {
        LexRun run = lex(c.source);
        ASSERT_EQ(run.error, "") << c.source;
        ASSERT_EQ(run.tokens.size(), 1u) << c.source;
        EXPECT_EQ(run.tokens[0].token, TK_INTEGER) << c.source;
        EXPECT_EQ(run.tokens[0].integer, c.value) << c.source;
    }
    // Each source must lex to exactly one TK_FLOAT, compared as float, so 0.1f matches only if the
    // lexer rounds to the same float.
    const struct {
        const char *source;
        float value;
    } floats[] = {
        {"1.5", 1.5f}, {"1e3", 1000.0f}, {"1.2.3", 1.2f}, {"2.5E-1", 0.25f}, {"3e+2", 300.0f}, {"0.1", 0.1f},
    };
    for (const auto &c : floats) {
        LexRun run = lex(c.source);
        ASSERT_EQ(run.error, "") << c.source;
        ASSERT_EQ(run.tokens.size(), 1u) << c.source;
        EXPECT_EQ(run.tokens[0].token, TK_FLOAT) << c.source;
        EXPECT_EQ(run.tokens[0].floating, c.value) << c.source;
    }
    // A letter after a number starts the next token.
    EXPECT_EQ(tokens("12ab"), (std::vector<SQInteger>{TK_INTEGER, TK_IDENTIFIER}));
    // The minus sign is always its own token; the lexer produces no negative literals.
    EXPECT_EQ(tokens("-1"), (std::vector<SQInteger>{'-', TK_INTEGER}));
}

TEST_F(LexerFixture, StringsAndEscapes) {
    const struct {
        const char *source;
        std::string text;
    } cases[] = {
        {"\"\\t\\a\\b\\n\\r\\v\\f\\\\\\\"\\'\"", std::string("\t\a\b\n\r\v\f\\\"'")},
        {"\"a\\0b\"", std::string("a\0b", 3)},
        {"\"\\x41\\x4a2\"", "AJ2"},
        {"\"\\u20AC\"", "\xE2\x82\xAC"},
        {"\"\\u41\"", "A"},
        {"\"\\u07FF\"", "\xDF\xBF"},
        {"\"\\U0001F600\"", "\xF0\x9F\x98\x80"},
        {"\"\\U110000\"", ""},
        {"\"\\U0000004142\"", "A42"}, // at most eight digits
        {"'x' \"'\"", "'"},
        {"@\"a\"\"b\"", "a\"b"},
        {"@\"a\\n\"", "a\\n"},
        {"\"\xE9\"", "\xE9"},
        {"\"\"", ""},
    };
    for (const auto &c : cases) {
        LexRun run = lex(c.source);
        ASSERT_EQ(run.error, "") << c.source;
        ASSERT_FALSE(run.tokens.empty()) << c.source;
        EXPECT_EQ(run.tokens.back().token, TK_STRING_LITERAL) << c.source;
        EXPECT_EQ(run.tokens.back().text, c.text) << c.source;
    }
}

// Messages are compared exactly. Positions are the lexer's position when it failed: "..x" fails at
// column 2, after both dots were read, and an unterminated block comment reports the line and
// column where input ran out.
TEST_F(LexerFixture, Errors) {
    const struct {
        std::string source;
        const char *message;
        SQInteger line;
        SQInteger column;
    } cases[] = {
        {"..x", "invalid token '..'", 1, 2},
        {"\"abc", "unfinished string", 1, 4},
        {std::string("\"ab\0cd\"", 7), "unfinished string", 1, 3},
        {"x = \"a\nb\"", "newline in a constant", 1, 6},
        {"\"\\q\"", "unrecognised escaper char", 1, 2},
        {"\"\\", "unrecognised escaper char", 1, 2},
        {"\"\\x\"", "hexadecimal number expected", 1, 3},
        {"\"\\u", "hexadecimal number expected", 1, 3},
        {"''", "empty constant", 1, 2},
        {"'ab'", "constant too long", 1, 4},
        {"/* open\n", "missing \"*/\" in comment", 2, 8}, // block comments keep the column
        {"0x12345678123456781", "too many digits for an Hex number", 1, 19},
        {"018", "invalid octal number", 1, 2},
        {"1e ", "exponent expected", 1, 2},
        {"1e+", "exponent expected", 1, 3},
        {"a\n  \f", "unexpected character(control)", 2, 3},
        {"\x01", "unexpected character(control)", 1, 0},
        {"\x7f", "unexpected character(control)", 1, 0},
        {"\"", "error parsing the string", 1, 1},
        {"@\"", "error parsing the string", 1, 2},
    };
    // EXPECT is used rather than ASSERT so every case is reported even after one fails.
    for (const auto &c : cases) {
        LexRun run = lex(c.source);
        EXPECT_EQ(run.error, c.message) << c.source;
        EXPECT_EQ(run.line, c.line) << c.source;
        EXPECT_EQ(run.column, c.column) << c.source;
    }
}

// Reader values above 255 are refused; negative values keep their low 8 bits.
TEST_F(LexerFixture, ReaderValues) {
    // Unlike StringReader, this reader returns raw SQInteger values, so values outside the byte
    // range reach the lexer. It returns 0 once the list is used up.
    struct Values {
        std::vector<SQInteger> values;
        size_t position = 0;
        static SQInteger read(SQUserPointer up) {
            auto *self = static_cast<Values *>(up);
            return self->position < self->values.size() ? self->values[self->position++] : 0;
        }
    };
    // The identifier "a" lexes normally. The 300 that follows the space is refused with "Invalid
    // character" on the next Lex call.
    Values bad{{'a', ' ', 300}};
    LexRun run;
    SQLexer lexer;
    lexer.Init(state.ss, &Values::read, &bad, &LexerFixture::onError, &run);
    EXPECT_EQ(lexer.Lex(), TK_IDENTIFIER);
    EXPECT_THROW(lexer.Lex(), SQCompileAbort);
    EXPECT_EQ(run.error, "Invalid character");

    // The same run receives errors from this second lexer. -23 keeps its low 8 bits: -23 & 0xFF =
    // 233 = 0xE9.
    Values negative{{-23}};
    SQLexer lexer2;
    lexer2.Init(state.ss, &Values::read, &negative, &LexerFixture::onError, &run);
    EXPECT_EQ(lexer2.Lex(), 0xE9);
    EXPECT_EQ(lexer2.Lex(), 0);
    // After the end is reached, further Lex calls return 0 again without calling the reader.
    EXPECT_TRUE(lexer2.reachedEnd);
    EXPECT_EQ(lexer2.Lex(), 0); // nothing more is read
}

TEST_F(LexerFixture, LinesAndColumns) {
    StringReader reader("a\nb\n\n  @\"x\ny\" c");
    SQLexer lexer;
    LexRun run;
    lexer.Init(state.ss, &StringReader::read, &reader, &LexerFixture::onError, &run);
    EXPECT_EQ(lexer.currentColumn, 0);
    EXPECT_EQ(lexer.Lex(), TK_IDENTIFIER);
    EXPECT_EQ(lexer.currentColumn, 1);
    EXPECT_EQ(lexer.Lex(), TK_IDENTIFIER); // b
    // A line break between tokens is recorded as previousToken '\n'. lastTokenLine keeps the line
    // of the token before, here 1 for "a".
    EXPECT_EQ(lexer.previousToken, '\n');
    EXPECT_EQ(lexer.currentLine, 2);
    EXPECT_EQ(lexer.lastTokenLine, 1);
    EXPECT_EQ(lexer.currentColumn, 2);
    EXPECT_EQ(lexer.Lex(), TK_STRING_LITERAL); // spans lines 4 and 5
    EXPECT_EQ(lexer.lastTokenLine, 2);
    EXPECT_EQ(lexer.currentLine, 5);
    EXPECT_EQ(lexer.Lex(), TK_IDENTIFIER); // c
    EXPECT_EQ(lexer.previousToken, TK_STRING_LITERAL);
    EXPECT_EQ(lexer.Lex(), 0);
    // Reaching the end leaves currentToken at the last real token instead of setting it to 0.
    EXPECT_EQ(lexer.currentToken, TK_IDENTIFIER); // the end is not a token
}

// Tok2Str gives the text for keyword tokens and null for other tokens. TK_FUNCTION has two
// spellings, "function" and "script", so either one is accepted.
TEST_F(LexerFixture, KeywordText) {
    StringReader reader("");
    SQLexer lexer;
    LexRun run;
    lexer.Init(state.ss, &StringReader::read, &reader, &LexerFixture::onError, &run);
    EXPECT_STREQ(lexer.Tok2Str(TK_WHILE), "while");
    EXPECT_STREQ(lexer.Tok2Str(TK_CATCH), "catch");
    const SQChar *fn = lexer.Tok2Str(TK_FUNCTION);
    ASSERT_NE(fn, nullptr);
    EXPECT_TRUE(std::strcmp(fn, "function") == 0 || std::strcmp(fn, "script") == 0);
    EXPECT_EQ(lexer.Tok2Str(TK_DOUBLE_COLON), nullptr);
    EXPECT_EQ(lexer.Tok2Str('('), nullptr);
}

} // namespace
