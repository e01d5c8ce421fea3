/*
 * Exercises the QZPackValue tree through its public surface: null, integer, double, string, array
 * and hash kinds. It checks how each getter converts or defaults across kinds, and how mutable and
 * const subscripts differ: a mutable string key turns null into a hash, while const access copies
 * out and never inserts or throws. Copying, moving, iteration order, initializer-list construction
 * and the indented dump format are covered too. The helpers at the top wrap exception-text checks,
 * key collection through HashIterator and an empty-hash builder, so each test states one rule. The
 * dump and sameTree helpers come from the shared testing header.
 */
#include <bkf/QZPackValue.h>

#include "QZPackValueTesting.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using bkf::QZPackValue;
using brelk::testing::dump;
using brelk::testing::sameTree;

namespace {

// Runs fn and requires it to throw Exception with what() equal to text exactly. If fn returns
// normally the test fails. An exception of any other type propagates out of the helper, so gtest
// reports it as an unexpected throw.
template<typename Exception, typename Fn>
void expectThrowWithText(Fn&& fn, const std::string& text)
{
    try
    {
        fn();
        ADD_FAILURE() << "expected an exception with text: " << text;
    }
    catch (const Exception& e)
    {
        EXPECT_EQ(e.what(), text);
    }
}

// Gathers the keys that HashIterator visits over value, in visiting order, so a test can compare
// key order as one vector.
std::vector<std::string> keysOf(const QZPackValue& value)
{
    std::vector<std::string> keys;
    for (const auto& entry : bkf::detail::HashIterator(value))
        keys.push_back(entry.key());
    return keys;
}

// Builds a hash with no members through the kind constructor. A default-constructed value would be
// null instead, and the two differ in dump output ("null" versus "{\n}") and in whether push_back
// is allowed.
QZPackValue emptyHash()
{
    return QZPackValue(bkf::detail::QZPackValueType::Hash);
}

} // namespace

TEST(QZPackValue, DefaultIsNullAndAnswersWithZeros)
{
    const QZPackValue value;
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(value.size(), 0u);
    EXPECT_EQ(value.begin(), value.end());
    // Const operator[] on null yields null. The later isNull check shows it did not promote the
    // value to a hash, as the mutable form does.
    EXPECT_TRUE(value["anything"].isNull());
    EXPECT_EQ(value.getInt(), 0);
    EXPECT_EQ(value.getDouble(), 0.0);
    EXPECT_EQ(value.getString(), "");
    EXPECT_TRUE(value.isNull()); // const access inserted nothing
}

TEST(QZPackValue, ScalarsKeepTheirKinds)
{
    // Booleans are stored as integers, reading back as 1 and 0.
    EXPECT_TRUE(QZPackValue(true).isInteger());
    EXPECT_EQ(QZPackValue(true).getInt(), 1);
    EXPECT_EQ(QZPackValue(false).getInt(), 0);
    EXPECT_TRUE(QZPackValue(0.5f).isDouble());
    // A float is widened to double, so the stored value equals static_cast<double>(0.1f), not the
    // double literal 0.1.
    EXPECT_EQ(QZPackValue(0.1f).getDouble(), static_cast<double>(0.1f));
    EXPECT_TRUE(QZPackValue("x").isString());
    EXPECT_TRUE(QZPackValue(std::string("x")).isString());
    // Every scalar reports size 1, whereas null reports 0.
    for (const QZPackValue& v : {QZPackValue("abc"), QZPackValue(7), QZPackValue(2.5)})
        EXPECT_EQ(v.size(), 1u);
}

