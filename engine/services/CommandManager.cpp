/*
 * Keeps three maps: plain commands, commands that take a pressed flag, and input chords bound to
 * command names. execute maps a chord to a name, then the name to a callable. It does nothing if
 * either lookup misses or the stored function is empty. Registering again under the same key
 * replaces the earlier entry.
 */
#include "services/CommandManager.h"

#include "services/Logger.h"

#include <utility>

namespace bk {

void CommandManager::registerCommand(const std::string& name, Command command)
{
    m_commands[name] = std::move(command);
}

void CommandManager::registerCommands(std::initializer_list<std::tuple<const char*, Command>> commands)
{
    // The command is copied out of the initializer list, whose elements are const.
    for (const auto& [name, command] : commands)
        registerCommand(name, command);
}

void CommandManager::registerPressedCommand(const std::string& name, PressedCommand command)
{
    m_pressedCommands[name] = std::move(command);
}

void CommandManager::registerInputBinding(const Input& input, const std::string& name)
{
    m_bindings[input] = name;
}

void CommandManager::registerInputBindings(std::initializer_list<std::tuple<Input, const char*>> bindings)
{
    for (const auto& [input, name] : bindings)
        registerInputBinding(input, name);
}

void CommandManager::execute(const std::string& name) const
{
    logTrace("Execute command {}", name);
    const auto it = m_commands.find(name);
    // An empty std::function is skipped, because calling it would throw std::bad_function_call.
    if (it != m_commands.end() && it->second)
        it->second();
}

void CommandManager::execute(const Input& input) const
{
    const auto it = m_bindings.find(input);
    if (it != m_bindings.end())
        execute(it->second);
}

void CommandManager::execute(const Input& input, bool pressed) const
{
    const auto it = m_bindings.find(input);
    if (it == m_bindings.end())
        return;
    // Only the pressed-command map is searched, so a name registered only through registerCommand
    // gets no call here.
    const auto command = m_pressedCommands.find(it->second);
    if (command != m_pressedCommands.end() && command->second)
        command->second(pressed);
}

} // namespace bk
