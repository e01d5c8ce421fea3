/*
 * Checks what the system pack's natives return and log for given argument values. Each entry of
 * the fixture's cases table pairs an expression with its expected result and, where given, the log
 * it must produce. Output from dumpvar and dumprt is read back from printed, and the full log from
 * services.logText.
 */
#include "PackFixture.h"


#include <fstream>
#include <string>

namespace brelk::testing {
namespace {

using SystemPackValuesTest = PackFixture;

TEST_F(SystemPackValuesTest, CharacterCodesAndTypeTests)
{
    // chr keeps the low byte of its integer: 321 = 256 + 65 gives "A", 256 gives byte 0 and so an
    // empty string, and -1 gives 0xFF. 65.9 truncates to 65, true counts as 1, and null or no
    // argument give the empty string. ord reads only the first character, as a signed byte, so
    // \xff gives -1 and \x80 gives -128, and an empty string gives 0.
    cases.run({
        {"chr(65)", "\"A\""},
        {"chr(256)", "\"\""},
        {"chr(0)", "\"\""},
        {"chr(321)", "\"A\""},
        {"chr(-1)", "\"\\xFF\""},
        {"chr(65.9)", "\"A\""},
        {"chr(true)", "\"\\x01\""},
        {"chr(null)", "\"\""},
        {"chr()", "\"\""},
        {"chr(\"A\")", "error: Failed to get number"},
        {"chr([])", "error: Failed to get number"},
        {"ord(\"A\")", "65"},
        {"ord(\"AB\")", "65"},
        {"ord(\"\")", "0"},
        {"ord(\"\\xff\")", "-1"},
        {"ord(\"\\x80\")", "-128"},
        {"ord(65)", "error: Failed to get letter"},
        {"ord()", "error: Failed to get letter"},
        {"is_string(\"\")", "true"},
        {"is_string(1)", "false"},
        {"is_string()", "false"},
        {"is_table({})", "true"},
        {"is_table([])", "false"},
        {"is_table(getroottable())", "true"},
        {"is_table(class {})", "false"},
        {"is_table((class {})())", "false"},
        {"is_table(null)", "false"},
    });
}

TEST_F(SystemPackValuesTest, LogNativesLogStringsAndSkipOtherValues)
{
    // Strings are logged as given, with {} and %s left alone; a non-string argument is skipped
    // without a script error.
    cases.run({
        {"logInfo(\"door {} %s opened\")", "null", "[info] door {} %s opened\n"},
        {"logWarning(\"low {}\")", "null", "[warning] low {}\n"},
        {"logEvent(\"event\", \"message\")", "null", "[info] event\n"},
        {"logInfo(5)", "null"},
        {"logWarning(null)", "null"},
        {"logEvent()", "null"},
    });
    const std::string log = services.logText();
    EXPECT_NE(log.find("[info] event\n"), std::string::npos);
    EXPECT_NE(log.find("[info] message\n"), std::string::npos);
    // The number 5 passed to logInfo never reached the log.
    EXPECT_EQ(log.find("[info] 5\n"), std::string::npos);

    // the message line only with exactly two arguments, and only when it is a string
    cases.run({
        {"logEvent(\"first\", \"second\", \"third\")", "null", "[info] first\n"},
        {"logEvent(3, \"only\")", "null", "[info] only\n"},
        {"logEvent(\"alone\", 4)", "null", "[info] alone\n"},
    });
    const std::string after = services.logText();
    // With three arguments the second is not logged, and a non-string second argument is skipped.
    EXPECT_EQ(after.find("[info] second\n"), std::string::npos);
    EXPECT_EQ(after.find("[info] 4\n"), std::string::npos);
}

TEST_F(SystemPackValuesTest, DumpvarPrintsPlainValuesAndTablesAsValueTrees)
{
    // Plain values are printed as text, floats with six decimals. A table prints sorted by key
    // with two spaces per level, and here _hidden and the function f are left out.
    cases.run({
        {"dumpvar(true)", "null"},
        {"dumpvar(-42)", "null"},
        {"dumpvar(1.5)", "null"},
        {"dumpvar(\"text {} %s\")", "null"},
        {"dumpvar({b = 2.5, a = 1, _hidden = 3, f = function() {}, s = \"x\"})", "null"},
        {"dumpvar({})", "null"},
    });
    ASSERT_EQ(printed.size(), 6u);
    EXPECT_EQ(printed[0], "true");
    EXPECT_EQ(printed[1], "-42");
    EXPECT_EQ(printed[2], "1.500000");
    EXPECT_EQ(printed[3], "text {} %s");
    EXPECT_EQ(printed[4], "{\n  \"a\": 1,\n  \"b\": 2.5,\n  \"s\": \"x\"\n}");
    // An empty table prints as null.
    EXPECT_EQ(printed[5], "null");
    // A printed string is also logged at trace level.
    EXPECT_TRUE(logHas("trace", "text {} %s"));

    cases.run({
        {"dumpvar(null)", "error: A bool, int, float or table was expected"},
        {"dumpvar()", "error: A bool, int, float or table was expected"},
        {"dumpvar([1])", "error: A bool, int, float or table was expected"},
        {"dumpvar(print)", "error: A bool, int, float or table was expected"},
    });
    // Rejected values print nothing, so the count stays at 6.
    EXPECT_EQ(printed.size(), 6u);
}

TEST_F(SystemPackValuesTest, DumprtPrintsTheRootTable)
{
    ASSERT_TRUE(run("g_dumped <- {level = 3}"));
    cases.run({{"dumprt()", "null"}});
    ASSERT_FALSE(printed.empty());
    // Entries at the root's first level are indented two spaces, and a nested table's entries
    // four.
    EXPECT_NE(printed.back().find("\"g_dumped\": {\n    \"level\": 3\n  }"), std::string::npos);
}

TEST_F(SystemPackValuesTest, DumpvarOfADeepTableEnds)
{
    // Builds a chain 2000 tables deep, each reached through its parent's n slot.
    ASSERT_TRUE(run("g_deep <- {}; local t = g_deep; for (local i = 0; i < 2000; ++i) { t.n <- {v = i}; t = t.n; }"));
    cases.run({{"dumpvar(g_deep)", "null"}});
    // nested deeper than a value tree keeps is dropped; the print routing cuts the rest to 1 MiB - 1
    ASSERT_EQ(printed.size(), 1u);
    // The output still begins with the first levels of the chain.
    EXPECT_EQ(printed[0].compare(0, 11, "{\n  \"n\": {\n"), 0);
    EXPECT_LE(printed[0].size(), 1024u * 1024u - 1u);
}

TEST_F(SystemPackValuesTest, IncludeRunsALooseScriptElseThePackEntryAndFailsWithTheMissingName)
{
    // A loose script in the working directory; include runs it, as g_included reading 7 shows.
    std::ofstream("Included.nut") << "g_included <- 7;\n";
    // A name found neither loose nor in the packs fails, and the error names the .bnut entry that
    // was looked up, here Missing.bnut.
    cases.run({
        {"include(\"Included.nut\")", "null", "[trace] include Included.nut\n"},
        {"g_included", "7"},
        {"include(\"Missing.nut\")", "error: File 'Missing.bnut' not found in qzpack files."},
        {"include(1)", "error: failed to get filename"},
        {"include()", "error: failed to get filename"},
    });
}

TEST_F(SystemPackValuesTest, StubsLogAndAnswerAsSpecified)
{
    // Stubs answer fixed values, and all but addFolder log an error. moveCursorTo still checks its
    // three arguments, each failing with its own message.
    cases.run({
        {"activeController()", "1", "[error] TODO: activeController: not implemented\n"},
        {"inputController(1, 2)", "null", "[error] TODO: inputController: not implemented\n"},
        {"addFolder(\"x\")", "null"},
        {"moveCursorTo(1, 2, 0.5)", "null", "[error] moveCursorTo not implemented\n"},
        {"moveCursorTo(\"1\", 2, 0.5)", "error: Failed to get x"},
        {"moveCursorTo(1, {}, 0.5)", "error: Failed to get y"},
        {"moveCursorTo(1, 2, \"soon\")", "error: Failed to get time"},
    });
}

} // namespace
} // namespace brelk::testing