// One getInt case: the double to store and the int it must convert to.
struct IntCase
{
    double value;
    int expected;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing case as
// "double -> int" instead of raw bytes.
static void PrintTo(const IntCase& c, std::ostream* out)
{
    *out << brelk::testing::shortestText(c.value) << " -> " << c.expected;
}

class QZPackValueGetInt : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(QZPackValueGetInt, TruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(QZPackValue(GetParam().value).getInt(), GetParam().expected);
}

// The cases cover truncation toward zero (2.9 -> 2, -2.9 -> -2) and both int limits exactly. They
// also cover saturation beyond the limits (3e9 -> 2147483647, -3e9 -> lowest) and at the
// infinities, and NaN -> 0. The lowest limit is written -2147483647 - 1 because the literal
// 2147483648 does not fit in int. Each test name comes from numberName of its double.
INSTANTIATE_TEST_SUITE_P(
    Doubles, QZPackValueGetInt,
    ::testing::Values(IntCase{2.9, 2}, IntCase{-2.9, -2}, IntCase{0.0, 0}, IntCase{2147483647.0, 2147483647},
                      IntCase{-2147483648.0, -2147483647 - 1}, IntCase{3e9, 2147483647},
                      IntCase{-3e9, -2147483647 - 1}, IntCase{std::numeric_limits<double>::infinity(), 2147483647},
                      IntCase{-std::numeric_limits<double>::infinity(), -2147483647 - 1},
                      IntCase{std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<IntCase>& testInfo) { return brelk::testing::numberName(testInfo.param.value); });

// getInt does not parse a string, so "12" gives 0. getString on a number gives an empty string
// rather than formatting it. An integer does widen when read as double.
TEST(QZPackValue, ConversionsAcrossKinds)
{
    EXPECT_EQ(QZPackValue("12").getInt(), 0);
    EXPECT_EQ(QZPackValue(3).getDouble(), 3.0);
    EXPECT_EQ(QZPackValue(3).getString(), "");
    EXPECT_EQ(QZPackValue(1.5).getString(), "");
    EXPECT_EQ(emptyHash().getInt(), 0);
}

// The first mutable string subscript turns null into a hash and inserts the key with a null value,
// so size is already 1 before anything is assigned. Chained subscripts build nested hashes the
// same way.
TEST(QZPackValue, MutableKeyAccessTurnsNullIntoHash)
{
    QZPackValue value;
    EXPECT_TRUE(value["x"].isNull());
    EXPECT_TRUE(value.isHash());
    EXPECT_EQ(value.size(), 1u);
    value["x"] = 3;
    value["y"]["z"] = "deep";
    EXPECT_EQ(value["x"].getInt(), 3);
    EXPECT_EQ(value["y"]["z"].getString(), "deep");
}

// A mutable string subscript on an integer or an array throws logic_error. The value, its kind and
// its size stay untouched.
TEST(QZPackValue, MutableKeyAccessOnOtherKindsThrowsAndKeepsTheValue)
{
    QZPackValue integer(5);
    expectThrowWithText<std::logic_error>([&] { integer["x"]; }, "cannot use operator[] with a string argument");
    EXPECT_TRUE(integer.isInteger());
    EXPECT_EQ(integer.getInt(), 5);

    QZPackValue array = {1, 2};
    expectThrowWithText<std::logic_error>([&] { array["x"]; }, "cannot use operator[] with a string argument");
    EXPECT_EQ(array.size(), 2u);
}

// Const subscript returns a copy, so editing the copy leaves the source unchanged. A missing key
// gives null without inserting, so the size stays 1.
TEST(QZPackValue, ConstKeyAccessCopiesAndNeverInserts)
{
    QZPackValue value;
    value["a"]["b"] = 1;
    const QZPackValue& view = value;
    QZPackValue copy = view["a"];
    copy["b"] = 2;
    EXPECT_EQ(value["a"]["b"].getInt(), 1);
    EXPECT_TRUE(view["missing"].isNull());
    EXPECT_EQ(view.size(), 1u);
    const QZPackValue integer(5);
    EXPECT_TRUE(integer["a"].isNull()); // const access never throws
}

TEST(QZPackValue, IndexAccess)
{
    QZPackValue array = {10, 20, 30};
    EXPECT_EQ(array[1].getInt(), 20);
    array[1] = "x";
    EXPECT_EQ(array.at(1).getString(), "x");

    QZPackValue null;
    // Mutable index access on null throws and leaves it null. It does not create an array the way
    // push_back and string keys create containers.
    expectThrowWithText<std::logic_error>([&] { null[0]; }, "This is not an array");
    EXPECT_TRUE(null.isNull());
    const QZPackValue hash = emptyHash();
    // The std::size_t argument calls the size_t overload of const operator[] directly.
    expectThrowWithText<std::logic_error>([&] { hash[std::size_t{0}]; }, "This is not an array");
    // at() reports a non-array with invalid_argument and its own text, separate from operator[]'s
    // message.
    expectThrowWithText<std::invalid_argument>([&] { hash.at(0); }, "cannot use at()");

    const QZPackValue& view = array;
    // The bound check rejects an index equal to the size (3) as well as any index beyond it.
    expectThrowWithText<std::out_of_range>([&] { view.at(5); }, "array index 5 is out of range");
    expectThrowWithText<std::out_of_range>([&] { view.at(3); }, "array index 3 is out of range");
    // operator[] past the end throws like at() instead of reading out of bounds.
    expectThrowWithText<std::out_of_range>([&] { array[3]; }, "array index 3 is out of range");
    expectThrowWithText<std::out_of_range>([&] { view[std::size_t{7}]; }, "array index 7 is out of range");
    // A negative int index throws out_of_range as well.
    EXPECT_THROW(array[-1], std::out_of_range);
}

// push_back on null turns it into an array. On a hash or a string it throws logic_error and keeps
// the existing value and size.
TEST(QZPackValue, PushBack)
{
    QZPackValue value;
    value.push_back(1);
    ASSERT_TRUE(value.isArray());
    EXPECT_EQ(value.size(), 1u);
    EXPECT_EQ(value[0].getInt(), 1);
    value.push_back("two");
    EXPECT_EQ(value[1].getString(), "two");

    QZPackValue hash = emptyHash();
    hash["k"] = 1;
    expectThrowWithText<std::logic_error>([&] { hash.push_back(1); }, "use push_back() with null or array");
    EXPECT_EQ(hash.size(), 1u);
    QZPackValue text("t");
    EXPECT_THROW(text.push_back(1), std::logic_error);
    EXPECT_EQ(text.getString(), "t");
}

// Assigning from, or pushing, a part of the same tree must act on a value taken before the target
// changes. v = v["a"] reads a child that the assignment replaces, and w.push_back(w) appends w as
// it was.
TEST(QZPackValue, SelfAliasingAssignmentAndPushBack)
{
    QZPackValue v;
    v["a"]["b"] = 7;
    v["c"] = 1;
    v = v["a"];
    EXPECT_EQ(dump(v), "{\n  \"b\": 7\n}");

    QZPackValue w = {1, 2};
    // The appended element is w at its old size 2, not a container that holds itself.
    w.push_back(w);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[2].size(), 2u);
    EXPECT_EQ(w[2][1].getInt(), 2);

    QZPackValue x = {1, {2, 3}};
    // Moving a child into its own parent leaves x equal to the former child, [2, 3].
    x = std::move(x[1]);
    EXPECT_EQ(dump(x), "[\n  2,\n  3\n]");
    const QZPackValue& self = x;
    // Self-assignment through a const reference leaves the value as it was.
    x = self;
    EXPECT_EQ(x.size(), 2u);
}

// Copies are deep: growing the nested list in the copy leaves the original's list at one element
// and the original at one key. Moving, by construction or by assignment, leaves the source null.
// Move assignment also replaces the target's kind outright (string becomes hash).
TEST(QZPackValue, CopyIsDeepAndMoveLeavesNull)
{
    QZPackValue original;
    original["list"].push_back(1);
    QZPackValue copy = original;
    copy["list"].push_back(2);
    copy["new"] = 1;
    EXPECT_EQ(original["list"].size(), 1u);
    EXPECT_EQ(original.size(), 1u);

    QZPackValue moved = std::move(copy);
    EXPECT_TRUE(copy.isNull()); // NOLINT(bugprone-use-after-move): moving leaves null by contract
    EXPECT_EQ(moved.size(), 2u);
    QZPackValue target("old");
    target = std::move(moved);
    EXPECT_TRUE(moved.isNull()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(target.isHash());
}

// Hash keys iterate in byte order, so uppercase "B" precedes the lowercase keys and "a" precedes
// "ab". A plain range-for over a hash visits values in the same order: 2, 3, 4, 1.
TEST(QZPackValue, HashKeysInByteOrder)
{
    QZPackValue value;
    value["b"] = 1;
    value["B"] = 2;
    value["a"] = 3;
    value["ab"] = 4;
    EXPECT_EQ(keysOf(value), (std::vector<std::string>{"B", "a", "ab", "b"}));
    std::vector<int> visited;
    for (const auto& member : value)
        visited.push_back(member.getInt());
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 4, 1}));
}

