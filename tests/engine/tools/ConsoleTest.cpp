/*
 * Drives the engine's console directly and through a headless ImGui frame. The fixture swaps the
 * console's execute hook so every line sent to the script is recorded, and it is run in the game
 * only when runCode is set. logged() returns only what was appended since the last forget(), so
 * each case checks its own output. The tests cover command matching, history, tab completion,
 * arrow keys, and how script prints and errors reach the log. They also check the step budget on
 * typed lines, the actors listing, window drawing with filtering, and that prints after the
 * console is destroyed go nowhere.
 */
#include <EngineTestHost.h>
#include <ImGuiFrame.h>

#include <core/Engine.h>
#include <scripting/ScriptEngine.h>
#include <tools/Console.h>
#include <tools/ConsoleTools.h>
#include <world/Actor.h>
#include <world/Room.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

using Lines = std::vector<std::string>;
using bk::Console;

/// The console on the engine test host, with the lines it runs as code recorded (and run for real when
/// asked).
class ConsoleTest : public ::testing::Test
{
protected:
    ConsoleTest()
    {
        // The hook replaces whatever ConsoleTools installed, so by default typed code is only
        // recorded. Tests that need real effects set runCode first.
        tools.getConsole().setExecute([this](const std::string& code) {
            executed.push_back(code);
            if (runCode)
                host.engine().execute(code);
        });
    }

    Console& console() { return tools.getConsole(); }

    /// The lines logged after the welcome line.
    Lines logged()
    {
        const Lines& lines = tools.getConsole().getLines();
        // The mark is clamped to the current size. After CLEAR empties the log, a mark past the
        // end then yields an empty list instead of an invalid iterator.
        return Lines(lines.begin() + std::min<std::size_t>(m_mark, lines.size()), lines.end());
    }
    // Moves the mark to the end so the next logged() sees only lines added after this call.
    void forget() { m_mark = tools.getConsole().getLines().size(); }

    EngineTestHost host;
    ImGuiFrame ui;
    // Members are built in declaration order, so host exists before tools takes its engine.
    bk::ConsoleTools tools{host.engine()};
    Lines executed;
    bool runCode{false};

private:
    // Starts at 1 to skip the welcome line the console logs when it is built.
    std::size_t m_mark{1};
};

TEST_F(ConsoleTest, StartsWithTheWelcomeLine)
{
    ASSERT_FALSE(console().getLines().empty());
    EXPECT_EQ(console().getLines().front(), "Welcome to the Console!");
}

