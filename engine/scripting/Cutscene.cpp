/*
 * Runs a cutscene as a state machine that advances one step per engine update. The constructor
 * saves the input state and pins the coroutine, closures and environment on the main VM. The steps
 * are Start, which runs the closure on the coroutine; CheckEnd, which waits until the coroutine no
 * longer suspends; an optional Override branch, which runs the override closure on the same
 * coroutine; and End, which gives the input back, calls the script hook, resumes the parent thread
 * by id and stops.
 */
#include "scripting/Cutscene.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "services/Logger.h"

#include <memory>

namespace bk {

namespace {

/// Stack size of a cutscene's coroutine.
constexpr SQInteger CoroutineStackSize = 1024;

} // namespace

Cutscene::Cutscene(Engine& engine, HSQUIRRELVM parentVm, HSQOBJECT thread, HSQOBJECT closure,
                   HSQOBJECT closureOverride, HSQOBJECT environment)
    : m_engine(engine), m_parentVm(parentVm), m_thread(thread), m_closure(closure),
      m_closureOverride(closureOverride), m_environment(environment),
      m_hasOverride(sq_type(closureOverride) != OT_NULL)
{
    // the parent is kept by id: a coroutine freed meanwhile may lend its address to another thread
    if (const ThreadBase* parent = ThreadBase::fromVm(parentVm))
        m_parentId = parent->getId();
    // Saved before input and verbs are switched off, so endCutscene can restore exactly this
    // state.
    m_inputState = engine.getInputState();
    logTrace("Cutscene with inputState {}", m_inputState);
    engine.setInputActive(false);
    engine.setInputVerbs(false);
    // The four handles are referenced on the main VM, so they stay alive after start() pops the
    // new thread from the caller's stack. The destructor releases the same four.
    const HSQUIRRELVM vm = ScriptEngine::m_vm;
    sq_addref(vm, &m_thread);
    sq_addref(vm, &m_closure);
    sq_addref(vm, &m_closureOverride);
    sq_addref(vm, &m_environment);
}

Cutscene::~Cutscene()
{
    const HSQUIRRELVM vm = ScriptEngine::m_vm;
    // With the script VM already closed, there is nothing to release them on.
    if (vm == nullptr)
        return;
    sq_release(vm, &m_thread);
    sq_release(vm, &m_closure);
    sq_release(vm, &m_closureOverride);
    sq_release(vm, &m_environment);
}

SQInteger Cutscene::start(Engine& engine, HSQUIRRELVM v, HSQOBJECT closure, HSQOBJECT closureOverride,
                          HSQOBJECT environment)
{
    // Every exit restores this stack top, which also pops the thread that sq_newthread pushed.
    const SQInteger top = sq_gettop(v);
    HSQOBJECT thread;
    if (sq_newthread(v, CoroutineStackSize) == nullptr || SQ_FAILED(sq_getstackobj(v, -1, &thread)))
    {
        sq_settop(v, top);
        return sq_throwerror(v, "Couldn't get coroutine thread from stack");
    }
    // the caller waits: asked before anything starts, so that a refusal leaves nothing behind
    ThreadBase* caller = ThreadBase::fromVm(v);
    // Suspension is asked for before the cutscene is handed to the engine, so a refusal leaves no
    // cutscene behind and input untouched.
    if (caller != nullptr && !caller->suspend())
    {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    // The engine takes ownership. The constructor's addref on the thread runs here, before
    // sq_settop drops the stack's hold on it.
    engine.cutscene(std::make_unique<Cutscene>(engine, v, thread, closure, closureOverride, environment));
    sq_settop(v, top);
    // The suspend flag makes the calling script thread pause until endCutscene resumes it by its
    // id.
    return caller != nullptr ? SQ_SUSPEND_FLAG : 0;
}

HSQUIRRELVM Cutscene::getThread() const
{
    // Reads the VM pointer straight out of the handle, without a stack operation.
    return m_thread._unVal.pThread;
}

void Cutscene::operator()(const bkf::TimeSpan&)
{
    switch (m_state)
    {
    case CutsceneState::Start:
        logTrace("startCutscene");
        startCutscene();
        break;
    case CutsceneState::CheckEnd:
        checkEndCutscene();
        break;
    case CutsceneState::Override:
        logTrace("doCutsceneOverride");
        doCutsceneOverride();
        break;
    case CutsceneState::CheckEndOverride:
        logTrace("checkEndCutsceneOverride");
        checkEndCutsceneOverride();
        break;
    case CutsceneState::End:
        logTrace("endCutscene");
        endCutscene();
        break;
    case CutsceneState::Ended:
        break;
    }
}

void Cutscene::cutsceneOverride()
{
    // A skip is taken only while the main closure runs. Requests during the override, or after the
    // end, are ignored.
    if (m_hasOverride && m_state == CutsceneState::CheckEnd)
        m_state = CutsceneState::Override;
}

bool Cutscene::callOnCoroutine(const HSQOBJECT& closure)
{
    const HSQUIRRELVM v = getThread();
    const SQInteger top = sq_gettop(v);
    sq_pushobject(v, closure);
    sq_pushobject(v, m_environment);
    // One parameter, the environment as `this`; no return value is kept, and errors are raised. On
    // success the stack is left as the call left it.
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)))
    {
        sq_settop(v, top);
        return false;
    }
    return true;
}

bool Cutscene::isCoroutineDone() const
{
    return isStopFlagSet() || sq_getvmstate(getThread()) != SQ_VMSTATE_SUSPENDED;
}

void Cutscene::startCutscene()
{
    // The state moves on before the call, so a failed call still reaches CheckEnd. There the
    // coroutine is found not suspended, and the cutscene ends at the next step.
    m_state = CutsceneState::CheckEnd;
    logTrace("start cutscene: {}", getId());
    if (!callOnCoroutine(m_closure))
        logError("Couldn't call cutscene");
}

void Cutscene::checkEndCutscene()
{
    if (!isCoroutineDone())
        return;
    m_state = CutsceneState::End;
    logTrace("end cutscene: {}", getId());
}

void Cutscene::doCutsceneOverride()
{
    if (!m_hasOverride)
    {
        // Reached only if the state is set to Override without an override closure; the cutscene
        // then ends directly.
        m_state = CutsceneState::End;
        return;
    }
    m_state = CutsceneState::CheckEndOverride;
    logTrace("start cutsceneOverride: {}", getId());
    if (!callOnCoroutine(m_closureOverride))
        logError("Couldn't call cutsceneOverride");
}

void Cutscene::checkEndCutsceneOverride()
{
    if (!isCoroutineDone())
        return;
    m_state = CutsceneState::End;
    logTrace("end checkEndCutsceneOverride: {}", getId());
}

void Cutscene::endCutscene()
{
    m_state = CutsceneState::Ended;
    logTrace("End cutscene {} with inputState {}", getId(), m_inputState);
    // The order is input back, then the script hook, then the parent resumed; `stop()` comes last,
    // after the resume.
    m_engine.giveInputBack(m_inputState);
    ScriptEngine::call("onCutsceneEnded");
    if (m_parentId != 0)
        resumeThread(m_parentId);
    stop();
}

} // namespace bk
