#include <bkf/PathFinder.h>

#include <bkf/Segment.h>

#include "AStarSearch.h"
#include "WalkboxEdgeTests.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace bkf {

namespace {

constexpr double Tolerance = 1e-9;

} // namespace

/// Every edge of every walkbox in flat arrays, for the line-of-sight and point-in-polygon tests that
/// run a few hundred times per path.
struct PathFinder::Geometry
{
    struct Polygon
    {
        std::size_t firstEdge{0};
        std::size_t edgeCount{0};
        bool closed{false}; // at least 3 vertices: can contain points
        // Bounds widened by EdgeReach, and the edges sorted into columns over that x range.
        float minX{0.0f}, maxX{0.0f}, minY{0.0f}, maxY{0.0f};
        float columnScale{0.0f};
        std::vector<std::uint32_t> columnStart; // column c holds columnEdges[columnStart[c]..[c + 1]]
        std::vector<std::uint32_t> columnEdges;

        std::size_t column(float x) const
        {
            const float position = (x - minX) * columnScale;
            const std::size_t last = columnStart.size() - 2;
            if (!(position > 0.0f))
                return 0;
            return std::min(static_cast<std::size_t>(position), last);
        }
    };

    /// How far from an edge's bounds a point can be and still be on the edge for `inside` (its
    /// on-edge zone reaches at most about 0.7 beyond the edge).
    static constexpr float EdgeReach = 2.0f;

    std::size_t outline{0};
    std::vector<Polygon> polygons;
    // Edge k runs from (ax, ay) to (bx, by).
    std::vector<float> ax, ay, bx, by;
    std::vector<float> minX, maxX, minY, maxY;
    std::vector<float> lineA, lineB, lineC; // normalised line of each edge, as `Segment` makes it
    // An edge whose two ends are farther than this on one side of a sight line cannot touch it; the
    // margin dwarfs the rounding of the float arithmetic at the room's coordinates.
    float sideMargin{0.05f};
    // A uniform grid over all edges: each cell lists the edges whose box, widened by gridMargin,
    // meets it (an edge can be listed in several cells). The margin covers every edge that can
    // touch a sight and the rounding of the walk along it.
    float gridMargin{1.0f};
    float gridX{0.0f}, gridY{0.0f}, cellSize{1.0f}, inverseCellSize{1.0f};
    int gridColumns{1}, gridRows{1};
    struct CellEdge
    {
        float minX, minY, maxX, maxY;
        float ax, ay, bx, by;
        std::uint32_t edge;
    };
    std::vector<std::uint32_t> cellStart{0, 0};
    std::vector<CellEdge> cellEdges; // copies, so that a cell's edges lie side by side

