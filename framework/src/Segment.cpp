/*
 * Keeps a segment's end points, its bounding box and its line a*x + b*y + c = 0, scaled so that
 * (a, b) has unit length. For example, (0,0) to (3,4) gives a = -0.8, b = 0.6, c = 0. A
 * zero-length segment is left unscaled.
 */
#include <bkf/Segment.h>

#include <algorithm>
#include <cmath>

namespace bkf {

Segment::Segment(const glm::vec2& s, const glm::vec2& e)
    : start(s), end(e), minX(std::min(s.x, e.x)), maxX(std::max(s.x, e.x)), minY(std::min(s.y, e.y)),
      maxY(std::max(s.y, e.y)), a(s.y - e.y), b(e.x - s.x), c(-a * s.x - s.y * b)
{
    normalize();
}

float Segment::normalize()
{
    const float length = std::sqrt(a * a + b * b);
    if (length > 1e-9f) {
        a /= length;
        b /= length;
        c /= length;
    }
    return length;
}

} // namespace bkf
