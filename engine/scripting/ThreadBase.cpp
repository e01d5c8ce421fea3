#include "scripting/ThreadBase.h"

#include "services/Logger.h"
#include "services/EntityManager.h"
#include "services/Locator.h"

#include <stdexcept>

namespace bk {

namespace {

int newThreadId()
{
    auto* entities = Locator<EntityManager>::get();
    if (!entities)
        throw std::logic_error("a thread record needs the entity manager");
    return entities->newThreadId();
}

} // namespace

ThreadBase::ThreadBase() : ScriptObject(newThreadId()) {}

ThreadBase::~ThreadBase()
{
    logTrace("stop thread {}", getId());
}

bool ThreadBase::isStopped() const
{
    return m_stopped || sq_getvmstate(getThread()) == SQ_VMSTATE_IDLE;
}

bool ThreadBase::isSuspended() const
{
    return m_suspended || sq_getvmstate(getThread()) != SQ_VMSTATE_RUNNING;
}

bool ThreadBase::suspend()
{
    const HSQUIRRELVM vm = getThread();
    // a running coroutine is asked even when the flag is set: the flag may be left from a suspension
    // the VM never performed
    if (sq_getvmstate(vm) != SQ_VMSTATE_RUNNING)
        return true;
    // the suspend code is negative too: only it means yes
    if (sq_suspendvm(vm) != SQ_SUSPEND_FLAG)
        return false;
    m_suspended = true;
    return true;
}

bool ThreadBase::pause()
{
    if (!m_pauseable)
        return false;
    const HSQUIRRELVM vm = getThread();
    if (!m_suspended && sq_getvmstate(vm) == SQ_VMSTATE_RUNNING && suspend())
        m_pausedByPause = true;
    return true;
}

void ThreadBase::resume()
{
    if (m_stopped)
        return;
    const HSQUIRRELVM vm = getThread();
    // cleared first: the coroutine may suspend again before the wake-up returns
    m_suspended = false;
    if (sq_getvmstate(vm) == SQ_VMSTATE_SUSPENDED)
        sq_wakeupvm(vm, SQFalse, SQFalse, SQTrue, SQFalse);
}

ThreadBase* ThreadBase::fromId(int id)
{
    const auto* entities = Locator<EntityManager>::get();
    return entities != nullptr ? entities->getThreadFromId(id) : nullptr;
}

ThreadBase* ThreadBase::fromVm(HSQUIRRELVM vm)
{
    const auto* entities = Locator<EntityManager>::get();
    return entities != nullptr ? entities->getThreadFromVm(vm) : nullptr;
}

void ThreadBase::resumeThread(int id)
{
    if (ThreadBase* thread = fromId(id))
        thread->resume();
}

void ThreadBase::endPause()
{
    if (!m_pausedByPause)
        return;
    m_pausedByPause = false;
    resume();
}

} // namespace bk
