/*
 * Checks TimeSpan, a signed 64-bit tick count with 10,000,000 ticks per second, and StopWatch,
 * which measures time against a clock that a test can replace. interval() is checked through a
 * parameterised suite whose cases hold a value, a unit and the expected ticks. The other tests
 * cover the named constructors, their rejection of NaN and out-of-range input, overflow-checked
 * arithmetic, comparison and conversion. The StopWatch clock is installed through a static setter,
 * so the test that installs a fake clock removes it again before it ends.
 */
#include <bkf/StopWatch.h>
#include <bkf/TimeSpan.h>

#include "TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using bkf::TimeSpan;

namespace {

// One interval() case: value times unit gives milliseconds, which are rounded to a whole number
// before becoming ticks (10000 per millisecond).
struct IntervalCase
{
    float value;
    int unit;
    std::int64_t ticks;
};

// Lets googletest print a failing parameter as readable text instead of raw bytes.
void PrintTo(const IntervalCase& c, std::ostream* out)
{
    *out << "interval(" << brelk::testing::shortestText(c.value) << ", " << c.unit << ") = " << c.ticks << " ticks";
}

class TimeSpanInterval : public ::testing::TestWithParam<IntervalCase>
{
};

TEST_P(TimeSpanInterval, RoundsToWholeMilliseconds)
{
    const auto& c = GetParam();
    EXPECT_EQ(TimeSpan::interval(c.value, c.unit).getTicks(), c.ticks);
}

// Worked cases: 0.0015 × 1000 = 1.5 ms rounds to 2 ms (20000 ticks) and -1.5 ms rounds to -2 ms,
// so halves go away from zero; 1.4 ms drops to 1 ms; 2.5 × 60000 = 150000 ms = 1.5e9 ticks.
INSTANTIATE_TEST_SUITE_P(Cases, TimeSpanInterval,
                         ::testing::Values(IntervalCase{0.0015f, 1000, 20000}, IntervalCase{0.0014f, 1000, 10000},
                                           IntervalCase{-0.0015f, 1000, -20000}, IntervalCase{1.0f, 1000, 10000000},
                                           IntervalCase{17.0f, 1, 170000}, IntervalCase{-0.0f, 1000, 0},
                                           IntervalCase{0.4f, 1, 0}, IntervalCase{0.5f, 1, 10000},
                                           IntervalCase{-0.5f, 1, -10000}, IntervalCase{2.5f, 60000, 1500000000}),
                         [](const ::testing::TestParamInfo<IntervalCase>& testInfo) {
                             // Each generated test name joins a name built from the value with the
                             // unit, so every case gets a distinct name.
                             return brelk::testing::numberName(testInfo.param.value) + "_x" +
                                    std::to_string(testInfo.param.unit);
                         });

TEST(TimeSpan, NamedConstructorsUseTheirUnits)
{
    EXPECT_EQ(TimeSpan::seconds(1.0f), TimeSpan(10000000));
    EXPECT_EQ(TimeSpan::milliseconds(17.0f), TimeSpan(170000));
    EXPECT_EQ(TimeSpan().getTicks(), 0);
    EXPECT_EQ(TimeSpan::Zero.getTicks(), 0);
}

TEST(TimeSpan, RejectsNanAndOutOfRange)
{
    struct Case
    {
        float value;
        const char* text;
        bool overflow;
    };
    // NaN is an invalid argument; the infinities and ±1e12 s overflow, since 1e12 s is 1e19 ticks,
    // beyond the int64 maximum of about 9.22e18.
    const Case cases[] = {
        {std::nanf(""), "value cannot be nan (not a number)", false},
        {std::numeric_limits<float>::infinity(), "Specifed time is tool int64_t", true},
        {-std::numeric_limits<float>::infinity(), "Specifed time is tool int64_t", true},
        {1e12f, "Specifed time is tool int64_t", true},
        {-1e12f, "Specifed time is tool int64_t", true},
    };
    for (const auto& c : cases)
    {
        // The catch clauses check both the exception type and its exact message, so changing
        // either text fails here.
        try
        {
            TimeSpan::seconds(c.value);
            ADD_FAILURE() << "no exception for " << c.value;
        }
        catch (const std::overflow_error& e)
        {
            EXPECT_TRUE(c.overflow);
            EXPECT_STREQ(e.what(), c.text);
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_FALSE(c.overflow);
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(TimeSpan, LargestMillisecondCountFits)
{
    // 922337180385280 ms × 10000 = 9223371803852800000 ticks, just below the int64 maximum
    // 9223372036854775807.
    const auto span = TimeSpan::milliseconds(922337180385280.0f);
    EXPECT_EQ(span.getTicks(), 922337180385280LL * 10000);
}

TEST(TimeSpan, ArithmeticDetectsOverflow)
{
    const TimeSpan max(std::numeric_limits<std::int64_t>::max());
    const TimeSpan min(std::numeric_limits<std::int64_t>::min());
    const TimeSpan one(1);

    EXPECT_THROW(max + one, std::overflow_error);
    EXPECT_THROW(min - one, std::overflow_error);
    // 0 - min overflows because the negation of the smallest int64 cannot be represented; max +
    // min is -1 and fits.
    EXPECT_THROW(TimeSpan(0) - min, std::overflow_error);
    EXPECT_NO_THROW(max + min);
    EXPECT_EQ((max + TimeSpan(-5)).getTicks(), std::numeric_limits<std::int64_t>::max() - 5);
    EXPECT_EQ((min - TimeSpan(-5)).getTicks(), std::numeric_limits<std::int64_t>::min() + 5);

    try
    {
        (void)(max + one);
    }
    catch (const std::overflow_error& e)
    {
        EXPECT_STREQ(e.what(), "TimeSpan overflow");
    }

    TimeSpan left = max;
    EXPECT_THROW(left += one, std::overflow_error);
    EXPECT_EQ(left, max) << "a failed += leaves its operand unchanged";
    left = min;
    EXPECT_THROW(left -= one, std::overflow_error);
    EXPECT_EQ(left, min);
}

TEST(TimeSpan, ComparesAndConverts)
{
    EXPECT_LT(TimeSpan(-1), TimeSpan(0));
    EXPECT_GE(TimeSpan(3), TimeSpan(3));
    EXPECT_NE(TimeSpan(3), TimeSpan(4));
    EXPECT_FLOAT_EQ(TimeSpan(170000).getTotalSeconds(), 0.017f);
    EXPECT_FLOAT_EQ(TimeSpan(170000).getTotalMilliseconds(), 17.0f);
}

TEST(StopWatch, ElapsedTimeNeverDecreases)
{
    bkf::StopWatch watch;
    const auto first = watch.getElapsedTime();
    const auto second = watch.getElapsedTime();
    EXPECT_GE(first, TimeSpan::Zero);
    EXPECT_LE(first, second);
    // restart() reports the elapsed time in whole milliseconds, so its ticks divide evenly by
    // TicksPerMillisecond.
    EXPECT_EQ(watch.restart().getTicks() % TimeSpan::TicksPerMillisecond, 0);
    EXPECT_GE(watch.getElapsedTime(), TimeSpan::Zero);
}

TEST(StopWatch, ReadsTheInstalledClockUntilItIsRemoved)
{
    // The fake clock starts far from zero, so the 17 ms can only come from the difference between
    // two readings.
    TimeSpan fake(987654321 * TimeSpan::TicksPerSecond);
    bkf::StopWatch::setClock([&fake] { return fake; });
    bkf::StopWatch watch;
    fake += TimeSpan(17 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(watch.getElapsedTime(), TimeSpan(17 * TimeSpan::TicksPerMillisecond));
    EXPECT_EQ(bkf::StopWatch::now(), fake);
    EXPECT_EQ(watch.restart(), TimeSpan(17 * TimeSpan::TicksPerMillisecond));
    EXPECT_EQ(watch.getElapsedTime(), TimeSpan::Zero);

    // An empty function brings back the real clock; otherwise later tests would keep calling a
    // lambda that refers to this test's local.
    bkf::StopWatch::setClock({});
    EXPECT_NE(bkf::StopWatch::now(), fake);
}

} // namespace
