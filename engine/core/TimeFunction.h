#pragma once

#include "core/Function.h"

namespace bk {

/// A function that lasts a fixed time: finished once the time stepped strictly exceeds its duration.
/// `onElapsed` runs once, at the first `isElapsed` that finds it finished.
class TimeFunction : public Function
{
public:
    explicit TimeFunction(const bkf::TimeSpan& duration);

    [[nodiscard]] bool isElapsed() override;
    void operator()(const bkf::TimeSpan& elapsed) override;
    ~TimeFunction() override = default;
    virtual void onElapsed();

    [[nodiscard]] bkf::TimeSpan getElapsed() const { return m_elapsed; }
    [[nodiscard]] bkf::TimeSpan getDuration() const { return m_duration; }

protected:
    bkf::TimeSpan m_elapsed;
    bkf::TimeSpan m_duration;
    bool m_done{false};
};

} // namespace bk
