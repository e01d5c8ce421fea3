/*
 * Fades a room's overlay colour between two colours as a time function.
 */
#include "scripting/ChangeColor.h"

#include "core/Interpolations.h"
#include "world/Room.h"

namespace bk {

// The delta is computed once, so each step needs only start + delta * f.
ChangeColor::ChangeColor(Room* room, const bkf::TimeSpan& duration, const bkf::Color& start, const bkf::Color& end)
    : TimeFunction(duration), m_pRoom(room), m_interpolation(Interpolations::linear),
      m_delta{end.r - start.r, end.g - start.g, end.b - start.b, end.a - start.a}, m_start(start), m_end(end),
      m_current(start)
{
}

ChangeColor::~ChangeColor() = default;

bool ChangeColor::isElapsed()
{
    // While m_repeat is set, the function never reports elapsed, however much time has passed.
    return !m_repeat && TimeFunction::isElapsed();
}

void ChangeColor::operator()(const bkf::TimeSpan& elapsed)
{
    TimeFunction::operator()(elapsed);
    m_pRoom->setOverlayColor(m_current);
    if (!m_repeat && isElapsed())
        return;
    const float duration = m_duration.getTotalSeconds();
    // For example, if the interpolation of t gives 0.5, a start red of 0.2 and an end red of 0.6
    // give a red of 0.4 for the next step.
    const float t = duration == 0.0f ? 1.0f : m_elapsed.getTotalSeconds() / duration; // a zero duration ends at once
    const float f = m_interpolation(t);
    m_current = bkf::Color{m_start.r + m_delta.r * f, m_start.g + m_delta.g * f, m_start.b + m_delta.b * f,
                           m_start.a + m_delta.a * f};
}

// Sets the end colour exactly, whatever the last interpolated value was.
void ChangeColor::onElapsed()
{
    m_pRoom->setOverlayColor(m_end);
}

} // namespace bk
