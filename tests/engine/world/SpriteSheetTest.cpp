/*
 * Tests reading sprite-sheet JSON into named frame rectangles, and loading sheets by name. Loading
 * reads from loose files or packs, either directly or through the resource manager's cache. parse
 * fills a name-ordered set of frame, sprite-source and source sizes, and refuses a frame record
 * that is not an object. load reads "<name>.json" from the working folder or the loaded packs and
 * reports "<name>.png" as the texture. A failed read leaves both the sheet and the manager's cache
 * as they were, so a later call reads again. The load fixture gives each test its own working
 * folder and installed engine settings.
 */
#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"

#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SpriteSheetFixture.h"

#include "services/EngineSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
using brelk::testing::SpriteSheetWriter;

// Turns x, y, width and height into min and max corners: rect(2, 3, 10, 20) is (2, 3)-(12, 23).
bkf::Rect<int> rect(int x, int y, int w, int h)
{
    return {{x, y}, {x + w, y + h}};
}

TEST(SpriteSheetParse, ReadsFramesOfAHashInKeyOrder)
{
    bk::SpriteSheet sheet;
    sheet.parse(R"({"frames": {"b": {"frame": {"x": 2, "y": 3, "w": 10, "h": 20},
        "spriteSourceSize": {"x": 1, "y": 4, "w": 10, "h": 20}, "sourceSize": {"w": 12, "h": 30}},
        "a": {"frame": {"x": 0, "y": 0, "w": 1, "h": 1}}}, "meta": {"size": 7}})");
    EXPECT_EQ(sheet.getRect("b"), rect(2, 3, 10, 20));
    EXPECT_EQ(sheet.getSpriteSourceSize("b"), rect(1, 4, 10, 20));
    EXPECT_EQ(sheet.getSourceSize("b"), glm::ivec2(12, 30));
    ASSERT_EQ(sheet.getRects().size(), 2u);
    // "a" comes first although the text lists "b" first, so frames are kept ordered by name.
    EXPECT_EQ(sheet.getRects().begin()->first, "a");

    const bk::SpriteSheetItem item = sheet.getItem("b");
    EXPECT_EQ(item.name, "b");
    EXPECT_EQ(item.frame, rect(2, 3, 10, 20));
    EXPECT_FALSE(item.isNull);
}

TEST(SpriteSheetParse, NamesTheFramesOfAnArrayByIndex)
{
    bk::SpriteSheet sheet;
    // Array entries are named by their index. The null entry still gets the name "1", with an
    // all-zero rectangle.
    sheet.parse(R"({"frames": [{"frame": {"x": 1, "y": 0, "w": 1, "h": 1}}, null,
        {"frame": {"x": 3, "y": 0, "w": 1, "h": 1}}]})");
    EXPECT_EQ(sheet.getRect("0"), rect(1, 0, 1, 1));
    EXPECT_TRUE(sheet.hasRect("1"));
    EXPECT_EQ(sheet.getRect("1"), rect(0, 0, 0, 0));
    EXPECT_EQ(sheet.getRect("2"), rect(3, 0, 1, 1));
}

TEST(SpriteSheetParse, MissingOrOddNumbersReadAsZeroAndRealsAreTruncated)
{
    bk::SpriteSheet sheet;
    sheet.parse(R"({"frames": {"f": {"frame": {"x": 3.9, "y": -3.9, "w": "7", "h": 2},
        "sourceSize": {"w": 5}}}})");
    // x 3.9 and y -3.9 truncate toward zero to 3 and -3, and the string w reads as 0. With h 2 the
    // max corner is (3 + 0, -3 + 2) = (3, -1).
    EXPECT_EQ(sheet.getRect("f"), bkf::Rect<int>({3, -3}, {3, -1}));
    EXPECT_EQ(sheet.getSpriteSourceSize("f"), rect(0, 0, 0, 0));
    EXPECT_EQ(sheet.getSourceSize("f"), glm::ivec2(5, 0));
}

