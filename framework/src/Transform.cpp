/*
 * Holds a 2D position, origin, scale and rotation in degrees, and builds their combined matrix
 * lazily: setters only mark it dirty, and getTransform rebuilds it on demand. The free transform
 * functions apply such a matrix to points and rectangles. The matrix is indexed with the first
 * index as the output coordinate and index 2 as its translation. transform() reads it the same
 * way, so the two must stay in step.
 */
#include <bkf/Transform.h>

#include <algorithm>
#include <cmath>

namespace bkf {

void Transform::setPosition(const glm::vec2& position)
{
    m_position = position;
    m_dirty = true;
}

void Transform::setOrigin(const glm::vec2& origin)
{
    m_origin = origin;
    m_dirty = true;
}

void Transform::setScale(const glm::vec2& scale)
{
    m_scale = scale;
    m_dirty = true;
}

void Transform::setRotation(float degrees)
{
    m_rotation = degrees;
    m_dirty = true;
}

// Rebuilds only if a setter ran since the last call. The returned reference stays valid, but its
// contents change at the next rebuild.
const glm::mat3& Transform::getTransform() const
{
    if (m_dirty) {
        // Degrees to radians, for std::cos and std::sin.
        const float angle = m_rotation * 0.017453292f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        glm::mat3& m = m_transform;
        m[0][0] = m_scale.x * c;
        m[0][1] = -m_scale.y * s;
        // The translation moves the origin point onto the position. With origin (10,0), scale 1
        // and rotation 0, this is position.x - 10, so the point (10,0) maps to exactly position.x.
        m[0][2] = -m_origin.x * m[0][0] - m_origin.y * m[0][1] + m_position.x;
        m[1][0] = m_scale.x * s;
        m[1][1] = m_scale.y * c;
        m[1][2] = -m_origin.x * m[1][0] - m_origin.y * m[1][1] + m_position.y;
        m[2][0] = 0.0f;
        m[2][1] = 0.0f;
        m[2][2] = 1.0f;
        m_dirty = false;
    }
    return m_transform;
}

glm::vec2 transform(const glm::mat3& m, const glm::vec2& point)
{
    return {m[0][0] * point.x + m[0][1] * point.y + m[0][2], m[1][0] * point.x + m[1][1] * point.y + m[1][2]};
}

// Rotation can make any corner extreme, so all four are transformed and their min and max taken.
// Rotating (0,0)-(2,1) by 90 degrees gives corners (0,0), (0,2), (-1,2) and (-1,0), so the bounds
// are (-1,0)-(0,2).
Rect<float> transform(const glm::mat3& m, const Rect<float>& rect)
{
    const glm::vec2 corners[4] = {
        transform(m, rect.min),
        transform(m, {rect.max.x, rect.min.y}),
        transform(m, rect.max),
        transform(m, {rect.min.x, rect.max.y}),
    };
    // Seeding with a real corner avoids sentinel values.
    Rect<float> result{corners[0], corners[0]};
    for (const glm::vec2& corner : corners) {
        result.min.x = std::min(result.min.x, corner.x);
        result.min.y = std::min(result.min.y, corner.y);
        result.max.x = std::max(result.max.x, corner.x);
        result.max.y = std::max(result.max.y, corner.y);
    }
    return result;
}

} // namespace bkf
