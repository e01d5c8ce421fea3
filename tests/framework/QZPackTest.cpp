/*
 * Tests QZPack, which opens a pack file and exposes its entries by name, and also tests the
 * MemoryStream and QZPackBufferStream helpers. Packs are built with the test PackWriter: an 8-byte
 * header giving the directory's offset and size, then the entry bytes, then a directory scrambled
 * by one of methods 0-3 under a QZPackKey. The directory descrambles to the hash dictionary
 * format, whose "files" member lists records of filename, offset and size. Each test writes its
 * bytes to a TempPack file before opening it, and the decode tests check QZPack::decode against
 * the scramble helper and a byte-by-byte reference.
 */
#include <bkf/MemoryStream.h>
#include <bkf/QZPack.h>
#include <bkf/QZPackBufferStream.h>
#include <bkf/QZPackHashWriter.h>

#include "ByteBuilder.h"
#include "DamagedCase.h"
#include "PackWriter.h"
#include "QZPackValueTesting.h"
#include "TestNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using bkf::QZPack;
using bkf::QZPackKey;
using bkf::QZPackValue;
using brelk::testing::ByteBuilder;
using brelk::testing::DamagedCase;
using brelk::testing::expectDamagedFails;
using brelk::testing::PackWriter;
using brelk::testing::sameTree;

namespace {

/// A file path unique to the running test, removed at the end of the test.
class TempPack
{
public:
    // Joins the suite and test names and turns every non-alphanumeric character into '_', so
    // parametrised names stay valid file names; the process id keeps concurrent runs apart.
    TempPack()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        m_path = std::filesystem::temp_directory_path() /
                 ("brelk_" + std::to_string(::getpid()) + "_" + name + ".qzpack");
    }
    // Removing the file here leaves nothing behind, even when a failed assertion returns early.
    ~TempPack() { std::filesystem::remove(m_path); }

    // Returns the path so one expression can write the file and open it, as in QZPack
    // pack(file.write(...)).
    const std::filesystem::path& write(const std::string& bytes) const
    {
        PackWriter::writeFile(m_path, bytes);
        return m_path;
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// readEntry returns the entry bytes followed by one NUL, so an n-byte entry reads as n + 1 bytes;
// this checks that NUL and strips it.
std::string entryText(const std::vector<char>& bytes)
{
    EXPECT_FALSE(bytes.empty());
    if (bytes.empty())
        return {};
    EXPECT_EQ(bytes.back(), '\0');
    return std::string(bytes.begin(), bytes.end() - 1);
}

// i * 7 cycles through all byte values every 256 bytes, and i / 256 shifts each cycle, so distant
// blocks differ: byte 0 is 0 and byte 256 is (1792 + 1) & 0xFF = 1.
std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

} // namespace

class QZPackVariants : public ::testing::TestWithParam<int>
{
};

// Runs once for directory method 2 and once for method 3. The 600000-byte entry is large enough
// for readEntry to read it in several pieces.
TEST_P(QZPackVariants, ReadsEntriesByNameWithoutCase)
{
    QZPackValue room;
    room["name"] = "Hall";
    room["layers"] = QZPackValue{1, 2};
    const std::string big = patterned(600000); // read in several pieces
    PackWriter writer(GetParam());
    writer.add("Boot.nut", "print(\"hello\")\n")
        .add("Empty.txt", "")
        .addHash("Hall.klemp", room)
        .add("big.bin", big)
        .add("odd sizes 1", "x");
    TempPack file;
    const QZPack pack(file.write(writer.build()));

    // Lookups ignore case but not length, so a prefix of a name is not found.
    EXPECT_TRUE(pack.contains("boot.NUT"));
    EXPECT_TRUE(pack.contains("BOOT.NUT"));
    EXPECT_FALSE(pack.contains("Boot.nu"));
    EXPECT_EQ(entryText(pack.readEntry("boot.NUT")), "print(\"hello\")\n");
    // An empty entry still reads as the single appended NUL, while a missing name gives an empty
    // vector.
    EXPECT_EQ(pack.readEntry("empty.txt"), std::vector<char>{'\0'});
    EXPECT_EQ(entryText(pack.readEntry("BIG.BIN")), big);
    EXPECT_EQ(entryText(pack.readEntry("odd sizes 1")), "x");
    EXPECT_TRUE(sameTree(room, pack.readHashEntry("hall.klemp")));
    EXPECT_TRUE(pack.readEntry("missing").empty());

    std::vector<std::string> names;
    for (const auto& [name, entry] : pack.getEntries())
        names.push_back(name);
    // Entries are listed in case-insensitive name order under their original spelling, which puts
    // big.bin before Boot.nut.
    EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "Boot.nut", "Empty.txt", "Hall.klemp", "odd sizes 1"}));
}

