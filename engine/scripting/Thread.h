#pragma once

#include "scripting/ThreadBase.h"

#include <squirrel.h>

#include <string>
#include <vector>

namespace bk {

/// A script thread started by `startthread` or `startglobalthread`: a coroutine of the main VM that
/// runs a closure with its `this` and its arguments. The record holds references to the coroutine, the
/// environment and the closure; the arguments are borrowed from the starting call's stack and used only
/// by the first `call`.
class Thread final : public ThreadBase
{
public:
    Thread(std::string name, bool global, HSQUIRRELVM vm, HSQOBJECT thread, HSQOBJECT environment,
           HSQOBJECT closure, std::vector<HSQOBJECT> arguments);
    ~Thread() override;

    [[nodiscard]] HSQUIRRELVM getThread() const override;
    [[nodiscard]] std::string getName() const override { return m_name; }
    [[nodiscard]] bool isGlobal() const override { return m_global; }

    /// Runs the closure on the coroutine until its first suspension or its end. False when the call
    /// failed (the error was reported by the VM).
    bool call();

private:
    std::string m_name;
    bool m_global;
    HSQUIRRELVM m_vm;
    HSQOBJECT m_thread;
    HSQOBJECT m_environment;
    HSQOBJECT m_closure;
    std::vector<HSQOBJECT> m_arguments;
};

} // namespace bk
