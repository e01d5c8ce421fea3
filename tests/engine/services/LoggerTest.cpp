/*
 * Tests the logger service, which writes to log.txt in the working directory and to the console.
 * The short forms logInfo, logWarn and logError go through the Locator's logger. Lines follow one
 * layout: timestamp, logger name, level and message. Colour codes appear only on a terminal that
 * isColorTerminal accepts, and never in the file. Each start of a logger truncates the file, and a
 * file that cannot be opened makes the constructor throw.
 */
#include <services/Logger.h>

#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;


TEST(LoggerTest, FileLinesHaveTheDefaultLayoutWithoutEscapes)
{
    ScopedWorkingDirectory folder;
    ScopedServices services;
    bk::logInfo("Init services");
    bk::logWarn("Invalid savegame: {}", "Savegame1.save");
    bk::Locator<bk::Logger>::get()->getLogger()->trace("can't find {} function", "start");
    bk::logError("function {} call failed", 42);

    const std::string text = services.logText();
    // Matches the whole layout: the bracketed date and time with milliseconds, the logger name
    // log, the level word and the message.
    const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[log\] \[(\w+)\] (.*))");
    std::istringstream lines(text);
    std::vector<std::pair<std::string, std::string>> seen;
    for (std::string l; std::getline(lines, l);)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(l, match, line)) << l;
        // Keeps the level and the message so the four calls can be compared in order.
        seen.emplace_back(match[1], match[2]);
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"info", "Init services"},
        {"warning", "Invalid savegame: Savegame1.save"},
        {"trace", "can't find start function"},
        {"error", "function 42 call failed"}};
    EXPECT_EQ(seen, expected);
    // The file must not hold the escape byte that starts a colour code.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(LoggerTest, RedirectedConsoleGetsNoEscapes)
{
    ScopedWorkingDirectory folder;
    ::testing::internal::CaptureStdout();
    {
        ScopedServices services;
        bk::logWarn("plain {}", "text");
        // Flushed before the services go away, so the captured output is complete.
        bk::Locator<bk::Logger>::get()->getLogger()->flush();
    }
    // Captured stdout is no terminal, so the line arrives without colour.
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[warning] plain text"), std::string::npos) << console;
    EXPECT_EQ(console.find('\x1b'), std::string::npos);
}

struct ColorCase
{
    bool terminal;
    const char* term;
    bool color;
};

class LoggerColorTest : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(LoggerColorTest, ColourOnlyOnAColourTerminal)
{
    // Colour needs both a terminal and a TERM value from the accepted list. A null TERM, dumb and
    // other names give plain text.
    EXPECT_EQ(bk::Logger::isColorTerminal(GetParam().terminal, GetParam().term), GetParam().color);
}

INSTANTIATE_TEST_SUITE_P(Terms, LoggerColorTest,
                         ::testing::Values(ColorCase{true, "xterm-256color", true}, ColorCase{true, "screen", true},
                                           ColorCase{true, "linux", true}, ColorCase{true, nullptr, false},
                                           ColorCase{true, "dumb", false}, ColorCase{true, "alacritty", false},
                                           ColorCase{true, "vt102", false}, ColorCase{false, "xterm", false}));

TEST(LoggerTest, ASecondStartEmptiesTheFile)
{
    ScopedWorkingDirectory folder;
    {
        ScopedServices services;
        bk::logInfo("first run");
    }
    {
        ScopedServices services;
        bk::logInfo("second run");
        const std::string text = services.logText();
        // The second logger truncated the file, so the first run's line is gone.
        EXPECT_EQ(text.find("first run"), std::string::npos);
        EXPECT_NE(text.find("second run"), std::string::npos);
    }
}

TEST(LoggerTest, AFileThatCannotBeOpenedFailsTheStart)
{
    ScopedWorkingDirectory folder;
    std::filesystem::create_directory("log.txt"); // a folder in its place: no user can open it for writing
    try
    {
        bk::Logger logger;
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        const std::string text = e.what();
        // The message must begin with this text and name the file.
        EXPECT_EQ(text.rfind("Failed opening file ", 0), 0u) << text;
        EXPECT_NE(text.find("log.txt"), std::string::npos) << text;
    }
}

TEST(LoggerTest, ShortFormsAreQuietWithoutALogger)
{
    // No logger is installed here, so the short form must do nothing instead of failing.
    ASSERT_EQ(bk::Locator<bk::Logger>::get(), nullptr);
    bk::logError("nobody hears {}", "this");
}

} // namespace