TEST(SpriteSheetParse, TextWithoutFramesGivesNoFrames)
{
    // Neither empty nor malformed text throws; each leaves the sheet without frames.
    for (const char* text : {"{}", R"({"frames": 3})", R"({"frames": "x"})", "", "garbage"}) {
        bk::SpriteSheet sheet;
        sheet.parse(text);
        EXPECT_TRUE(sheet.getRects().empty()) << text;
        EXPECT_FALSE(sheet.hasRect("0")) << text;
    }
}

TEST(SpriteSheetParse, ReadsUpToTheFirstZeroByte)
{
    bk::SpriteSheet sheet;
    // The zero byte ends the text, so the trailing garbage never reaches the parser.
    const std::string text = std::string(R"({"frames": {"a": {}}})") + '\0' + "garbage";
    sheet.parse(text);
    EXPECT_TRUE(sheet.hasRect("a"));
}

TEST(SpriteSheetParse, ARecordThatIsNoHashIsRefusedAndTheSheetKeepsItsFrames)
{
    bk::SpriteSheet sheet;
    sheet.parse(R"({"frames": {"old": {}}})");
    // "b" holds a number rather than an object, so the parse throws. The old frames remain, so the
    // new set is not put in place before the throw.
    EXPECT_THROW(sheet.parse(R"({"frames": {"a": {}, "b": 3}})"), std::logic_error);
    EXPECT_TRUE(sheet.hasRect("old"));
    EXPECT_FALSE(sheet.hasRect("a"));
}

TEST(SpriteSheetParse, AnUnknownNameGivesEmptyValues)
{
    bk::SpriteSheet sheet;
    EXPECT_EQ(sheet.getRect("x"), rect(0, 0, 0, 0));
    EXPECT_EQ(sheet.getSourceSize("x"), glm::ivec2(0, 0));
    EXPECT_EQ(sheet.getItem("x").frame, rect(0, 0, 0, 0));
}

class SpriteSheetLoad : public ::testing::Test
{
protected:
    // Members are built in declared order, so the working folder exists before the services. The
    // settings pointer is kept for tests that load packs.
    SpriteSheetLoad() { m_settings = &m_services.install<bk::EngineSettings>(); }

    void writeSheet(const std::string& name, const std::string& frame)
    {
        SpriteSheetWriter writer;
        // Writes a sheet named `name`, holding one 2 by 2 frame named `frame`, into the test
        // folder.
        writer.add(frame, 2, 2, {255, 0, 0, 255});
        writer.write(m_folder.path(), name);
    }

    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
    bk::EngineSettings* m_settings{};
};

TEST_F(SpriteSheetLoad, LoadsLooseFilesAndReplacesAnotherSheet)
{
    writeSheet("A", "a1");
    writeSheet("B", "b1");
    bk::SpriteSheet sheet;
    sheet.load("B");
    EXPECT_TRUE(sheet.hasRect("b1"));
    EXPECT_EQ(sheet.getTextureName(), "B.png");
    sheet.load("A");
    EXPECT_TRUE(sheet.hasRect("a1"));
    EXPECT_FALSE(sheet.hasRect("b1"));
    EXPECT_EQ(sheet.getTextureName(), "A.png");
}

TEST_F(SpriteSheetLoad, LoadingTheNameItHoldsReadsNothing)
{
    writeSheet("A", "a1");
    bk::SpriteSheet sheet;
    sheet.load("A");
    // Removing the JSON shows that loading the name the sheet already holds does not read the file
    // again.
    std::filesystem::remove(m_folder.path() / "A.json");
    EXPECT_NO_THROW(sheet.load("A"));
    EXPECT_TRUE(sheet.hasRect("a1"));
}

