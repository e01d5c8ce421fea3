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

/// The program running in the working directory, without message boxes; its console output goes to
/// "console.txt" there (the log file is written at the end).
class Program
{
public:
    Program()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
