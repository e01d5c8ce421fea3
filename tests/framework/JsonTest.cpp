/*
 * Checks the bkf JSON-like reader against the exact trees it is expected to produce, using
 * sameTree from the shared testing helpers to compare whole value trees. A table of dialect cases
 * pins how numbers, strings, keys, brackets and truncated input are read. Further tests cover
 * reading from streams and files, nesting depth limits and random input, and the token reader's
 * ids, iterators and names. The helpers hash and array build expected trees, and tempFile and
 * writeFile give each process its own scratch files.
 */
#include <bkf/Json.h>

#include "QZPackValueTesting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using bkf::Json;
using bkf::QZPackValue;
using brelk::testing::dump;
using brelk::testing::sameTree;

namespace {

using List = std::initializer_list<bkf::detail::QZPackRef<QZPackValue>>;
// A default-constructed value stands for every expected null member or null document in the cases
// below.
const QZPackValue null;

// Builds an object from key and value pairs. With no pairs it gives the empty object that empty or
// blank input is expected to parse to.
QZPackValue hash(List members = {})
{
    return QZPackValue(members);
}

// Starts from the Array type and pushes each element, so array({}) yields an empty array where
// hash() would yield an empty object.
QZPackValue array(List elements)
{
    QZPackValue result(bkf::detail::QZPackValueType::Array);
    for (const auto& element : elements)
        result.push_back(*element);
    return result;
}

// One input text paired with the whole tree it must parse to.
struct QuirkCase
{
    std::string text;
    QZPackValue expected;
};

std::filesystem::path tempFile(const std::string& name)
{
    // The process id in the name keeps test processes that run at the same time from sharing one
    // scratch file.
    return std::filesystem::temp_directory_path() / ("brelk_" + std::to_string(::getpid()) + "_" + name);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Truncation makes a second write to the same path replace the first content. Binary mode
    // keeps the newlines exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

TEST(Json, DialectQuirks)
{
    // Each row pins one reading. Among them: a bare word stops at a digit or underscore, a second
    // value for a key replaces the first, parsing stops after the first closed top-level object,
    // and unclosed brackets keep what was read before the cut.
    const std::vector<QuirkCase> cases = {
        {"a: 1\nb: \"x\"", hash({{"a", 1}, {"b", "x"}})},
        {"{\"a\": 1}", hash({{"a", 1}})},
        {"a: 1", hash({{"a", 1}})},
        {"\"a\" 1", hash({{"a", null}})},
        {"v: 1.5", hash({{"v", 1.5}})},
        {"v: 15", hash({{"v", 15}})},
        {"v: 1.", hash({{"v", 1.0}})},
        {"v: -7", hash({{"v", -7}})},
        {"v: -.5", hash({{"v", -0.5}})},
        {"v: 4294967297", hash({{"v", 1}})},
        {"v: -", hash({{"v", 0}})},
        {"v: 1e5", hash({{"v", 1}, {"e", null}})}, // no exponents: 1, then the word e is a key
        {"t: true\nn: null", hash({{"t", null}, {"n", null}})},
        {"t: \"true\"", hash({{"t", "true"}})},
        {"s: \"a\\\"b\"", hash({{"s", "a\\"}, {"b", null}})},
        {"a: [1, 2 3]", hash({{"a", array({1, 2, 3})}})},
        {"key1: 5", hash({{"key", null}})},
        {"my_key: 5", hash({{"my", null}})},
        {"{", null},
        {"{}", hash()},
        {"", hash()},
        {" \t\r\n\n ", hash()},
        {"[1]", hash({{"[", null}})},
        {"a: [1, 2", hash({{"a", array({1})}})},
        {"a: [1, 2]", hash({{"a", array({1, 2})}})},
        {"a: 1\na: 2", hash({{"a", 2}})},
        {"{a: 1} b: 2", hash({{"a", 1}})},
        {"a: 1\r\nb: 2\r\n", hash({{"a", 1}, {"b", 2}})},
        {"\"\": 1, \"x y\": \"\"", hash({{"", 1}, {"x y", ""}})},
        {"a: {b: [1, {c: \"d\"}], e: []}", hash({{"a", hash({{"b", array({1, hash({{"c", "d"}})})}, {"e", array({})}})}})},
        {"a: {b: 1", hash({{"a", hash({{"b", 1}})}})},
        {"a: \"open to the end", hash({{"a", null}})},
        {"a: \"", hash({{"a", ""}})},
        {"a: , b: 2", hash({{"a", null}, {"b", 2}})},
        {"name: \"caf\xC3\xA9\"", hash({{"name", "caf\xC3\xA9"}})},
    };
    for (const auto& c : cases)
    {
        // Tags any failure with the input text, since the table's rows share one assertion.
        SCOPED_TRACE("text: " + c.text);
        EXPECT_TRUE(sameTree(c.expected, Json::parse(c.text)));
    }
}

TEST(Json, ParseFromStreamStopsAtZeroByte)
{
    // The explicit length of 9 keeps the embedded zero byte and "b: 2" after it. The const char*
    // constructor would stop at the zero.
    std::istringstream withZero(std::string("a: 1\0b: 2", 9));
    EXPECT_TRUE(sameTree(hash({{"a", 1}}), Json::parse(withZero)));
    std::istringstream empty("");
    EXPECT_TRUE(sameTree(hash(), Json::parse(empty)));
    std::istringstream plain("{\"x\": [1.25]}");
    plain.get(); // the stream is read from its start whatever its position
    EXPECT_TRUE(sameTree(hash({{"x", array({1.25})}}), Json::parse(plain)));
}

TEST(Json, LoadReadsEveryByte)
{
    const auto path = tempFile("prefs.json");
    writeFile(path, "musicVolume: 0.5\nlanguage: \"en\"\nfullscreen: 1");
    // Reading a file should give the same tree as parsing its bytes.
    EXPECT_TRUE(sameTree(hash({{"musicVolume", 0.5}, {"language", "en"}, {"fullscreen", 1}}), Json::load(path)));
    writeFile(path, "");
    EXPECT_TRUE(sameTree(hash(), Json::load(path)));
    std::filesystem::remove(path);
    // A missing file yields null, which differs from the empty object that an empty existing file
    // gives.
    EXPECT_TRUE(Json::load(path).isNull());

    Json::TokenReader reader;
    EXPECT_FALSE(reader.load(path));
}

TEST(Json, AFolderOpenedAsAFileParsesAsAnEmptyDocument)
{
    const auto path = tempFile("folder.json");
    std::filesystem::create_directory(path);
    {
        std::ifstream folder(path, std::ios::binary);
        ASSERT_TRUE(folder.is_open()) << "a folder opens as a file, and a seek to its end reports an absurd length";
        QZPackValue value;
        EXPECT_NO_THROW(value = Json::parse(folder));
        EXPECT_TRUE(sameTree(hash(), value));
    }
    std::filesystem::remove(path);
}

TEST(Json, DeepNestingReadsTheExcessAsNull)
{
    const int depth = Json::MaxDepth + 50;
    // With depth = MaxDepth + 50, the input holds 50 more bracket pairs than the reader keeps,
    // followed by a later key.
    const std::string text = "a: " + std::string(depth, '[') + std::string(depth, ']') + "\nb: 2";
    const QZPackValue value = Json::parse(text);
    int levels = 0;
    // Descends through first elements for as long as they are arrays, counting each step. It ends
    // at the innermost array that was kept.
    QZPackValue level = value["a"];
    while (level.isArray() && level.size() > 0 && level[0].isArray())
    {
        // The child is copied out first, so the assignment never reads from the value it is
        // overwriting.
        QZPackValue next = level[0];
        level = std::move(next);
        ++levels;
    }
    // Counting the array under a as level one, the arrays stop exactly at depth MaxDepth - 1.
    EXPECT_EQ(levels + 1, Json::MaxDepth - 1);
    ASSERT_TRUE(level.isArray());
    EXPECT_TRUE(level[0].isNull());

    // Far deeper input is read in bounded stack.
    const std::string huge = std::string(200000, '{') + std::string(200000, '[');
    EXPECT_NO_THROW(Json::parse(huge));
}

TEST(JsonTokenReader, TokenIds)
{
    Json::TokenReader reader;
    const std::string text = "a: -1.5, \"q\"\t \r\n[ ] { } _.\x80";
    reader.parse(std::vector<char>(text.begin(), text.end()));
    std::vector<int> ids;
    std::vector<std::string> texts;
    // Reads raw ids until End, whitespace and newline tokens included. The iterator pass below
    // lists fewer tokens, each with its name and text.
    for (int id = reader.readTokenId(); id != Json::Token::End; id = reader.readTokenId())
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{6, 4, 3, 2, 5, 3, 6, 3, 1, 10, 3, 11, 3, 8, 3, 9, 3, 0, 0, 0}));

