/*
 * Tests the saving and loading of private preferences in a sealed file. The plain form is lines of
 * key and value, then a trailer and padding, all enciphered with the engine's default private key.
 * plainPayload deciphers a saved file and cuts off the padding and the 9 trailer bytes, so a save
 * can be compared as text, while SealedFileWriter builds files by hand to feed load odd, damaged
 * or foreign input. m_folder and m_services hold the working directory and the services each test
 * uses, whose log text the tests read.
 */
#include <services/AchievementManager.h>

#include <services/EngineSettings.h>
#include <services/SealedFile.h>

#include "FileText.h"
#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SealedFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::readFileText;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
using brelk::testing::SealedFileWriter;

class AchievementManagerTest : public ::testing::Test
{
protected:
    std::string plainPayload(const std::filesystem::path& path) const
    {
        std::string bytes = readFileText(path);
        brelk::testing::decipherWords(bytes, m_key);
        // The last plain byte counts the padding bytes; the payload ends that many bytes plus 9
        // trailer bytes before the end, so a 16-byte save with an empty payload has 7 padding
        // bytes.
        const auto p = static_cast<std::size_t>(bytes.back());
        return bytes.substr(0, bytes.size() - p - 9);
    }

    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
    const bk::CipherKey m_key = bk::EngineSettings::defaultPrivateKey();
};

TEST_F(AchievementManagerTest, AnEmptyStoreSavesSixteenBytesAndLoadsEmpty)
{
    bk::AchievementManager manager;
    ASSERT_TRUE(manager.save("save.dat"));
    EXPECT_EQ(readFileText("save.dat").size(), 16u);
    EXPECT_EQ(plainPayload("save.dat"), "");
    bk::AchievementManager loaded;
    loaded.load("save.dat");
    EXPECT_TRUE(loaded.getPrivatePreference("earnedAchievements").isNull());
}

TEST_F(AchievementManagerTest, WhatIsStoredReadsBackEntryForEntry)
{
    bk::AchievementManager manager;
    manager.setPrivatePreference("earnedAchievements", std::string("|3|7"));
    manager.setPrivatePreference("count", 12);
    manager.setPrivatePreference("ratio", 1e-05);
    manager.setPrivatePreference("hint_2", std::string("say \"x\""));
    // A null value isn't written at all, as the expected payload shows.
    manager.setPrivatePreference("nothing", bkf::QZPackValue());
    manager.setPrivatePreference("inf", std::numeric_limits<double>::infinity());
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(manager.save("save.dat"));

    // Keys come out in sorted order, infinity is written as null and 1e-05 as a plain decimal.
    EXPECT_EQ(plainPayload("save.dat"),
              "count: 12\nearnedAchievements: \"|3|7\"\n\"hint_2\": \"say \"\ninf: null\nratio: 0.00001\n");
    std::string plain = readFileText("save.dat");
    brelk::testing::decipherWords(plain, m_key);
    // The 32-bit timestamp sits 4 bytes into the trailer that follows the payload.
    const auto stamp = bk::SealedFile::readUInt32(std::vector<char>(plain.begin(), plain.end()),
                                                  plain.size() - 9 - static_cast<std::size_t>(plain.back()) + 4);
    // It must be no earlier than the clock read just before the save.
    EXPECT_GE(stamp, static_cast<std::uint32_t>(before));

    bk::AchievementManager loaded;
    loaded.load("save.dat");
    EXPECT_EQ(loaded.getPrivatePreference("earnedAchievements").getString(), "|3|7");
    EXPECT_EQ(loaded.getPrivatePreference("count").getInt(), 12);
    EXPECT_DOUBLE_EQ(loaded.getPrivatePreference("ratio").getDouble(), 1e-05);
    EXPECT_EQ(loaded.getPrivatePreference("hint_2").getString(), "say ");
    EXPECT_TRUE(loaded.getPrivatePreference("nothing").isNull());
    EXPECT_TRUE(loaded.getPrivatePreference("absent").isNull());
    // Each setter also writes a trace line with its key and value.
    EXPECT_NE(m_services.logText().find("[trace] setPrivatePreference(count,12)"), std::string::npos);
}