INSTANTIATE_TEST_SUITE_P(Methods, QZPackVariants, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& testInfo) {
                             return "Method" + std::to_string(testInfo.param);
                         });

TEST(QZPack, FirstEntryOfANameWins)
{
    PackWriter writer;
    // a.txt and A.TXT collide when case is ignored. Only the first record is kept, with its own
    // spelling, offset 8 just after the header, and size 5 for "first".
    writer.add("a.txt", "first").add("A.TXT", "second").add("b.txt", "b");
    TempPack file;
    const QZPack pack(file.write(writer.build()));
    EXPECT_EQ(pack.getEntries().size(), 2u);
    EXPECT_EQ(entryText(pack.readEntry("a.txt")), "first");
    EXPECT_EQ(entryText(pack.readEntry("A.TXT")), "first");
    const auto& entry = pack.getEntries().at("A.txt");
    EXPECT_EQ(entry.offset, 8);
    EXPECT_EQ(entry.size, 5);
    EXPECT_EQ(pack.getEntries().begin()->first, "a.txt");
}

TEST(QZPack, OpensAfterDefaultConstruction)
{
    PackWriter writer;
    writer.add("x", "1");
    TempPack file;
    // A default-constructed pack holds no entries until open loads a file.
    QZPack pack;
    EXPECT_FALSE(pack.contains("x"));
    pack.open(file.write(writer.build()));
    EXPECT_TRUE(pack.contains("x"));
}

TEST(QZPack, KeyRecordSelectsTheScramble)
{
    QZPackKey key;
    key.table = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    key.chainMask = 0x11;
    key.step = 0x22;
    key.step2 = 0x33;
    key.pairMask = 0x44;
    // Every key field is moved off its default, so reading works only when the same key reaches
    // the constructor. Without that key no method yields the signature, and the constructor
    // throws.
    PackWriter writer(2, key);
    writer.add("e", "entry bytes that cross pass two positions 5, 6, 21 and 22");
    TempPack file;
    file.write(writer.build());
    const QZPack pack(file.path(), key);
    EXPECT_EQ(entryText(pack.readEntry("e")), "entry bytes that cross pass two positions 5, 6, 21 and 22");
    try
    {
        QZPack wrongKey(file.path());
        ADD_FAILURE();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "This version of package is not supported (yet?)");
    }
}

TEST(QZPack, Variant3WinsOverLowerVariants)
{
    // Variants 0, 1 and 3 descramble the first bytes alike: a variant-3 directory also starts with the
    // signature under 0 and 1, so only trying 3 first reads this pack right (0 lacks pass 2).
    const std::string text = patterned(100);
    PackWriter writer(3);
    writer.add("e", text);
    const std::string bytes = writer.build();
    std::string directory = bytes.substr(8 + text.size());
    QZPack::decode(directory.data(), directory.size(), 0, QZPackKey());
    EXPECT_EQ(directory.substr(0, 4), "\x01\x02\x03\x04");
    TempPack file;
    const QZPack pack(file.write(bytes));
    EXPECT_EQ(entryText(pack.readEntry("e")), text);

    // With the two running-key steps equal, variants 2 and 3 are the same scramble and both fit.
    QZPackKey same;
    same.step2 = same.step;
    PackWriter writer2(2, same);
    writer2.add("e", text);
    const QZPack pack2(file.write(writer2.build()), same);
    EXPECT_EQ(entryText(pack2.readEntry("e")), text);
}

