#pragma once

#include "core/TimeFunction.h"
#include "world/InterpolationCurve.h"

#include <bkf/TimeSpan.h>

#include <functional>
#include <utility>

namespace bk {

/// Moves a property (read through a getter, written through a setter) from its value when the
/// function is made to a destination over a duration, along an easing curve. Each step applies the
/// value the previous step computed, so values arrive one frame late; the destination is applied
/// exactly when the time is up. With a looping method it runs back and forth until it is stopped.
template <typename T>
class ChangeProperty : public TimeFunction
{
public:
    ChangeProperty(std::function<T()> getter, std::function<void(const T&)> setter, const T& destination,
                   const bkf::TimeSpan& duration, InterpolationMethod method)
        : TimeFunction(duration), m_getter(std::move(getter)), m_setter(std::move(setter)),
          m_destination(destination), m_start(m_getter()), m_delta(m_destination - m_start), m_current(m_start),
          m_curve(getInterpolationCurve(method)), m_looping(isLooping(method))
    {
    }

    bool isElapsed() override { return !m_looping && TimeFunction::isElapsed(); }

    void operator()(const bkf::TimeSpan& elapsed) override
    {
        TimeFunction::operator()(elapsed);
        m_setter(m_current);
        if (isElapsed())
            return;

        const float durationSeconds = getDuration().getTotalSeconds();
        const float elapsedSeconds = getElapsed().getTotalSeconds();
        // a zero duration is over at once (and would divide by zero)
        const float t = durationSeconds == 0.0f ? 1.0f : elapsedSeconds / durationSeconds;
        const float f = m_forward ? m_curve(t) : 1.0f - m_curve(t);
        m_current = m_start + f * m_delta;

        if (m_looping && getElapsed() >= getDuration()) {
            m_elapsed = bkf::TimeSpan::seconds(elapsedSeconds - durationSeconds);
            m_forward = !m_forward;
        }
    }

protected:
    void onElapsed() override { m_setter(m_destination); }

private:
    std::function<T()> m_getter;
    std::function<void(const T&)> m_setter;
    T m_destination;
    T m_start;
    T m_delta;
    T m_current;
    InterpolationCurve m_curve;
    bool m_looping;
    bool m_forward{true};
};

} // namespace bk
