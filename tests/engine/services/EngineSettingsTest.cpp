/*
 * Tests how the engine settings find and read game data. loadPacks mounts pack files from a data
 * folder, which is the working directory unless the BrelkDevPath preference names another one.
 * readBuffer and hasEntry look first at loose files in the working directory and then at the
 * mounted packs in mount order, where names match regardless of case. readEntry returns parsed
 * entries from packs only. Packs that fail to open are skipped with a logged warning. A
 * QZPackKey.json key file supplies the pack key and the savegame and private keys, and a malformed
 * member falls back to the built-in key.
 */
#include <services/EngineSettings.h>

#include <services/Preferences.h>

#include "KeyFileWriter.h"
#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;

// Turns a read buffer into a string so the expected text, including any trailing NUL, can be
// compared directly.
std::string text(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class EngineSettingsTest : public ::testing::Test
{
protected:
    // The folder comes first so the services and any preference file live inside it. m_preferences
    // is installed so tests can set BrelkDevPath before EngineSettings is built.
    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
    bk::Preferences& m_preferences = m_services.install<bk::Preferences>();
};

TEST_F(EngineSettingsTest, MountsPacksOfTheWorkingDirectoryByExtension)
{
    // Of these five, only the lowercase .qzpack and .qzpack1 files mount. The upper-case
    // extension, the file whose whole name is the extension and the folder are passed over.
    PackWriter().add("A.txt", "from pack").write("Data.qzpack");
    PackWriter().add("B.txt", "second").write("More.qzpack1");
    PackWriter().add("C.txt", "upper").write("Upper.QZPACK");
    PackWriter().add("D.txt", "hidden").write(".qzpack");
    std::filesystem::create_directory("Folder.qzpack2");

    bk::EngineSettings settings;
    // With no dev path the data folder is the working directory.
    EXPECT_EQ(settings.getPath(), std::filesystem::current_path());
    settings.loadPacks();
    EXPECT_EQ(settings.getPacks().size(), 2u);
    // Packed entries come back with one NUL appended after their bytes.
    EXPECT_EQ(text(settings.readBuffer("A.txt")), std::string("from pack") + '\0');
    // Names match regardless of case.
    EXPECT_EQ(text(settings.readBuffer("b.TXT")), std::string("second") + '\0');
    EXPECT_FALSE(settings.hasEntry("C.txt"));
    EXPECT_FALSE(settings.hasEntry("D.txt"));
    EXPECT_NE(m_services.logText().find("Opening pack '"), std::string::npos);
}

TEST_F(EngineSettingsTest, DevPathNamesTheDataFolderWhileLooseFilesStayInTheWorkingDirectory)
{
    const auto data = m_folder.path() / "data";
    std::filesystem::create_directory(data);
    PackWriter().add("Boot.nut", "packed").add("Other.nut", "packed other").write(data / "Game.qzpack");
    // Local.qzpack sits in the working directory, which is no longer searched for packs once a dev
    // path is set.
    PackWriter().add("Ignored.nut", "x").write("Local.qzpack");
    // A loose file in the working directory shadows the packed Boot.nut, even though the packs
    // come from the data folder.
    PackWriter::writeFile("Boot.nut", "loose");
    m_preferences.setUserPreference(bk::PreferenceNames::BrelkDevPath, data.string());

    bk::EngineSettings settings;
    EXPECT_EQ(settings.getPath(), data);
    settings.loadPacks();
    ASSERT_EQ(settings.getPacks().size(), 1u);
    EXPECT_EQ(text(settings.readBuffer("Boot.nut")), "loose"); // no NUL after a loose file
    EXPECT_EQ(text(settings.readBuffer("Other.nut")), std::string("packed other") + '\0');
    EXPECT_FALSE(settings.hasEntry("Ignored.nut"));
}

TEST_F(EngineSettingsTest, LookupsAndTheirErrors)
{
    // The room is stored as a parsed hash entry, so readEntry can return it as a value rather than
    // as bytes.
    bkf::QZPackValue room;
    room["name"] = "Hall";
    PackWriter().add("Shared.txt", "one").addHash("Hall.klemp", room).write("First.qzpack");
    PackWriter::writeFile("Loose.txt", "only loose");
    // A folder with an entry's name must not count as a loose file.
    std::filesystem::create_directory("Folder.txt");

    bk::EngineSettings settings;
    settings.loadPacks();
    EXPECT_TRUE(settings.hasEntry("Loose.txt"));
    EXPECT_TRUE(settings.hasEntry("shared.txt"));
    EXPECT_FALSE(settings.hasEntry("Folder.txt"));
    // readEntry also matches names regardless of case.
    EXPECT_EQ(settings.readEntry("hall.KLEMP")["name"].getString(), "Hall");
    try
    {
        (void)settings.readEntry("Loose.txt");
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "File 'Loose.txt' not found in qzpack files.");
    }
    try
    {
        (void)settings.readBuffer("x");
        FAIL();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "File 'x' not found in qzpack files.");
    }
    // A folder is no readable file, so reading it throws too.
    EXPECT_THROW((void)settings.readBuffer("Folder.txt"), std::logic_error);
}

