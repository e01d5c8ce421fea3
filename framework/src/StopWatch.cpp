#include <bkf/StopWatch.h>

#include <SDL.h>

#include <utility>

namespace bkf {

namespace {

StopWatch::Clock& installedClock()
{
    static StopWatch::Clock clock;
    return clock;
}

} // namespace

TimeSpan StopWatch::now()
{
    if (const Clock& clock = installedClock())
        return clock();
    // A 64-bit count of milliseconds does not wrap and converts to ticks without loss
    // for the next 29 million years.
    return TimeSpan(static_cast<std::int64_t>(SDL_GetTicks64()) * TimeSpan::TicksPerMillisecond);
}

void StopWatch::setClock(Clock clock)
{
    installedClock() = std::move(clock);
}

StopWatch::StopWatch() : m_start(now()) {}

TimeSpan StopWatch::getElapsedTime() const
{
    return now() - m_start;
}

TimeSpan StopWatch::restart()
{
    const TimeSpan current = now();
    const TimeSpan elapsed = current - m_start;
    m_start = current;
    return elapsed;
}

} // namespace bkf
