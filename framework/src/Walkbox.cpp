/*
 * A polygon of integer vertices, used as a walkable area. It tests points with an even-odd ray
 * count, finds the closest point on its outline, and classifies concave vertices by its winding
 * flag. merge combines walkboxes with the Clipper library and returns outer outlines marked
 * enabled and holes marked disabled, all wound the same way.
 */
#include <bkf/Walkbox.h>

#include "WalkboxEdgeTests.h"

#include <clipper.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>

namespace bkf {

namespace {

ClipperLib::Path toPath(const std::vector<glm::ivec2>& vertices)
{
    ClipperLib::Path path;
    path.reserve(vertices.size());
    for (const auto& v : vertices)
        path.emplace_back(v.x, v.y);
    return path;
}

// Each result is marked counterclockwise; the enabled flag records whether it is an outer outline.
Walkbox toWalkbox(const ClipperLib::Path& path, bool outer)
{
    std::vector<glm::ivec2> vertices;
    vertices.reserve(path.size());
    for (const auto& p : path)
        vertices.emplace_back(static_cast<int>(p.X), static_cast<int>(p.Y));
    Walkbox walkbox(std::move(vertices));
    walkbox.setCounterClockwise(true);
    walkbox.setEnabled(outer);
    return walkbox;
}

} // namespace

Walkbox::Walkbox(std::vector<glm::ivec2> vertices) : m_vertices(std::move(vertices)) {}

// Fewer than 3 vertices enclose nothing. A point on any edge returns onEdgeResult at once;
// otherwise the crossing parity decides.
bool Walkbox::inside(const glm::vec2& point, bool onEdgeResult) const
{
    const std::size_t n = m_vertices.size();
    if (n < 3)
        return false;

    bool result = false;
    // Starting from the last vertex includes the closing edge from the last vertex to the first.
    glm::vec2 oldVertex = m_vertices[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 newVertex = m_vertices[i];
        if (detail::isOnEdge(point, oldVertex, newVertex))
            return onEdgeResult;
        if (detail::crossesRay(point, oldVertex, newVertex))
            result = !result;
        oldVertex = newVertex;
    }
    return result;
}

// Projects onto the segment and clamps the parameter t to [0,1]. For a=(0,0) and b=(10,0): point
// (5,3) has t 0.5 and distance 3, while (-4,3) has t below 0 and distance 5 to a.
float Walkbox::distanceToSegment(const glm::vec2& point, const glm::vec2& a, const glm::vec2& b)
{
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    if (length2 == 0.0f)
        return glm::distance(point, a);
    const float t = glm::dot(point - a, ab) / length2;
    if (t < 0.0f)
        return glm::distance(point, a);
    if (t > 1.0f)
        return glm::distance(point, b);
    return glm::distance(point, a + t * ab);
}

// Ties keep the first edge, since the comparison is strict. A single vertex yields a zero-length
// segment and returns that vertex. The projection is then recomputed for the winning edge the same
// way distanceToSegment does it.
glm::vec2 Walkbox::getClosestPointOnEdge(const glm::vec2& point) const
{
    const std::size_t n = m_vertices.size();
    if (n == 0)
        return point;

    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const float distance = distanceToSegment(point, m_vertices[i], m_vertices[(i + 1) % n]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }

    const glm::vec2 a = m_vertices[best];
    const glm::vec2 b = m_vertices[(best + 1) % n];
    const glm::vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    if (length2 == 0.0f)
        return a;
    const float t = glm::dot(point - a, ab) / length2;
    if (t < 0.0f)
        return a;
    if (t > 1.0f)
        return b;
    return a + t * ab;
}

// Uses the sign of the cross product of the incoming and outgoing edges. prev (0,0), cur (10,0),
// next (10,10) gives 100, which is not concave for a counterclockwise box. For a clockwise box the
// test flips, and a zero result (collinear) counts as concave. Out-of-range indices return false.
bool Walkbox::isVertexConcave(int vertex) const
{
    const int n = static_cast<int>(m_vertices.size());
    if (vertex < 0 || vertex >= n)
        return false;
    const glm::ivec2 prev = m_vertices[vertex == 0 ? n - 1 : vertex - 1];
    const glm::ivec2 cur = m_vertices[vertex];
    const glm::ivec2 next = m_vertices[(vertex + 1) % n];
    // Differences in 64 bits: those of far-apart int coordinates do not fit an int.
    const auto difference = [](int to, int from) {
        return static_cast<float>(static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from));
    };
    const float cross = difference(cur.x, prev.x) * difference(next.y, cur.y) -
                        difference(cur.y, prev.y) * difference(next.x, cur.x);
    return m_counterClockwise ? cross < 0.0f : cross >= 0.0f;
}

// The first walkbox seeds the result whatever its enabled flag. Each later enabled one is unioned
// in turn with even-odd fill, and disabled ones are skipped.
std::vector<Walkbox> Walkbox::merge(const std::vector<Walkbox>& walkboxes)
{
    std::vector<Walkbox> merged;
    if (walkboxes.empty())
        return merged;

    ClipperLib::Paths result{toPath(walkboxes.front().getVertices())};
    bool united = false;
    for (std::size_t i = 1; i < walkboxes.size(); ++i) {
        if (!walkboxes[i].isEnabled())
            continue;
        ClipperLib::Clipper clipper;
        clipper.AddPaths(result, ClipperLib::ptSubject, true);
        clipper.AddPath(toPath(walkboxes[i].getVertices()), ClipperLib::ptClip, true);
        result.clear();
        clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        united = true;
    }

    merged.reserve(result.size());
    for (auto& path : result) {
        const bool positive = ClipperLib::Orientation(path);
        // The clipper winds outer outlines positively and holes negatively. A walkbox that took
        // part in no union is an outline whichever way it was drawn.
        const bool outer = positive || !united;
        // Reversing holes gives every result the winding that toWalkbox marks as counterclockwise.
        if (!positive)
            std::reverse(path.begin(), path.end());
        merged.push_back(toWalkbox(path, outer));
    }
    return merged;
}

// Prints as "[ (x,y) (x,y) ]".
std::ostream& operator<<(std::ostream& os, const Walkbox& walkbox)
{
    os << "[ ";
    for (const auto& v : walkbox.getVertices())
        os << "(" << v.x << "," << v.y << ") ";
    return os << "]";
}

} // namespace bkf
