/*
 * Tests the preferences store. User preferences persist in Prefs.json as one key: value line per
 * entry, sorted by key, while temp preferences live only in memory. Readers pass a fallback that
 * is returned for a missing key; a stored value of another kind is converted rather than replaced
 * by that fallback. save writes through a temporary file, returns false on failure and leaves the
 * old file in place; entries with no line form are left out. Subscribed listeners hear user
 * changes only, in subscription order.
 */
#include <services/Preferences.h>

#include <services/Logger.h>

#include "FileText.h"
#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <bkf/Json.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::readFileText;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
namespace names = bk::PreferenceNames;

class PreferencesTest : public ::testing::Test
{
protected:
    // The folder comes first so Prefs.json is read and written inside it, and the services supply
    // the log that save errors go to.
    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
};

TEST_F(PreferencesTest, WithoutAFileEveryReaderGetsItsDefault)
{
    bk::Preferences preferences;
    EXPECT_EQ(preferences.getUserPreference(names::Language, bk::PreferenceDefaultValues::Language), "en");
    EXPECT_TRUE(preferences.getUserPreference(names::Fullscreen, true));
    EXPECT_FLOAT_EQ(preferences.getUserPreference(names::UiBackingAlpha, 0.33f), 0.33f);
    EXPECT_EQ(preferences.getTempPreference(bk::TempPreferenceNames::ForceTalkieText, 0), 0);
    // Reading alone creates no file.
    EXPECT_FALSE(std::filesystem::exists("Prefs.json"));
}

TEST_F(PreferencesTest, FileValuesOfAnotherKindGiveTheReadersFallbackNotTheDefault)
{
    // Each line stores a value of a different kind from the one the reader below asks for.
    PackWriter::writeFile("Prefs.json", "language: 5\ntalkiesShowText: 0.5\nwindowFullscreen: true\n"
                                        "hudSentence: 2.9\nsafeScale: 2\ncontroller: \"yes\"\n");
    bk::Preferences preferences;
    // The number read as text gives an empty string, not the passed "en".
    EXPECT_EQ(preferences.getUserPreference(names::Language, bk::PreferenceDefaultValues::Language), "");
    EXPECT_FALSE(preferences.getUserPreference(names::DisplayText, true));  // 0.5 truncates to 0
    EXPECT_TRUE(preferences.getUserPreference(names::Fullscreen, true));    // the word reads as null
    EXPECT_TRUE(preferences.getUserPreference(names::HudSentence, false));  // 2.9 truncates to 2
    // The integer 2 reads as the float 2.0.
    EXPECT_FLOAT_EQ(preferences.getUserPreference(names::SafeArea, 1.0f), 2.0f);
    // A string read as a bool gives false.
    EXPECT_FALSE(preferences.getUserPreference(names::Controller, true));
    // The truncated 2.9 reads as the integer 2.
    EXPECT_EQ(preferences.getUserPreference(names::HudSentence, 0), 2);
}

TEST_F(PreferencesTest, SavedNumbersUseTheShortForm)
{
    bk::Preferences preferences;
    preferences.setUserPreference(names::UiBackingAlpha, 0.33f);
    preferences.setUserPreference(names::BrelkGameSpeedFactor, 1.0f);
    preferences.setUserPreference(names::SayLineCharTime, 0.025f);
    preferences.setUserPreference(names::Language, std::string("de"));
    preferences.setUserPreference(names::Fullscreen, false);
    ASSERT_TRUE(preferences.save());
    // 1.0f is written as 1, 0.33f as 0.33 rather than its longer float digits, and false as 0,
    // with the lines sorted by key.
    EXPECT_EQ(readFileText("Prefs.json"), "gameSpeedFactor: 1\nlanguage: \"de\"\nsayLineCharTime: 0.025\n"
                                      "uiBackingAlpha: 0.33\nwindowFullscreen: 0\n");

    bk::Preferences reread;
    EXPECT_FLOAT_EQ(reread.getUserPreference(names::BrelkGameSpeedFactor, 2.0f), 1.0f);
    // Because 1 was written without a point, the reread value is an integer, yet the float reader
    // still gives 1.0.
    EXPECT_TRUE(reread.getUserPreferenceCore(names::BrelkGameSpeedFactor, {}).isInteger());
    EXPECT_FLOAT_EQ(reread.getUserPreference(names::UiBackingAlpha, 0.0f), 0.33f);
    EXPECT_EQ(reread.getUserPreference(names::Language, "en"), "de");
    EXPECT_FALSE(reread.getUserPreference(names::Fullscreen, true));
}

