/*
 * Builds a circle approximated by `m_pointCount` points inside the box from (0,0) to (2r, 2r).
 * Changing the radius or point count regenerates geometry through `updateGeometry`, which reads
 * `getPoint`.
 */
#include <bkf/CircleShape.h>

#include <cmath>

namespace bkf {

CircleShape::CircleShape(float radius, std::size_t pointCount) : m_radius(radius), m_pointCount(pointCount)
{
    updateGeometry();
    updateBounds(Rect<float>({0.0f, 0.0f}, {2.0f * m_radius, 2.0f * m_radius}));
}

void CircleShape::setRadius(float radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    updateGeometry();
    updateBounds(Rect<float>({0.0f, 0.0f}, {2.0f * m_radius, 2.0f * m_radius}));
}

void CircleShape::setPointCount(std::size_t count)
{
    if (count == m_pointCount)
        return;
    m_pointCount = count;
    // Bounds stay the same, since they depend only on the radius.
    updateGeometry();
}

glm::vec2 CircleShape::getPoint(std::size_t index) const
{
    constexpr double pi = 3.141592653589793;
    const float twice = static_cast<float>(index) * 2.0f;
    // The angle is 2π·index/count − π/2, so point 0 sits at the top centre; for r = 10 and 4
    // points, point 1 has angle 0 and lands at (20, 10).
    const auto angle = static_cast<float>(static_cast<double>(twice) * pi / static_cast<double>(m_pointCount) - pi / 2.0);
    return {m_radius * std::cos(angle) + m_radius, m_radius * std::sin(angle) + m_radius};
}

} // namespace bkf
