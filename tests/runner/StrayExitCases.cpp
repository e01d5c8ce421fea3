// Not a test of its own: the program that the test runner's test runs. Its middle case ends the process
// with status 0, as a stray exit() in the code under test would.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(StrayExit, PassesBefore)
{
    SUCCEED();
}

TEST(StrayExit, EndsTheProcessWithStatusZero)
{
    std::exit(0);
}

TEST(StrayExit, PassesAfter)
{
    SUCCEED();
}
