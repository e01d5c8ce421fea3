/*
 * Covers the general pack's natives that read game data and record achievements. A fixture mounts
 * a single pack by writing Data.qzpack and reloading the packs through the EngineSettings locator.
 * Loose files are written beside it, so assetExists and loadArray can be checked against both
 * sources. loadArray's line splitting and its localised-name lookup are checked, as is how
 * markAchievement builds the "|"-joined list kept in the private preference earnedAchievements.
 */
#include "PackFixture.h"

#include <packing/PackWriter.h>

#include <services/EngineSettings.h>
#include <services/PreferenceNames.h>

#include <fstream>
#include <string>

namespace brelk::testing {
namespace {

class GeneralPackDataTest : public PackFixture
{
protected:
    /// Mounts one pack holding the entries.
    static void mount(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        packing::PackWriter pack;
        for (const auto& [name, bytes] : entries)
            pack.add(name, bytes);
        // The pack must be fully written before loadPacks runs, or the natives would not see its
        // entries.
        pack.write("Data.qzpack");
        bk::Locator<bk::EngineSettings>::get()->loadPacks();
    }

    static void writeLoose(const std::string& name, const std::string& bytes)
    {
        // Written in binary so that bytes such as "\r\n" reach the file unchanged.
        std::ofstream(name, std::ios::binary) << bytes;
    }
};

TEST_F(GeneralPackDataTest, AssetExistsAsksTheLooseFilesAndThePacks)
{
    mount({{"Packed.txt", "x"}});
    writeLoose("Loose.txt", "y");
    cases.run({
        {"assetExists(\"Packed.txt\")", "true"},
        {"assetExists(\"Loose.txt\")", "true"},
        {"assetExists(\"Nowhere.txt\")", "false"},
        {"assetExists(3)", "error: failed to get filename"},
    });
}

TEST_F(GeneralPackDataTest, LoadArrayReadsLinesOfPackEntries)
{
    mount({
        {"Three.txt", "one\ntwo\nthree\n"},
        {"Open.txt", "one\ntwo\nthree"},
        {"Crlf.txt", "a\r\nb\r\n"},
        {"Zero.txt", std::string("a\0b\nc", 5)},
        {"Empty.txt", ""},
        {"Blank.txt", "\n\n"},
    });
    // Lines split on "\n" alone. A "\r" stays in the line, a NUL byte also ends a line, and a
    // final break adds no empty element. An empty entry gives [], and "\n\n" gives two empty
    // lines.
    cases.run({
        {"loadArray(\"Three.txt\")", "[\"one\", \"two\", \"three\"]"},
        // the last line without a break is kept too
        {"loadArray(\"Open.txt\")", "[\"one\", \"two\", \"three\"]"},
        {"loadArray(\"Crlf.txt\")", "[\"a\\r\", \"b\\r\"]"},
        {"loadArray(\"Zero.txt\")", "[\"a\", \"b\", \"c\"]"},
        {"loadArray(\"Empty.txt\")", "[]"},
        {"loadArray(\"Blank.txt\")", "[\"\", \"\"]"},
        {"loadArray(\"Missing.txt\")", "error: File 'Missing.txt' not found in qzpack files."},
        {"loadArray(1)", "error: Failed to get filename"},
    });
}

TEST_F(GeneralPackDataTest, LoadArrayReadsLooseFilesWithTheirLastLine)
{
    writeLoose("Loose.txt", "first\nlast\n");
    writeLoose("LooseOpen.txt", "first\nlast");
    cases.run({
        {"loadArray(\"Loose.txt\")", "[\"first\", \"last\"]"},
        {"loadArray(\"LooseOpen.txt\")", "[\"first\", \"last\"]"},
    });
}

TEST_F(GeneralPackDataTest, LoadArrayPrefersTheLocalisedName)
{
    mount({{"Credits_en.txt", "english\n"}, {"Credits_fr.txt", "francais\n"}, {"Notes_en.txt", "only english\n"}});
    // With the language set to fr, a name ending _en is looked up as _fr first. Notes has no _fr
    // entry and falls back to the _en name.
    preferences.setUserPreference(bk::PreferenceNames::Language, std::string("fr"));
    cases.run({
        {"loadArray(\"Credits_en.txt\")", "[\"francais\"]"},
        {"loadArray(\"Notes_en.txt\")", "[\"only english\"]"},
    });
}

TEST_F(GeneralPackDataTest, MarkAchievementAppendsToTheEarnedList)
{
    // Each mark appends "|" and the name, repeats included. With progress numbers a name is added
    // only when the two are equal, so 2 of 3 is skipped and 3 of 3 is added. Progress values that
    // are not integers still add the name.
    cases.run({
        {"markAchievement(\"first\")", "null", "[trace] setPrivatePreference(earnedAchievements,\"|first\")\n"},
        {"markAchievement(\"second\")", "null"},
        {"markAchievement(\"first\")", "null"},
        {"markAchievement(\"partly\", 2, 3)", "null"},
        {"markAchievement(\"whole\", 3, 3)", "null"},
        {"markAchievement(\"zero\", \"x\", null)", "null"},
        {"markAchievement(\"two\", 1)", "null", "[error] TODO: markAchievement not implemented\n"},
        {"markAchievement()", "error: failed to get name"},
        {"markAchievement(5)", "error: failed to get name"},
    });
    EXPECT_EQ(achievements.getPrivatePreference("earnedAchievements").getString(), "|first|second|first|whole|zero");
}

TEST_F(GeneralPackDataTest, MarkAchievementStartsOverWhenTheListIsNoString)
{
    // A stored value that is not a string is discarded, so the list restarts from "|a".
    achievements.setPrivatePreference("earnedAchievements", bkf::QZPackValue(5));
    cases.run({{"markAchievement(\"a\")", "null"}});
    EXPECT_EQ(achievements.getPrivatePreference("earnedAchievements").getString(), "|a");
}

TEST_F(GeneralPackDataTest, PlatformStubsOnlyLog)
{
    cases.run({
        {"markProgress(1, 2)", "null", "[error] TODO: markProgress: not implemented\n"},
        {"markStat(\"x\")", "null", "[error] TODO: markStat: not implemented\n"},
        {"refreshUI()", "null", "[error] TODO: refreshUI: not implemented\n"},
    });
}

} // namespace
} // namespace brelk::testing