    explicit Geometry(const std::vector<Walkbox>& walkboxes)
    {
        for (std::size_t i = 0; i < walkboxes.size(); ++i) {
            if (walkboxes[i].isEnabled()) {
                outline = i;
                break;
            }
        }
        float magnitude = 0.0f;
        for (const Walkbox& walkbox : walkboxes) {
            const auto& vertices = walkbox.getVertices();
            Polygon polygon;
            polygon.firstEdge = ax.size();
            polygon.edgeCount = vertices.size();
            polygon.closed = vertices.size() >= 3;
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                const glm::vec2 from = vertices[i];
                const glm::vec2 to = vertices[(i + 1) % vertices.size()];
                const Segment edge(from, to);
                ax.push_back(from.x);
                ay.push_back(from.y);
                bx.push_back(to.x);
                by.push_back(to.y);
                minX.push_back(edge.minX);
                maxX.push_back(edge.maxX);
                minY.push_back(edge.minY);
                maxY.push_back(edge.maxY);
                lineA.push_back(edge.a);
                lineB.push_back(edge.b);
                lineC.push_back(edge.c);
                magnitude = std::max({magnitude, std::fabs(from.x), std::fabs(from.y)});
            }
            if (polygon.closed)
                buildColumns(polygon);
            polygons.push_back(std::move(polygon));
        }
        sideMargin = 0.05f + 1e-5f * magnitude;
        gridMargin = 1.0f + 1e-4f * magnitude;
        buildGrid();
    }

    void buildColumns(Polygon& polygon) const
    {
        const std::size_t first = polygon.firstEdge;
        const std::size_t last = first + polygon.edgeCount;
        polygon.minX = *std::min_element(minX.begin() + first, minX.begin() + last) - EdgeReach;
        polygon.maxX = *std::max_element(maxX.begin() + first, maxX.begin() + last) + EdgeReach;
        polygon.minY = *std::min_element(minY.begin() + first, minY.begin() + last) - EdgeReach;
        polygon.maxY = *std::max_element(maxY.begin() + first, maxY.begin() + last) + EdgeReach;

        const auto layOut = [&](std::size_t columns) {
            polygon.columnScale = static_cast<float>(columns) / (polygon.maxX - polygon.minX);
            polygon.columnStart.assign(columns + 1, 0);
        };
        const auto columnRange = [&](std::size_t k) {
            return std::pair{polygon.column(minX[k] - EdgeReach), polygon.column(maxX[k] + EdgeReach)};
        };
        // About four edges per column. Should the edges span so many columns that the lists would
        // grow far beyond the edge count (long edges across the whole polygon), one column it is.
        layOut(std::max<std::size_t>(1, polygon.edgeCount / 4));
        std::size_t entries = 0;
        for (std::size_t k = first; k < last; ++k) {
            const auto [low, high] = columnRange(k);
            entries += high - low + 1;
        }
        if (entries > 16 * polygon.edgeCount + 64)
            layOut(1);

        const std::size_t columns = polygon.columnStart.size() - 1;
        std::vector<std::uint32_t> counts(columns, 0);
        for (std::size_t k = first; k < last; ++k) {
            const auto [low, high] = columnRange(k);
            for (std::size_t c = low; c <= high; ++c)
                ++counts[c];
        }
        for (std::size_t c = 0; c < columns; ++c)
            polygon.columnStart[c + 1] = polygon.columnStart[c] + counts[c];
        polygon.columnEdges.resize(polygon.columnStart[columns]);
        std::vector<std::uint32_t> fill(polygon.columnStart.begin(), polygon.columnStart.end() - 1);
        for (std::size_t k = first; k < last; ++k) {
            const auto [low, high] = columnRange(k);
            for (std::size_t c = low; c <= high; ++c)
                polygon.columnEdges[fill[c]++] = static_cast<std::uint32_t>(k);
        }
    }

    /// `Walkbox::inside` over the stored edges. Only the edges whose widened x range holds the
    /// point can touch it or cross the ray from it, and those are the ones in its column.
    bool inside(std::size_t polygonIndex, const glm::vec2& point, bool onEdgeResult) const
    {
        const Polygon& polygon = polygons[polygonIndex];
        if (!polygon.closed || !(point.x >= polygon.minX && point.x <= polygon.maxX && point.y >= polygon.minY &&
                                 point.y <= polygon.maxY))
            return false;
        const std::size_t c = polygon.column(point.x);
        bool result = false;
        for (std::uint32_t i = polygon.columnStart[c]; i < polygon.columnStart[c + 1]; ++i) {
            const std::size_t k = polygon.columnEdges[i];
            if (point.x < minX[k] - EdgeReach || point.x > maxX[k] + EdgeReach)
                continue;
            const glm::vec2 a{ax[k], ay[k]};
            const glm::vec2 b{bx[k], by[k]};
            if (point.y >= minY[k] - EdgeReach && point.y <= maxY[k] + EdgeReach && detail::isOnEdge(point, a, b))
                return onEdgeResult;
            if (detail::crossesRay(point, a, b))
                result = !result;
        }
        return result;
    }

    bool insideOutline(const glm::vec2& point) const { return inside(outline, point, true); }

    /// The line-of-sight test, with the outline containment of both ends already known.
    bool lineOfSight(const glm::vec2& start, bool startInside, const glm::vec2& end, bool endInside) const
    {
        if (!startInside || !endInside)
            return false;
        if (glm::distance(start, end) < 0.5f)
            return true;

        if (blockedByEdge(Segment(start, end)))
            return false;

        const glm::vec2 middle = (start + end) * 0.5f;
        if (!inside(outline, middle, true))
            return false;
        for (std::size_t i = 0; i < polygons.size(); ++i) {
            if (i != outline && inside(i, middle, false))
                return false;
        }
        return true;
    }

    /// Whether an edge touches the sight line away from both of its ends. Only edges near the
    /// sight's path can: the cells of the grid along it hold them.
    bool blockedByEdge(const Segment& sight) const
    {
        // Bounding boxes overlap when each one's minimum is at most the other's maximum + 1e-9.
        const double boxMaxX = static_cast<double>(sight.maxX) + Tolerance;
        const double boxMaxY = static_cast<double>(sight.maxY) + Tolerance;
        const auto candidate = [&](const CellEdge& e) {
            // Outside the sight's box, or both ends clearly on one side of its line: no contact.
            // (Evaluated without branches: the outcome is hard to predict.)
            const float da = sight.a * e.ax + sight.b * e.ay + sight.c;
            const float db = sight.a * e.bx + sight.b * e.by + sight.c;
            const bool skip = (e.minX > boxMaxX) | (e.minY > boxMaxY) |
                              (static_cast<double>(e.maxX) + Tolerance < sight.minX) |
                              (static_cast<double>(e.maxY) + Tolerance < sight.minY) |
                              ((da > sideMargin) & (db > sideMargin)) | ((da < -sideMargin) & (db < -sideMargin));
            return !skip && blocks(sight, e.edge);
        };

        // Walk the grid columns that the sight (widened by the grid margin) passes, and in each the
        // rows between the lowest and highest y of the sight inside that column.
        const float left = sight.minX - gridMargin;
        const float right = sight.maxX + gridMargin;
        const int firstColumn = gridColumn(left);
        const int lastColumn = gridColumn(right);
        const float dx = sight.end.x - sight.start.x;
        const float dy = sight.end.y - sight.start.y;
        const bool steep = !(std::fabs(dx) > 1e-6f * std::fabs(dy));
        const float inverseDx = steep ? 0.0f : 1.0f / dx;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            float low = sight.minY;
            float high = sight.maxY;
            if (!steep) {
                // The part of the sight inside this column's x range (widened).
                const float x0 = std::max(left, gridX + static_cast<float>(column) * cellSize - gridMargin);
                const float x1 = std::min(right, gridX + static_cast<float>(column + 1) * cellSize + gridMargin);
                const float t0 = std::clamp((x0 - sight.start.x) * inverseDx, 0.0f, 1.0f);
                const float t1 = std::clamp((x1 - sight.start.x) * inverseDx, 0.0f, 1.0f);
                const float y0 = sight.start.y + t0 * dy;
                const float y1 = sight.start.y + t1 * dy;
                low = std::max(low, std::min(y0, y1));
                high = std::min(high, std::max(y0, y1));
            }
            const int firstRow = gridRow(low - gridMargin);
            const int lastRow = gridRow(high + gridMargin);
            for (int row = firstRow; row <= lastRow; ++row) {
                const std::size_t cell = static_cast<std::size_t>(row) * gridColumns + static_cast<std::size_t>(column);
                for (std::uint32_t i = cellStart[cell]; i < cellStart[cell + 1]; ++i) {
                    if (candidate(cellEdges[i]))
                        return true;
                }
            }
        }
        return false;
    }

    int gridColumn(float x) const
    {
        const float position = (x - gridX) * inverseCellSize;
        if (!(position > 0.0f))
            return 0;
        return static_cast<int>(std::min(position, static_cast<float>(gridColumns - 1)));
    }

    int gridRow(float y) const
    {
        const float position = (y - gridY) * inverseCellSize;
        if (!(position > 0.0f))
            return 0;
        return static_cast<int>(std::min(position, static_cast<float>(gridRows - 1)));
    }

    void buildGrid()
    {
        if (ax.empty())
            return;
        const float left = *std::min_element(minX.begin(), minX.end()) - gridMargin;
        const float right = *std::max_element(maxX.begin(), maxX.end()) + gridMargin;
        const float bottom = *std::min_element(minY.begin(), minY.end()) - gridMargin;
        const float top = *std::max_element(maxY.begin(), maxY.end()) + gridMargin;
        const float width = right - left;
        const float height = top - bottom;
        gridX = left;
        gridY = bottom;

        const auto layOut = [&](float size) {
            cellSize = size;
            inverseCellSize = 1.0f / cellSize;
            gridColumns = std::max(1, static_cast<int>(std::ceil(width / cellSize)));
            gridRows = std::max(1, static_cast<int>(std::ceil(height / cellSize)));
        };
        struct Range
        {
            int c0, c1, r0, r1;
        };
        const auto cellRange = [&](std::size_t k) {
            return Range{gridColumn(minX[k] - gridMargin), gridColumn(maxX[k] + gridMargin),
                         gridRow(minY[k] - gridMargin), gridRow(maxY[k] + gridMargin)};
        };
        // About one square cell per edge, at most 256 along a side. Should the edges span so many
        // cells that the lists would grow far beyond the edge count, one cell holds them all.
        const float cells = static_cast<float>(ax.size());
        layOut(std::max({std::sqrt(width * height / cells), width / 256.0f, height / 256.0f, 1.0f}));
        std::size_t entries = 0;
        for (std::size_t k = 0; k < ax.size(); ++k) {
            const Range r = cellRange(k);
            entries += static_cast<std::size_t>(r.c1 - r.c0 + 1) * static_cast<std::size_t>(r.r1 - r.r0 + 1);
        }
        if (entries > 16 * ax.size() + 1024)
            layOut(std::max({width, height, 1.0f}));

        const std::size_t cellCount = static_cast<std::size_t>(gridColumns) * static_cast<std::size_t>(gridRows);
        const auto forEachCell = [&](std::size_t k, auto&& f) {
            const Range r = cellRange(k);
            for (int row = r.r0; row <= r.r1; ++row) {
                for (int column = r.c0; column <= r.c1; ++column)
                    f(static_cast<std::size_t>(row) * static_cast<std::size_t>(gridColumns) +
                      static_cast<std::size_t>(column));
            }
        };
        std::vector<std::uint32_t> counts(cellCount, 0);
        for (std::size_t k = 0; k < ax.size(); ++k)
            forEachCell(k, [&](std::size_t cell) { ++counts[cell]; });
        cellStart.assign(cellCount + 1, 0);
        for (std::size_t cell = 0; cell < cellCount; ++cell)
            cellStart[cell + 1] = cellStart[cell] + counts[cell];
        cellEdges.resize(cellStart[cellCount]);
        std::vector<std::uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (std::size_t k = 0; k < ax.size(); ++k)
            forEachCell(k, [&](std::size_t cell) {
                cellEdges[fill[cell]++] = {minX[k], minY[k], maxX[k], maxY[k], ax[k], ay[k], bx[k], by[k],
                                           static_cast<std::uint32_t>(k)};
            });
    }

    /// The exact test for one edge whose box meets the sight's and which the sight's line crosses.
    bool blocks(const Segment& sight, std::size_t k) const
    {
        // Both ends of the sight clearly on one side of the edge's line: they cannot meet.
        const float ds = lineA[k] * sight.start.x + lineB[k] * sight.start.y + lineC[k];
        const float de = lineA[k] * sight.end.x + lineB[k] * sight.end.y + lineC[k];
        if ((ds > sideMargin && de > sideMargin) || (ds < -sideMargin && de < -sideMargin))
            return false;
        // A sight that starts or ends at a corner of the edge is never blocked by it (its distance
        // is 0): the common case of a corner node's own edges.
        const glm::vec2 a{ax[k], ay[k]};
        const glm::vec2 b{bx[k], by[k]};
        if (sight.start == a || sight.start == b || sight.end == a || sight.end == b)
            return false;
        if (!touches(sight, k))
            return false;
        return Walkbox::distanceToSegment(sight.start, a, b) > 0.5f && Walkbox::distanceToSegment(sight.end, a, b) > 0.5f;
    }

    bool touches(const Segment& sight, std::size_t k) const
    {
        const float det = lineB[k] * sight.a - lineA[k] * sight.b;
        if (std::fabs(det) < Tolerance) {
            const float edgeDistance = lineA[k] * sight.start.x + lineB[k] * sight.start.y + lineC[k];
            return std::fabs(sight.distance({ax[k], ay[k]})) <= Tolerance && std::fabs(edgeDistance) <= Tolerance;
        }
        const float x = -(lineB[k] * sight.c - sight.b * lineC[k]) / det;
        const float y = -(sight.a * lineC[k] - lineA[k] * sight.c) / det;
        const auto within = [](float v, float low, float high) {
            return v >= low - Tolerance && v <= high + Tolerance;
        };
        return within(x, sight.minX, sight.maxX) && within(y, sight.minY, sight.maxY) &&
               within(x, minX[k], maxX[k]) && within(y, minY[k], maxY[k]);
    }
};

