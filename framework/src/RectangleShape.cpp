/*
 * A rectangle shape whose four corners are the origin, (w,0), (w,h) and (0,h); its geometry and
 * local bounds are rebuilt whenever the size changes.
 */
#include <bkf/RectangleShape.h>

namespace bkf {

RectangleShape::RectangleShape(const glm::vec2& size) : m_size(size)
{
    updateGeometry();
    updateBounds(Rect<float>({0.0f, 0.0f}, m_size));
}

RectangleShape::RectangleShape(const Rect<float>& rect) : RectangleShape(rect.getSize())
{
    // The rectangle's corner is applied through the transform's position, not baked into the
    // points, which always start at the origin.
    getTransform().setPosition(rect.min);
}

void RectangleShape::setSize(const glm::vec2& size)
{
    // An unchanged size skips rebuilding the geometry.
    if (size == m_size)
        return;
    m_size = size;
    updateGeometry();
    updateBounds(Rect<float>({0.0f, 0.0f}, m_size));
}

glm::vec2 RectangleShape::getPoint(std::size_t index) const
{
    switch (index) {
    case 1:
        return {m_size.x, 0.0f};
    case 2:
        return m_size;
    case 3:
        return {0.0f, m_size.y};
    // Index 0 and any index past 3 give the origin.
    default:
        return {0.0f, 0.0f};
    }
}

} // namespace bkf
