// The program `brelk` as a player starts it: in a folder of its own, under the display the tests run on.

#include <PackWriter.h>
#include <ScopedWorkingDirectory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brelk::testing {
namespace {

using namespace std::chrono_literals;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Where the program runs and where its console goes.
struct Launch
{
    /// The working directory; the current one when empty.
    std::filesystem::path folder;
    /// The files of the standard output and error streams, relative to the current directory.
    std::filesystem::path console{"console.txt"};
    std::filesystem::path errors{"errors.txt"};
    /// The standard output is a pipe whose reader has gone (in place of the console file).
    bool consoleGone{false};
};

/// The program running without message boxes, its console output in files (the log file is flushed by
/// the program as it goes).
class Program
{
public:
    explicit Program(const Launch& launch = {})
    {
        const std::string console = std::filesystem::absolute(launch.console).string();
        const std::string errors = std::filesystem::absolute(launch.errors).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        if (launch.consoleGone && pipe2(pipeEnds, O_CLOEXEC) == 0)
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!launch.folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            variables.emplace_back(*variable);
        variables.emplace_back("BRELK_NO_MESSAGE_BOX=1");
        std::vector<char*> env;
        for (auto& variable : variables)
            env.push_back(variable.data());
        env.push_back(nullptr);
        std::string path = BRELK_PROGRAM;
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, env.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int end : pipeEnds)
        {
            if (end >= 0)
                close(end); // nobody reads the program's console
        }
    }

    ~Program()
    {
        if (m_pid > 0 && !m_status)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    [[nodiscard]] bool started() const { return m_pid > 0; }
    void terminate() const { kill(m_pid, SIGTERM); }
    void killNow() const { kill(m_pid, SIGKILL); }

    /// The exit status, or none when the program is still running after the time.
    std::optional<int> wait(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!m_status && std::chrono::steady_clock::now() < end)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(20ms);
        }
        return m_status;
    }

private:
    pid_t m_pid{-1};
    std::optional<int> m_status;
};

/// Waits until the file holds the text; false after the time.
bool waitForText(const std::filesystem::path& log, const std::string& text, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (readFile(log).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

/// Counts the files of a folder that were written and closed or moved into place under a name.
class FolderWrites
{
public:
    explicit FolderWrites(const std::filesystem::path& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWrites()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;

    [[nodiscard]] bool watching() const { return m_fd >= 0; }

    /// The writes of that name seen so far (a file written in place or renamed over the name).
    int count(const std::string& name)
    {
        alignas(inotify_event) char buffer[4096];
        for (;;)
        {
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;)
            {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + at);
                if (pEvent->len > 0)
                    m_names.emplace_back(pEvent->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
            }
        }
        int writes = 0;
        for (const std::string& written : m_names)
            writes += written == name ? 1 : 0;
        return writes;
    }

private:
    int m_fd;
    std::vector<std::string> m_names;
};

/// The lines appear in the text in this order.
void expectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines)
    {
        const std::size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order in\n" << text;
        if (found != std::string::npos)
            at = found;
    }
}

TEST(BrelkProgram, WithoutPacksEndsWithStatusOneAndAClearMessage)
{
    ScopedWorkingDirectory folder;
    Program program;
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(120s), std::optional<int>(1));
    EXPECT_NE(readFile(folder.path() / "log.txt").find("No qzpack files detected."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "save.dat"));
}

TEST(BrelkProgram, ReadsDamagedPrivatePreferencesBeforeThePackCheckAndLeavesThemAlone)
{
    ScopedWorkingDirectory folder;
    const std::string damaged = "not sealed at all";
    std::ofstream(folder.path() / "save.dat", std::ios::binary) << damaged;
    Program program;
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(120s), std::optional<int>(1));
    expectInOrder(readFile(folder.path() / "log.txt"), {"Private preferences", "No qzpack files detected."});
    EXPECT_EQ(readFile(folder.path() / "save.dat"), damaged);
}

