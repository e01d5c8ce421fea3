/*
 * Tests the binary hash dictionary format through QZPackHashWriter and QZPackHashReader, driving
 * both with in-memory string streams via the write and read helpers. Expected bytes are built with
 * ByteBuilder and makeDictionary. The layout is a 12-byte header (signature, a second word, and
 * the offset of a 0x07 marker), then a tree of type-tagged values that name strings by index, then
 * the NUL-terminated strings, then the marker and a 0xFFFFFFFF-terminated table of string offsets.
 * The type tags used here are 1 null, 2 hash, 3 array, 4 string, 5 integer and 6 double.
 * Byte-exact tests pin the writer, round trips pin the reader, and the damaged-input suite pins
 * which logic_error each malformed dictionary must raise.
 */
#include <bkf/QZPackHashReader.h>
#include <bkf/QZPackHashWriter.h>

#include "ByteBuilder.h"
#include "DamagedCase.h"
#include "QZPackValueTesting.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

using bkf::QZPackHashReader;
using bkf::QZPackHashWriter;
using bkf::QZPackValue;
using brelk::testing::ByteBuilder;
using brelk::testing::DamagedCase;
using brelk::testing::expectDamagedFails;
using brelk::testing::dump;
using brelk::testing::makeDictionary;
using brelk::testing::sameTree;

