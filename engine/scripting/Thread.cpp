/*
 * Keeps a script thread's coroutine, environment and closure alive through VM references and runs
 * the closure on the coroutine. The constructor adds a reference to each of the three handles, and
 * the destructor releases them only while the main VM is still the one they were taken on; the
 * arguments get no reference and are dropped by the first `call`.
 */
#include "scripting/Thread.h"

#include "scripting/ScriptEngine.h"

#include <utility>

namespace bk {

Thread::Thread(std::string name, bool global, HSQUIRRELVM vm, HSQOBJECT thread, HSQOBJECT environment,
               HSQOBJECT closure, std::vector<HSQOBJECT> arguments)
    : m_name(std::move(name)), m_global(global), m_vm(vm), m_thread(thread), m_environment(environment),
      m_closure(closure), m_arguments(std::move(arguments))
{
    sq_addref(m_vm, &m_thread);
    sq_addref(m_vm, &m_environment);
    sq_addref(m_vm, &m_closure);
}

Thread::~Thread()
{
    // a VM closed first took every value with it
    if (ScriptEngine::m_vm != m_vm)
        return;
    sq_release(m_vm, &m_thread);
    sq_release(m_vm, &m_environment);
    sq_release(m_vm, &m_closure);
}

HSQUIRRELVM Thread::getThread() const
{
    return m_thread._unVal.pThread;
}

bool Thread::call()
{
    const HSQUIRRELVM v = getThread();
    const SQInteger top = sq_gettop(v);
    sq_pushobject(v, m_closure);
    sq_pushobject(v, m_environment);
    for (const auto& argument : m_arguments)
        sq_pushobject(v, argument);
    // the arguments belonged to the starting call's stack: they are not used again
    const auto count = static_cast<SQInteger>(1 + m_arguments.size());
    m_arguments.clear();
    // The count is the environment as `this` plus the arguments; no return value is kept and
    // errors go to the VM's handler.
    if (SQ_FAILED(sq_call(v, count, SQFalse, SQTrue)))
    {
        // On failure the stack is cut back to where it was, dropping whatever the failed call
        // left.
        sq_settop(v, top);
        return false;
    }
    return true;
}

} // namespace bk
