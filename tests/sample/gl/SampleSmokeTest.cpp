// The real program on the sample game's packs: thousands of updates from start-up, ended as a window
// manager would end it, with a clean log.
#include "SampleProgram.h"

#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace brelk::testing::sample {
namespace {

TEST(SampleSmoke, TheProgramPlaysTheSampleGameAndEndsWithACleanLog)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());

    // about three updates at every reading: some 3,000 updates, a frame drawn for every six of them
    const ProgramRun run = runProgram(1000, {}, 51);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty()) << run.boxes.front();

    const std::string log = readFile(folder.path() / "log.txt");
    std::size_t at = 0;
    for (const std::string line : {"Init services", "Opening pack", "Start game", "execute boot script"})
    {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[warning]"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(folder.path() / "save.dat"));
}

} // namespace
} // namespace brelk::testing::sample
