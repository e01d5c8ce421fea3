/*
 * Runs the script console. Draw shows the filtered, coloured log and a command line whose Enter
 * trims the text and passes it to ExecCommand. ExecCommand echoes the line, moves it to the end of
 * the history and either runs a built-in command or hands the text to runCode. runCode calls the
 * replaceable m_execute under a step budget and a stack guard and turns every exception into an
 * "[error]" log line. TextEditCallback serves TAB completion against the command names and Up/Down
 * browsing of the history through m_historyPos.
 */
#include "tools/Console.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Room.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

namespace bk {

namespace {

/// Arms the VM's step budget for one typed line and disarms it again however the line ends.
class StepBudgetScope
{
public:
    // With a null VM the scope does nothing, so code still runs without a script engine.
    StepBudgetScope(HSQUIRRELVM vm, SQInteger steps) : m_vm(vm)
    {
        if (m_vm != nullptr)
            sq_setstepbudget(m_vm, steps);
    }
    ~StepBudgetScope()
    {
        if (m_vm != nullptr)
            sq_setstepbudget(m_vm, SQ_STEPBUDGET_OFF);
    }
    // Copying is deleted so the budget is switched off exactly once.
    StepBudgetScope(const StepBudgetScope&) = delete;
    StepBudgetScope& operator=(const StepBudgetScope&) = delete;

private:
    HSQUIRRELVM m_vm;
};

} // namespace

// m_execute captures the engine by reference; m_alive is a fresh token whose weak copies expire
// when the console is destroyed.
Console::Console(Engine& engine)
    : m_engine(engine), m_execute([&engine](const std::string& code) { engine.execute(code); }),
      m_alive(std::make_shared<int>(0))
{
    ClearLog();
    m_historyPos = -1;
    m_commands = {"HELP", "HISTORY", "CLEAR", "actors", "print"};
    m_autoScroll = true;
    m_scrollToBottom = false;
    AddLog("Welcome to the Console!");
}

Console::~Console()
{
    // listeners still in the script engine's lists find the token expired and do nothing
    m_alive.reset();
}

// Returns s2's upper-cased character minus s1's at the first difference, the reverse of strcmp's
// sign; callers here test only for zero. Two equal strings end on NUL with 0.
int Console::Stricmp(const char* s1, const char* s2)
{
    int d = 0;
    while ((d = std::toupper(static_cast<unsigned char>(*s2)) - std::toupper(static_cast<unsigned char>(*s1))) == 0 &&
           *s1 != '\0')
    {
        ++s1;
        ++s2;
    }
    return d;
}

// Like Stricmp but stops after n characters, so ("printx", "print", 5) gives 0; an n of zero or
// less returns 0 without reading either string.
int Console::Strnicmp(const char* s1, const char* s2, int n)
{
    int d = 0;
    while (n > 0 &&
           (d = std::toupper(static_cast<unsigned char>(*s2)) - std::toupper(static_cast<unsigned char>(*s1))) == 0 &&
           *s1 != '\0')
    {
        ++s1;
        ++s2;
        --n;
    }
    return d;
}

// Only spaces are removed, not tabs; a line of spaces becomes empty, and Draw then skips it.
void Console::Strtrim(char* s)
{
    char* end = s + std::strlen(s);
    while (end > s && end[-1] == ' ')
        --end;
    *end = '\0';
}

void Console::ClearLog()
{
    m_lines.clear();
}

// Longer output is cut to 1023 characters.
void Console::AddLog(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = '\0';
    m_lines.emplace_back(buffer);
}

void Console::Draw(const char* title, bool* pOpen)
{
    ImGui::SetNextWindowSize(ImVec2(520, 600), ImGuiCond_FirstUseEver);
    // Begin must be matched by End even when the window is collapsed.
    if (!ImGui::Begin(title, pOpen))
    {
        ImGui::End();
        return;
    }

    if (ImGui::BeginPopupContextItem())
    {
        if (ImGui::MenuItem("Close Console"))
            *pOpen = false;
        ImGui::EndPopup();
    }

    ImGui::TextWrapped("Enter 'HELP' for help, press TAB to use text completion.");
    if (ImGui::SmallButton("Clear"))
        ClearLog();
    ImGui::SameLine();
    const bool copyToClipboard = ImGui::SmallButton("Copy");
    ImGui::Separator();

    if (ImGui::BeginPopup("Options"))
    {
        ImGui::Checkbox("Auto-scroll", &m_autoScroll);
        ImGui::EndPopup();
    }
    if (ImGui::Button("Options"))
        ImGui::OpenPopup("Options");
    ImGui::SameLine();
    m_filter.Draw("Filter (\"incl,-excl\") (\"error\")", 180);
    ImGui::Separator();

    // Leaves room for one separator and one input row under the scrolling region; a negative
    // height means leave that much space.
    const float footerHeight = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("ScrollingRegion", ImVec2(0, -footerHeight), false, ImGuiWindowFlags_HorizontalScrollbar);
    if (ImGui::BeginPopupContextWindow())
    {
        if (ImGui::Selectable("Clear"))
            ClearLog();
        ImGui::EndPopup();
    }

    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 1));
    // Only the lines drawn between here and LogFinish are copied, so the filter also limits what
    // reaches the clipboard.
    if (copyToClipboard)
        ImGui::LogToClipboard();
    for (const std::string& line : m_lines)
    {
        const char* item = line.c_str();
        const char* itemEnd = item + line.size();
        if (!m_filter.PassFilter(item, itemEnd))
            continue;
        bool hasColor = false;
        ImVec4 color;
        // A line with "[error]" anywhere turns red and loses its first 7 characters, which removes
        // the tag when it starts the line, as runCode writes it; lines starting with "> " are
        // echoed input.
        if (std::strstr(item, "[error]") != nullptr)
        {
            color = ImVec4(1.0f, 0.4f, 0.4f, 1.0f);
            hasColor = true;
            item += 7;
        }
        else if (std::strncmp(item, "> ", 2) == 0)
        {
            color = ImVec4(1.0f, 0.8f, 0.6f, 1.0f);
            hasColor = true;
        }
        if (hasColor)
            ImGui::PushStyleColor(ImGuiCol_Text, color);
        ImGui::TextUnformatted(item, itemEnd);
        if (hasColor)
            ImGui::PopStyleColor();
    }
    if (copyToClipboard)
        ImGui::LogFinish();

    // Scrolls to the end after a command, or with auto-scroll only when the view was already at
    // the bottom, so reading older lines is not interrupted.
    if (m_scrollToBottom || (m_autoScroll && ImGui::GetScrollY() >= ImGui::GetScrollMaxY()))
        ImGui::SetScrollHereY(1.0f);
    m_scrollToBottom = false;

    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::Separator();

    bool reclaimFocus = false;
    const ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                      ImGuiInputTextFlags_CallbackHistory;
    // EnterReturnsTrue makes this true only on Enter; the stub receives this console as user data.
    if (ImGui::InputText("Input", m_inputBuf, sizeof(m_inputBuf), flags, &TextEditCallbackStub, this))
    {
        char* s = m_inputBuf;
        Strtrim(s);
        if (s[0] != '\0')
            ExecCommand(s);
        // The field is cleared even when only spaces were typed.
        s[0] = '\0';
        reclaimFocus = true;
    }

    ImGui::SetItemDefaultFocus();
    // Returns keyboard focus to the input just submitted, so typing can go on.
    if (reclaimFocus)
        ImGui::SetKeyboardFocusHere(-1);

    ImGui::End();
}

