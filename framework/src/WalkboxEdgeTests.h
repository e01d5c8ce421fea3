#pragma once

#include <glm/vec2.hpp>

#include <cmath>

namespace bkf::detail {

// The two per-edge steps of the point-in-polygon test, shared by `Walkbox::inside` and the path
// finder's indexed version so that both agree to the bit.

/// Whether the point lies on the edge, within a tolerance: the sum of its distances to the ends
/// barely exceeds the edge's length. The zone reaches at most 0.5 beyond the edge's bounds.
inline bool isOnEdge(const glm::vec2& point, const glm::vec2& oldVertex, const glm::vec2& newVertex)
{
    const double d1x = static_cast<double>(point.x) - oldVertex.x;
    const double d1y = static_cast<double>(point.y) - oldVertex.y;
    const double d2x = static_cast<double>(point.x) - newVertex.x;
    const double d2y = static_cast<double>(point.y) - newVertex.y;
    const double ex = static_cast<double>(newVertex.x) - oldVertex.x;
    const double ey = static_cast<double>(newVertex.y) - oldVertex.y;
    const double d1 = d1x * d1x + d1y * d1y;
    const double d2 = d2x * d2x + d2y * d2y;
    const double length2 = ex * ex + ey * ey;
    return 2.0 * std::sqrt(d1 * d2) + d1 + d2 - length2 < 1.0;
}

/// Whether the edge crosses the vertical ray from the point toward larger y (half-open in x).
inline bool crossesRay(const glm::vec2& point, const glm::vec2& oldVertex, const glm::vec2& newVertex)
{
    glm::vec2 p1 = newVertex;
    glm::vec2 p2 = oldVertex;
    if (oldVertex.x < newVertex.x) {
        p1 = oldVertex;
        p2 = newVertex;
    }
    return p1.x < point.x && point.x <= p2.x && (p2.y - p1.y) * (point.x - p1.x) > (point.y - p1.y) * (p2.x - p1.x);
}

} // namespace bkf::detail