TEST_F(AchievementManagerTest, TheChecksumIsWrittenButNotChecked)
{
    // The stored checksum is set by hand instead of computed, and load still reads the payload.
    auto writer = SealedFileWriter(m_key).withChecksum(0xDEADBEEFu).withTimestamp(5);
    PackWriter::writeFile("save.dat", writer.build("x: 1\n"));
    bk::AchievementManager manager;
    manager.load("save.dat");
    EXPECT_EQ(manager.getPrivatePreference("x").getInt(), 1);
}

TEST_F(AchievementManagerTest, TextIsCutAtTheFirstNulAndEverythingAfterItIsLost)
{
    // The explicit length keeps the embedded NUL, where the const char* constructor would stop.
    PackWriter::writeFile("save.dat", SealedFileWriter(m_key).build(std::string("a: \"x\0y\"\nb: 2\n", 15)));
    bk::AchievementManager manager;
    manager.load("save.dat");
    EXPECT_EQ(manager.getPrivatePreference("a").getString().find('y'), std::string::npos);
    EXPECT_TRUE(manager.getPrivatePreference("b").isNull());
}

TEST_F(AchievementManagerTest, DamagedFilesGiveAnEmptyStoreWithAWarning)
{
    const std::string good = SealedFileWriter(m_key).build("a: 1\n");
    std::string endBeforeStart = SealedFileWriter(m_key).plain(""); // 16 bytes whose last byte says 8
    // With the last byte set to 8, the payload would end at 16 - 8 - 9 = -1, before it starts.
    endBeforeStart.back() = 8;
    brelk::testing::encipherWords(endBeforeStart, m_key);
    // The cases are empty, too short, cut, lengthened, padding counts of 0 and 9, an end before
    // the start, and a foreign key.
    const std::string cases[] = {
        std::string(),
        std::string(8, 'x'),
        good.substr(0, 15),
        good + "1234",                                              // not a whole number of blocks
        SealedFileWriter(m_key).withPadding(0).build("ab: 12\n"), // padding byte 0
        SealedFileWriter(m_key).withPadding(9).build("a: 12\n"),  // padding byte 9
        endBeforeStart,
        SealedFileWriter(bk::CipherKey{1, 2, 3, 4}).build("a: 1\n"),
    };
    int n = 0;
    for (const auto& bytes : cases)
    {
        PackWriter::writeFile("save.dat", bytes);
        bk::AchievementManager manager;
        // A stale entry shows that a failed load still empties the store.
        manager.setPrivatePreference("old", 1);
        manager.load("save.dat");
        EXPECT_TRUE(manager.getPrivatePreference("old").isNull()) << n;
        EXPECT_TRUE(manager.getPrivatePreference("a").isNull()) << n;
        ++n;
    }
    // The warning must appear at least once across the cases.
    EXPECT_NE(m_services.logText().find("[warning] Private preferences"), std::string::npos);

    bk::AchievementManager missing;
    // A missing file also gives an empty store.
    missing.load("nowhere.dat");
    EXPECT_TRUE(missing.getPrivatePreference("a").isNull());
}

TEST_F(AchievementManagerTest, AFailedWriteKeepsTheOldFile)
{
    bk::AchievementManager manager;
    manager.setPrivatePreference("a", 1);
    ASSERT_TRUE(manager.save("save.dat"));
    const std::string before = readFileText("save.dat");
    // A directory named like the temporary file makes the second save fail before save.dat is
    // replaced.
    std::filesystem::create_directory("save.dat.tmp");
    manager.setPrivatePreference("a", 2);
    EXPECT_FALSE(manager.save("save.dat"));
    // The earlier file survives byte for byte.
    EXPECT_EQ(readFileText("save.dat"), before);
}

} // namespace
