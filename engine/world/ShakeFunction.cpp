/*
 * Each frame passes the setter an offset that circles with radius amount, with x shifted by 0.3
 * radians so the path is an ellipse.
 */
#include "world/ShakeFunction.h"

#include <bkf/TimeSpan.h>

#include <cmath>
#include <utility>

namespace bk {

ShakeFunction::ShakeFunction(std::function<void(const glm::vec2&)> setter, float amount)
    : m_setter(std::move(setter)), m_amount(amount)
{
}

void ShakeFunction::operator()(const bkf::TimeSpan& elapsed)
{
    // The angle grows without bound; at 20 radians per second one turn takes about 0.31 s.
    m_angle += 20.0f * elapsed.getTotalSeconds();
    m_setter({std::cos(m_angle + 0.3f) * m_amount, std::sin(m_angle) * m_amount});
}

} // namespace bk
