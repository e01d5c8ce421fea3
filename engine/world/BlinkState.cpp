/*
 * Drives a costume's blink layer through a small state machine. setRate either arms it (state 0)
 * or switches it off (state -1). Each update adds the frame time, closes the eyes once a randomly
 * drawn interval has passed, opens them again after the fixed blink length and then draws the next
 * interval.
 */
#include "world/BlinkState.h"

#include "services/Locator.h"
#include "services/RandomNumberGenerator.h"
#include "world/Costume.h"

namespace bk {

namespace {

const bkf::TimeSpan BlinkLength = bkf::TimeSpan::milliseconds(200.0f);

// Without a registered random number generator the interval is always min, so blinks come at a
// steady rate.
float drawSeconds(float min, float max)
{
    auto* random = Locator<RandomNumberGenerator>::get();
    return random ? random->generateFloat(min, max) : min;
}

} // namespace

void BlinkState::setRate(float min, float max)
{
    // Both bounds must make a time span (a failure changes nothing), so every interval drawn between
    // them does too.
    static_cast<void>(bkf::TimeSpan::seconds(min));
    static_cast<void>(bkf::TimeSpan::seconds(max));
    m_min = min;
    m_max = max;
    // Blinking is off only when both bounds are exactly zero; for example (0, 3) still blinks
    // every 0 to 3 s.
    if (min != 0.0f || max != 0.0f) {
        m_state = 0;
        drawInterval();
    } else {
        m_state = -1;
    }
    m_elapsed = bkf::TimeSpan::Zero;
    m_costume.setLayerVisible("blink", false);
}

void BlinkState::drawInterval()
{
    m_interval = bkf::TimeSpan::seconds(drawSeconds(m_min, m_max));
}

void BlinkState::update(bkf::TimeSpan elapsed)
{
    switch (m_state) {
    case 0:
        m_elapsed += elapsed;
        // The test is strictly greater, and any time past the interval is dropped when m_elapsed
        // resets. With a 2 s interval the eyes close on the first frame that takes the total
        // beyond 2 s.
        if (m_elapsed > m_interval) {
            m_state = 1;
            m_costume.setLayerVisible("blink", true);
            m_elapsed = bkf::TimeSpan::Zero;
        }
        break;
    case 1:
        m_elapsed += elapsed;
        if (m_elapsed > BlinkLength) {
            m_costume.setLayerVisible("blink", false);
            drawInterval();
            m_elapsed = bkf::TimeSpan::Zero;
            m_state = 0;
        }
        break;
    default:
        break;
    }
}

} // namespace bk
