/*
 * Tests bk::TextDatabase, which reads tables of numbered text lines from packs or loose files into
 * a map from id to wide text, and resolves "@id" references. A fixture puts the test in its own
 * working folder and installs Preferences, EngineSettings and TextDatabase in that order, with
 * later services declared after the ones they are installed beside. Lines must be digits, then
 * white space, then text. Failed loads and bad lines are reported in the captured log. A last test
 * holds the hand-written parseLine against the regular expression it matches.
 */
#include <services/TextDatabase.h>

#include <services/EngineSettings.h>
#include <services/Preferences.h>
#include <services/Util.h>

#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "TsvWriter.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
using brelk::testing::TsvWriter;

class TextDatabaseTest : public ::testing::Test
{
protected:
    /// Mounts a pack holding the table under `name` and loads it.
    bool loadPacked(const std::string& name, const std::string& bytes)
    {
        // The pack must be written before loadPacks runs, and loadPacks must run before load, or
        // the table is not found inside the pack.
        PackWriter().add(name, bytes).write("Text.qzpack");
        m_settings.loadPacks();
        return m_texts.load(name);
    }

    // Declared first so the pack and any loose files land in the test's own folder, which is in
    // place before any service is installed.
    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
    bk::Preferences& m_preferences = m_services.install<bk::Preferences>();
    bk::EngineSettings& m_settings = m_services.install<bk::EngineSettings>();
    bk::TextDatabase& m_texts = m_services.install<bk::TextDatabase>();
};

// The header line, the empty line, the '#' line and "30002Hello" (no white space after the digits)
// all fail to match, and the second 30000 line is dropped because the first entry is kept, which
// leaves 7 entries.
TEST_F(TextDatabaseTest, LinesOfIdWhiteSpaceAndText)
{
    const std::string table = TsvWriter()
                                  .addLine("id\ttext")
                                  .add(30000, "Hello")
                                  .addLine("30001 Hello world")
                                  .addLine("30002Hello")
                                  .addLine("30003 \t  spaced   ")
                                  .addLine("30004\t \t")
                                  .add(30000, "Second")
                                  .addLine("")
                                  .addLine("# 30005 comment")
                                  .add(30006, "\\\"hi\\\"")
                                  .add(30007, "caf\xc3\xa9")
                                  .add(30008, "last")
                                  .build(false, false);
    // build(false, false) is the only call here given two flags; the last line is written without
    // a line feed, as the check on 30008 relies on.
    ASSERT_TRUE(loadPacked("MarrowfenText_en.tsv", table));
    EXPECT_EQ(m_texts.getText(30000), L"Hello");
    EXPECT_EQ(m_texts.getText(30001), L"Hello world");
    // All white space after the id is used up as the separator, while trailing blanks stay part of
    // the text.
    EXPECT_EQ(m_texts.getText(30003), L"spaced   ");
    EXPECT_EQ(m_texts.getText(30004), L"");
    // getText turns the escaped quote into a plain quote, while getTexts keeps the stored form
    // with its backslashes.
    EXPECT_EQ(m_texts.getText(30006), L"\"hi\"");
    EXPECT_EQ(m_texts.getTexts().at(30006), L"\\\"hi\\\"");
    EXPECT_EQ(m_texts.getText(30007), L"caf\u00e9");
    EXPECT_EQ(m_texts.getText(30008), L"last"); // the last line counts without a line feed
    EXPECT_EQ(m_texts.getTexts().size(), 7u);
    EXPECT_EQ(m_texts.getTexts().count(30002), 0u);
}

TEST_F(TextDatabaseTest, ReferencesAndMissingIds)
{
    // -0 is the same id as 0, so the "z" line is a duplicate and "zero" is kept.
    ASSERT_TRUE(loadPacked("T.tsv", TsvWriter().add(30000, "Hello").add(0, "zero").add(-0, "z").build()));
    EXPECT_EQ(m_texts.getText("@30000"), L"Hello");
    // The number after '@' is read past a leading blank, and the junk that follows it is ignored.
    EXPECT_EQ(m_texts.getText("@ 30000x"), L"Hello");
    EXPECT_EQ(m_texts.getText("@"), L"zero");
    // A reference with no digits resolves to id 0, so it returns whatever text id 0 holds.
    EXPECT_EQ(m_texts.getText("@abc"), L"zero");
    // Text without '@' is not looked up and is only decoded from UTF-8.
    EXPECT_EQ(m_texts.getText("plain \xc3\xa9"), L"plain \u00e9");
    EXPECT_EQ(m_texts.getText(""), L"");
    EXPECT_EQ(m_texts.getText(12345), L"");
    // A reference too large for the id gives empty text, not the text of id 0.
    EXPECT_EQ(m_texts.getText("@99999999999999999999"), L"");
    // The expected message is matched exactly as the database writes it to the log.
    EXPECT_NE(m_services.logText().find("[error] Text ID 12345 doest not exist"), std::string::npos);
}