TEST(QZPack, DescrambleOneByte)
{
    const QZPackKey key;
    // For a one-byte buffer only the first-byte rule applies, whatever the method: XOR with
    // chainMask and the length mod 256, here 1.
    for (int method = 0; method <= 3; ++method)
    {
        char b = 0x5C;
        QZPack::decode(&b, 1, method, key);
        EXPECT_EQ(static_cast<unsigned char>(b), 0x5C ^ key.chainMask ^ 1) << method;
    }
}

TEST(QZPack, SecondPassPositions)
{
    const QZPackKey key;
    // Pass two XORs pairMask into bytes 5 and 6 of each 16-byte block (5, 6, 21, 22, 37, 38), but
    // only where those positions exist. Size 5 touches none and size 6 touches only byte 5. Method
    // 0 serves as the baseline without pass two.
    const std::vector<std::pair<std::size_t, std::set<std::size_t>>> cases = {
        {5, {}}, {6, {5}}, {22, {5, 6, 21}}, {23, {5, 6, 21, 22}}, {40, {5, 6, 21, 22, 37, 38}}};
    for (const auto& [size, positions] : cases)
    {
        const std::string input = patterned(size);
        std::string plain = input;
        QZPack::decode(plain.data(), size, 0, key);
        for (int method : {1, 3})
        {
            std::string paired = input;
            QZPack::decode(paired.data(), size, method, key);
            for (std::size_t i = 0; i < size; ++i)
            {
                const int expected = positions.count(i) ? (plain[i] ^ key.pairMask) : plain[i];
                EXPECT_EQ(static_cast<unsigned char>(paired[i]), static_cast<unsigned char>(expected))
                    << "size " << size << " method " << method << " byte " << i;
            }
        }
    }
}

TEST(QZPack, DescrambleInvertsScrambleForEveryLength)
{
    const QZPackKey key;
    for (std::size_t size = 0; size < 300; ++size)
    {
        for (int method = 0; method <= 3; ++method)
        {
            const std::string original = patterned(size);
            std::string bytes = original;
            // scramble is the test's encoder. decode must undo it for every length from 0 to 299
            // and every method, including the empty buffer.
            brelk::testing::scramble(bytes.data(), size, method, key);
            QZPack::decode(bytes.data(), size, method, key);
            ASSERT_EQ(bytes, original) << "size " << size << " method " << method;
        }
    }
}

TEST(QZPack, DescrambleMatchesTheBytewiseDefinition)
{
    // The word-at-a-time descrambler against a plain transcription of the two passes.
    const QZPackKey key;
    for (std::size_t size : {1u, 2u, 9u, 17u, 255u, 256u, 257u, 1000u})
    {
        for (int method = 0; method <= 3; ++method)
        {
            std::string expected = patterned(size);
            std::string actual = expected;
            auto* b = reinterpret_cast<std::uint8_t*>(expected.data());
            // prev starts as the first byte with only chainMask removed; the length term goes into
            // the output byte alone.
            std::uint8_t prev = b[0] ^ key.chainMask;
            b[0] = static_cast<std::uint8_t>(b[0] ^ key.chainMask ^ (size % 256));
            const std::uint8_t step = method == 2 ? key.step2 : key.step;
            std::uint8_t k = step;
            // Each later byte gives x = input ^ running key ^ table[i % 16], and the output is x ^
            // the previous x. The running key starts at step (step2 for method 2) and grows by
            // step each byte mod 256, so byte 1 uses step and byte 2 uses 2 * step.
            for (std::size_t i = 1; i < size; ++i)
            {
                const auto x = static_cast<std::uint8_t>(b[i] ^ k ^ key.table[i % 16]);
                b[i] = x ^ prev;
                prev = x;
                k = static_cast<std::uint8_t>(k + step);
            }
            // In this reference every method except 0 applies pass two, starting at byte 5 and
            // repeating every 16 bytes.
            if (method != 0 && size > 5)
                for (std::size_t j = 5; j < size; j += 16)
                {
                    b[j] ^= key.pairMask;
                    if (j + 1 < size)
                        b[j + 1] ^= key.pairMask;
                }
            QZPack::decode(actual.data(), size, method, key);
            EXPECT_EQ(actual, expected) << "size " << size << " method " << method;
        }
    }
}