/// The cached graph plus the query's start (node s) and end (node e), with the edges that adding
/// them to a copy of the graph would give, in the same list order: a node's own edges first, then
/// its edge to s, then its edge to e.
///
/// Whether a node sees the end is only asked when the search first walks that node's edges; the
/// search rarely walks most of them.
struct PathFinder::QueryAdjacency
{
    static constexpr float Hidden = -1.0f;
    static constexpr float Unknown = -2.0f;

    const PathFinder& finder;
    const Geometry& geometry;
    const std::vector<glm::vec2>& nodes;
    glm::vec2 start;
    glm::vec2 end;
    bool endInside{false};
    std::vector<float> startCost;       // Hidden when the node does not see the start
    mutable std::vector<float> endCost; // Hidden, or Unknown until asked
    bool startSeesEnd{false};
    float startEndCost{0.0f};

    float endCostOf(std::size_t n) const
    {
        float& cost = endCost[n];
        if (cost == Unknown) {
            cost = geometry.lineOfSight(end, endInside, nodes[n], finder.m_nodeInsideOutline[n])
                       ? glm::distance(end, nodes[n])
                       : Hidden;
        }
        return cost;
    }

    int startNode() const { return static_cast<int>(nodes.size()); }
    int endNode() const { return static_cast<int>(nodes.size()) + 1; }
    int size() const { return static_cast<int>(nodes.size()) + 2; }