namespace {

// Serialises value into a string so tests can compare exact bytes; the writer takes only a hash
// root, as WriterRefusesNonHashRoot shows.
std::string write(const QZPackValue& value)
{
    std::stringstream stream;
    QZPackHashWriter::write(value, stream);
    return stream.str();
}

// Parses a byte string through an in-memory stream, so damaged inputs need no files.
QZPackValue read(const std::string& bytes)
{
    std::istringstream stream(bytes);
    return QZPackHashReader::read(stream);
}

// Builds a hash from brace-listed members; hashOf({}) gives the empty hash that EmptyHashBytes
// serialises.
QZPackValue hashOf(std::initializer_list<bkf::detail::QZPackRef<QZPackValue>> members)
{
    return QZPackValue(members);
}

// Renders bytes as space-separated lowercase hex pairs so a failed comparison prints readably;
// bytes 0x01 0xff become "01 ff".
std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes)
    {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace

TEST(QZPackHash, EmptyHashBytes)
{
    const std::string bytes = write(hashOf({}));
    // The third header word is 0x12 = 18. The tree 02, count 0, end 02 fills bytes 12-17, so the
    // 07 marker sits at 18 and the offset table holds only the ff ff ff ff terminator.
    EXPECT_EQ(hex(bytes), "01 02 03 04 00 00 00 00 12 00 00 00 02 00 00 00 00 02 07 ff ff ff ff");
    const QZPackValue back = read(bytes);
    EXPECT_TRUE(back.isHash());
    EXPECT_EQ(back.size(), 0u);
}

TEST(QZPackHash, SharedStringsBytes)
{
    QZPackValue value;
    value["a"] = "a";
    // Key and value are both "a" and share string index 0. The tree is 1+4+4+1+4+1 = 15 bytes and
    // ends at 27, where "a\0" is stored, so the marker lands at 29, the value in the third header
    // word.
    const std::string expected = ByteBuilder()
                                     .u32(0x04030201).u32(0).u32(29)                    // header
                                     .u8(2).i32(1).u32(0).u8(4).u32(0).u8(2)            // {a: "a"}
                                     .cstr("a")                                         // string 0 at 27
                                     .u8(7).u32(27).u32(0xFFFFFFFF)                     // offset table
                                     .str();
    EXPECT_EQ(hex(write(value)), hex(expected));
}

TEST(QZPackHash, StringIndexesFollowFirstUse)
{
    QZPackValue value;
    value["n"] = 5;
    value["s"] = "5";
    value["list"] = QZPackValue{1.5, QZPackValue(), "n"};
    // Keys in byte order: list, n, s. Strings by first use: list, 1.5, n, 5, s.
    const std::string tree = ByteBuilder()
                                 .u8(2).i32(3)
                                 .u32(0).u8(3).i32(3).u8(6).u32(1).u8(1).u8(4).u32(2).u8(3)
                                 .u32(2).u8(5).u32(3)
                                 .u32(4).u8(4).u32(3)
                                 .u8(2)
                                 .str();
    // Numbers are stored as text in the string table: 1.5 is type 6 with index 1, and 5 is type 5
    // with index 3. The string "5" under key s reuses that index 3, just as the array value "n"
    // reuses key n's index 2. Null (type 1) carries no index, and a second 3 closes the array.
    EXPECT_EQ(hex(write(value)), hex(makeDictionary(tree, {"list", "1.5", "n", "5", "s"})));
}

TEST(QZPackHash, NumberTexts)
{
    struct Case
    {
        QZPackValue value;
        std::string text;
    } cases[] = {{0.1, "0.1"},   {1e-7, "1e-07"},           {100.0, "100"}, {1234567.0, "1.23457e+06"},
                 {-7, "-7"},     {2147483647, "2147483647"}, {-0.5, "-0.5"}};
    for (const auto& c : cases)
    {
        QZPackValue value;
        value["v"] = c.value;
        const std::string bytes = write(value);
        // Each number's text is stored NUL-terminated right after the key "v", so it sits between
        // two zero bytes. The cases show six significant digits, exponent form for 1e-7 and
        // 1234567, and integers printed in full.
        EXPECT_NE(bytes.find(std::string(1, '\0') + c.text + std::string(1, '\0')), std::string::npos) << c.text;
    }
}

TEST(QZPackHash, RoundTrip)
{
    QZPackValue value;
    value["int"] = -42;
    value["double"] = 3.14159265;
    value["text"] = "with \"quotes\" and\nlines";
    value["empty"] = "";
    value["null"] = QZPackValue();
    value["array"] = QZPackValue{1, 2, 3};
    value["nested"]["deeper"]["list"].push_back(QZPackValue(bkf::detail::QZPackValueType::Hash));
    value["nested"]["emptyArray"] = QZPackValue(bkf::detail::QZPackValueType::Array);
    value["leading zeros"] = "007";
    value["B"] = 1;

    // The copy models the six-digit text form of doubles. Everything else must come back
    // unchanged: quotes and newlines, the empty string, null, an empty hash inside an array and an
    // empty array.
    QZPackValue expected = value;
    expected["double"] = 3.14159; // six significant digits survive
    EXPECT_TRUE(sameTree(expected, read(write(value))));

    const QZPackValue back = read(write(value));
    // Text that looks numeric stays a string because it is written with type byte 4, not 5.
    EXPECT_TRUE(back["leading zeros"].isString());
    EXPECT_EQ(back["leading zeros"].getString(), "007");
}

TEST(QZPackHash, WriterRefusesNonHashRoot)
{
    std::stringstream stream;
    // A null, an integer and an array root must each throw logic_error with this exact text;
    // reaching ADD_FAILURE means the writer accepted one.
    for (const QZPackValue& v : {QZPackValue(), QZPackValue(1), QZPackValue{1, 2}})
    {
        try
        {
            QZPackHashWriter::write(v, stream);
            ADD_FAILURE();
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ(e.what(), "trying to write a non-hash");
        }
    }
}

TEST(QZPackHash, ReaderAcceptsAnyOffsetsAndRepeatedKeys)
{
    // Key x twice (1 then 2) through two indexes sharing its bytes; offsets out of order.
    const std::string tree = ByteBuilder()
                                 .u8(2).i32(2)
                                 .u32(0).u8(5).u32(1)   // x (index 0) = 1
                                 .u32(3).u8(5).u32(2)   // x again (index 3, same bytes) = 2
                                 .u8(2)
                                 .str();
    ByteBuilder data;
    // Strings start right after the 12-byte header and the tree. "2", "x" and "1" take 2 bytes
    // each, so the marker lands at stringsAt + 6, the value put in the third header word. The
    // second header word is arbitrary here, so the reader does not check it.
    const std::uint32_t stringsAt = static_cast<std::uint32_t>(12 + tree.size());
    data.u32(0x04030201).u32(0xDEADBEEF).u32(stringsAt + 6).raw(tree);
    data.cstr("2").cstr("x").cstr("1"); // at stringsAt, +2, +4
    // Index 0 and index 3 both point at "x", index 1 at "1" and index 2 at "2", and the entries
    // are not in file order. The second member for x replaces the first, giving x = 2.
    data.u8(7).u32(stringsAt + 2).u32(stringsAt + 4).u32(stringsAt).u32(stringsAt + 2).u32(0xFFFFFFFF);
    const QZPackValue value = read(data.str());
    EXPECT_EQ(dump(value), "{\n  \"x\": 2\n}");
}

TEST(QZPackHash, ReaderConversions)
{
    // Keys a, b, c and d are indexes 0, 2, 4 and 6, and their value texts are 1, 3 and 5.
    // 4294967297 is 2^32 + 1, so its low 32 bits give 1.
    const std::string good = ByteBuilder()
                                 .u8(2).i32(4)
                                 .u32(0).u8(5).u32(1)        // a: "4294967297" keeps its low 32 bits
                                 .u32(2).u8(5).u32(3)        // b: "abc" is the integer 0
                                 .u32(4).u8(6).u32(5)        // c: "2.5x" is 2.5
                                 .u32(6).u8(2).i32(-1).u8(2) // d: hash with a negative count reads empty
                                 .u8(2)
                                 .str();
    const QZPackValue value = read(makeDictionary(good, {"a", "4294967297", "b", "abc", "c", "2.5x", "d"}));
    EXPECT_EQ(value["a"].getInt(), 1);
    EXPECT_TRUE(value["b"].isInteger());
    EXPECT_EQ(value["b"].getInt(), 0);
    EXPECT_EQ(value["c"].getDouble(), 2.5);
    EXPECT_TRUE(value["d"].isHash());
    EXPECT_EQ(value["d"].size(), 0u);
}

// Damaged dictionaries: each row is a byte string and the exception it must raise.
class QZPackHashDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

// Reads the row's bytes inside expectDamagedFails, which receives both the row and the call.
TEST_P(QZPackHashDamaged, FailsWithLogicError)
{
    const auto& c = GetParam();
    expectDamagedFails(c, [&] { read(c.bytes); });
}

namespace {

// The smallest valid tree is a hash with count 0 and its end byte. valid wraps it in a 23-byte
// dictionary: 12 header, 6 tree, the marker and the 4-byte terminator.
const std::string emptyRoot = ByteBuilder().u8(2).i32(0).u8(2).str();
const std::string valid = makeDictionary(emptyRoot, {});

// Overwrites bytes 8-11, the third header word that locates the marker, and leaves the rest of
// valid intact.
std::string withPlo(std::uint32_t plo)
{
    std::string bytes = valid;
    bytes.replace(8, 4, ByteBuilder().u32(plo).str());
    return bytes;
}

// Yields depth hash levels in all: depth - 1 outer hashes each holding one member under key index
// 0 ("k"), the empty innermost hash, then depth - 1 closing bytes. nested(1) is just the empty
// root.
std::string nested(int depth)
{
    // depth hashes, each holding the next under key 0.
    std::string tree;
    for (int i = 0; i < depth - 1; ++i)
        tree += ByteBuilder().u8(2).i32(1).u32(0).str();
    tree += emptyRoot;
    for (int i = 0; i < depth - 1; ++i)
        tree += ByteBuilder().u8(2).str();
    return makeDictionary(tree, {"k"});
}

// Puts depth nested one-element arrays around a single null inside a root hash, which makes depth
// + 1 containers. That is why nestedArrays(MaxDepth) fails while nested(MaxDepth) reads.
std::string nestedArrays(int depth)
{
    std::string tree = ByteBuilder().u8(2).i32(1).u32(0).str();
    for (int i = 0; i < depth; ++i)
        tree += ByteBuilder().u8(3).i32(1).str();
    tree += ByteBuilder().u8(1).str();
    for (int i = 0; i < depth; ++i)
        tree += ByteBuilder().u8(3).str();
    tree += ByteBuilder().u8(2).str();
    return makeDictionary(tree, {"k"});
}

// Wraps raw value bytes as the root's only member, under key index 0, so each case can damage a
// single value.
std::string member(const std::string& value, const std::vector<std::string>& strings = {"k"})
{
    return makeDictionary(ByteBuilder().u8(2).i32(1).u32(0).raw(value).u8(2).str(), strings);
}

} // namespace

// With valid at 23 bytes, 11 lies inside the header, L - 4 = 19 is the first terminator byte and
// 0xFFFFFFF0 lies past the end, so all three are out of range. 13 is in range but lands on a zero
// count byte rather than the 07 marker. Type byte 9 appears in the message as the character '\t'.
INSTANTIATE_TEST_SUITE_P(
    Cases, QZPackHashDamaged,
    ::testing::Values(
        DamagedCase{"empty", "", "QZPack directory signature incorrect", false},
        DamagedCase{"short signature", "\x01\x02\x03", "QZPack directory signature incorrect", false},
        DamagedCase{"wrong signature", "\x04\x03\x02\x01" + valid.substr(4), "QZPack directory signature incorrect",
                    false},
        DamagedCase{"header cut", valid.substr(0, 10), nullptr, false},
        DamagedCase{"plo 11", withPlo(11), "QZPack plo out of range", false},
        DamagedCase{"plo L-4", withPlo(static_cast<std::uint32_t>(valid.size() - 4)), "QZPack plo out of range",
                    false},
        DamagedCase{"plo huge", withPlo(0xFFFFFFF0), "QZPack plo out of range", false},
        DamagedCase{"no marker", withPlo(13), "QZPack cannot find plo", false},
        DamagedCase{"root is array",
                    makeDictionary(ByteBuilder().u8(3).i32(0).u8(3).str(), {}), "trying to parse a non-hash", false},
        DamagedCase{"hash not ended", makeDictionary(ByteBuilder().u8(2).i32(0).u8(3).str(), {}),
                    "unterminated hash", false},
        DamagedCase{"array not ended", member(ByteBuilder().u8(3).i32(1).u8(1).u8(2).str()),
                    "unterminated array", false},
        DamagedCase{"type byte 9", member(ByteBuilder().u8(9).str()), "Not Implemented: value type \t", false},
        DamagedCase{"type byte 0", member(ByteBuilder().u8(0).str()), nullptr, false},
        DamagedCase{"string index beyond table", member(ByteBuilder().u8(4).u32(1).str()), nullptr, false},
        DamagedCase{"key index beyond table", makeDictionary(ByteBuilder().u8(2).i32(1).u32(5).u8(1).u8(2).str(),
                                                             {"k"}),
                    nullptr, false},
        DamagedCase{"offset outside data",
                    [] {
                        std::string bytes = member(ByteBuilder().u8(1).str());
                        // size - 8 is the first offset-table entry, since the table is the marker,
                        // one entry and the 4-byte terminator; it is moved far past the data.
                        bytes.replace(bytes.size() - 8, 4, ByteBuilder().u32(0x7FFFFFFF).str());
                        return bytes;
                    }(),
                    nullptr, false},
        DamagedCase{"offset table unterminated",
                    member(ByteBuilder().u8(1).str()).substr(0, member(ByteBuilder().u8(1).str()).size() - 4) +
                        std::string(6, '\0'),
                    nullptr, false},
        DamagedCase{"string runs into the end",
                    [] {
                        std::string bytes = member(ByteBuilder().u8(1).str());
                        // point string 0 at the end marker, which has no zero byte after it
                        bytes.replace(bytes.size() - 8, 4,
                                      ByteBuilder().u32(static_cast<std::uint32_t>(bytes.size() - 4)).str());
                        return bytes;
                    }(),
                    nullptr, false},
        DamagedCase{"hash count beyond data", makeDictionary(ByteBuilder().u8(2).i32(0x7FFFFFFF).u8(2).str(), {}),
                    nullptr, false},
        DamagedCase{"array count beyond data", member(ByteBuilder().u8(3).i32(1000000).u8(3).str()), nullptr, false},
        DamagedCase{"negative array count", member(ByteBuilder().u8(3).i32(-1).u8(3).str()), nullptr, true},
        DamagedCase{"tree runs into the end", makeDictionary(ByteBuilder().u8(2).i32(1).u32(0).str(), {"k"}),
                    nullptr, false},
        DamagedCase{"hashes nested too deep", nested(QZPackHashReader::MaxDepth + 1), nullptr, false},
        DamagedCase{"arrays nested too deep", nestedArrays(QZPackHashReader::MaxDepth), nullptr, false}),
    [](const ::testing::TestParamInfo<DamagedCase>& testInfo) { return brelk::testing::testName(testInfo.param.name); });

TEST(QZPackHash, NestingUpToTheLimitReads)
{
    // The loop follows each single member under "k" down to the innermost empty hash, counting
    // levels, and must reach exactly MaxDepth. nestedArrays(MaxDepth - 1) is also MaxDepth
    // containers once the root hash is counted.
    QZPackValue value = read(nested(QZPackHashReader::MaxDepth));
    int depth = 1;
    const QZPackValue* level = &value;
    QZPackValue holder;
    while (level->size() == 1)
    {
        holder = (*level)["k"];
        level = &holder;
        ++depth;
    }
    EXPECT_EQ(depth, QZPackHashReader::MaxDepth);
    EXPECT_NO_THROW(read(nestedArrays(QZPackHashReader::MaxDepth - 1)));
}

TEST(QZPackHash, EveryTruncationFails)
{
    QZPackValue value;
    value["name"] = "Boot.nut";
    value["list"] = QZPackValue{1, 2.5, "x", QZPackValue()};
    value["inner"]["k"] = -3;
    const std::string bytes = write(value);
    ASSERT_TRUE(sameTree(value, read(bytes)));
    // The ASSERT first proves the full bytes read. Then every proper prefix, from empty to one
    // byte short, must throw logic_error.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(read(bytes.substr(0, length)), std::logic_error) << "length " << length;
}

TEST(QZPackHash, FlippedBytesNeverCrash)
{
    QZPackValue value;
    value["name"] = "Boot.nut";
    value["list"] = QZPackValue{1, 2.5, "x", QZPackValue(), QZPackValue{{"a", 1}}};
    value["inner"]["k"] = -3;
    const std::string bytes = write(value);
    int failures = 0;
    // Each byte is XORed with four masks in turn. A read that succeeds is accepted, one that
    // throws logic_error is counted, and any other exception fails the test. At least one counted
    // failure shows that damage is noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        for (unsigned flip : {0x01u, 0x80u, 0xFFu, 0x7Fu})
        {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(static_cast<unsigned char>(damaged[i]) ^ flip);
            try
            {
                read(damaged);
            }
            catch (const std::logic_error&)
            {
                ++failures;
            }
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(QZPackHash, LoadFromFile)
{
    const auto path = std::filesystem::temp_directory_path() / "brelk_qzpackhash_load.bin";
    QZPackValue value;
    value["k"] = 1;
    {
        std::ofstream out(path, std::ios::binary);
        QZPackHashWriter::write(value, out);
    }
    // load reads from a path. Once the file is removed, the same call fails with the signature
    // message, the same one empty input gives.
    EXPECT_TRUE(sameTree(value, QZPackHashReader::load(path)));
    std::filesystem::remove(path);
    try
    {
        QZPackHashReader::load(path);
        ADD_FAILURE();
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "QZPack directory signature incorrect");
    }
}