TEST_F(PreferencesTest, WhatTheSettersStoredReadsBackEntryForEntry)
{
    bk::Preferences preferences;
    preferences.setUserPreference(names::KeySelect1, std::string("q"));
    preferences.setUserPreference(std::string("hint_2"), 7);
    preferences.setUserPreference(std::string("tiny"), 1e-05f);
    preferences.setUserPreference(std::string("huge"), 1.5e20f);
    preferences.setUserPreference(std::string("negative"), -2.5e-07f);
    preferences.setUserPreference(std::string("minimum"), std::numeric_limits<int>::min());
    preferences.setUserPreference(std::string("with space"), std::string("a b: {c}, [d]"));
    // An empty key and a key with a newline both survive the round trip.
    preferences.setUserPreference(std::string(""), std::string("empty key"));
    preferences.setUserPreference(std::string("multi\nline"), std::string("x\ny"));
    ASSERT_TRUE(preferences.save());

    bk::Preferences reread;
    EXPECT_EQ(reread.getUserPreference(names::KeySelect1, "1"), "q");
    EXPECT_EQ(reread.getUserPreference(std::string("hint_2"), 0), 7);
    EXPECT_NEAR(reread.getUserPreference(std::string("tiny"), 0.0f), 1e-05f, 1e-10f);
    EXPECT_FLOAT_EQ(reread.getUserPreference(std::string("huge"), 0.0f), 1.5e20f);
    EXPECT_NEAR(reread.getUserPreference(std::string("negative"), 0.0f), -2.5e-07f, 1e-12f);
    EXPECT_EQ(reread.getUserPreference(std::string("minimum"), 0), std::numeric_limits<int>::min());
    EXPECT_EQ(reread.getUserPreference(std::string("with space"), ""), "a b: {c}, [d]");
    EXPECT_EQ(reread.getUserPreference(std::string(""), ""), "empty key");
    EXPECT_EQ(reread.getUserPreference(std::string("multi\nline"), ""), "x\ny");
}

TEST_F(PreferencesTest, EntriesWithoutALineFormAreLeftOutAndTheRestReadsBack)
{
    bk::Preferences preferences;
    preferences.setUserPreference(std::string("quoted"), std::string("say \"hi\" now"));
    preferences.setUserPreference(std::string("nul"), std::string("ab\0cd", 5));
    preferences.setUserPreference(std::string("bad\"key"), 1);
    preferences.setUserPreference(std::string("nan"), std::numeric_limits<float>::quiet_NaN());
    preferences.setUserPreference(std::string("inf"), std::numeric_limits<float>::infinity());
    bkf::QZPackValue nested;
    nested["inner"] = 1;
    preferences.setUserPreference(std::string("nested"), nested);
    preferences.setUserPreference(std::string("after"), 3);
    ASSERT_TRUE(preferences.save());

    const std::string text = readFileText("Prefs.json");
    // Only after, the null-written NaN and infinity, and the cut strings remain. Each string stops
    // at its inner quote or NUL, while the key containing a quote and the nested table are left
    // out.
    EXPECT_EQ(text, "after: 3\ninf: null\nnan: null\nnul: \"ab\"\nquoted: \"say \"\n");
    bk::Preferences reread;
    EXPECT_EQ(reread.getUserPreference(std::string("quoted"), ""), "say ");
    EXPECT_EQ(reread.getUserPreference(std::string("nul"), ""), "ab");
    // The null stored for NaN makes the float reader return its 4.0 fallback.
    EXPECT_FLOAT_EQ(reread.getUserPreference(std::string("nan"), 4.0f), 4.0f);
    EXPECT_EQ(reread.getUserPreference(std::string("after"), 0), 3);
    // The nested table was never written, so its key reads as null.
    EXPECT_TRUE(reread.getUserPreferenceCore(std::string("nested"), {}).isNull());
}