    glm::vec2 position(int node) const
    {
        if (node == startNode())
            return start;
        if (node == endNode())
            return end;
        return nodes[static_cast<std::size_t>(node)];
    }

    template<typename F>
    void forEachEdge(int node, F&& f) const
    {
        const int s = startNode();
        const int e = endNode();
        if (node < s) {
            const auto n = static_cast<std::size_t>(node);
            for (int k = finder.m_edgeOffsets[n]; k < finder.m_edgeOffsets[n + 1]; ++k)
                f(finder.m_edgeFrom[static_cast<std::size_t>(k)], finder.m_edgeTo[static_cast<std::size_t>(k)],
                  finder.m_edgeCost[static_cast<std::size_t>(k)]);
            if (startCost[n] >= 0.0f)
                f(node, s, startCost[n]);
            const float toEnd = endCostOf(n);
            if (toEnd >= 0.0f)
                f(node, e, toEnd);
            return;
        }
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const float cost = node == s ? startCost[i] : endCostOf(i);
            if (cost >= 0.0f)
                f(node, static_cast<int>(i), cost);
        }
        if (startSeesEnd)
            f(node, node == s ? e : s, startEndCost);
    }
};

PathFinder::PathFinder(const std::vector<Walkbox>& walkboxes) : m_walkboxes(walkboxes) {}

