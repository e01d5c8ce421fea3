// Not a test of its own: the program that the test runner's test runs. One case ends the process with
// status 0, as a stray exit() in the code under test would; the others pass in ways that must not be
// taken for it, and the disabled ones would end the process too if they ran.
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

TEST(StrayExit, DISABLED_EndsTheProcessIfRun)
{
    std::exit(0);
}

TEST(DISABLED_StrayExitSuite, EndsTheProcessIfRun)
{
    std::exit(0);
}

// GoogleTest's progress line for these lands behind the text on the same line.
TEST(StrayExit, PassesPrintingNoFinalNewlineToStdout)
{
    std::printf("no final newline on stdout");
}

TEST(StrayExit, PassesPrintingNoFinalNewlineToStderr)
{
    std::fprintf(stderr, "no final newline on stderr");
}

// Parameterised and typed cases: their listing carries the parameter behind the name.
class StrayExitValues : public ::testing::TestWithParam<int>
{
};

TEST_P(StrayExitValues, PassesPrintingNoFinalNewline)
{
    std::printf("parameter %d", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Small, StrayExitValues, ::testing::Values(1, 2));

template <typename T>
class StrayExitTypes : public ::testing::Test
{
};

using StrayExitTypeList = ::testing::Types<int, char>;
TYPED_TEST_SUITE(StrayExitTypes, StrayExitTypeList);

TYPED_TEST(StrayExitTypes, PassesPrintingNoFinalNewline)
{
    std::printf("%zu bytes", sizeof(TypeParam));
}
