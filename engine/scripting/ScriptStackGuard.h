#pragma once

#include <squirrel.h>

namespace bk {

/// Notes a VM's stack top when built and restores it when destroyed, whatever happened between.
class ScriptStackGuard
{
public:
    explicit ScriptStackGuard(HSQUIRRELVM vm) : m_vm(vm), m_top(sq_gettop(vm)) {}
    ~ScriptStackGuard() { sq_settop(m_vm, m_top); }

    ScriptStackGuard(const ScriptStackGuard&) = delete;
    ScriptStackGuard& operator=(const ScriptStackGuard&) = delete;

    SQInteger top() const { return m_top; }

private:
    HSQUIRRELVM m_vm;
    SQInteger m_top;
};

} // namespace bk