TEST(BrelkProgram, BootsTheBootScriptAndQuitsCleanlyOnTermination)
{
    ScopedWorkingDirectory folder;
    PackWriter().add("MarrowfenText_en.tsv", "1\tHello\n").write(folder.path() / "Test.qzpack");
    std::ofstream(folder.path() / "brelk.nut") << "print(\"booted\\n\")\n";
    FolderWrites writes(folder.path());
    ASSERT_TRUE(writes.watching());
    Program program;
    ASSERT_TRUE(program.started());
    const auto console = folder.path() / "console.txt";
    ASSERT_TRUE(waitForText(console, "booted", 120s)) << readFile(console);
    program.terminate();
    EXPECT_EQ(program.wait(60s), std::optional<int>(0));
    EXPECT_EQ(writes.count("save.dat"), 1) << "the private preferences are written once, at quit";

    const std::string text = readFile(folder.path() / "log.txt");
    expectInOrder(text, {"Init services", "Opening pack", "Start game", "execute brelk.nut", "booted"});
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
}

TEST(BrelkProgram, AFolderWhereTheLogCannotBeWrittenEndsWithStatusOneAndTheErrorOnTheConsole)
{
    ScopedWorkingDirectory outputs;
    // a folder where the log would go: no user, root included, can open it for writing
    std::filesystem::create_directories(outputs.path() / "blocked" / "log.txt");
    std::vector<std::filesystem::path> folders{outputs.path() / "blocked"};
    if (std::filesystem::exists("/proc/self"))
        folders.emplace_back("/proc"); // a file system that takes no new files
    for (const std::filesystem::path& folder : folders)
    {
        SCOPED_TRACE(folder);
        Program program({folder});
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.wait(120s), std::optional<int>(1));
        const std::string errors = readFile(outputs.path() / "errors.txt");
        EXPECT_NE(errors.find("Critical Error! Failed opening file log.txt for writing"), std::string::npos) << errors;
    }
}

TEST(BrelkProgram, TheLogHoldsTheStartUpLinesAfterAKill)
{
    ScopedWorkingDirectory folder;
    PackWriter().add("MarrowfenText_en.tsv", "1\tHello\n").write(folder.path() / "Test.qzpack");
    std::ofstream(folder.path() / "brelk.nut") << "print(\"booted\\n\")\n";
    Program program;
    ASSERT_TRUE(program.started());
    const auto console = folder.path() / "console.txt";
    ASSERT_TRUE(waitForText(console, "booted", 120s)) << readFile(console);
    // no warning flushes these lines: the once-a-second flush writes them while the program runs on
    const auto log = folder.path() / "log.txt";
    EXPECT_TRUE(waitForText(log, "execute brelk.nut", 30s)) << readFile(log);
    program.killNow();
    EXPECT_EQ(program.wait(60s), std::optional<int>(128 + SIGKILL));

    const std::string text = readFile(log);
    expectInOrder(text, {"Init services", "Opening pack", "Start game", "execute brelk.nut"});
    // the lines from "Start game" on follow the last warning (which flushes at once): the timer wrote them
    const std::size_t start = text.find("Start game");
    for (const char* level : {"[warning]", "[error]"})
    {
        const std::size_t last = text.rfind(level);
        EXPECT_TRUE(last == std::string::npos || last < start) << text;
    }
}

TEST(BrelkProgram, AConsoleWhoseReaderHasGoneDoesNotEndTheProgram)
{
    // as when the console is piped into a reader that stops early: every line written to it fails
    ScopedWorkingDirectory folder;
    PackWriter().add("MarrowfenText_en.tsv", "1\tHello\n").write(folder.path() / "Test.qzpack");
    std::ofstream(folder.path() / "brelk.nut") << "print(\"booted\\n\")\n";
    Launch launch;
    launch.consoleGone = true;
    Program program(launch);
    ASSERT_TRUE(program.started());
    const auto log = folder.path() / "log.txt";
    EXPECT_TRUE(waitForText(log, "execute brelk.nut", 120s)) << readFile(log);
    program.terminate();
    EXPECT_EQ(program.wait(60s), std::optional<int>(0));
    expectInOrder(readFile(log), {"Init services", "Start game", "execute brelk.nut"});
}

TEST(BrelkProgram, ABootScriptMissingFromThePacksEndsWithStatusOne)
{
    ScopedWorkingDirectory folder;
    PackWriter().add("MarrowfenText_en.tsv", "1\tHello\n").write(folder.path() / "Test.qzpack");
    Program program;
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait(120s), std::optional<int>(1));
    const std::string text = readFile(folder.path() / "log.txt");
    expectInOrder(text, {"Start game", "execute boot script", "File 'Defines.bnut' not found in qzpack files."});
}

} // namespace
} // namespace brelk::testing
