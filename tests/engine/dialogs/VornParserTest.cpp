/*
 * Tests the parser of ".bvorn" dialog scripts. Each input is fed through a VornTokenReader, and
 * the resulting tree is compared as AstDump text. Tree cases show how instructions, choices and
 * conditions print, with "@n" giving a condition's line. Failure cases check that each
 * std::domain_error names the dialog file and line. Pause cases check that the seconds are clamped
 * to a playable range.
 */
#include "dialogs/VornParser.h"

#include "AstDump.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The buffer name "talk.bvorn" is the dialog name that appears in error messages.
std::string parse(const std::string& bytes)
{
    bk::VornTokenReader reader;
    reader.setBuffer("talk.bvorn", {bytes.begin(), bytes.end()});
    // The parser reads from the local reader, so the tree is dumped to text before the reader goes
    // away.
    return brelk::testing::AstDump::of(*bk::VornParser(reader).parse());
}

struct TreeCase
{
    const char* name;
    std::string bytes;
    std::string tree;
};

class VornParserTrees : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(VornParserTrees, BuildsTheTree)
{
    EXPECT_EQ(parse(GetParam().bytes), GetParam().tree);
}

// Parrot turns on for "yes" or no word and off for "no" or "YES". Allowobjects turns on for "YES"
// or no word and off for "yes". Word matches are case-sensitive, and the two instructions differ
// in which spelling enables them. A condition with blanks inside the brackets is treated as code,
// "1.5" is cut to choice 1, and a pause or limit with an unusable operand becomes 0.
const TreeCase TreeCases[] = {
    {"empty file", "", ""},
    {"only comments", "# a\n; b\n\n", ""},
    {"say and goto", ":start\nkestrel: \"Hi\"\n-> start\n", ":start\n say kestrel 'Hi'\n goto start\n"},
    {"labels of one name are all kept", ":a\n:a\nshutup\n", ":a\n:a\n shutup\n"},
    {"pause", ":a\npause 2.5\npause x\n", ":a\n pause 2.5\n pause 0\n"},
    {"limit", ":a\nlimit 3\nlimit\n", ":a\n limit 3\n limit 0\n"},
    {"parrot words", ":a\nparrot yes\nparrot no\nparrot YES\nparrot\n",
     ":a\n parrot on\n parrot off\n parrot off\n parrot on\n"},
    {"allowobjects words", ":a\nallowobjects YES\nallowobjects yes\nallowobjects\n",
     ":a\n allowobjects on\n allowobjects off\n allowobjects on\n"},
    {"instructions with operands", ":a\nwaitfor wren\ndialog wren\noverride b\nshutup\n",
     ":a\n waitfor 'wren'\n dialog 'wren'\n override 'b'\n shutup\n"},
    {"an optional operand taken from the next line", ":a\nwaitfor\nkestrel: \"Hi\"\n",
     ":a\n waitfor 'kestrel'\n:\"Hi\"\n"},
    {"choice with conditions", ":a\n1 \"Yes\" -> yes [once] [onceever]\n",
     ":a\n choice 1 'Yes' goto yes [once@2] [onceever@2]\n"},
    {"choice with a dollar text", ":a\n2 $getText(12) -> next\n", ":a\n choice 2 '$getText(12)' goto next\n"},
    {"choice number read as an integer", ":a\n1.5 \"x\" -> b\n", ":a\n choice 1 'x' goto b\n"},
    {"condition with blanks is code", ":a\n[ once ]\n", ":a\n - [code ' once '@2]\n"},
    {"all condition kinds", ":a\nshutup [showonce] [temponce] [x > 1]\n",
     ":a\n shutup [showonce@2] [temponce@2] [code 'x > 1'@2]\n"},
    {"code keeps its trailing blank", ":a\n!x = 1 [c]\n", ":a\n code 'x = 1 ' [code 'c'@2]\n"},
    {"waitwhile", ":a\nwaitwhile isTalking() [c]\nwaitwhile busy\n",
     ":a\n waitwhile 'isTalking() ' [code 'c'@2]\n waitwhile 'busy'\n"},
    {"an instruction word as actor is a say", ":a\npause: \"x\"\n", ":a\n say pause 'x'\n"},
    {"conditions on their lines", ":a\nshutup [once]\n\n\nshutup [once]\n", ":a\n shutup [once@2]\n shutup [once@5]\n"},
    {"a text where a statement belongs is skipped", ":a\n\"lost\" [c]\n= $x\nshutup\n",
     ":a\n - [code 'c'@2]\n shutup\n"},
    {"a file without a label", "kestrel: \"x\"\n", "::\n"},
    {"a goto at the end of the file", ":a\n->", ":a\n goto \n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VornParserTrees, ::testing::ValuesIn(TreeCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

struct FailCase
{
    const char* name;
    std::string bytes;
    std::string message;
};

class VornParserFailures : public ::testing::TestWithParam<FailCase>
{
};

// try and catch are used instead of EXPECT_THROW so that the exact message text can be compared.
TEST_P(VornParserFailures, ThrowADomainErrorNamingDialogAndLine)
{
    try
    {
        parse(GetParam().bytes);
        // This line is reached only when parse did not throw.
        FAIL() << "no error";
    }
    catch (const std::domain_error& e)
    {
        EXPECT_EQ(e.what(), GetParam().message);
    }
}

const FailCase FailCases[] = {
    {"unknown instruction", ":a\nshutup\nfoo 1\n", "Unknown instruction: foo (dialog 'talk.bvorn', line 3)"},
    {"identifier colon non-string", ":a\nkestrel: hi\n", "Unknown instruction: kestrel (dialog 'talk.bvorn', line 2)"},
    {"waitwhile alone", ":a\nwaitwhile\n", "A waitwhile needs a condition (dialog 'talk.bvorn', line 2)"},
    {"waitwhile alone at the end", ":a\nwaitwhile", "A waitwhile needs a condition (dialog 'talk.bvorn', line 2)"},
    {"choice without text", ":a\n1", "The text of a choice is missing (dialog 'talk.bvorn', line 2)"},
    {"choice text at a NUL", std::string(":a\n1 \0 x", 8),
     "The text of a choice is missing (dialog 'talk.bvorn', line 2)"},
    {"unknown instruction in a one-line file", ":a foo", "Unknown instruction: foo (dialog 'talk.bvorn', line 1)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, VornParserFailures, ::testing::ValuesIn(FailCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

struct PauseCase
{
    const char* name;
    std::string operand;
    float seconds;
};

class VornParserPauses : public ::testing::TestWithParam<PauseCase>
{
};

TEST_P(VornParserPauses, ReadsAPlayablePause)
{
    // shortestText formats the expected seconds the way the dump prints them, so the comparison is
    // done on text.
    EXPECT_EQ(parse(":a\npause " + GetParam().operand + "\n"),
              ":a\n pause " + brelk::testing::shortestText(GetParam().seconds) + "\n");
}

// NaN and negative operands become 0, while infinity and anything above 86400 become 86400, which
// is also the largest value kept as written.
const PauseCase PauseCases[] = {
    {"not a number", "nan", 0.f},        {"infinite", "inf", 86400.f},  {"negative", "-3", 0.f},
    {"too large", "100000000", 86400.f}, {"largest", "86400", 86400.f}, {"fraction", "0.25", 0.25f},
};

INSTANTIATE_TEST_SUITE_P(Cases, VornParserPauses, ::testing::ValuesIn(PauseCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

} // namespace
