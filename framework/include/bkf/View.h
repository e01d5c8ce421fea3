#pragma once

#include <bkf/Rect.h>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

namespace bkf {

/// The 2-D camera: the rectangle of the world that is shown (centre and size, rotated by an angle in
/// radians) and the part of the render target it is drawn into (normalised, y downward).
///
/// Matrices are nine floats m0..m8 in glm's storage order (m[0][0] = m0, m[0][1] = m1, m[0][2] = m2,
/// m[1][0] = m3, ...), mapping x' = m0·x + m1·y + m2 and y' = m3·x + m4·y + m5; use `bkf::transform`
/// (Transform.h) to apply one to a point.
class View
{
public:
    /// Shows (-500, -500)-(500, 500) over the whole target.
    View() = default;
    explicit View(const Rect<float>& rect);
    View(const glm::vec2& center, const glm::vec2& size);

    void setCenter(const glm::vec2& center) { m_center = center; }
    const glm::vec2& getCenter() const { return m_center; }
    void setSize(const glm::vec2& size) { m_size = size; }
    const glm::vec2& getSize() const { return m_size; }
    void setRotation(float radians) { m_rotation = radians; }
    float getRotation() const { return m_rotation; }
    void setViewport(const Rect<float>& viewport) { m_viewport = viewport; }
    const Rect<float>& getViewport() const { return m_viewport; }

    /// The shown rectangle without its rotation.
    Rect<float> getBounds() const;

    /// Shows `rect`; rotation and viewport stay.
    void reset(const Rect<float>& rect);
    void rotate(float radians) { m_rotation += radians; }
    void move(const glm::vec2& offset) { m_center += offset; }
    void zoom(float factor) { m_size *= factor; }
    /// Zooms about `point`: the world point under `point` stays where it is on the target.
    void zoom(float factor, const glm::vec2& point);

    /// World coordinates to the clip range -1..1 (y upward in clip space).
    glm::mat3 getTransform() const;
    glm::mat3 getInverseTransform() const;

private:
    glm::vec2 m_center{0.0f, 0.0f};
    glm::vec2 m_size{1000.0f, 1000.0f};
    float m_rotation{0.0f};
    Rect<float> m_viewport{{0.0f, 0.0f}, {1.0f, 1.0f}};
};

} // namespace bkf
