/*
 * Maps an `Anchor` to a point on a rectangle's edge, corner or centre, with min.y as the top; for
 * bounds (0,0)-(10,4), BottomCenter gives (5,4).
 */
#include <bkf/Anchor.h>

namespace bkf {

glm::vec2 getAnchorPoint(const Rect<float>& bounds, Anchor anchor)
{
    const glm::vec2 middle = (bounds.min + bounds.max) * 0.5f;
    switch (anchor) {
    case Anchor::TopCenter:
        return {middle.x, bounds.min.y};
    case Anchor::TopRight:
        return {bounds.max.x, bounds.min.y};
    case Anchor::CenterLeft:
        return {bounds.min.x, middle.y};
    case Anchor::Center:
        return middle;
    case Anchor::CenterRight:
        return {bounds.max.x, middle.y};
    case Anchor::BottomLeft:
        return {bounds.min.x, bounds.max.y};
    case Anchor::BottomCenter:
        return {middle.x, bounds.max.y};
    case Anchor::BottomRight:
        return bounds.max;
    case Anchor::TopLeft:
    // Any value not listed falls back to the top-left corner.
    default:
        return bounds.min;
    }
}

} // namespace bkf
