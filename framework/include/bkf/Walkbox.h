#pragma once

#include <glm/vec2.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace bkf {

/// A walkable polygon of a room, in room coordinates. The last vertex connects back to the first.
///
/// Polygons made by `merge` are all wound the same way (`isCounterClockwise()` true); outer outlines
/// are enabled and holes disabled.
class Walkbox
{
public:
    explicit Walkbox(std::vector<glm::ivec2> vertices = {});

    const std::vector<glm::ivec2>& getVertices() const { return m_vertices; }
    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// Which sign of the corner cross product marks a concave corner (see `isVertexConcave`).
    bool isCounterClockwise() const { return m_counterClockwise; }
    void setCounterClockwise(bool counterClockwise) { m_counterClockwise = counterClockwise; }

    /// Whether the point lies inside the polygon; a point on (within about half a unit of) an edge
    /// gives `onEdgeResult`. Polygons with fewer than 3 vertices contain nothing.
    bool inside(const glm::vec2& point, bool onEdgeResult = true) const;
    /// The nearest point of the outline (the point itself for a polygon without vertices). Of two
    /// equally near edges the earlier one wins.
    glm::vec2 getClosestPointOnEdge(const glm::vec2& point) const;
    /// Whether the corner at `vertex` bends inward for this polygon's winding. False for an index
    /// outside the polygon.
    bool isVertexConcave(int vertex) const;

    static float distanceToSegment(const glm::vec2& point, const glm::vec2& a, const glm::vec2& b);

    /// Unites the enabled walkboxes (the first one always takes part) into outer outlines (enabled)
    /// and holes (disabled), all wound counter-clockwise in a y-up frame, in the clipper's order.
    static std::vector<Walkbox> merge(const std::vector<Walkbox>& walkboxes);

private:
    std::vector<glm::ivec2> m_vertices;
    std::string m_name;
    bool m_counterClockwise{false};
    bool m_enabled{true};
};

/// "[ (x,y) (x,y) ... ]"
std::ostream& operator<<(std::ostream& os, const Walkbox& walkbox);

} // namespace bkf