void Console::ExecCommand(const char* commandLine)
{
    AddLog("> %s\n", commandLine);

    m_historyPos = -1;
    // Searching from the newest entry, one case-insensitive duplicate is removed before appending,
    // so a repeated line moves to the end: [a, b] plus "A" becomes [b, A].
    for (int i = static_cast<int>(m_history.size()) - 1; i >= 0; --i)
    {
        if (Stricmp(m_history[static_cast<std::size_t>(i)].c_str(), commandLine) == 0)
        {
            m_history.erase(m_history.begin() + i);
            break;
        }
    }
    m_history.emplace_back(commandLine);

    if (Stricmp(commandLine, "actors") == 0)
    {
        DumpActors();
    }
    else if (Strnicmp(commandLine, "print", 5) == 0)
    {
        // Any line starting with "print", in any case, lands here: "print x" runs dumpvar( x) and
        // "printable" runs dumpvar(able).
        PrintVar(commandLine + 5);
    }
    else if (Stricmp(commandLine, "CLEAR") == 0)
    {
        ClearLog();
    }
    else if (Stricmp(commandLine, "HELP") == 0)
    {
        AddLog("Commands:");
        for (const char* command : m_commands)
            AddLog("- %s", command);
    }
    else if (Stricmp(commandLine, "HISTORY") == 0)
    {
        const int size = static_cast<int>(m_history.size());
        // Shows only the last ten entries with their indices; with 13 entries, 3 to 12 are shown.
        for (int i = size >= 10 ? size - 10 : 0; i < size; ++i)
            AddLog("%3d: %s\n", i, m_history[static_cast<std::size_t>(i)].c_str());
    }
    else
    {
        // An unknown line is logged a second time before it runs as code.
        AddLog("%s", commandLine);
        runCode(commandLine);
    }

    m_scrollToBottom = true;
}

void Console::runCode(const std::string& code)
{
    // The line runs in the game's VM under a step budget, so an endless line ends with a script error;
    // whatever happens, the VM's stack is left as it was and the console and the game go on.
    HSQUIRRELVM vm = ScriptEngine::m_vm;
    try
    {
        // The budget is declared before the guard, so it is removed after the guard unwinds, and
        // both finish before a catch block logs.
        const StepBudgetScope budget(vm, m_stepBudget);
        if (vm != nullptr)
        {
            const ScriptStackGuard guard(vm);
            m_execute(code);
        }
        else
        {
            // Without a VM the executor still runs, but with no budget or stack guard.
            m_execute(code);
        }
    }
    catch (const std::exception& e)
    {
        AddLog("[error] %s", e.what());
        logError("Error executing code {}: {}", code, e.what());
    }
    catch (...)
    {
        AddLog("[error] %s", "unknown exception");
        logError("Error executing code {}: unknown exception", code);
    }
}

