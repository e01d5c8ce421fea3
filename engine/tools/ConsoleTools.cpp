/*
 * Feeds the script engine's error and print callbacks into the console's log from construction on.
 * The console window is drawn only while its open flag is set.
 */
#include "tools/ConsoleTools.h"

#include "scripting/ScriptEngine.h"

#include <memory>

namespace bk {

ConsoleTools::ConsoleTools(Engine& engine) : m_console(engine)
{
    // The script engine's lists outlive the console: each listener checks the console's token first.
    Console* pConsole = &m_console;
    ScriptEngine::m_errorCallbacks.emplace_back(
        [pConsole, alive = m_console.getAliveToken()](HSQUIRRELVM, const SQChar* text) {
            // An expired token skips the log, and null text is logged as an empty string, so "%s"
            // never gets a null pointer.
            if (const std::shared_ptr<void> token = alive.lock())
                pConsole->AddLog("[error] %s", text != nullptr ? text : "");
        });
    ScriptEngine::m_printCallbacks.emplace_back(
        [pConsole, alive = m_console.getAliveToken()](HSQUIRRELVM, const SQChar* text) {
            if (const std::shared_ptr<void> token = alive.lock())
                pConsole->AddLog("%s", text != nullptr ? text : "");
        });
}

void ConsoleTools::render()
{
    if (m_open)
        m_console.Draw("Console", &m_open);
}

} // namespace bk
