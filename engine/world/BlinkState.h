#pragma once

#include <bkf/TimeSpan.h>

namespace bk {

class Costume;

/// Closes a costume's eyes (its "blink" layer) for just over 0.2 s at random intervals.
class BlinkState
{
public:
    explicit BlinkState(Costume& costume) : m_costume(costume) {}

    /// Blinks every min to max seconds (drawn anew after each blink); both 0 stops blinking. Either
    /// way the eyes are open afterwards.
    void setRate(float min, float max);
    void update(bkf::TimeSpan elapsed);

    [[nodiscard]] float getMin() const { return m_min; }
    [[nodiscard]] float getMax() const { return m_max; }
    /// -1 off, 0 eyes open, 1 eyes closed.
    [[nodiscard]] int getState() const { return m_state; }

private:
    void drawInterval();

    Costume& m_costume;
    float m_min{0.0f};
    float m_max{0.0f};
    bkf::TimeSpan m_interval;
    int m_state{-1};
    bkf::TimeSpan m_elapsed;
};

} // namespace bk
