/*
 * Tests the tokenizer of ".bvorn" dialog scripts. Iterating from begin() yields tokens with a kind
 * and byte offsets, readText returns a token's bytes, and getLine returns the line it starts on.
 * The cases cover which kinds and texts come out of various inputs, how an iterator copy looks
 * ahead without moving the original, that line answers do not depend on how far reading got, and
 * that a failed load leaves an empty buffer.
 */
#include "dialogs/VornTokenReader.h"

#include "TestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bk::TokenId;

/// Every token of a file as "Kind text", End included (once).
std::vector<std::string> lex(const std::string& bytes)
{
    // setBuffer takes the bytes as a char vector, so any embedded NUL in the std::string is kept.
    bk::VornTokenReader reader;
    reader.setBuffer("test.bvorn", {bytes.begin(), bytes.end()});
    std::vector<std::string> tokens;
    for (auto it = reader.begin();; ++it)
    {
        // readToken names the token's kind, and tokens for waitwhile and "$" lines print their
        // kind as "?".
        tokens.push_back(std::string(it->readToken()) + " " + reader.readText(*it));
        // End is pushed before the loop stops, so it appears exactly once. The cap of 100 keeps a
        // reader that never reaches End from looping forever.
        if (it->id == TokenId::End || tokens.size() > 100)
            break;
    }
    return tokens;
}

struct LexCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> tokens;
};

class VornTokenReaderTokens : public ::testing::TestWithParam<LexCase>
{
};

TEST_P(VornTokenReaderTokens, ReadsTheKindsAndTexts)
{
    EXPECT_EQ(lex(GetParam().bytes), GetParam().tokens);
}

// waitwhile is one token only as a lowercase whole word, and it runs up to the condition, keeping
// the trailing blank. Code keeps a bracket that has a blank after it but ends before " [c]", and
// it ends before the newline. A lone "-" is a Number, and "- >" is not a goto. A second dot starts
// a new number. "$" text stops at a blank but not at a tab. "\r" counts as a blank. A NUL ends
// everything. Bytes above 127 are skipped.
const LexCase LexCases[] = {
    {"label with final newline", ":start\n", {"Colon :", "Identifier start", "End "}},
    {"label without final newline", ":start", {"Colon :", "Identifier start", "End "}},
    {"one digit ends the file", "limit 3", {"Identifier limit", "Number 3", "End "}},
    {"one letter ends the file", "-> b", {"Goto ->", "Identifier b", "End "}},
    {"colon ends the file", ":", {"Colon :", "End "}},
    {"empty file", "", {"End "}},
    {"only comments and blank lines", "# one\n\n; two\n   \n", {"End "}},
    {"say", "kestrel: \"Hi there\"\n", {"Identifier kestrel", "Colon :", "String \"Hi there\"", "End "}},
    {"waitwhile with a condition", "waitwhile x [once]", {"? waitwhile x ", "Condition [once]", "End "}},
    {"waitwhile alone", "waitwhile\n", {"? waitwhile", "End "}},
    {"waitwhile in a longer word", "waitwhiles x", {"Identifier waitwhiles", "Identifier x", "End "}},
    {"waitwhile in upper case", "WaitWhile x", {"Identifier WaitWhile", "Identifier x", "End "}},
    {"code with a bracket inside", "!a [ b ]", {"Code !a [ b ]", "End "}},
    {"code with a condition behind", "!a[b] [c]", {"Code !a[b] ", "Condition [c]", "End "}},
    {"code up to the newline", "!x = 1\n:b", {"Code !x = 1", "Colon :", "Identifier b", "End "}},
    {"goto", "->", {"Goto ->", "End "}},
    {"negative number", "-5", {"Number -5", "End "}},
    {"lone minus", "-", {"Number -", "End "}},
    {"minus blank greater", "- >", {"Number -", "End "}},
    {"two dots", "1.5.2", {"Number 1.5", "Number 2", "End "}},
    {"dollar before a condition", "$name[cond]", {"? $name", "Condition [cond]", "End "}},
    {"dollar before a blank", "$a b", {"? $a", "Identifier b", "End "}},
    {"dollar keeps a tab", "$a\tb", {"? $a\tb", "End "}},
    {"comment in a line", "x ; note\ny", {"Identifier x", "Identifier y", "End "}},
    {"string and assign", "\"a b\" =", {"String \"a b\"", "Assign =", "End "}},
    {"carriage returns", "a\r\nb \r\nc", {"Identifier a", "Identifier b", "Identifier c", "End "}},
    {"condition without end", "[abc\n", {"Condition [abc\n", "End "}},
    {"string without end", "\"abc", {"String \"abc", "End "}},
    {"NUL ends the tokens", std::string("a\0b c", 5), {"Identifier a", "End "}},
    {"bytes above 127 are no letters", "\xc3\xa9t\xc3\xa9", {"Identifier t", "End "}},
    {"identifier with digits and underscore", "a_1b2 9", {"Identifier a_1b2", "Number 9", "End "}},
};