TEST_F(EngineSettingsTest, TheFirstPackMountedWins)
{
    PackWriter().add("Same.txt", "a").write("A.qzpack");
    PackWriter().add("Same.txt", "b").write("B.qzpack");
    bk::EngineSettings settings;
    settings.loadPacks();
    ASSERT_EQ(settings.getPacks().size(), 2u);
    // The test does not assume which pack mounts first; it takes the winning bytes from whichever
    // pack getPacks() lists first.
    const std::string first = settings.getPacks()[0]->readEntry("Same.txt").data();
    EXPECT_EQ(text(settings.readBuffer("Same.txt")), first + '\0');
}

TEST_F(EngineSettingsTest, DamagedPacksAreSkippedWithAWarning)
{
    PackWriter().add("Good.txt", "good").write("Good.qzpack");
    // Four damaged packs: plain text, an empty file, a pack whose directory bytes are replaced,
    // and one cut after twelve bytes.
    PackWriter::writeFile("Broken.qzpack", "this is not a pack at all, just some bytes");
    PackWriter::writeFile("Empty.qzpack", "");
    PackWriter::writeFile("Garbled.qzpack", PackWriter().add("G.txt", "g").buildWithDirectoryBytes("\x02\x01"));
    PackWriter::writeFile("Cut.qzpack", PackWriter().add("Cut.txt", "cut").build().substr(0, 12));

    bk::EngineSettings settings;
    // None of them may abort loading. Each is skipped and logged, while Good.qzpack still mounts.
    ASSERT_NO_THROW(settings.loadPacks());
    EXPECT_TRUE(settings.hasEntry("Good.txt"));
    EXPECT_EQ(text(settings.readBuffer("Good.txt")), std::string("good") + '\0');
    EXPECT_NE(m_services.logText().find("[warning] Skipping pack"), std::string::npos);
}

TEST_F(EngineSettingsTest, PacksUnderAnotherKeyMountWithTheirKeyFile)
{
    const auto key = brelk::testing::otherPackKey();
    // Both packs use a key other than the built-in one and are readable once the key file below
    // supplies that key.
    PackWriter(3, key).add("Keyed.txt", "secret").write("Keyed.qzpack");
    PackWriter(2, key).add("Keyed2.txt", "other variant").write("Keyed2.qzpack");
    brelk::testing::writeKeyFile(m_folder.path(), key);
    bk::EngineSettings settings;
    settings.loadPacks();
    EXPECT_EQ(text(settings.readBuffer("Keyed.txt")), std::string("secret") + '\0');
    EXPECT_EQ(text(settings.readBuffer("Keyed2.txt")), std::string("other variant") + '\0');
}

TEST_F(EngineSettingsTest, AMalformedKeyMemberIsNamedAndTheBuiltInKeyUsed)
{
    PackWriter().add("Plain.txt", "plain").write("Plain.qzpack");
    auto key = brelk::testing::otherPackKey();
    std::string file = brelk::testing::keyFileText(key);
    // a number no timestamp of the log holds
    file.replace(file.find("\"step\": "), 12, "\"step\": 987654,");
    brelk::testing::PackWriter::writeFile("QZPackKey.json", file);
    bk::EngineSettings settings;
    settings.loadPacks();
    // The bad member makes the settings use the built-in pack key, so the ordinary pack still
    // reads.
    EXPECT_EQ(text(settings.readBuffer("Plain.txt")), std::string("plain") + '\0');
    const std::string log = m_services.logText();
    EXPECT_NE(log.find("the member \"step\" is malformed"), std::string::npos) << log;
    // The log names the member but never echoes its value.
    EXPECT_EQ(log.find("987654"), std::string::npos);
}

TEST_F(EngineSettingsTest, SealedFileKeysComeFromTheKeyFile)
{
    bk::EngineSettings defaults;
    defaults.loadPacks();
    // Without a key file, both sealed-file keys equal the built-in defaults.
    EXPECT_EQ(defaults.getSavegameKey(), bk::EngineSettings::defaultSavegameKey());
    EXPECT_EQ(defaults.getPrivateKey(), bk::EngineSettings::defaultPrivateKey());
    // Pins the first word of the built-in savegame key, so any edit to the default shows here.
    EXPECT_EQ(defaults.getSavegameKey()[0], 0xd9071e5cu);

    brelk::testing::writeKeyFile(m_folder.path(), bkf::QZPackKey(), "00112233445566778899aabbccddeeff",
                                 "not hex at all");
    bk::EngineSettings settings;
    settings.loadPacks();
    // Each 32-bit word is read little-endian from the hex text, so bytes 00 11 22 33 become
    // 0x33221100.
    EXPECT_EQ(settings.getSavegameKey(), (bk::CipherKey{0x33221100u, 0x77665544u, 0xbbaa9988u, 0xffeeddccu}));
    // Only the malformed privateKey falls back; the valid savegame key from the same file is still
    // taken.
    EXPECT_EQ(settings.getPrivateKey(), bk::EngineSettings::defaultPrivateKey());
    const std::string log = m_services.logText();
    EXPECT_NE(log.find("\"privateKey\" is malformed"), std::string::npos);
    // The log must not repeat the key text.
    EXPECT_EQ(log.find("00112233"), std::string::npos);
}

TEST_F(EngineSettingsTest, ADevPathThatIsNoFolderThrows)
{
    m_preferences.setUserPreference(bk::PreferenceNames::BrelkDevPath, std::string("no/such/folder"));
    bk::EngineSettings settings;
    // Building the settings succeeds; the missing folder only throws once loadPacks runs.
    EXPECT_THROW(settings.loadPacks(), std::filesystem::filesystem_error);
}

} // namespace
