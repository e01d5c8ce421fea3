/*
 * Checks that bk::SoundTrigger::pick, driven from the same starting state, gives a fixed
 * repeatable sequence and that its picks stay within and cover the range [0, count).
 */
#include "services/SoundTrigger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Draws n picks for a set of `count` choices from one local state, so every call starts the
// sequence over, and the expected sequences only hold if pick advances that shared state between
// calls.
std::vector<int> picks(int count, int n)
{
    std::uint32_t state = 1; // every trigger starts here
    std::vector<int> result;
    for (int i = 0; i < n; ++i)
        result.push_back(bk::SoundTrigger::pick(state, count));
    return result;
}

TEST(SoundTriggerPick, EveryTriggerRepeatsTheSameSequence)
{
    // The exact values pin the sequence for a starting state of 1, so any change to how pick
    // advances its state fails here.
    EXPECT_EQ(picks(3, 6), (std::vector<int>{0, 0, 2, 1, 1, 0}));
    EXPECT_EQ(picks(2, 6), (std::vector<int>{0, 0, 1, 0, 1, 0}));
    // With a single choice the only possible index is 0.
    EXPECT_EQ(picks(1, 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST(SoundTriggerPick, PicksStayInRangeAndReachEveryIndex)
{
    for (int count : {2, 5, 7, 1000})
    {
        std::vector<int> seen(static_cast<std::size_t>(count), 0);
        // Fifty draws per index means each index is expected about 50 times, so an index that is
        // never drawn points to a gap in coverage rather than to bad luck.
        for (int pick : picks(count, count * 50))
        {
            ASSERT_GE(pick, 0);
            ASSERT_LT(pick, count);
            ++seen[static_cast<std::size_t>(pick)];
        }
        for (int times : seen)
            EXPECT_GT(times, 0) << count;
    }
}

} // namespace