TEST_F(ConsoleTest, CommandsAreRecognisedInAnyLetterCase)
{
    struct Case
    {
        const char* line;
        Lines log;
        Lines executed;
    };
    // The help listing shows the built-in commands in upper case and the script-backed ones in
    // lower case.
    const Lines help{"Commands:", "- HELP", "- HISTORY", "- CLEAR", "- actors", "- print"};
    const std::vector<Case> cases = {
        {"HELP", help, {}},
        {"help", help, {}},
        {"hElP", help, {}},
        {"HELPME", {"HELPME"}, {"HELPME"}},
        {"printfoo", {}, {"dumpvar(foo)"}},
        {"print 1 + 2", {}, {"dumpvar( 1 + 2)"}},
        {"PRINT(x)", {}, {"dumpvar((x))"}},
        {"::x <- 1", {"::x <- 1"}, {"::x <- 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        executed.clear();
        forget();
        console().ExecCommand(c.line);
        // Every executed line is first echoed as "> line" with a newline, ahead of the command's
        // own output.
        Lines expected{std::string("> ") + c.line + "\n"};
        expected.insert(expected.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(logged(), expected);
        EXPECT_EQ(executed, c.executed);
    }
}

TEST_F(ConsoleTest, ClearEmptiesTheLog)
{
    console().ExecCommand("HELP");
    console().ExecCommand("clear");
    EXPECT_TRUE(console().getLines().empty());
}

TEST_F(ConsoleTest, HistoryHoldsEachLineOnceAtItsLatestPlaceIgnoringCase)
{
    console().ExecCommand("help");
    console().ExecCommand("::a <- 1");
    console().ExecCommand("HELP");
    // Earlier "help" is dropped when "HELP" arrives, because matching ignores case. The latest
    // spelling is kept at the end.
    EXPECT_EQ(console().getHistory(), (Lines{"::a <- 1", "HELP"}));
}

TEST_F(ConsoleTest, HistoryListsTheLastTenLinesWithTheirIndexes)
{
    // Eleven assignments plus the HISTORY line make twelve entries, indexed 0 to 11.
    for (int i = 0; i < 11; ++i)
        console().ExecCommand(("::v" + std::to_string(i) + " <- 0").c_str());
    forget();
    console().ExecCommand("HISTORY");
    Lines expected{"> HISTORY\n"};
    // Only the last ten entries are listed, indexes 2 through 11, with the index right-aligned in
    // three columns.
    for (int i = 2; i <= 10; ++i)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "%3d: ::v%d <- 0\n", i, i);
        expected.emplace_back(line);
    }
    expected.emplace_back(" 11: HISTORY\n");
    EXPECT_EQ(logged(), expected);
}

/// Runs the command line's callback over a buffer as ImGui does.
struct EditedLine
{
    char buffer[256]{};
    ImGuiInputTextCallbackData data{};

    explicit EditedLine(const std::string& text)
    {
        // Copies at most 255 bytes so the zero-initialised last byte stays a terminator.
        std::strncpy(buffer, text.c_str(), sizeof(buffer) - 1);
        data.Buf = buffer;
        data.BufSize = sizeof(buffer);
        data.BufTextLen = static_cast<int>(text.size());
        data.CursorPos = data.BufTextLen;
        data.SelectionStart = data.SelectionEnd = data.CursorPos;
    }
    std::string tab(Console& console)
    {
        data.EventFlag = ImGuiInputTextFlags_CallbackCompletion;
        console.TextEditCallback(&data);
        // The callback may rewrite the buffer and its length, so the result is read back by
        // BufTextLen, not by strlen.
        return std::string(buffer, static_cast<std::size_t>(data.BufTextLen));
    }
    std::string key(Console& console, ImGuiKey key)
    {
        data.EventFlag = ImGuiInputTextFlags_CallbackHistory;
        data.EventKey = key;
        console.TextEditCallback(&data);
        return std::string(buffer, static_cast<std::size_t>(data.BufTextLen));
    }
};

TEST_F(ConsoleTest, TabCompletesTheWordBeforeTheCursor)
{
    struct Case
    {
        const char* typed;
        const char* result;
        Lines log;
    };
    const std::vector<Case> cases = {
        {"h", "H", {"Possible matches:\n", "- HELP\n", "- HISTORY\n"}},
        {"pr", "print ", {}},
        {"x; cl", "x; CLEAR ", {}},
        {"HIS", "HISTORY ", {}},
        {"zz", "zz", {"No match for \"zz\"!\n"}},
        {"printer", "printer", {"No match for \"printer\"!\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        forget();
        // The callback edits through ImGui calls that need a current context, so each case runs
        // inside a frame.
        ui.begin(); // the callback's edits need a context
        EditedLine line(c.typed);
        EXPECT_EQ(line.tab(console()), c.result);
        ui.end();
        EXPECT_EQ(logged(), c.log);
    }
}

TEST_F(ConsoleTest, ArrowsBrowseTheHistory)
{
    ui.begin();
    EditedLine empty("typed");
    // With an empty history, the up arrow leaves the typed text alone.
    EXPECT_EQ(empty.key(console(), ImGuiKey_UpArrow), "typed");

    console().ExecCommand("::a <- 1");
    console().ExecCommand("::b <- 2");
    EditedLine line("");
    EXPECT_EQ(line.key(console(), ImGuiKey_UpArrow), "::b <- 2");
    EXPECT_EQ(line.key(console(), ImGuiKey_UpArrow), "::a <- 1");
    // Pressing up at the oldest entry stays on it.
    EXPECT_EQ(line.key(console(), ImGuiKey_UpArrow), "::a <- 1");
    EXPECT_EQ(line.key(console(), ImGuiKey_DownArrow), "::b <- 2");
    // Pressing down past the newest entry clears the line and resets the position to -1, meaning
    // not browsing.
    EXPECT_EQ(line.key(console(), ImGuiKey_DownArrow), "");
    EXPECT_EQ(console().getHistoryPosition(), -1);
    ui.end();
}

TEST_F(ConsoleTest, ScriptOutputAndErrorsReachTheLogAsTextNeverAsFormats)
{
    forget();
    // The percent signs and conversions must come out literally, so script text is logged as data,
    // never as a format string.
    ASSERT_TRUE(host.run("print(\"100% %s %d %n\")"));
    host.run("local x = null; x.y = 1;");
    const Lines lines = logged();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "100% %s %d %n");
    // The runtime error from the null access is logged with an "[error] " prefix after the print
    // line.
    EXPECT_TRUE(std::any_of(lines.begin() + 1, lines.end(),
                            [](const std::string& line) { return line.rfind("[error] ", 0) == 0; }));
}

TEST_F(ConsoleTest, LongPrintsAreCutTo1023Bytes)
{
    forget();
    ASSERT_TRUE(host.run("local s = \"\"; for (local i = 0; i < 3000; i++) s += \"x\"; print(s)"));
    const Lines lines = logged();
    ASSERT_EQ(lines.size(), 1u);
    // A 3000-byte print arrives as one line of exactly 1023 bytes.
    EXPECT_EQ(lines.front(), std::string(1023, 'x'));
}

TEST_F(ConsoleTest, TypedCodeRunsInTheGameAndItsFailuresAreReportedAndSurvived)
{
    runCode = true;
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    // The VM stack height is saved so each failing line can be shown to leave the stack as it
    // found it.
    const SQInteger top = sq_gettop(v);

    console().ExecCommand("::typed <- 40 + 2");
    EXPECT_EQ(host.eval("::typed"), "42");

    struct Case
    {
        const char* line;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"::typed <- ", "[error]"},                    // does not compile
        {"local t = null; t.x = 1", "[error]"},        // fails at run time
        {"throw \"thrown\"", "thrown"},                // raised by the script
        {"::undefinedFunction()", "[error]"},          // a missing function
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        forget();
        console().ExecCommand(c.line);
        const Lines lines = logged();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("[error]", 0) == 0 && line.find(c.error) != std::string::npos;
        }));
        EXPECT_EQ(sq_gettop(v), top);
        // Besides the console line, the engine log must record each failure.
        EXPECT_NE(host.logText().find("Error "), std::string::npos);
    }
    // A working line after all the failures proves the console still runs code.
    console().ExecCommand("::typed <- 7");
    EXPECT_EQ(host.eval("::typed"), "7");
}

