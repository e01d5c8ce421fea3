#pragma once

#include <string>

namespace bk {

class SoundDefinition;

/// Runs script code for the engine (the boot line, the dialogs' conditions and "$" lines, the console).
/// The script bridge installs the implementation.
class ScriptExecute
{
public:
    virtual ~ScriptExecute() = default;
    /// Runs a line of script code.
    virtual void execute(const std::string& code) = 0;
    /// Evaluates an expression and returns its value as text.
    [[nodiscard]] virtual std::string executeDollar(const std::string& code) = 0;
    /// Evaluates a condition.
    [[nodiscard]] virtual bool executeCondition(const std::string& code) = 0;
    /// The sound definition held by the root-table global of that name, or null.
    [[nodiscard]] virtual SoundDefinition* getSoundDefinition(const std::string& name) = 0;
};

} // namespace bk