INSTANTIATE_TEST_SUITE_P(Cases, VornTokenReaderTokens, ::testing::ValuesIn(LexCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

TEST(VornTokenReader, EndStaysEndAtANul)
{
    // After a NUL, every further increment keeps yielding End.
    const std::string bytes("x\0:y", 4);
    bk::VornTokenReader reader;
    reader.setBuffer("test.bvorn", {bytes.begin(), bytes.end()});
    auto it = reader.begin();
    ++it;
    EXPECT_EQ(it->id, TokenId::End);
    ++it;
    ++it;
    EXPECT_EQ(it->id, TokenId::End);
}

TEST(VornTokenReader, TokensKeepTheirOffsets)
{
    bk::VornTokenReader reader;
    const std::string bytes = "  ab \"c\"";
    reader.setBuffer("test.bvorn", {bytes.begin(), bytes.end()});
    auto it = reader.begin();
    // Offsets are byte positions, with start included and end excluded: "ab" spans 2..4, and the
    // string spans 5..8 including its quotes. End starts at the buffer size, 8.
    EXPECT_EQ(static_cast<long>(it->start), 2);
    EXPECT_EQ(static_cast<long>(it->end), 4);
    ++it;
    EXPECT_EQ(static_cast<long>(it->start), 5);
    EXPECT_EQ(static_cast<long>(it->end), 8);
    ++it;
    EXPECT_EQ(it->id, TokenId::End);
    EXPECT_EQ(static_cast<long>(it->start), 8);
    // Dereferencing end() also gives an End token.
    EXPECT_EQ(reader.end()->id, TokenId::End);
}

TEST(VornTokenReader, ACopiedIteratorLooksAheadWithoutMovingTheOriginal)
{
    bk::VornTokenReader reader;
    const std::string bytes = "a b c d";
    reader.setBuffer("test.bvorn", {bytes.begin(), bytes.end()});
    auto it = reader.begin();
    // A copied iterator has its own position, so advancing ahead does not move it.
    auto ahead = it;
    ++ahead;
    ++ahead;
    EXPECT_EQ(reader.readText(*ahead), "c");
    EXPECT_EQ(reader.readText(*it), "a");
    // Post-increment returns the old position, while it moves on to "b".
    const auto before = it++;
    EXPECT_EQ(reader.readText(*before), "a");
    EXPECT_EQ(reader.readText(*it), "b");
    ++it;
    // After two steps the original reaches the same token as the copy, at the same offset.
    EXPECT_EQ(it->start, ahead->start);
}

struct LineCase
{
    const char* name;
    std::string bytes;
    std::string token; // the text of the token asked for
    int line;
};

class VornTokenReaderLines : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(VornTokenReaderLines, AnswersTheLineOfAToken)
{
    const auto& c = GetParam();
    bk::VornTokenReader reader;
    reader.setBuffer("test.bvorn", {c.bytes.begin(), c.bytes.end()});
    // read everything first, then ask: the answer does not depend on how far the reader got
    std::vector<bk::Token> tokens;
    for (auto it = reader.begin(); it->id != TokenId::End; ++it)
        tokens.push_back(*it);
    for (const auto& token : tokens)
    {
        if (reader.readText(token) == c.token)
        {
            EXPECT_EQ(reader.getLine(token), c.line);
            return;
        }
    }
    FAIL() << "no token " << c.token;
}

const LineCase LineCases[] = {
    {"first line", "[a]\nb\n", "[a]", 1},
    {"third line", ":x\n\n[cond]\ny\n", "[cond]", 3},
    {"after the last newline", "a\nb\nc", "c", 3},
    {"no newline at all", "a [b]", "[b]", 0},
    {"a comment line counts", "# c\n[x]\n", "[x]", 2},
    {"a newline inside a text does not count", "\"a\nb\"\n[x]\n", "[x]", 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, VornTokenReaderLines, ::testing::ValuesIn(LineCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

TEST(VornTokenReader, LookAheadLeavesLinesUnchanged)
{
    bk::VornTokenReader reader;
    const std::string bytes = "a\nb\nc\nd\n";
    reader.setBuffer("test.bvorn", {bytes.begin(), bytes.end()});
    auto it = reader.begin();
    // Three copies each run to End, and getLine still returns 3 for the third token afterwards.
    for (int round = 0; round < 3; ++round)
    {
        auto ahead = it;
        while (ahead->id != TokenId::End)
            ++ahead;
    }
    ++it;
    ++it;
    EXPECT_EQ(reader.readText(*it), "c");
    EXPECT_EQ(reader.getLine(*it), 3);
}

TEST(VornTokenReader, LoadKeepsTheEmptyBufferWhenTheFileIsMissing)
{
    bk::VornTokenReader reader;
    // The loader's exception passes out of load unchanged.
    EXPECT_THROW(reader.load("missing.bvorn",
                             [](const std::string& name) -> std::vector<char> {
                                 throw std::logic_error("File '" + name + "' not found in qzpack files.");
                             }),
                 std::logic_error);
    // The failed load leaves the buffer empty, so begin() is already End.
    EXPECT_EQ(reader.begin()->id, TokenId::End);
}

} // namespace