TEST_F(ConsoleTest, AnEndlessLineIsStoppedAndTheNextLineStillRuns)
{
    runCode = true;
    // Each typed line gets 20000 VM steps, which none of the endless loops below can finish
    // within.
    console().setStepBudget(20000);
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    // The catch handler loops again, so the budget must stay in force after the first stop is
    // caught. The last form recurses through calls instead of looping in place.
    for (const char* endless : {"while (true) {}", "try { while (true) {} } catch (e) { while (true) {} }",
                                "local f; f = function() { return f(); }; while (true) f()"})
    {
        SCOPED_TRACE(endless);
        forget();
        console().ExecCommand(endless);
        const Lines lines = logged();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("[error]", 0) == 0 && line.find(SQ_STEPBUDGET_MESSAGE) != std::string::npos;
        }));
        EXPECT_EQ(sq_gettop(v), top);
        console().ExecCommand("::after <- 1");
        EXPECT_EQ(host.eval("::after"), "1");
        // the budget holds only while a typed line runs
        EXPECT_TRUE(host.run("local n = 0; for (local i = 0; i < 100000; i++) n++; ::counted <- n"));
        EXPECT_EQ(host.eval("::counted"), "100000");
    }
}

TEST_F(ConsoleTest, PrintShowsValuesThroughDumpvar)
{
    runCode = true;
    forget();
    console().ExecCommand("print 6 * 7");
    // dumpvar's output for 42 follows the echo as a line with no newline.
    EXPECT_EQ(logged(), (Lines{"> print 6 * 7\n", "42"}));
    forget();
    console().ExecCommand("print [1]");
    const Lines lines = logged();
    // An array given to print is reported as an error instead of being shown.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("[error]", 0) == 0; }));
}

