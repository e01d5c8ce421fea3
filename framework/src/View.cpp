/*
 * A 2D camera defined by center, size and rotation. getTransform maps world coordinates into -1..1
 * on both axes, with y flipped so that larger world y appears lower. The inverse maps those
 * coordinates back into the world.
 */
#include <bkf/View.h>

#include <glm/matrix.hpp>

#include <cmath>

namespace bkf {

View::View(const Rect<float>& rect)
{
    reset(rect);
}

View::View(const glm::vec2& center, const glm::vec2& size) : m_center(center), m_size(size) {}

Rect<float> View::getBounds() const
{
    const glm::vec2 half = m_size / 2.0f;
    return {m_center - half, m_center + half};
}

void View::reset(const Rect<float>& rect)
{
    // The center is the midpoint; a max below min gives a negative size.
    m_center = rect.min + (rect.max - rect.min) * 0.5f;
    m_size = rect.max - rect.min;
}

void View::zoom(float factor, const glm::vec2& point)
{
    // Keeps point fixed on screen. With center 0, point 10 and factor 0.5, the center moves to 5
    // and the size halves, so point stays at the same fraction of the view.
    m_center += (point - m_center) * (1.0f - factor);
    m_size *= factor;
}

glm::mat3 View::getTransform() const
{
    // m_rotation goes straight into cos and sin, so here it is in radians, unlike Transform's
    // degrees.
    const float c = std::cos(m_rotation);
    const float s = std::sin(m_rotation);
    const float w = m_size.x;
    const float h = m_size.y;
    glm::mat3 m{1.0f};
    m[0][0] = 2.0f * c / w;
    m[0][1] = 2.0f * s / w;
    // Chosen so m_center maps to 0. With rotation 0, x becomes 2(x - cx)/w.
    m[0][2] = -2.0f * (m_center.x * c + m_center.y * s) / w;
    m[1][0] = 2.0f * s / h;
    m[1][1] = -2.0f * c / h;
    m[1][2] = -2.0f * (m_center.x * s - m_center.y * c) / h;
    m[2][0] = 0.0f;
    m[2][1] = 0.0f;
    m[2][2] = 1.0f;
    return m;
}

glm::mat3 View::getInverseTransform() const
{
    return glm::inverse(getTransform());
}

} // namespace bkf
