/*
 * Checks the seeded random number generator: its default seed comes from the clock, reseeding
 * replays the same integer and float draws, results stay inside their bounds whatever order or
 * extremes are given, and for an ordered range the integers match the C library's srand and rand
 * under the modulo formula.
 */
#include <services/RandomNumberGenerator.h>

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <vector>

namespace {

TEST(RandomNumberGeneratorTest, SeededFromTheClock)
{
    // The clock is read on both sides of construction, so the seed must fall between the two
    // readings even if a second ticks over in between.
    const long before = static_cast<long>(std::time(nullptr));
    bk::RandomNumberGenerator random;
    const long after = static_cast<long>(std::time(nullptr));
    EXPECT_GE(random.getSeed(), before);
    EXPECT_LE(random.getSeed(), after);
}

TEST(RandomNumberGeneratorTest, TheSameSeedReplaysTheSameNumbers)
{
    bk::RandomNumberGenerator random;
    random.setSeed(1234);
    EXPECT_EQ(random.getSeed(), 1234);
    std::vector<long> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(random.generateLong(0, 1000));
    const float firstFloat = random.generateFloat(0.0f, 1.0f);
    // Reseeding mid-stream must rewind both kinds of draw, so the float taken after twenty
    // integers repeats too.
    random.setSeed(1234);
    std::vector<long> second;
    for (int i = 0; i < 20; ++i)
        second.push_back(random.generateLong(0, 1000));
    EXPECT_EQ(first, second);
    EXPECT_EQ(random.generateFloat(0.0f, 1.0f), firstFloat);
}

TEST(RandomNumberGeneratorTest, RangesHoldTheirBounds)
{
    bk::RandomNumberGenerator random;
    random.setSeed(99);
    bool sawZero = false;
    bool sawOne = false;
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ(random.generateLong(5, 5), 5);
        const long bit = random.generateLong(0, 1);
        sawZero |= bit == 0;
        sawOne |= bit == 1;
        const long swapped = random.generateLong(10, 3);
        EXPECT_GE(swapped, 3);
        EXPECT_LE(swapped, 10);
        EXPECT_EQ(random.generateLong(1, 0) >> 1, 0); // max one below min: no division by zero
        const float f = random.generateFloat(0.0f, 1.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        (void)random.generateLong(LONG_MIN, LONG_MAX); // the whole range: no overflow
        // Ranges at the extreme ends of long must neither overflow their span nor wrap a result
        // past the far bound.
        const long low = random.generateLong(LONG_MIN, LONG_MIN + 2);
        EXPECT_LE(low, LONG_MIN + 2);
        const long wide = random.generateLong(LONG_MAX, -5);
        EXPECT_GE(wide, -5);
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
}

TEST(RandomNumberGeneratorTest, MinLessOrEqualMaxUsesTheModuloFormula)
{
    bk::RandomNumberGenerator random;
    random.setSeed(7);
    std::vector<long> expected;
    std::srand(7);
    for (int i = 0; i < 10; ++i)
        expected.push_back(-20 + std::rand() % 41);
    random.setSeed(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(random.generateLong(-20, 20), expected[static_cast<std::size_t>(i)]);
}

} // namespace
