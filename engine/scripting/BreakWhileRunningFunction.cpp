/*
 * Waits for another script thread to finish, then resumes the waiting thread once.
 */
#include "scripting/BreakWhileRunningFunction.h"

#include "scripting/ThreadBase.h"

namespace bk {

void BreakWhileRunningFunction::operator()(const bkf::TimeSpan&)
{
    if (m_elapsed)
        return;
    // The watched thread is looked up by id at each step. No record, or a stopped one, ends the
    // wait.
    if (const ThreadBase* watched = ThreadBase::fromId(m_watchedThreadId); watched != nullptr && !watched->isStopped())
        return;
    m_elapsed = true;
    ThreadBase::resumeThread(m_threadId);
}

} // namespace bk
