#pragma once

#include "tools/Console.h"

namespace bk {

class Engine;

/// Owns the script console and its open flag. From its construction on, everything the script VM prints
/// or reports as an error reaches the console's log, whether or not the window is shown.
class ConsoleTools
{
public:
    explicit ConsoleTools(Engine& engine);
    ConsoleTools(const ConsoleTools&) = delete;
    ConsoleTools& operator=(const ConsoleTools&) = delete;

    /// Draws the "Console" window while it is open.
    void render();

    [[nodiscard]] bool& open() { return m_open; }
    [[nodiscard]] Console& getConsole() { return m_console; }

private:
    bool m_open{false};
    Console m_console;
};

} // namespace bk