void Console::PrintVar(const char* expression)
{
    // The expression is pasted in unchanged, so it must be valid inside the call.
    runCode(std::string("dumpvar(") + expression + ")");
}

void Console::DumpActors()
{
    // Names go through Engine::getText and UTF-8, an actor with no room shows "Void", and
    // positions are printed without decimals.
    AddLog("[%-4s] %-20s %-22s (%-4s,%-3s) %4s", "id", "name", "room", "x", "y", "scale");
    for (const auto& actor : m_engine.getActors())
    {
        const std::string name = toUtf8(Engine::getText(actor->getName()));
        const Room* pRoom = actor->getRoom();
        const std::string room =
            pRoom == nullptr ? std::string("Void") : pRoom->getName() + "(" + std::to_string(pRoom->getId()) + ")";
        const glm::vec2 position = actor->getPosition();
        AddLog("[%-4d] %-20s %-22s (%-4.0f,%-3.0f) %3.1f", actor->getId(), name.c_str(), room.c_str(),
               static_cast<double>(position.x), static_cast<double>(position.y),
               static_cast<double>(actor->getScale()));
    }
}

int Console::TextEditCallbackStub(ImGuiInputTextCallbackData* data)
{
    auto* console = static_cast<Console*>(data->UserData);
    return console->TextEditCallback(data);
}

int Console::TextEditCallback(ImGuiInputTextCallbackData* data)
{
    switch (data->EventFlag)
    {
    case ImGuiInputTextFlags_CallbackCompletion: {
        // the word before the cursor
        const char* wordEnd = data->Buf + data->CursorPos;
        const char* wordStart = wordEnd;
        // Walks back to the nearest space, tab, comma or semicolon, or to the start of the buffer.
        while (wordStart > data->Buf)
        {
            const char c = wordStart[-1];
            if (c == ' ' || c == '\t' || c == ',' || c == ';')
                break;
            --wordStart;
        }
        const int wordLength = static_cast<int>(wordEnd - wordStart);

        std::vector<const char*> candidates;
        // A command is a candidate when its first wordLength letters match, ignoring case.
        for (const char* command : m_commands)
            if (Strnicmp(command, wordStart, wordLength) == 0 && static_cast<int>(std::strlen(command)) >= wordLength)
                candidates.push_back(command);

        if (candidates.empty())
        {
            AddLog("No match for \"%.*s\"!\n", wordLength, wordStart);
        }
        else if (candidates.size() == 1)
        {
            // A single candidate replaces the word and adds a space, so "he" becomes "HELP ".
            data->DeleteChars(static_cast<int>(wordStart - data->Buf), wordLength);
            data->InsertChars(data->CursorPos, candidates[0]);
            data->InsertChars(data->CursorPos, " ");
        }
        else
        {
            // as many letters as every candidate shares
            int matchLength = wordLength;
            // Grows the shared prefix one upper-cased letter at a time until a candidate ends or
            // two differ. For "h" the candidates are HELP and HISTORY; they differ at index 1, so
            // the word becomes "H".
            for (;;)
            {
                int c = 0;
                bool allMatch = true;
                for (std::size_t i = 0; i < candidates.size() && allMatch; ++i)
                {
                    const int letter = std::toupper(static_cast<unsigned char>(candidates[i][matchLength]));
                    if (i == 0)
                        c = letter;
                    else if (c == 0 || c != letter)
                        allMatch = false;
                }
                if (!allMatch || c == 0)
                    break;
                ++matchLength;
            }
            // This is zero only for an empty word, and then the text is left alone.
            if (matchLength > 0)
            {
                data->DeleteChars(static_cast<int>(wordStart - data->Buf), wordLength);
                data->InsertChars(data->CursorPos, candidates[0], candidates[0] + matchLength);
            }
            AddLog("Possible matches:\n");
            for (const char* candidate : candidates)
                AddLog("- %s\n", candidate);
        }
        break;
    }
    case ImGuiInputTextFlags_CallbackHistory: {
        // A position of -1 means not browsing. Up from -1 goes to the newest entry and stops at
        // the oldest; Down past the newest returns to -1 and empties the line; an empty history
        // stays at -1.
        const int previous = m_historyPos;
        const int size = static_cast<int>(m_history.size());
        if (data->EventKey == ImGuiKey_UpArrow)
        {
            if (m_historyPos == -1)
                m_historyPos = size - 1;
            else if (m_historyPos > 0)
                --m_historyPos;
        }
        else if (data->EventKey == ImGuiKey_DownArrow)
        {
            if (m_historyPos != -1 && ++m_historyPos >= size)
                m_historyPos = -1;
        }
        // The buffer is rewritten only when the position moved.
        if (previous != m_historyPos)
        {
            const char* entry = m_historyPos >= 0 ? m_history[static_cast<std::size_t>(m_historyPos)].c_str() : "";
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, entry);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace bk
