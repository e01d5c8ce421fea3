// The cutscene record's least body: it keeps the coroutine it was given and ends when that stops.
#include "scripting/Cutscene.h"

namespace bk {
namespace {

HSQUIRRELVM threadOf(HSQOBJECT thread)
{
    return sq_type(thread) == OT_THREAD ? thread._unVal.pThread : nullptr;
}

} // namespace

Cutscene::Cutscene(Engine&, HSQUIRRELVM, HSQOBJECT thread, HSQOBJECT, HSQOBJECT, HSQOBJECT) : m_thread(thread) {}

Cutscene::~Cutscene() = default;

HSQUIRRELVM Cutscene::getThread() const
{
    return threadOf(m_thread);
}

std::string Cutscene::getName() const
{
    return "cutscene";
}

bool Cutscene::isStopped() const
{
    return ThreadBase::isStopped();
}

bool Cutscene::isElapsed()
{
    return isStopped();
}

void Cutscene::operator()(const bkf::TimeSpan&) {}

void Cutscene::cutsceneOverride() {}

bool Cutscene::hasOverride() const
{
    return false;
}

} // namespace bk
