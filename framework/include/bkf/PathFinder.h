#pragma once

#include <bkf/Graph.h>
#include <bkf/Walkbox.h>

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace bkf {

/// Finds walking paths over a room's merged walkboxes: the first enabled walkbox is the walkable
/// outline and every other one a hole (the first walkbox is the outline when none is enabled).
///
/// The visibility graph over the corners that a straight walk must bend around is built on the
/// first `calculatePath` and reused; the walkbox list must not change while the path finder lives.
class PathFinder
{
public:
    explicit PathFinder(const std::vector<Walkbox>& walkboxes);
    ~PathFinder();
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    /// The points to walk through, from the (corrected) start to the (corrected) end: a start
    /// outside the outline moves onto it, an end outside the outline or inside a hole moves onto
    /// the nearest outline. Empty without walkboxes; just the end when it cannot be reached.
    std::vector<glm::vec2> calculatePath(const glm::vec2& start, const glm::vec2& end);
    /// A new visibility graph over the corner nodes (the cached one is left alone).
    std::shared_ptr<Graph> createGraph() const;
    /// Whether an actor can walk straight from `start` to `end` without leaving the walkable area.
    bool inLineOfSight(const glm::vec2& start, const glm::vec2& end) const;

    /// The cached graph (empty until the first `calculatePath`), for drawing.
    std::shared_ptr<const Graph> getGraph() const { return m_graph; }

private:
    struct Geometry;
    struct QueryAdjacency;

    const Geometry& geometry() const;

    const std::vector<Walkbox>& m_walkboxes;
    mutable std::unique_ptr<Geometry> m_geometry;
    std::shared_ptr<Graph> m_graph;
    // The cached graph's edges in flat arrays (node k's edges at m_edgeOffsets[k]..[k + 1]).
    std::vector<int> m_edgeOffsets;
    std::vector<int> m_edgeFrom;
    std::vector<int> m_edgeTo;
    std::vector<float> m_edgeCost;
    std::vector<char> m_nodeInsideOutline;
};

} // namespace bkf
