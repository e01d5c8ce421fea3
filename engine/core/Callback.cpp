/*
 * Calls a named root-table script function once when its delay runs out, pushing the root table as
 * this and the stored argument when it is not null. The argument keeps a VM reference from
 * construction until destruction.
 */
#include "core/Callback.h"

#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Logger.h"

namespace bk {

Callback::Callback(int id, bkf::TimeSpan duration, std::string name, HSQOBJECT argument)
    : TimeFunction(duration), m_id(id), m_name(std::move(name)), m_argument(argument), m_vm(ScriptEngine::m_vm)
{
    if (m_vm != nullptr)
        sq_addref(m_vm, &m_argument);
}

Callback::~Callback()
{
    // The reference lives in the VM: once that is closed there is nothing left to release.
    if (m_vm != nullptr && m_vm == ScriptEngine::m_vm)
        sq_release(m_vm, &m_argument);
}

void Callback::onElapsed()
{
    // Later elapses never call again.
    if (m_called)
        return;
    m_called = true;

    HSQUIRRELVM v = ScriptEngine::m_vm;
    if (v == nullptr)
    {
        logError("failed to call callback");
        return;
    }
    const ScriptStackGuard guard(v);
    sq_pushroottable(v);
    sq_pushstring(v, m_name.c_str(), static_cast<SQInteger>(m_name.size()));
    // A missing function leaves null in its place, so the call fails and is logged.
    if (SQ_FAILED(sq_rawget(v, -2)))
        sq_pushnull(v);
    sq_pushroottable(v);
    SQInteger paramCount = 1;
    if (sq_type(m_argument) != OT_NULL)
    {
        sq_pushobject(v, m_argument);
        paramCount = 2;
    }
    if (SQ_FAILED(sq_call(v, paramCount, SQFalse, SQTrue)))
        logError("failed to call callback");
}

} // namespace bk