    std::vector<std::string> seen;
    for (auto it = reader.begin(); it != reader.end(); ++it)
        seen.push_back(it->readToken() + "=" + reader.readText(*it));
    EXPECT_EQ(seen, (std::vector<std::string>{"String=a", "Colon=:", "Number=-1.5", "?=,", "String=\"q\"", "[=[",
                                              "]=]", "{={", "}=}"}));
}

TEST(JsonTokenReader, IteratorsAndNames)
{
    Json::TokenReader reader;
    reader.parse({'a', ' ', 'b', '\0', 'c'});
    auto first = reader.begin();
    auto second = first;
    ++second;
    EXPECT_EQ(reader.readText(*first), "a");
    EXPECT_EQ(reader.readText(*second), "b");
    // Post-increment returns the old position and still advances the original iterator.
    auto old = first++;
    EXPECT_EQ(reader.readText(*old), "a");
    EXPECT_EQ(first, second);
    ++second; // the zero byte is an End token in the middle of the text
    EXPECT_EQ(second->id, Json::Token::End);
    EXPECT_NE(second, reader.end());
    ++second;
    EXPECT_EQ(reader.readText(*second), "c");
    EXPECT_EQ(second, reader.end()); // ends exactly at the end of the text
    const auto end = reader.end();
    EXPECT_EQ(end->id, Json::Token::End);
    // The end token starts at 5, the length of the text.
    EXPECT_EQ(end->start, 5);
    EXPECT_EQ(&end.getReader(), &reader);

    Json::Token token;
    token.id = Json::Token::Comma;
    std::ostringstream out;
    out << token;
    EXPECT_EQ(out.str(), "?");
    for (int id : {7, 13, -1})
    {
        token.id = id;
        EXPECT_EQ(token.readToken(), "?");
    }
    token.id = Json::Token::End;
    EXPECT_EQ(token.readToken(), "End");
    token.id = Json::Token::NewLine;
    EXPECT_EQ(token.readToken(), "NewLine");
    // A range reaching past the text gives an empty string rather than a clipped one. readText(2,
    // 1) takes one byte from offset 2.
    EXPECT_EQ(reader.readText(0, 100), "");
    EXPECT_EQ(reader.readText(2, 1), "b");
}

TEST(Json, RandomBytesNeverCrash)
{
    // A deterministic byte soup drawn from the dialect's punctuation, digits and letters.
    const char letters[] = "{}[]:,\"-.0123456789abc \n\t\r\0_\x80";
    // Dropping one from sizeof keeps the listed zero byte but leaves out the literal's terminator.
    const std::string alphabet(letters, sizeof letters - 1);
    // A fixed seed gives a linear congruential sequence, so all 2000 inputs are the same on every
    // run.
    std::uint32_t state = 12345;
    for (int round = 0; round < 2000; ++round)
    {
        std::string text;
        // The length runs from 0 to 63 bytes, so empty input is among the rounds.
        const int length = static_cast<int>(state % 64);
        for (int i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The higher bits are used because the low bits of a power-of-two-modulus generator
            // repeat with short periods.
            text += alphabet[(state >> 16) % alphabet.size()];
        }
        // Advancing once more here makes the next round's length differ even when this round drew
        // no bytes.
        state = state * 1664525u + 1013904223u;
        EXPECT_NO_THROW(Json::parse(text));
    }
}
