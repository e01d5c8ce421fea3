#pragma once

#include <squirrel.h>

#include "core/ScriptExecute.h"

namespace bk {

/// The engine's executor of code strings (dialog conditions and code, the debug console): compiles
/// each string on the main VM under the source name "_DefaultScriptExecute" and runs it with the root
/// table as `this`. Failures are logged, never raised.
class DefaultScriptExecute final : public ScriptExecute
{
public:
    explicit DefaultScriptExecute(HSQUIRRELVM vm);
    ~DefaultScriptExecute() override;

    void execute(const std::string& code) override;
    [[nodiscard]] std::string executeDollar(const std::string& code) override;
    [[nodiscard]] bool executeCondition(const std::string& code) override;
    [[nodiscard]] SoundDefinition* getSoundDefinition(const std::string& name) override;

private:
    /// Compiles and runs the code; the value it returns is kept in `m_result` (null after a failure).
    void run(const std::string& code);

    HSQUIRRELVM m_vm;
    HSQOBJECT m_result{};
};

} // namespace bk
