#pragma once

#include <imgui.h>
#include <squirrel.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bk {

class Engine;

/// The script console window: a log of what the scripts print and the errors the VM reports, a command
/// line with history and TAB completion, and a filter. A typed line is a command (HELP, HISTORY, CLEAR,
/// actors, print...) or script code run at once in the game's VM.
class Console
{
public:
    /// Runs a line of script code.
    using Execute = std::function<void(const std::string& code)>;

    /// Steps a typed line may take (calls and loop turns), about two seconds of script work.
    static constexpr SQInteger DefaultStepBudget = 40'000'000;

    explicit Console(Engine& engine);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Draws the window `title` with a close button bound to `pOpen`.
    void Draw(const char* title, bool* pOpen);
    /// Appends a line formatted into 1024 bytes (texts go in as "%s" arguments, never as formats).
    void AddLog(const char* format, ...) IM_FMTARGS(2);
    /// Runs a typed line: echoes it, records it in the history, then runs its command or its code.
    void ExecCommand(const char* commandLine);
    void ClearLog();
    /// Prints the value of an expression through the scripts' dumpvar.
    void PrintVar(const char* expression);
    /// Lists every actor with its id, name, room, position and scale.
    void DumpActors();
    /// TAB completion and history browsing of the command line.
    int TextEditCallback(ImGuiInputTextCallbackData* data);
    static int TextEditCallbackStub(ImGuiInputTextCallbackData* data);

    /// Compares upper-cased characters.
    static int Stricmp(const char* s1, const char* s2);
    /// Compares at most n upper-cased characters.
    static int Strnicmp(const char* s1, const char* s2, int n);
    /// Removes trailing blanks in place.
    static void Strtrim(char* s);

    /// Replaces what runs script code (the engine's script executor by default).
    void setExecute(Execute execute) { m_execute = std::move(execute); }
    /// The steps a typed line may take before it is ended with a script error.
    void setStepBudget(SQInteger steps) { m_stepBudget = steps; }

    [[nodiscard]] const std::vector<std::string>& getLines() const { return m_lines; }
    [[nodiscard]] const std::vector<std::string>& getHistory() const { return m_history; }
    [[nodiscard]] int getHistoryPosition() const { return m_historyPos; }
    [[nodiscard]] ImGuiTextFilter& getFilter() { return m_filter; }
    /// Held weakly by whoever must not reach the console once it is gone.
    [[nodiscard]] std::weak_ptr<void> getAliveToken() const { return m_alive; }

private:
    void runCode(const std::string& code);

    char m_inputBuf[256]{};
    std::vector<std::string> m_lines;
    std::vector<const char*> m_commands;
    std::vector<std::string> m_history;
    int m_historyPos{-1};
    ImGuiTextFilter m_filter;
    bool m_autoScroll{true};
    bool m_scrollToBottom{false};
    Engine& m_engine;
    Execute m_execute;
    SQInteger m_stepBudget{DefaultStepBudget};
    std::shared_ptr<void> m_alive;
};

} // namespace bk