// HashIterator hands out entries whose value() refers into the hash itself, so assigning 9 through
// an entry changes the stored member. Keys come back sorted, "x" before "y", even though they were
// inserted the other way round.
TEST(QZPackValue, KeyValueRangeIsEmptyForArraysAndScalars)
{
    QZPackValue hash;
    hash["y"] = 1;
    hash["x"] = 2;
    std::vector<std::string> keys;
    std::vector<int> values;
    for (auto& entry : bkf::detail::HashIterator(hash))
    {
        keys.push_back(entry.key());
        values.push_back(entry.value().getInt());
        entry.value() = 9; // mutable access through the range
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(values, (std::vector<int>{2, 1}));
    EXPECT_EQ(hash["x"].getInt(), 9);

    const QZPackValue array = {1, 2, 3};
    // keysOf yields nothing for an array, yet a plain range-for over the same array visits each
    // element, summing 1 + 2 + 3 = 6.
    EXPECT_TRUE(keysOf(array).empty());
    int sum = 0;
    for (const auto& element : array)
        sum += element.getInt();
    EXPECT_EQ(sum, 6);
    EXPECT_TRUE(keysOf(QZPackValue()).empty());
    EXPECT_TRUE(keysOf(QZPackValue("s")).empty());
    EXPECT_TRUE(keysOf(QZPackValue(1)).empty());
}

// On an array, an entry from HashIterator's begin() has the decimal index as its key, and
// advancing it 11 times reaches "11".
TEST(QZPackValue, KeyOfArrayEntryIsItsIndex)
{
    QZPackValue array;
    for (int i = 0; i < 12; ++i)
        array.push_back(i);
    bkf::detail::HashIterator range(array);
    auto entry = range.begin();
    EXPECT_EQ(entry.key(), "0");
    EXPECT_EQ(entry.value().getInt(), 0);
    for (int i = 0; i < 11; ++i)
        ++entry;
    EXPECT_EQ(entry.key(), "11");
    // A second key() call at the same position must give the same text.
    EXPECT_EQ(entry.key(), "11");
    EXPECT_EQ(entry.value().getInt(), 11);

    // For a scalar the entry's key is empty and value() throws invalid_argument.
    const QZPackValue scalar(4);
    auto scalarEntry = bkf::detail::HashIterator(scalar).begin();
    EXPECT_EQ(scalarEntry.key(), "");
    expectThrowWithText<std::invalid_argument>([&] { scalarEntry.value(); }, "cannot get value");
}

// For a scalar, begin() differs from end(), so a loop enters its body and throws on the first
// dereference. Incrementing the scalar iterator never reaches end().
TEST(QZPackValue, IteratingAScalarThrowsAtTheFirstElement)
{
    const QZPackValue text("abc");
    EXPECT_NE(text.begin(), text.end());
    expectThrowWithText<std::invalid_argument>(
        [&] {
            for (const auto& element : text)
                (void)element;
        },
        "cannot get value");
    QZPackValue number(1.0);
    EXPECT_THROW(*number.begin(), std::invalid_argument);
    auto it = number.begin();
    ++it; // advancing does nothing
    EXPECT_NE(it, number.end());
}

// An empty list makes an empty hash. When every element is a two-element list whose first item is
// a string, the list becomes a hash, and a duplicate key keeps its first value. Otherwise the
// whole list becomes an array, so {{"a", 1}, 3} keeps the pair as a nested array.
TEST(QZPackValue, InitializerLists)
{
    using List = std::initializer_list<bkf::detail::QZPackRef<QZPackValue>>;
    const QZPackValue empty(List{});
    EXPECT_TRUE(empty.isHash());
    EXPECT_EQ(empty.size(), 0u);

    const QZPackValue pairs = {{"a", 1}, {"b", 2}};
    EXPECT_EQ(dump(pairs), "{\n  \"a\": 1,\n  \"b\": 2\n}");

    const QZPackValue duplicate = {{"a", 1}, {"a", 2}};
    EXPECT_EQ(dump(duplicate), "{\n  \"a\": 1\n}");

    const QZPackValue numbers = {1, 2};
    EXPECT_TRUE(numbers.isArray());

    const QZPackValue mixed = {{"a", 1}, 3};
    EXPECT_EQ(dump(mixed), "[\n  [\n    \"a\",\n    1\n  ],\n  3\n]");

    // Referenced values are copied, not moved.
    QZPackValue existing = {"k", "v"};
    // Each element is an existing two-element array starting with a string, so the list is read as
    // pairs and builds the hash {"k": "v"}. The later checks show existing keeps both its items.
    const QZPackValue fromRef = {existing, existing};
    EXPECT_TRUE(fromRef.isHash());
    EXPECT_EQ(fromRef["k"].getString(), "v");
    EXPECT_EQ(existing.size(), 2u);
    // A non-pair element (5) makes the list an array of two elements.
    const QZPackValue arrayOfRefs = {existing, 5};
    EXPECT_EQ(arrayOfRefs.size(), 2u);
    EXPECT_EQ(existing[1].getString(), "v");
}

// dump indents two spaces per level and puts a comma after every member except the last. It prints
// an empty container as its brackets on two lines. Doubles print as in the examples: 1.0 as 1, 1e6
// as 1e+06. Strings go between quotes with embedded quotes and newlines written unescaped.
TEST(QZPackValue, DumpFormat)
{
    QZPackValue value;
    value["a"] = 1;
    value["b"].push_back(2);
    value["b"].push_back("x");
    EXPECT_EQ(dump(value), "{\n  \"a\": 1,\n  \"b\": [\n    2,\n    \"x\"\n  ]\n}");

    EXPECT_EQ(dump(QZPackValue()), "null");
    EXPECT_EQ(dump(emptyHash()), "{\n}");
    QZPackValue nested;
    nested["e"] = QZPackValue(bkf::detail::QZPackValueType::Array);
    EXPECT_EQ(dump(nested), "{\n  \"e\": [\n  ]\n}");
    EXPECT_EQ(dump(QZPackValue(-3)), "-3");
    EXPECT_EQ(dump(QZPackValue(0.5)), "0.5");
    EXPECT_EQ(dump(QZPackValue(1e6)), "1e+06");
    EXPECT_EQ(dump(QZPackValue(1.0)), "1");
    EXPECT_EQ(dump(QZPackValue("say \"hi\"\nbye")), "\"say \"hi\"\nbye\"");
}

TEST(QZPackValue, DumpFlushesAtEveryLineBreak)
{
    // CountingBuf counts sync() calls on the underlying buffer, which is how a flush on the stream
    // shows up.
    struct CountingBuf : std::stringbuf
    {
        int syncs = 0;
        int sync() override
        {
            ++syncs;
            return std::stringbuf::sync();
        }
    } buffer;
    std::ostream stream(&buffer);
    QZPackValue value = {1, 2};
    // _dumpValue is called with indent 0 on a stream over CountingBuf. [1, 2] prints three line
    // breaks, and each one flushes, giving 3 syncs.
    QZPackValue::_dumpValue(stream, value, 0);
    EXPECT_EQ(buffer.syncs, 3);
    EXPECT_EQ(buffer.str(), "[\n  1,\n  2\n]");
}

// The kind constructor yields each kind's empty or zero value.
TEST(QZPackValue, KindConstructorGivesEmptyValues)
{
    using T = bkf::detail::QZPackValueType;
    EXPECT_TRUE(QZPackValue(T::Array).isArray());
    EXPECT_TRUE(QZPackValue(T::String).isString());
    EXPECT_EQ(QZPackValue(T::String).getString(), "");
    EXPECT_EQ(QZPackValue(T::Integer).getInt(), 0);
    EXPECT_EQ(QZPackValue(T::Double).getDouble(), 0.0);
    EXPECT_TRUE(QZPackValue(T::Null).isNull());
    EXPECT_TRUE(sameTree(QZPackValue(T::Hash), emptyHash()));
}
