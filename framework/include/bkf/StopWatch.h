#pragma once

#include <bkf/TimeSpan.h>

namespace bkf {

/// Measures real time from SDL's millisecond counter.
class StopWatch
{
public:
    StopWatch();

    TimeSpan getElapsedTime() const;
    /// Makes now the new start and returns the time elapsed until now.
    TimeSpan restart();

    /// The current time of SDL's 64-bit millisecond counter, exactly in ticks.
    static TimeSpan now();

private:
    TimeSpan m_start;
};

} // namespace bkf