PathFinder::~PathFinder() = default;

const PathFinder::Geometry& PathFinder::geometry() const
{
    if (!m_geometry)
        m_geometry = std::make_unique<Geometry>(m_walkboxes);
    return *m_geometry;
}

bool PathFinder::inLineOfSight(const glm::vec2& start, const glm::vec2& end) const
{
    if (m_walkboxes.empty())
        return false;
    const Geometry& g = geometry();
    return g.lineOfSight(start, g.insideOutline(start), end, g.insideOutline(end));
}

std::shared_ptr<Graph> PathFinder::createGraph() const
{
    auto graph = std::make_shared<Graph>();
    for (const Walkbox& walkbox : m_walkboxes) {
        const auto& vertices = walkbox.getVertices();
        if (vertices.size() < 3)
            continue;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            if (walkbox.isVertexConcave(static_cast<int>(i)) == walkbox.isEnabled()) {
                graph->addConcaveVertex(vertices[i]);
                graph->addNode(vertices[i]);
            }
        }
    }
    if (m_walkboxes.empty())
        return graph;

    const Geometry& g = geometry();
    const auto& nodes = graph->getNodes();
    std::vector<char> inside(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        inside[i] = g.insideOutline(nodes[i]);

    const int count = static_cast<int>(nodes.size());
    for (int j = 0; j < count; ++j) {
        const auto nj = static_cast<std::size_t>(j);
        for (int i = 0; i < count; ++i) {
            const auto ni = static_cast<std::size_t>(i);
            if (g.lineOfSight(nodes[nj], inside[nj], nodes[ni], inside[ni]))
                graph->addEdge(std::make_shared<GraphEdge>(j, i, glm::length(nodes[ni] - nodes[nj])));
        }
    }
    return graph;
}

