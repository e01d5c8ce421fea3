/*
 * Covers the random natives: random, randomfrom, randomOdds, randomseed and arrayShuffle. The
 * draws come from the C library's rand after srand with the seed, so the first test replays
 * std::srand and std::rand to predict each value exactly. Whether random takes its integer or its
 * float form depends on the kind of its first argument. The other tests check repeatability under
 * one seed, the edges of the ranges, the fallbacks on wrong arguments, and that shuffling works on
 * the array it is given.
 */
#include "PackFixture.h"

#include <cstdlib>
#include <string>

namespace brelk::testing {
namespace {

using GeneralPackRandomTest = PackFixture;

/// Element i of the root-table array g_drawn, read as a real.
float drawn(SQInteger i)
{
    bk::ScriptStackGuard guard(bk::ScriptEngine::m_vm);
    const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    // Each sq_get pops its key and pushes the value: first g_drawn from the root table, then
    // element i from g_drawn.
    sq_pushroottable(v);
    sq_pushstring(v, "g_drawn", -1);
    sq_get(v, -2);
    sq_pushinteger(v, i);
    sq_get(v, -2);
    // sq_getfloat also reads integers, converting them to float. The -1 stays only if the element
    // is not a number.
    SQFloat value = -1;
    sq_getfloat(v, -1, &value);
    return value;
}

TEST_F(GeneralPackRandomTest, RandomDrawsFromTheCLibraryGeneratorByTheKindOfTheFirstArgument)
{
    ASSERT_TRUE(run("randomseed(7); g_drawn <- [random(1, 10), random(1, 10.5), random(-3, 3), random(1.0, 10), "
                    "random(2.0, 4.0)]"));
    std::srand(7);
    // Integer form: min + rand() % (max - min + 1). For 1 and 10 that is one of 10 values.
    EXPECT_EQ(drawn(0), static_cast<float>(1 + std::rand() % 10));
    EXPECT_EQ(drawn(1), static_cast<float>(1 + std::rand() % 10)); // 10.5 read as an integer
    // The range -3 to 3 holds 7 values.
    EXPECT_EQ(drawn(2), static_cast<float>(-3 + std::rand() % 7));
    // Float form: min + (max - min) * rand() / 2^31. For 1.0 and 10 the span is 9.
    EXPECT_EQ(drawn(3), 1.0f + 9.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)));
    EXPECT_EQ(drawn(4), 2.0f + 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)));
    // The kind of the result follows the first argument, so 1.0 with 10 gives a float.
    cases.run({{"g_drawn.map(function(x) { return typeof x; })", "[\"integer\", \"integer\", \"integer\", \"float\", \"float\"]"}});
}

TEST_F(GeneralPackRandomTest, TheSameSeedRepeatsTheSameResults)
{
    const std::string sequence = "return [random(0, 1000), random(0.0, 1.0), randomfrom(1, 2, 3, 4, 5), "
                                 "randomfrom([10, 20, 30]), randomOdds(0.5), arrayShuffle([1, 2, 3, 4, 5])]";
    // Without an argument, randomseed returns the seed in use.
    cases.run({{"randomseed(1234)", "null"}, {"randomseed()", "1234"}});
    const std::string first = NativeCases::evaluate(sequence);
    cases.run({{"randomseed(1234)", "null"}});
    // Reseeding with 1234 replays every native in the same order, so the printed results match.
    EXPECT_EQ(NativeCases::evaluate(sequence), first);
    EXPECT_EQ(random.getSeed(), 1234);
}

TEST_F(GeneralPackRandomTest, EdgesOfTheRanges)
{
    cases.run({
        {"random(5, 5)", "5"},
        {"random(5, 4)", "5"}, // max = min - 1: min, without a draw
        {"typeof random(-9223372036854775807 - 1, 9223372036854775807)", "\"integer\""},
        {"typeof random(9223372036854775807, -9223372036854775807 - 1)", "\"integer\""},
        {"random(9223372036854775807, 9223372036854775807)", "9223372036854775807"},
        {"random(9223372036854775807, 9223372036854775806)", "9223372036854775807"},
    });
}

