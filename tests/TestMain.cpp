#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

/// A stray exit() inside a case ends the process with whatever status it was given, 0 included, and
/// every case after it silently never runs. This listener notes the case that is running; a process that
/// exits while one is running reports it and ends with status 1 instead.
class StrayExitGuard : public ::testing::EmptyTestEventListener
{
public:
    static void install()
    {
        std::atexit(&StrayExitGuard::onExit);
        ::testing::UnitTest::GetInstance()->listeners().Append(new StrayExitGuard);
    }

private:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        s_running = std::string(info.test_suite_name()) + "." + info.name();
        s_process = getpid();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { s_running.clear(); }

    static void onExit()
    {
        // A death test's child process may exit as it likes: only the process that started the case is
        // watched.
        if (s_running.empty() || getpid() != s_process)
            return;
        // _exit() skips the flushing that exit() would have done: what the case printed before it
        // ended, usually the clue to why, would be lost wherever the output goes to a file or a pipe.
        std::cout.flush();
        std::cerr.flush();
        std::clog.flush();
        std::fflush(nullptr);
        std::fprintf(stderr, "\n%s ended the process before it finished\n", s_running.c_str());
        std::fflush(stderr);
        _exit(1);
    }

    static inline std::string s_running;
    static inline pid_t s_process = 0;
};

bool isDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strstr(argv[i], "internal_run_death_test") != nullptr)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // InitGoogleTest takes its own flags out of argv, so the death test's flag is looked for first.
    const bool deathTestChild = isDeathTestChild(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!deathTestChild)
        StrayExitGuard::install();
    return RUN_ALL_TESTS();
}
