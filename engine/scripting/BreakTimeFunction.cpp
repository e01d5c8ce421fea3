/*
 * Waits a span of game time, then resumes the script thread by its id.
 */
#include "scripting/BreakTimeFunction.h"

#include "scripting/ThreadBase.h"

namespace bk {

void BreakTimeFunction::operator()(const bkf::TimeSpan& elapsed)
{
    if (m_done)
        return;
    // The base advances the elapsed time; the resume follows at the same step, once the base
    // reports the span as passed.
    TimeFunction::operator()(elapsed);
    if (isElapsed())
        ThreadBase::resumeThread(m_threadId);
}

} // namespace bk