TEST(QZPack, DirectoryWithoutFiles)
{
    TempPack file;
    PackWriter writer;
    writer.add("x", "1");
    {
        // A root without "files" and a root whose "files" is null both give an empty pack rather
        // than an error.
        QZPackValue root;
        root["other"] = 1;
        const QZPack pack(file.write(writer.build(root)));
        EXPECT_TRUE(pack.getEntries().empty());
    }
    {
        QZPackValue root;
        root["files"] = QZPackValue();
        const QZPack pack(file.write(writer.build(root)));
        EXPECT_TRUE(pack.getEntries().empty());
    }
    {
        // A hash of entries is walked by its member values; odd elements give empty names and zeros.
        QZPackValue root;
        // z copies x's real record, so x still reads. y's integer becomes an entry with an empty
        // name whose read gives just the NUL.
        root["files"]["z"] = writer.directory()["files"][0];
        root["files"]["y"] = 5;
        const QZPack pack(file.write(writer.build(root)));
        EXPECT_EQ(entryText(pack.readEntry("x")), "1");
        EXPECT_TRUE(pack.contains(""));
        EXPECT_EQ(pack.readEntry(""), std::vector<char>{'\0'});
    }
    {
        QZPackValue root;
        // A string where the entry list is expected makes opening throw invalid_argument with this
        // text.
        root["files"] = "text";
        try
        {
            QZPack pack(file.write(writer.build(root)));
            ADD_FAILURE();
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ(e.what(), "cannot get value");
        }
    }
}

TEST(QZPack, MissingFileGivesAnEmptyPack)
{
    // Opening a path that does not exist throws nothing and leaves the pack empty. Only
    // readHashEntry fails, because parsing zero bytes reports a bad signature.
    const QZPack pack(std::filesystem::temp_directory_path() / "brelk_no_such_pack.qzpack");
    EXPECT_FALSE(pack.contains("x"));
    EXPECT_TRUE(pack.readEntry("x").empty());
    EXPECT_TRUE(pack.getEntries().empty());
    try
    {
        pack.readHashEntry("x");
        ADD_FAILURE();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "QZPack directory signature incorrect");
    }
}

TEST(QZPack, ShortReadDoesNotBreakLaterReads)
{
    const std::string tail = patterned(5000);
    PackWriter writer;
    writer.add("head", "head bytes").add("tail", tail);
    TempPack file;
    const QZPack pack(file.write(writer.build()));
    // The file shrinks under the open pack: the read of "tail" comes up short and leaves zeros.
    std::filesystem::resize_file(file.path(), 100);
    const auto shortRead = pack.readEntry("tail");
    EXPECT_EQ(shortRead.size(), tail.size() + 1);
    EXPECT_EQ(entryText(pack.readEntry("head")), "head bytes");
}

TEST(QZPack, EntryErrors)
{
    PackWriter writer;
    writer.add("ok", "12345");
    QZPackValue root = writer.directory();
    // Three records follow ok. A size of -1 throws length_error, a size far past the file throws
    // logic_error, and readHashEntry on five bytes that are not a dictionary throws logic_error.
    // ok must still read after them.
    QZPackValue negative;
    negative["filename"] = "negative";
    negative["offset"] = 8;
    negative["size"] = -1;
    root["files"].push_back(negative);
    QZPackValue beyond;
    beyond["filename"] = "beyond";
    beyond["offset"] = 8;
    beyond["size"] = 1 << 30;
    root["files"].push_back(beyond);
    QZPackValue notHash;
    notHash["filename"] = "notHash";
    notHash["offset"] = 8;
    notHash["size"] = 5;
    root["files"].push_back(notHash);
    TempPack file;
    const QZPack pack(file.write(writer.build(root)));
    EXPECT_THROW(pack.readEntry("negative"), std::length_error);
    EXPECT_THROW(pack.readEntry("beyond"), std::logic_error);
    EXPECT_THROW(pack.readHashEntry("notHash"), std::logic_error);
    EXPECT_EQ(entryText(pack.readEntry("ok")), "12345");
}