TEST_F(GeneralPackRandomTest, RangesStayInsideTheirBounds)
{
    // Swapped bounds still stay inside the range. With no arguments, or non-number ones, the
    // result is 0.0. An integer min with a non-number max gives the integer 0. Odds of 1 always
    // succeed and negative odds never do, and randomodds is accepted as another spelling.
    cases.run({
        {"local ok = true; for (local i = 0; i < 500; ++i) { local r = random(3, 6); ok = ok && r >= 3 && r <= 6 "
         "&& typeof r == \"integer\"; } return ok",
         "true"},
        {"local ok = true; for (local i = 0; i < 500; ++i) { local r = random(6, 3); ok = ok && r >= 3 && r <= 6; } "
         "return ok",
         "true"},
        {"local ok = true; for (local i = 0; i < 500; ++i) { local r = random(0.0, 2.0); ok = ok && r >= 0.0 && r "
         "<= 2.0 && typeof r == \"float\"; } return ok",
         "true"},
        {"random()", "0.0"},
        {"random(null, null)", "0.0"},
        {"random(\"a\", \"b\")", "0.0"},
        {"random(0, \"x\")", "0"},
        {"local ok = true; for (local i = 0; i < 200; ++i) ok = ok && randomOdds(1); return ok", "true"},
        {"local n = 0; for (local i = 0; i < 200; ++i) if (randomOdds(-0.5)) ++n; return n", "0"},
        {"randomOdds(\"x\")", "error: failed to get value"},
        {"randomodds(1)", "true"},
    });
}

TEST_F(GeneralPackRandomTest, RandomFromPicksAnElementOrAnArgument)
{
    // One array argument picks one of its elements, and an empty array or no arguments give null.
    // A single non-array argument is returned as it is, several arguments pick one of them, and
    // tables come back as the same table.
    cases.run({
        {"randomfrom([\"only\"])", "\"only\""},
        {"randomfrom([])", "null"},
        {"randomfrom()", "null"},
        {"randomfrom(\"solo\")", "\"solo\""},
        {"local ok = true; for (local i = 0; i < 200; ++i) { local r = randomfrom(\"a\", \"b\", \"c\"); ok = ok && "
         "(r == \"a\" || r == \"b\" || r == \"c\"); } return ok",
         "true"},
        {"local seen = {}; for (local i = 0; i < 300; ++i) seen[randomfrom([1, 2, 3])] <- true; return seen.len()",
         "3"},
        {"local t = {}; return randomfrom(t, t) == t", "true"},
    });
}

TEST_F(GeneralPackRandomTest, RandomSeedForms)
{
    cases.run({
        {"randomseed(99)", "null"},
        {"randomseed()", "99"},
        {"randomseed(null)", "null"},
        {"randomseed(\"1\")", "error: failed to get seed"},
        {"randomseed(1.5)", "error: failed to get seed"},
        {"randomseed({})", "error: failed to get seed"},
    });
    EXPECT_NE(random.getSeed(), 99); // reseeded with the time
}

TEST_F(GeneralPackRandomTest, ShuffleKeepsTheElementsOfTheSameArray)
{
    // Squirrel compares arrays by reference, so a == b shows that arrayShuffle shuffled a itself
    // and returned it. A table, or no argument at all, is refused.
    cases.run({
        {"local a = [1, 2, 3, 4, 5, 6]; local b = arrayShuffle(a); b.sort(); return a == b ? b : null",
         "[1, 2, 3, 4, 5, 6]"},
        {"arrayShuffle([])", "[]"},
        {"arrayShuffle([7])", "[7]"},
        {"arrayShuffle({})", "error: An array is expected"},
        {"arrayShuffle()", "error: An array is expected"},
    });
    // arrays of 0 or 1 element draw nothing
    cases.run({{"randomseed(5); arrayShuffle([]); arrayShuffle([1]); return random(0, 1000000)",
                NativeCases::evaluate("randomseed(5); return random(0, 1000000)")}});
}

} // namespace
} // namespace brelk::testing
