/*
 * Swings a value as the sine of an ever-growing angle and hands it to the setter each frame.
 */
#include "world/JiggleFunction.h"

#include <bkf/TimeSpan.h>

#include <cmath>
#include <utility>

namespace bk {

JiggleFunction::JiggleFunction(std::function<void(float)> setter, float amount)
    : m_setter(std::move(setter)), m_amount(amount)
{
}

void JiggleFunction::operator()(const bkf::TimeSpan& elapsed)
{
    // The angle grows by 20 radians per second, so one full swing takes about 0.31 s and the value
    // stays within ±amount.
    m_angle += 20.0f * elapsed.getTotalSeconds();
    m_setter(std::sin(m_angle) * m_amount);
}

} // namespace bk
