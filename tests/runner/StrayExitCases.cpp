// Not a test of its own: the program that the test runner's test runs. Its middle case ends the process
// with status 0, as a stray exit() in the code under test would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

TEST(StrayExit, PassesBefore)
{
    SUCCEED();
}

TEST(StrayExit, EndsTheProcessWithStatusZero)
{
    std::printf("the clue printed with printf\n");
    std::cout << "the clue printed to std::cout\n";
    std::exit(0);
}

TEST(StrayExit, PassesAfter)
{
    SUCCEED();
}
