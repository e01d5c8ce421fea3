/*
 * Checks how savegames are sealed: a block cipher over 32-bit words, a sealed layout of payload,
 * additive hash, timestamp and padding, and the savegame manager. The manager serializes a tree
 * into a fixed-size payload, seals it with the key from the engine settings, and refuses to save
 * or load anything that doesn't fit or doesn't verify. SealedFile output is compared against a
 * separate test writer. Saving and loading then run through real files in a scoped working
 * directory, with warnings read from the captured service log.
 */
#include <services/SavegameManager.h>

#include <services/BTEACrypto.h>
#include <services/EngineSettings.h>
#include <services/SealedFile.h>

#include "FileText.h"
#include "PackWriter.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SealedFileWriter.h"

#include <bkf/QZPackHashWriter.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::readFileText;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
using brelk::testing::SealedFileWriter;

// Prints the words' bytes in memory order as lowercase hex, two digits per byte, so the expected
// strings depend on the host's byte order.
std::string hex(const std::uint32_t* words, std::size_t count)
{
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(words);
    for (std::size_t i = 0; i < count * 4; ++i)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

TEST(BTEACryptoTest, PublishedKnownAnswer)
{
    std::uint32_t words[2]{0, 0};
    bk::BTEACrypto::encrypt(words, 2, bk::CipherKey{0, 0, 0, 0});
    EXPECT_EQ(hex(words, 2), "ab043705808c5d57");
    bk::BTEACrypto::decrypt(words, 2, bk::CipherKey{0, 0, 0, 0});
    EXPECT_EQ(hex(words, 2), "0000000000000000");
}

TEST(BTEACryptoTest, RoundTripsAndLeavesSingleWordsAlone)
{
    const bk::CipherKey key = bk::EngineSettings::defaultSavegameKey();
    for (const int count : {2, 3, 7, 52, 53, 1000})
    {
        std::vector<std::uint32_t> words(static_cast<std::size_t>(count));
        // Multiplying the index by a large odd constant gives every word a different value, so the
        // encrypted buffer can't equal the original by accident.
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = static_cast<std::uint32_t>(i * 2654435761u);
        const auto original = words;
        bk::BTEACrypto::encrypt(words.data(), count, key);
        EXPECT_NE(words, original);
        bk::BTEACrypto::decrypt(words.data(), count, key);
        EXPECT_EQ(words, original) << count;
    }
    std::uint32_t one = 0x12345678;
    // btea with counts 1, -1 and 0 must leave a lone word unchanged.
    bk::BTEACrypto::btea(&one, 1, key);
    bk::BTEACrypto::btea(&one, -1, key);
    bk::BTEACrypto::btea(&one, 0, key);
    EXPECT_EQ(one, 0x12345678u);
}

TEST(BTEACryptoTest, KeysAreReadLittleEndianFromHexBytes)
{
    bk::CipherKey key{};
    ASSERT_TRUE(bk::BTEACrypto::parseKey("5c1e07d9b46a8f23e0719dca4b6f2835", key));
    // Each eight hex digits form one word, first byte lowest.
    EXPECT_EQ(key, (bk::CipherKey{0xd9071e5cu, 0x238f6ab4u, 0xca9d71e0u, 0x35286f4bu}));
    // Thirty digits, or thirty-two with a non-hex one, are refused.
    EXPECT_FALSE(bk::BTEACrypto::parseKey("5c1e07d9b46a8f23e0719dca4b6f28", key));
    EXPECT_FALSE(bk::BTEACrypto::parseKey("5c1e07d9b46a8f23e0719dca4b6f283g", key));
}

TEST(SealedFileTest, LayoutSizesAndPadding)
{
    const bk::CipherKey key{1, 2, 3, 4};
    struct Case
    {
        std::size_t payload;
        std::size_t size;
        int padding;
    };
    // The sealed size is the payload plus 4 hash bytes and 4 timestamp bytes, then 8 to 15 padding
    // bytes whose last one holds their count minus one: 7 bytes give 15, padded by 9 to 24 with a
    // last byte of 8, while 0 and 8 bytes take exactly 8 padding bytes ending in 7.
    for (const auto& c : {Case{0, 16, 7}, Case{7, 24, 8}, Case{8, 24, 7}, Case{500000, 500016, 7}})
    {
        const std::string payload(c.payload, 'x');
        std::vector<char> sealed = bk::SealedFile::seal(payload, 0x01020304u, key);
        ASSERT_EQ(sealed.size(), c.size);
        auto writer = SealedFileWriter(key).withTimestamp(0x01020304u);
        EXPECT_EQ(std::string(sealed.begin(), sealed.end()), writer.build(payload)) << c.payload;
        bk::SealedFile::decipher(sealed, key);
        EXPECT_EQ(sealed.back(), static_cast<char>(c.padding));
        EXPECT_EQ(bk::SealedFile::readUInt32(sealed, c.payload), bk::SealedFile::computeHash(payload.data(), c.payload));
        EXPECT_EQ(bk::SealedFile::readUInt32(sealed, c.payload + 4), 0x01020304u);
    }
    EXPECT_EQ(bk::SealedFile::computeHash("", 0), bk::SealedFile::HashInitialValue);
    // This hash adds bytes as unsigned values over the given length only: 0xff and 0x01 give 255 +
    // 1 = 256, and the trailing z is left out.
    EXPECT_EQ(bk::SavegameManager::computeHash(std::vector<char>{'\xff', '\x01', 'z'}, 2),
              static_cast<int>(bk::SealedFile::HashInitialValue + 256));
}

class SavegameTest : public ::testing::Test
{
protected:
    // A small tree with an integer savetime, a float, a string and a mixed array; savetime also
    // becomes the sealed timestamp.
    static bkf::QZPackValue tree()
    {
        bkf::QZPackValue value;
        value["savetime"] = 1700000000;
        value["gameTime"] = 12.5;
        value["name"] = "Hall";
        bkf::QZPackValue list;
        list.push_back(1);
        list.push_back("two");
        value["list"] = list;
        return value;
    }

    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
};

TEST_F(SavegameTest, SavegamesRoundTripAtTheirFixedSize)
{
    ASSERT_TRUE(bk::SavegameManager::saveGame("Savegame1.save", tree()));
    const std::string bytes = readFileText("Savegame1.save");
    // The size is fixed whatever the tree: the sealed length of a 500000-byte payload.
    ASSERT_EQ(bytes.size(), 500016u);
    const bkf::QZPackValue loaded = bk::SavegameManager::loadGame("Savegame1.save");
    std::ostringstream a;
    std::ostringstream b;
    // Trees are compared through their printed form.
    a << loaded;
    b << tree();
    EXPECT_EQ(a.str(), b.str());

    std::string plain = bytes;
    brelk::testing::decipherWords(plain, bk::EngineSettings::defaultSavegameKey());
    EXPECT_EQ(plain.substr(500008), std::string(8, '\7'));
    std::uint32_t stamp = 0;
    // The timestamp sits at offset 500004, right after the 4-byte hash of the payload.
    std::memcpy(&stamp, plain.data() + 500004, 4);
    EXPECT_EQ(stamp, 1700000000u);
}

TEST_F(SavegameTest, TheTimestampComesFromSavetime)
{
    const auto stampOf = [](const bkf::QZPackValue& value) {
        auto sealed = bk::SavegameManager::sealGame(value, bk::CipherKey{5, 6, 7, 8});
        bk::SealedFile::decipher(*sealed, bk::CipherKey{5, 6, 7, 8});
        return bk::SealedFile::readUInt32(*sealed, 500004);
    };
    bkf::QZPackValue value;
    // A float savetime is truncated, a negative float too large to hold and a non-number give 0,
    // and a negative integer wraps to 2^32 - 2.
    value["savetime"] = 1.9;
    EXPECT_EQ(stampOf(value), 1u);
    value["savetime"] = -1e300;
    EXPECT_EQ(stampOf(value), 0u);
    value["savetime"] = "text";
    EXPECT_EQ(stampOf(value), 0u);
    value["savetime"] = -2;
    EXPECT_EQ(stampOf(value), 0xFFFFFFFEu);
}

TEST_F(SavegameTest, DamagedOrForeignFilesAreInvalid)
{
    ASSERT_TRUE(bk::SavegameManager::saveGame("Good.save", tree()));
    const std::string good = readFileText("Good.save");
    const auto key = bk::EngineSettings::defaultSavegameKey();

    // Flipping one bit in the deciphered payload and enciphering again keeps the layout valid, so
    // only the hash check can catch it.
    std::string changed = good;
    brelk::testing::decipherWords(changed, key);
    changed[100] = static_cast<char>(changed[100] ^ 1);
    brelk::testing::encipherWords(changed, key);

    SealedFileWriter brokenDictionary(key);
    // Besides the altered file: too short for any block, cut before its padding, empty, sealed
    // with another key, and sealed correctly around bytes that don't parse as a tree.
    const std::string cases[] = {changed, good.substr(0, 8), good.substr(0, 500008), std::string(),
                                 SealedFileWriter(bk::CipherKey{9, 9, 9, 9}).build(std::string(500000, '\0')),
                                 brokenDictionary.build(std::string("\x01\x02\x03\x04garbage") +
                                                        std::string(499989, '\0'))};
    int n = 0;
    for (const auto& bytes : cases)
    {
        const std::string name = "Bad" + std::to_string(n++) + ".save";
        PackWriter::writeFile(name, bytes);
        EXPECT_TRUE(bk::SavegameManager::loadGame(name).isNull()) << name;
        EXPECT_NE(m_services.logText().find("[warning] Invalid savegame: " + name), std::string::npos) << name;
    }
    EXPECT_TRUE(bk::SavegameManager::loadGame("Missing.save").isNull());
    EXPECT_NE(m_services.logText().find("Invalid savegame: Missing.save"), std::string::npos);

    // Resizing pads the file with zeros to 17 MiB; a file that large is refused as well.
    std::filesystem::resize_file("Bad0.save", 17u * 1024u * 1024u);
    EXPECT_TRUE(bk::SavegameManager::loadGame("Bad0.save").isNull());
}

TEST_F(SavegameTest, TreesThatDoNotFitAreRefusedAndTheOldFileKept)
{
    ASSERT_TRUE(bk::SavegameManager::saveGame("Slot.save", tree()));
    const std::string before = readFileText("Slot.save");
    bkf::QZPackValue big = tree();
    // A blob alone longer than the 500000-byte payload can't fit, and a bare integer is no hash
    // tree; both refusals leave the earlier file byte for byte.
    big["blob"] = std::string(500001, 'x');
    EXPECT_FALSE(bk::SavegameManager::saveGame("Slot.save", big));
    EXPECT_FALSE(bk::SavegameManager::saveGame("Slot.save", bkf::QZPackValue(3)));
    EXPECT_EQ(readFileText("Slot.save"), before);
    EXPECT_NE(m_services.logText().find("[error] The game cannot be saved"), std::string::npos);
    // A path whose folder doesn't exist makes the write fail.
    EXPECT_FALSE(bk::SavegameManager::saveGame(m_folder.path() / "no" / "folder.save", tree()));
}

TEST_F(SavegameTest, TheKeyComesFromTheEngineSettings)
{
    // The settings pack supplies a savegame key, so the file sealed with it no longer opens with
    // the default key, while loadGame, which takes the key from the settings, still reads it.
    PackWriter::writeFile("QZPackKey.json", "\"savegameKey\": \"00112233445566778899aabbccddeeff\"\n");
    auto& settings = m_services.install<bk::EngineSettings>();
    settings.loadPacks();
    ASSERT_TRUE(bk::SavegameManager::saveGame("Keyed.save", tree()));
    EXPECT_FALSE(bk::SavegameManager::openGame(
                     [] {
                         std::ifstream in("Keyed.save", std::ios::binary);
                         return std::vector<char>(std::istreambuf_iterator<char>(in), {});
                     }(),
                     bk::EngineSettings::defaultSavegameKey(), "Keyed.save")
                     .isHash());
    EXPECT_TRUE(bk::SavegameManager::loadGame("Keyed.save").isHash());
}

} // namespace