TEST_F(TextDatabaseTest, CrLfTablesReadLikeLfTables)
{
    ASSERT_TRUE(loadPacked("T.tsv", TsvWriter().add(1, "one").add(2, "two\rmid").add(3, "three").build(true)));
    EXPECT_EQ(m_texts.getText(1), L"one");
    EXPECT_EQ(m_texts.getTexts().count(2), 0u); // a carriage return inside the text still does not match
    EXPECT_EQ(m_texts.getText(3), L"three");
}

TEST_F(TextDatabaseTest, OversizedIdsSaturateThenAreCutToInt)
{
    ASSERT_TRUE(loadPacked("T.tsv", TsvWriter()
                                        .addLine("99999999999999999999999\tbig")
                                        .addLine("4294967297\twraps")
                                        .addLine("007\tseven")
                                        .build()));
    // 99999999999999999999999 saturates at ULONG_MAX and is then cut to int.
    EXPECT_EQ(m_texts.getText(-1), L"big"); // ULONG_MAX cut to int
    // 4294967297 is 2^32 + 1, so cutting it to a 32-bit int keeps only the low bits, which give 1.
    EXPECT_EQ(m_texts.getText(1), L"wraps");
    EXPECT_EQ(m_texts.getText(7), L"seven");
}

TEST_F(TextDatabaseTest, InvalidLinesAreSkippedWithAWarning)
{
    // The bad line is skipped with a warning, and loading still succeeds and goes on with the
    // lines after it.
    ASSERT_TRUE(loadPacked("T.tsv", TsvWriter().add(1, "one").addInvalidUtf8(2).add(3, "three").build()));
    EXPECT_EQ(m_texts.getTexts().size(), 2u);
    EXPECT_EQ(m_texts.getText(3), L"three");
    EXPECT_NE(m_services.logText().find("line 2 is not UTF-8"), std::string::npos);
}

TEST_F(TextDatabaseTest, AMissingTableKeepsTheOldOneAndALooseFileWins)
{
    ASSERT_TRUE(loadPacked("T.tsv", TsvWriter().add(1, "packed").build()));
    // A failed load leaves the table that was already loaded in place instead of clearing it.
    EXPECT_FALSE(m_texts.load("Missing.tsv"));
    EXPECT_EQ(m_texts.getText(1), L"packed");
    EXPECT_NE(m_services.logText().find("[warning] Text table 'Missing.tsv' not found"), std::string::npos);

    // A loose file with the same name as the packed table is read in its place.
    PackWriter::writeFile("T.tsv", TsvWriter().add(2, "loose").build());
    ASSERT_TRUE(m_texts.load("T.tsv"));
    // A successful load replaces the whole table, so id 1 from the packed table is gone.
    EXPECT_EQ(m_texts.getTexts().size(), 1u);
    EXPECT_EQ(m_texts.getText(2), L"loose");
}

/// The hand matcher agrees with the regular expression it replaces.
TEST(TextDatabaseLineTest, MatchesThePattern)
{
    // The same pattern as the line format: digits, then at least one white space, then the rest of
    // the line kept as the text.
    const std::wregex pattern(L"^(\\d+)\\s+(.*)$", std::regex::ECMAScript);
    // The cases probe carriage returns inside and after the text, vertical tab and form feed,
    // non-ASCII spaces and digits, Unicode line and paragraph separators, an empty line, and an
    // embedded NUL; the NUL line is built with an explicit length of 4 so it is not cut at the
    // NUL.
    const std::vector<std::wstring> lines{L"1 a",       L"1",         L" 1 a",      L"12\t",       L"12\t\r",
                                          L"12 a\rb",   L"12 a\r",    L"12\r a",    L"x1 a",       L"1\v\fa",
                                          L"1 \u00e9",  L"1\u00a0a",  L"\u0661 a",  L"1 a\u2028b", L"1 a\u2029", L"",
                                          std::wstring(L"1 \0a", 4)};
    for (const auto& line : lines)
    {
        std::wsmatch match;
        const bool regexMatches = std::regex_search(line, match, pattern);
        const auto entry = bk::TextDatabase::parseLine(line);
        // Whether a match exists must agree first; the text is only compared when both accept the
        // line.
        ASSERT_EQ(entry.has_value(), regexMatches) << bk::tostring(line);
        if (entry)
        {
            EXPECT_EQ(entry->text, match[2].str());
        }
    }
}

} // namespace
