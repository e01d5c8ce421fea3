/*
 * Sums stepped time against a fixed duration.
 */
#include "core/TimeFunction.h"

namespace bk {

TimeFunction::TimeFunction(const bkf::TimeSpan& duration) : m_duration(duration) {}

bool TimeFunction::isElapsed()
{
    const bool finished = m_elapsed > m_duration;
    // m_done limits onElapsed to the first check that finds the time over; later checks still
    // return true.
    if (finished && !m_done)
    {
        m_done = true;
        onElapsed();
    }
    return finished;
}

void TimeFunction::operator()(const bkf::TimeSpan& elapsed)
{
    m_elapsed += elapsed;
}

void TimeFunction::onElapsed() {}

} // namespace bk