// Damaged archives: each row is the file's bytes and the error opening it must raise.
class QZPackDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

// Each row's bytes become the pack file, and opening that file runs inside expectDamagedFails.
TEST_P(QZPackDamaged, OpenFails)
{
    const auto& c = GetParam();
    TempPack file;
    file.write(c.bytes);
    expectDamagedFails(c, [&] { QZPack pack(file.path()); });
}

namespace {

const char* const NotSupported = "This version of package is not supported (yet?)";

std::string validPack()
{
    PackWriter writer;
    writer.add("a", "alpha").add("b", "beta");
    return writer.build();
}

// Builds a pack header by hand: an i32 directory offset, an i32 directory size, then the raw
// bytes.
std::string withHeader(std::int32_t offset, std::int32_t size, const std::string& rest)
{
    return ByteBuilder().i32(offset).i32(size).raw(rest).str();
}

} // namespace

// Directories that descramble to no signature under any method give NotSupported: an empty file, a
// 3-byte header, zero or 3 directory bytes, or unscrambled 'x' filler. Sizes and offsets that lie
// before or past the file fail with other errors. An 8-byte directory holding only the signature
// and a zero word fails with the plo range message.
INSTANTIATE_TEST_SUITE_P(
    Cases, QZPackDamaged,
    ::testing::Values(
        DamagedCase{"empty file", "", NotSupported, false},
        DamagedCase{"half header", std::string("\x08\x00\x00", 3), NotSupported, false},
        DamagedCase{"zero directory", withHeader(8, 0, ""), NotSupported, false},
        DamagedCase{"three byte directory",
                    withHeader(8, 3, brelk::testing::scrambled("\x01\x02\x03", 3, QZPackKey())), NotSupported, false},
        DamagedCase{"garbage directory", withHeader(8, 16, std::string(16, 'x')), NotSupported, false},
        DamagedCase{"negative directory size", withHeader(8, -5, std::string(16, 'x')), nullptr, true},
        DamagedCase{"directory beyond the file", withHeader(8, 0x7FFFFFF0, std::string(16, 'x')), nullptr, false},
        DamagedCase{"negative directory offset", withHeader(-8, 4, std::string(16, 'x')), nullptr, false},
        // A directory shorter than a signature fits no variant, wherever it is said to lie.
        DamagedCase{"short directory beyond the file", withHeader(1000, 3, std::string(16, 'x')), NotSupported, false},
        DamagedCase{"empty directory at a negative offset", withHeader(-8, 0, ""), NotSupported, false},
        DamagedCase{"signature but no dictionary",
                    withHeader(8, 8, brelk::testing::scrambled(std::string("\x01\x02\x03\x04\0\0\0\0", 8), 3,
                                                               QZPackKey())),
                    "QZPack plo out of range", false},
        DamagedCase{"directory root not a hash", [] {
                        PackWriter writer;
                        const std::string dict = brelk::testing::makeDictionary(ByteBuilder().u8(3).i32(0).u8(3).str(),
                                                                                {});
                        // buildWithDirectoryBytes wraps a dictionary whose root is an array, so
                        // descrambling succeeds and the parser then rejects the root.
                        return writer.buildWithDirectoryBytes(dict);
                    }(),
                    "trying to parse a non-hash", false}),
    [](const ::testing::TestParamInfo<DamagedCase>& testInfo) { return brelk::testing::testName(testInfo.param.name); });

TEST(QZPack, EveryTruncationFails)
{
    const std::string bytes = validPack();
    TempPack file;
    // The full pack must open. After that, each shorter prefix is rewritten into the same file and
    // must fail with logic_error.
    ASSERT_NO_THROW(QZPack(file.write(bytes)));
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        file.write(bytes.substr(0, length));
        EXPECT_THROW(QZPack{file.path()}, std::logic_error) << "length " << length;
    }
}

