#include "world/RoomTriggerThread.h"

#include "scripting/ScriptEngine.h"

#include <utility>

namespace bk {

RoomTriggerThread::RoomTriggerThread(HSQUIRRELVM vm, std::string name, HSQOBJECT thread)
    : m_vm(vm), m_name(std::move(name)), m_thread(thread)
{
    sq_addref(m_vm, &m_thread);
}

RoomTriggerThread::~RoomTriggerThread()
{
    // a VM closed first took every value with it
    if (ScriptEngine::m_vm == m_vm)
        sq_release(m_vm, &m_thread);
}

HSQUIRRELVM RoomTriggerThread::getThread() const
{
    return m_thread._unVal.pThread;
}

} // namespace bk
