// The thread natives of the system pack: starting, stopping, identifying and configuring script threads.
#include "scripting/SystemPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "scripting/Thread.h"
#include "services/Logger.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bk {

namespace {

/// Stack size of a new script coroutine.
constexpr SQInteger CoroutineStackSize = 1024;

/// The closure's name, or "anonymous", then its source and first line: "idle Boot.nut(12)".
std::string threadName(HSQUIRRELVM v, SQInteger closureIndex)
{
    // The guard restores the stack after the closure name and function info pushed on it.
    ScriptStackGuard guard(v);
    std::string name = "anonymous";
    const SQChar* text = nullptr;
    // A closure without a name, or whose name is not a string, keeps "anonymous".
    if (SQ_SUCCEEDED(sq_getclosurename(v, closureIndex)) && SQ_SUCCEEDED(sq_getstring(v, -1, &text)) &&
        text != nullptr)
        name = text;
    SQFunctionInfo info{};
    // Source and line are appended only when the function info is available; a missing source
    // reads "unknown".
    if (SQ_SUCCEEDED(sq_getclosurefunctioninfo(v, closureIndex, &info)))
        name += std::string(" ") + (info.source != nullptr ? info.source : "unknown") + "(" +
                std::to_string(info.line) + ")";
    return name;
}

/// Starts a script thread for the calling script; its id, or 0 with the error text to raise. Whatever it
/// pushed on the calling VM and on the main VM is taken off again.
int startThreadRecord(HSQUIRRELVM v, bool global, const char*& error)
{
    Engine& owner = SystemPack::engine();
    // The coroutine is made on the main VM, not on the calling one, whichever thread calls.
    const HSQUIRRELVM vm = ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    // Both guards restore their stacks on every return, so the new coroutine pushed on the main VM
    // is popped again; the Thread record keeps it alive through its own reference.
    ScriptStackGuard mainGuard(vm);
    ScriptStackGuard callerGuard(v);

    HSQOBJECT environment;
    // Position 1 is the caller's `this`, which becomes the environment the closure runs with.
    if (top < 1 || SQ_FAILED(sq_getstackobj(v, 1, &environment)))
    {
        error = "Couldn't get environment from stack";
        return 0;
    }
    HSQOBJECT coroutine;
    if (sq_newthread(vm, CoroutineStackSize) == nullptr || SQ_FAILED(sq_getstackobj(vm, -1, &coroutine)))
    {
        error = "Couldn't get coroutine thread from stack";
        return 0;
    }
    std::vector<HSQOBJECT> arguments;
    // Every value after the closure, from position 3 up to the top, is passed on to the closure;
    // none gets a reference here.
    for (SQInteger i = 3; i <= top; ++i)
    {
        HSQOBJECT argument;
        if (SQ_FAILED(sq_getstackobj(v, i, &argument)))
        {
            error = "Couldn't get coroutine args from stack";
            return 0;
        }
        arguments.push_back(argument);
    }
    HSQOBJECT closure;
    if (!ScriptArgs::getClosure(v, 2, closure))
    {
        error = "Couldn't get coroutine thread from stack";
        return 0;
    }

    // `record` stays valid after the unique pointer is moved, since the engine then owns the same
    // object.
    auto thread = std::make_unique<Thread>(threadName(v, 2), global, vm, coroutine, environment, closure,
                                           std::move(arguments));
    Thread& record = *thread;
    const int id = record.getId();
    logTrace("start thread ({}): {}", id, record.getName());
    // The record is handed to the engine before the first call, so the engine already holds it
    // while the closure runs up to its first wait.
    owner.addThread(std::move(thread));
    if (!record.call())
    {
        error = "call failed";
        return 0;
    }
    return id;
}

SQInteger startThread(HSQUIRRELVM v, bool global)
{
    const char* error = nullptr;
    const int id = startThreadRecord(v, global, error);
    // The error text decides, not the id: any error set above is raised.
    if (error != nullptr)
        return sq_throwerror(v, error);
    sq_pushinteger(v, id);
    return 1;
}

} // namespace

SQInteger SystemPack::startthread(HSQUIRRELVM v)
{
    return startThread(v, false);
}

SQInteger SystemPack::startglobalthread(HSQUIRRELVM v)
{
    return startThread(v, true);
}

// Always answers 0; a null, a non-integer or an unknown id stops nothing, and only a non-integer
// is logged.
SQInteger SystemPack::stopthread(HSQUIRRELVM v)
{
    int id = 0;
    if (ScriptArgs::isNull(v, 2))
    {
        // nothing to stop
    }
    else if (!ScriptArgs::get(v, 2, id))
    {
        logTrace("Failed to stopthread: got {} instead", static_cast<int>(ScriptArgs::getType(v, 2)));
    }
    else if (ThreadBase* thread = ThreadBase::fromId(id))
    {
        logTrace("stopthread {}", id);
        thread->stop();
    }
    sq_pushinteger(v, 0);
    return 1;
}

SQInteger SystemPack::threadid(HSQUIRRELVM v)
{
    // The main VM has no record, so a call outside a script thread answers 0.
    const ThreadBase* thread = ThreadBase::fromVm(v);
    sq_pushinteger(v, thread != nullptr ? thread->getId() : 0);
    return 1;
}

SQInteger SystemPack::threadpauseable(HSQUIRRELVM v)
{
    int id = 0;
    if (!ScriptArgs::get(v, 2, id))
        return ScriptArgs::fail(v, "threadId");
    ThreadBase* thread = ThreadBase::fromId(id);
    // An unknown id returns at once, before the pauseable flag is read; any nonzero flag makes the
    // thread pauseable.
    if (thread == nullptr)
        return 0;
    int pauseable = 0;
    if (!ScriptArgs::get(v, 3, pauseable))
        return ScriptArgs::fail(v, "pauseable");
    thread->setPauseable(pauseable != 0);
    return 0;
}

} // namespace bk