TEST_F(SpriteSheetLoad, TheEmptyNameIntoANewSheetReadsNothing)
{
    bk::SpriteSheet sheet;
    EXPECT_NO_THROW(sheet.load(""));
    EXPECT_TRUE(sheet.getRects().empty());
    EXPECT_EQ(sheet.getTextureName(), "");
}

TEST_F(SpriteSheetLoad, AFailedLoadLeavesTheSheetAsItWasAndTheNextLoadReadsAgain)
{
    writeSheet("A", "a1");
    bk::SpriteSheet sheet;
    sheet.load("A");
    try {
        sheet.load("B");
        FAIL() << "a missing sheet loads";
    } catch (const std::logic_error& e) {
        // The message names the missing JSON file. The sheet keeps its earlier frames and texture
        // name.
        EXPECT_STREQ(e.what(), "File 'B.json' not found in qzpack files.");
    }
    EXPECT_TRUE(sheet.hasRect("a1"));
    EXPECT_EQ(sheet.getTextureName(), "A.png");

    writeSheet("B", "b1");
    sheet.load("B");
    EXPECT_TRUE(sheet.hasRect("b1"));
}

TEST_F(SpriteSheetLoad, ReadsFromAPack)
{
    PackWriter pack;
    SpriteSheetWriter writer;
    writer.add("p", 3, 4, {0, 0, 255, 255});
    writer.addTo(pack, "Packed");
    pack.write(m_folder.path() / "Test.qzpack");
    // The pack file is written first so that loadPacks finds it.
    m_settings->loadPacks();

    bk::SpriteSheet sheet;
    sheet.load("Packed");
    EXPECT_EQ(sheet.getRect("p"), rect(0, 0, 3, 4));
}

TEST_F(SpriteSheetLoad, TheManagerCachesASheetAndReadsItOnce)
{
    writeSheet("A", "a1");
    bk::ResourceManager resources;
    bk::SpriteSheet& first = resources.getSpriteSheet("A");
    std::filesystem::remove(m_folder.path() / "A.json");
    bk::SpriteSheet& second = resources.getSpriteSheet("A");
    // The same reference comes back with no error although the file is gone, so the second call
    // used the cache.
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.hasRect("a1"));
    EXPECT_EQ(second.getTextureManager(), &resources);
}

TEST_F(SpriteSheetLoad, TheManagerCachesNothingForAFailedRead)
{
    bk::ResourceManager resources;
    // Both calls throw. The same name loads once the file exists, so the failures left nothing
    // cached.
    EXPECT_THROW(resources.getSpriteSheet("A"), std::logic_error);
    EXPECT_THROW(resources.getSpriteSheet("A"), std::logic_error);
    writeSheet("A", "a1");
    EXPECT_TRUE(resources.getSpriteSheet("A").hasRect("a1"));
}

TEST_F(SpriteSheetLoad, ADamagedSheetIsRefusedAndNotCached)
{
    brelk::testing::PackWriter::writeFile(m_folder.path() / "A.json", R"({"frames": {"a": 12}})");
    bk::ResourceManager resources;
    EXPECT_THROW(resources.getSpriteSheet("A"), std::logic_error);
    // For the damaged file, tryGetSpriteSheet returns null where getSpriteSheet throws.
    EXPECT_EQ(resources.tryGetSpriteSheet("A"), nullptr);
}

TEST_F(SpriteSheetLoad, TryGetLogsAFailedReadOncePerName)
{
    bk::ResourceManager resources;
    EXPECT_EQ(resources.tryGetSpriteSheet("Missing"), nullptr);
    EXPECT_EQ(resources.tryGetSpriteSheet("Missing"), nullptr);
    const std::string log = m_services.logText();
    const auto first = log.find("Cannot draw with Missing");
    ASSERT_NE(first, std::string::npos);
    // A search past the first match finds no second message, so the repeated failure is not logged
    // again.
    EXPECT_EQ(log.find("Cannot draw with Missing", first + 1), std::string::npos);
}

} // namespace
