#pragma once

#include "services/Input.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <unordered_map>

namespace bk {

/// The registry of named commands and the key chords bound to them.
class CommandManager
{
public:
    using Command = std::function<void()>;
    using PressedCommand = std::function<void(bool)>;

    /// Stores the command under the name, replacing one of that name.
    void registerCommand(const std::string& name, Command command);
    void registerCommands(std::initializer_list<std::tuple<const char*, Command>> commands);
    /// A command told whether its key is held (true) or was just released (false).
    void registerPressedCommand(const std::string& name, PressedCommand command);
    /// Binds the chord to the name, replacing an earlier binding of the chord.
    void registerInputBinding(const Input& input, const std::string& name);
    void registerInputBindings(std::initializer_list<std::tuple<Input, const char*>> bindings);

    /// Logs "Execute command {}" at trace level, then runs the command of that name if there is one.
    void execute(const std::string& name) const;
    /// Runs the command bound to the chord, if any.
    void execute(const Input& input) const;
    /// Tells the pressed command bound to the chord, if any, whether its key is held.
    void execute(const Input& input, bool pressed) const;

    /// The bindings (chord to command name).
    [[nodiscard]] const std::unordered_map<Input, std::string, InputHash>& getInputBindings() const
    {
        return m_bindings;
    }

private:
    std::unordered_map<std::string, Command> m_commands;
    std::unordered_map<std::string, PressedCommand> m_pressedCommands;
    std::unordered_map<Input, std::string, InputHash> m_bindings;
};

} // namespace bk