TEST(QZPack, FlippedBytesNeverCrash)
{
    const std::string bytes = validPack();
    TempPack file;
    int failures = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        for (unsigned flip : {0x01u, 0x80u, 0xFFu})
        {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(static_cast<unsigned char>(damaged[i]) ^ flip);
            file.write(damaged);
            try
            {
                QZPack pack(file.path());
                // Opening a damaged pack and reading every entry may succeed or throw logic_error;
                // anything else fails the test, and at least one flip must be caught.
                for (const auto& [name, entry] : pack.getEntries())
                    pack.readEntry(name);
            }
            catch (const std::logic_error&)
            {
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(MemoryStream, ReadsInPlaceAndRefusesSeeksOutsideItsRange)
{
    std::vector<char> bytes = {'a', 'b', 'c', 'd', '\0'};
    // The stream reads the vector's five bytes where they are, so seeking to the end gives
    // position 5.
    bkf::MemoryStream stream(bytes.data(), bytes.data() + bytes.size());
    stream.seekg(0, std::ios::end);
    EXPECT_EQ(stream.tellg(), 5);
    stream.seekg(1);
    EXPECT_EQ(stream.get(), 'b');
    stream.seekg(2, std::ios::cur);
    EXPECT_EQ(stream.tellg(), 4);
    stream.seekg(-1, std::ios::end);
    EXPECT_EQ(stream.tellg(), 4);

    // Seeking to 6, or to 4 - 5 = -1, sets failbit and leaves the position at 4, which shows after
    // clear.
    stream.seekg(6);
    EXPECT_TRUE(stream.fail());
    stream.clear();
    EXPECT_EQ(stream.tellg(), 4);
    stream.seekg(-5, std::ios::cur);
    EXPECT_TRUE(stream.fail());
    stream.clear();
    EXPECT_EQ(stream.tellg(), 4);

    stream.seekg(3);
    char buffer[4] = {};
    // Only 2 bytes remain from position 3, so read gets 2 and sets eof.
    stream.read(buffer, 4);
    EXPECT_EQ(stream.gcount(), 2);
    EXPECT_TRUE(stream.eof());

    bytes[0] = 'z'; // no copy was made
    stream.clear();
    stream.seekg(0);
    EXPECT_EQ(stream.get(), 'z');
}

TEST(QZPackBufferStream, ReadSeekPeekIgnore)
{
    bkf::QZPackBufferStream stream(std::vector<char>{'a', 'b', '"', 'c', 'd'});
    EXPECT_EQ(stream.getLength(), 5);
    // ignore stops after consuming the delimiter at index 2, leaving position 3. A count of 0
    // consumes nothing. The next call runs to the end at 5, where peek gives -1.
    stream.ignore(100, '"');
    EXPECT_EQ(stream.tell(), 3);
    stream.ignore(0, '"');
    EXPECT_EQ(stream.tell(), 3);
    stream.ignore(100, '"');
    EXPECT_EQ(stream.tell(), 5);
    EXPECT_TRUE(stream.eof());
    EXPECT_EQ(stream.peek(), -1);

    stream.seek(2);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // Only 3 bytes remain from position 2, so a 4-byte read reads nothing: the position stays 2
    // and the buffer keeps its 'x'. The 3-byte read then succeeds.
    stream.read(buffer, 4);
    EXPECT_EQ(stream.tell(), 2);
    EXPECT_EQ(buffer[0], 'x');
    stream.read(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "\"cd");
    EXPECT_EQ(stream.tell(), 5);

    // Seeks outside 0..length are ignored, so the position stays 5.
    stream.seek(6);
    EXPECT_EQ(stream.tell(), 5);
    stream.seek(-1);
    EXPECT_EQ(stream.tell(), 5);
    stream.seek(0);
    EXPECT_EQ(stream.peek(), 'a');
    EXPECT_EQ(stream.tell(), 0);
    stream.ignore(2, -1);
    EXPECT_EQ(stream.tell(), 2);

    // setBuffer replaces the contents and resets to position 0, and peek returns the byte as the
    // unsigned value 255.
    stream.setBuffer({'\xFF'});
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.peek(), 255);
    stream.ignore(5, -1); // 0xFF compares as the signed character -1
    EXPECT_EQ(stream.tell(), 1);

    const bkf::QZPackBufferStream empty;
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.getLength(), 0);
}