TEST_F(PreferencesTest, ListenersHearEveryUserChangeInOrder)
{
    bk::Preferences preferences;
    std::vector<std::string> heard;
    preferences.subscribe([&](const std::string& key) { heard.push_back("a:" + key); });
    preferences.subscribe([&](const std::string& key) { heard.push_back("b:" + key); });
    preferences.setUserPreference(names::Language, std::string("en"));
    // Setting the same value again still notifies.
    preferences.setUserPreference(names::Language, std::string("en"));
    // A temp preference change is not heard.
    preferences.setTempPreference(bk::TempPreferenceNames::ShowHotspot, true);
    preferences.removeUserPreference(names::Language);
    // Both listeners heard each of the three user changes, in subscription order.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:language", "b:language", "a:language", "b:language"}));
}

TEST_F(PreferencesTest, RemovingAKeyBringsBackTheDefaultAndDropsItsLine)
{
    bk::Preferences preferences;
    preferences.setUserPreference(names::Language, std::string("fr"));
    preferences.setUserPreference(names::Controller, true);
    preferences.removeUserPreference(names::Language);
    // Removing a key that was never set is harmless.
    preferences.removeUserPreference(std::string("absent"));
    EXPECT_EQ(preferences.getUserPreference(names::Language, "en"), "en");
    preferences.setTempPreference(bk::TempPreferenceNames::ForceTalkieText, 1);
    ASSERT_TRUE(preferences.save());
    // Neither the removed key nor the temp preference is written.
    EXPECT_EQ(readFileText("Prefs.json"), "controller: 1\n");
    EXPECT_EQ(preferences.getTempPreference(bk::TempPreferenceNames::ForceTalkieText, 0), 1);
}

TEST_F(PreferencesTest, KeysAreWrittenInByteOrder)
{
    bk::Preferences preferences;
    for (const std::string& key : {names::KeySelectNext, names::Controller, names::KeySelect1, names::AnnoyingInJokes})
        preferences.setUserPreference(key, true);
    ASSERT_TRUE(preferences.save());
    // Keys sort by bytes, so '1' comes before 'N', and keySelect1 is written in quotes.
    EXPECT_EQ(readFileText("Prefs.json"), "annoyingInJokes: 1\ncontroller: 1\n\"keySelect1\": 1\nkeySelectNext: 1\n");
}

TEST_F(PreferencesTest, AFailedSaveLogsAndKeepsTheOldFile)
{
    {
        bk::Preferences preferences;
        preferences.setUserPreference(names::Language, std::string("it"));
        ASSERT_TRUE(preferences.save());
    }
    std::filesystem::create_directory("Prefs.json.tmp"); // the temporary file cannot be made
    bk::Preferences preferences;
    preferences.setUserPreference(names::Language, std::string("de"));
    // save returns false and logs the error, while the earlier file keeps its content.
    EXPECT_FALSE(preferences.save());
    EXPECT_EQ(readFileText("Prefs.json"), "language: \"it\"\n");
    EXPECT_NE(m_services.logText().find("[error] Cannot write Prefs.json"), std::string::npos);
}

TEST_F(PreferencesTest, DamagedFilesGiveDefaultsWithoutACrash)
{
    // Binary bytes, cut-off JSON, stray punctuation, deep nesting and broken lines must each load
    // without a crash and give defaults.
    const std::vector<std::string> damaged{std::string("\0\xff\xfe{{{[[[", 10), "{\"a\": [1, 2", "::::,,,}}}]]]",
                                           std::string(5000, '{'), "language \"de\" : : \"x"};
    for (const auto& bytes : damaged)
    {
        PackWriter::writeFile("Prefs.json", bytes);
        bk::Preferences preferences;
        EXPECT_TRUE(preferences.getUserPreference(names::Fullscreen, true));
        // Setting a value still works after a damaged load.
        preferences.setUserPreference(names::Controller, true);
        EXPECT_TRUE(preferences.getUserPreference(names::Controller, false));
    }
}

TEST_F(PreferencesTest, AFolderNamedLikeTheFileReadsAsNoFile)
{
    // A folder in the file's place reads as missing, and save cannot replace it.
    std::filesystem::create_directory("Prefs.json");
    bk::Preferences preferences;
    EXPECT_EQ(preferences.getUserPreference(names::Language, "en"), "en");
    EXPECT_FALSE(preferences.save());
}

} // namespace
