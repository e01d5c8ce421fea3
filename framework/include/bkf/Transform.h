#pragma once

#include <bkf/Rect.h>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

namespace bkf {

/// Places a drawable: translate by -origin, scale, rotate (degrees, from +x toward +y), translate by
/// the position. The matrix (layout as described in View.h) is cached and rebuilt on the first read
/// after a change.
class Transform
{
public:
    Transform() = default;

    void setPosition(const glm::vec2& position);
    const glm::vec2& getPosition() const { return m_position; }
    void setOrigin(const glm::vec2& origin);
    const glm::vec2& getOrigin() const { return m_origin; }
    void setScale(const glm::vec2& scale);
    const glm::vec2& getScale() const { return m_scale; }
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    const glm::mat3& getTransform() const;

private:
    mutable glm::mat3 m_transform{1.0f};
    mutable bool m_dirty{false};
    glm::vec2 m_origin{0.0f, 0.0f};
    glm::vec2 m_position{0.0f, 0.0f};
    glm::vec2 m_scale{1.0f, 1.0f};
    float m_rotation{0.0f};
};

/// (m0·x + m1·y + m2, m3·x + m4·y + m5).
glm::vec2 transform(const glm::mat3& m, const glm::vec2& point);
/// The bounding box of the rectangle's four transformed corners.
Rect<float> transform(const glm::mat3& m, const Rect<float>& rect);

} // namespace bkf