TEST_F(ConsoleTest, ActorsListsEveryActorWithItsRoom)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Actor& joe = host.addActor("Joe");
    host.addActor("Ghost");
    host.run("Joe.name <- \"Joe\"; Ghost.name <- \"Ghost\"");
    joe.setRoom(&hall);
    joe.setPosition({100.0f, 50.0f});
    forget();
    console().ExecCommand("ACTORS");
    const Lines lines = logged();
    // The four lines are the echo, the column header, then one line per actor.
    ASSERT_EQ(lines.size(), 4u);
    char header[128];
    std::snprintf(header, sizeof(header), "[%-4s] %-20s %-22s (%-4s,%-3s) %4s", "id", "name", "room", "x", "y",
                  "scale");
    EXPECT_EQ(lines[1], header);
    // Joe's name starts at column 7, right after the "[id  ] " column, which is 7 characters wide.
    EXPECT_EQ(lines[2].find("Joe"), 7u);
    EXPECT_NE(lines[2].find("Hall(" + std::to_string(hall.getId()) + ")"), std::string::npos);
    // The position is printed with the header's widths, left-aligned, so 100 takes four columns
    // and 50 takes three.
    EXPECT_NE(lines[2].find("(100 ,50 )"), std::string::npos);
    // An actor with no room is listed in the room "Void".
    EXPECT_NE(lines[3].find("Void"), std::string::npos);
}

TEST(ConsoleLifetimeTest, PrintsAfterTheConsoleIsGoneReachNothing)
{
    EngineTestHost host;
    {
        bk::ConsoleTools tools(host.engine());
        ASSERT_TRUE(host.run("print(\"while alive\")"));
        EXPECT_EQ(tools.getConsole().getLines().back(), "while alive");
    }
    // With the console destroyed, a print must still succeed. Its output and later errors must not
    // reach the freed console.
    EXPECT_TRUE(host.run("print(\"after\")"));
    host.run("local x = null; x.y = 1;");
    EXPECT_NE(host.scriptErrors(), "");
}

TEST_F(ConsoleTest, TheWindowShowsErrorsInRedWithoutTheirMarkAndFilters)
{
    tools.open() = true;
    // The "[error] " mark selects the red colour and is removed from the drawn text.
    console().AddLog("[error] %s", "broken thing");
    console().AddLog("%s", "plain line");
    ui.frame([&] { tools.render(); });
    ASSERT_TRUE(ui.wasDrawn("Console"));
    EXPECT_NE(ui.text().find("broken thing"), std::string::npos);
    EXPECT_EQ(ui.text().find("[error]"), std::string::npos);
    EXPECT_NE(ui.text().find("plain line"), std::string::npos);

    // The filter is applied to the raw line, so "error" still matches the marked line even though
    // the mark is not drawn.
    console().getFilter().InputBuf[0] = '\0';
    std::strcpy(console().getFilter().InputBuf, "error");
    // Build must run after the buffer changes, otherwise the filter keeps its old terms.
    console().getFilter().Build();
    ui.frame([&] { tools.render(); });
    EXPECT_NE(ui.text().find("broken thing"), std::string::npos);
    EXPECT_EQ(ui.text().find("plain line"), std::string::npos);

    tools.open() = false;
    ui.frame([&] { tools.render(); });
    EXPECT_FALSE(ui.wasDrawn("Console"));
}

TEST_F(ConsoleTest, TypingALineAndEnterRunsIt)
{
    tools.open() = true;
    const auto frame = [&] { ui.frame([&] { tools.render(); }); };
    // Each typed line takes three frames: one for the characters, one with Enter held, and one
    // after release so the key counts as pressed once.
    const auto typeLine = [&](const char* text) {
        ui.io().AddInputCharactersUTF8(text);
        frame();
        ui.io().KeysDown[ImGuiKey_Enter] = true;
        frame();
        ui.io().KeysDown[ImGuiKey_Enter] = false;
        frame();
    };
    frame();
    // The input field must have focus first, or the typed characters go nowhere.
    ui.activate("Console", {"Input"});
    frame();
    typeLine("HELP  ");
    // Trailing blanks are trimmed before the line is stored in history.
    EXPECT_EQ(console().getHistory(), (Lines{"HELP"}));

    // an empty line or blanks run nothing
    forget();
    typeLine("   ");
    EXPECT_EQ(console().getHistory(), (Lines{"HELP"}));
    EXPECT_TRUE(logged().empty());
}

} // namespace
} // namespace brelk::testing
