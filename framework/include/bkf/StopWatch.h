#pragma once

#include <bkf/TimeSpan.h>

#include <functional>

namespace bkf {

/// Measures real time from SDL's millisecond counter, or from the clock a program or a test installs.
class StopWatch
{
public:
    /// Reads the current time.
    using Clock = std::function<TimeSpan()>;

    StopWatch();

    TimeSpan getElapsedTime() const;
    /// Makes now the new start and returns the time elapsed until now.
    TimeSpan restart();

    /// The current time: the installed clock's, else SDL's 64-bit millisecond counter, exactly in ticks.
    static TimeSpan now();

    /// Replaces the clock that every stop watch (and the application loop's default clock) reads; an
    /// empty function restores SDL's counter. Tests install a clock they advance by hand.
    static void setClock(Clock clock);

private:
    TimeSpan m_start;
};

} // namespace bkf