std::vector<glm::vec2> PathFinder::calculatePath(const glm::vec2& startPoint, const glm::vec2& endPoint)
{
    if (m_walkboxes.empty())
        return {};

    const Geometry& g = geometry();
    if (!m_graph) {
        m_graph = createGraph();
        const auto& nodes = m_graph->getNodes();
        const auto& edges = m_graph->getEdges();
        m_edgeOffsets.assign(1, 0);
        m_edgeFrom.clear();
        m_edgeTo.clear();
        m_edgeCost.clear();
        for (const auto& list : edges) {
            for (const auto& edge : list) {
                m_edgeFrom.push_back(edge->from);
                m_edgeTo.push_back(edge->to);
                m_edgeCost.push_back(edge->cost);
            }
            m_edgeOffsets.push_back(static_cast<int>(m_edgeTo.size()));
        }
        m_nodeInsideOutline.resize(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            m_nodeInsideOutline[i] = g.insideOutline(nodes[i]);
    }

    // The start is kept on the outline; the end also out of the holes (the first hole holding it).
    const Walkbox& outline = m_walkboxes[g.outline];
    glm::vec2 start = startPoint;
    glm::vec2 end = endPoint;
    if (!g.insideOutline(start))
        start = outline.getClosestPointOnEdge(start);
    if (!g.insideOutline(end))
        end = outline.getClosestPointOnEdge(end);
    for (std::size_t i = 0; i < m_walkboxes.size(); ++i) {
        if (i != g.outline && g.inside(i, end, true)) {
            end = m_walkboxes[i].getClosestPointOnEdge(end);
            break;
        }
    }

    // The cached graph is not copied: the two query nodes and their edges live beside it.
    const auto& nodes = m_graph->getNodes();
    const bool startInside = g.insideOutline(start);
    const bool endInside = g.insideOutline(end);
    QueryAdjacency query{*this, g, nodes, start, end, endInside, {}, {}, false, 0.0f};
    query.startCost.assign(nodes.size(), QueryAdjacency::Hidden);
    query.endCost.assign(nodes.size(), QueryAdjacency::Unknown);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (g.lineOfSight(start, startInside, nodes[i], m_nodeInsideOutline[i]))
            query.startCost[i] = glm::distance(start, nodes[i]);
    }
    if (g.lineOfSight(start, startInside, end, endInside)) {
        query.startSeesEnd = true;
        query.startEndCost = glm::distance(start, end);
    }

    detail::AStarSearch<QueryAdjacency> search(query);
    const std::vector<int> indices = search.getPath(query.startNode(), query.endNode());
    std::vector<glm::vec2> path;
    path.reserve(indices.size());
    for (int index : indices)
        path.push_back(query.position(index));
    return path;
}

} // namespace bkf
