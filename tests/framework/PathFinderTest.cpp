/*
 * Checks bkf::PathFinder on rooms built by merging square walkboxes, where merging a shape with a
 * hole yields an enabled outline and a disabled hole. Fixed cases pin paths, clamping of
 * out-of-room ends, the lazily built corner graph and line-of-sight rules. PlainPathFinder
 * recomputes the same results with a full graph copy per query, Graph::addEdge and plainAStarPath,
 * and several tests require PathFinder to match it exactly, both node for node and edge for edge.
 * scatter supplies repeatable point sets for these comparisons, and longEdgeRooms supplies shapes
 * whose edges span much of the room.
 */
#include "PlainAStar.h"
#include "WalkboxRooms.h"

#include <bkf/PathFinder.h>
#include <bkf/Segment.h>
#include <bkf/Walkbox.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

using bkf::PathFinder;
using bkf::Walkbox;

namespace {

Walkbox square(int x0, int y0, int x1, int y1)
{
    // Vertices run (x0,y0), (x1,y0), (x1,y1), (x0,y1), so a square's corners always come in the
    // same order.
    return Walkbox({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

/// 300 x 300 with a 100 x 100 hole in the middle, made the way rooms make it.
std::vector<Walkbox> ringRoom()
{
    // Four bands around the square from 100 to 200 on each axis. Merged, they leave that square as
    // a disabled hole walkbox.
    return Walkbox::merge({square(0, 0, 300, 100), square(0, 200, 300, 300), square(0, 100, 100, 200),
                           square(200, 100, 300, 200)});
}

std::size_t holeIndex(const std::vector<Walkbox>& room)
{
    // Picks the first disabled walkbox, which is the hole in a merged ring. It returns room.size()
    // when there is none.
    for (std::size_t i = 0; i < room.size(); ++i) {
        if (!room[i].isEnabled())
            return i;
    }
    return room.size();
}

void expectPath(const std::vector<glm::vec2>& actual, const std::vector<glm::vec2>& expected)
{
    // Sizes are asserted first, so the loop never indexes past the shorter path.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Coordinates are compared within 1e-4, which absorbs float error in clamped and
        // intersected points.
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

/// The path finding algorithms written out plainly on the public building blocks (a full copy of
/// the graph per query, `Graph::addEdge`, the step-by-step A*, an edge loop per sight test), to check
/// that the path finder's indexed and incremental version gives the very same answers.
class PlainPathFinder
{
public:
    // Keeps a reference to the walkboxes, so they must outlive this object. The outline is the
    // first enabled walkbox. If none is enabled, m_outline stays 0.
    explicit PlainPathFinder(const std::vector<Walkbox>& walkboxes) : m_walkboxes(walkboxes)
    {
        for (std::size_t i = 0; i < walkboxes.size(); ++i) {
            if (walkboxes[i].isEnabled()) {
                m_outline = i;
                break;
            }
        }
    }

    bool inLineOfSight(glm::vec2 start, glm::vec2 end) const
    {
        const Walkbox& outline = m_walkboxes[m_outline];
        // Both ends must lie in the outline. With the flag true, points on its edge count, as the
        // along-the-outline case (0,0) to (300,0) shows.
        if (!outline.inside(start, true) || !outline.inside(end, true))
            return false;
        // Ends closer than 0.5 always see each other. From (99.8, 99.8) to (100.1, 100.1) the
        // distance is about 0.42, so the test passes across the hole's corner.
        if (glm::length(start - end) < 0.5f)
            return true;
        for (const Walkbox& walkbox : m_walkboxes) {
            const auto& vertices = walkbox.getVertices();
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                const glm::vec2 a = vertices[i];
                const glm::vec2 b = vertices[(i + 1) % vertices.size()];
                // A cheap rejection: when the two segments' bounding boxes don't overlap, allowing
                // 1e-9 of slack, they cannot touch.
                if (!(std::max(std::min(start.x, end.x), std::min(a.x, b.x)) <=
                          std::min(std::max(start.x, end.x), std::max(a.x, b.x)) + 1e-9 &&
                      std::max(std::min(start.y, end.y), std::min(a.y, b.y)) <=
                          std::min(std::max(start.y, end.y), std::max(a.y, b.y)) + 1e-9))
                    continue;
                const bkf::Segment s(start, end);
                const bkf::Segment e(a, b);
                // The segments' a, b and c line coefficients give the determinant for Cramer's
                // rule. Near zero means the lines are parallel.
                const float det = e.b * s.a - e.a * s.b;
                bool touch = false;
                if (std::fabs(det) < 1e-9) {
                    // Parallel segments touch only when they are collinear, meaning a lies on the
                    // sight line and start lies on the edge's line. The box check above already
                    // requires their extents to overlap.
                    touch = std::fabs(s.distance(a)) <= 1e-9 && std::fabs(e.distance(start)) <= 1e-9;
                } else {
                    // The intersection point of the two lines, solved by Cramer's rule.
                    const float x = -(e.b * s.c - s.b * e.c) / det;
                    const float y = -(s.a * e.c - e.a * s.c) / det;
                    // The crossing must fall within both segments' boxes, with 1e-9 of slack, so
                    // crossings at endpoints still count as touching.
                    touch = x >= s.minX - 1e-9 && x <= s.maxX + 1e-9 && y >= s.minY - 1e-9 && y <= s.maxY + 1e-9 &&
                            x >= e.minX - 1e-9 && x <= e.maxX + 1e-9 && y >= e.minY - 1e-9 && y <= e.maxY + 1e-9;
                }
                // A touched edge blocks only when both ends lie more than 0.5 from it. A line from
                // one hole corner to the next along the hole's side therefore passes.
                if (touch && Walkbox::distanceToSegment(start, a, b) > 0.5f &&
                    Walkbox::distanceToSegment(end, a, b) > 0.5f)
                    return false;
            }
        }
        // Edge tests alone miss a line that touches only corners within the allowance. The hole's
        // diagonal (100,100) to (200,200) has its midpoint (150,150) inside the hole, so it is
        // rejected here.
        const glm::vec2 middle = (start + end) * 0.5f;
        if (!outline.inside(middle, true))
            return false;
        for (std::size_t i = 0; i < m_walkboxes.size(); ++i) {
            // With the flag false, a midpoint lying on a hole's edge does not block the line.
            if (i != m_outline && m_walkboxes[i].inside(middle, false))
                return false;
        }
        return true;
    }

    bkf::Graph createGraph() const
    {
        bkf::Graph graph;
        for (const Walkbox& walkbox : m_walkboxes) {
            const auto& vertices = walkbox.getVertices();
            // Walkboxes with fewer than three vertices are skipped, since they have no corners to
            // route around.
            if (vertices.size() < 3)
                continue;
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                // A vertex becomes a node when its concavity flag equals its walkbox's enabled
                // flag. That selects concave corners of enabled walkboxes and non-concave corners
                // of disabled ones.
                if (walkbox.isVertexConcave(static_cast<int>(i)) == walkbox.isEnabled()) {
                    // Each node is added to both lists together, so concave vertex i is always
                    // node i. calculatePath relies on this pairing.
                    graph.addConcaveVertex(vertices[i]);
                    graph.addNode(vertices[i]);
                }
            }
        }
        const auto& nodes = graph.getNodes();
        // Edges are added for every ordered pair, a node with itself included, in outer-j, inner-i
        // order. The graph test compares edge lists element by element, so this order matters.
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                if (inLineOfSight(nodes[j], nodes[i]))
                    graph.addEdge(std::make_shared<bkf::GraphEdge>(static_cast<int>(j), static_cast<int>(i),
                                                                   glm::length(nodes[i] - nodes[j])));
            }
        }
        return graph;
    }

    std::vector<glm::vec2> calculatePath(const bkf::Graph& cached, glm::vec2 start, glm::vec2 end) const
    {
        const Walkbox& outline = m_walkboxes[m_outline];
        // Works on a copy, so the query's start and end nodes never enter the cached graph.
        bkf::Graph graph = cached;
        if (!outline.inside(start, true))
            start = outline.getClosestPointOnEdge(start);
        if (!outline.inside(end, true))
            end = outline.getClosestPointOnEdge(end);
        // Only the end is moved out of the first hole containing it. A start inside a hole stays
        // there and may get no edges at all.
        for (std::size_t i = 0; i < m_walkboxes.size(); ++i) {
            if (i != m_outline && m_walkboxes[i].inside(end, true)) {
                end = m_walkboxes[i].getClosestPointOnEdge(end);
                break;
            }
        }
        const auto& concave = cached.getConcaveVertices();
        // The start's index is the node count before it is added. Graph nodes keep the same
        // indices as the concave vertices, so index i serves for both.
        const int s = static_cast<int>(graph.getNodes().size());
        graph.addNode(start);
        for (std::size_t i = 0; i < concave.size(); ++i) {
            const glm::vec2 vertex = concave[i];
            if (inLineOfSight(start, vertex))
                graph.addEdge(std::make_shared<bkf::GraphEdge>(s, static_cast<int>(i), glm::distance(start, vertex)));
        }
        const int e = static_cast<int>(graph.getNodes().size());
        graph.addNode(end);
        for (std::size_t i = 0; i < concave.size(); ++i) {
            const glm::vec2 vertex = concave[i];
            if (inLineOfSight(end, vertex))
                graph.addEdge(std::make_shared<bkf::GraphEdge>(static_cast<int>(i), e, glm::distance(end, vertex)));
        }
        // A direct edge lets A* take a straight walk when the ends see each other.
        if (inLineOfSight(start, end))
            graph.addEdge(std::make_shared<bkf::GraphEdge>(s, e, glm::distance(start, end)));
        std::vector<glm::vec2> path;
        // The search returns node indices, which are mapped back to points.
        for (int index : brelk::test::plainAStarPath(graph, s, e))
            path.push_back(graph.getNodes()[static_cast<std::size_t>(index)]);
        return path;
    }

private:
    const std::vector<Walkbox>& m_walkboxes;
    std::size_t m_outline{0};
};

/// Fixed pseudo-random points over a rectangle.
std::vector<glm::vec2> scatter(std::size_t count, glm::vec2 low, glm::vec2 high, std::uint32_t seed)
{
    std::vector<glm::vec2> points;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1). For example, a 24-bit value of 2^23
        // gives 0.5, the middle of the range.
        const float u = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        seed = seed * 1664525u + 1013904223u;
        const float v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        points.emplace_back(low.x + u * (high.x - low.x), low.y + v * (high.y - low.y));
    }
    return points;
}

TEST(PathFinder, NoWalkboxesNoPath)
{
    const std::vector<Walkbox> none;
    PathFinder finder(none);
    // With no walkboxes there is no path, no graph and no sight.
    EXPECT_TRUE(finder.calculatePath({1, 2}, {3, 4}).empty());
    EXPECT_FALSE(finder.getGraph());
    EXPECT_FALSE(finder.inLineOfSight({1, 2}, {3, 4}));
}

TEST(PathFinder, StraightWalkInsideASquare)
{
    const auto room = Walkbox::merge({square(0, 0, 100, 100)});
    PathFinder finder(room);
    expectPath(finder.calculatePath({10, 10}, {90, 70}), {{10, 10}, {90, 70}});
    // Along an edge and from a corner.
    expectPath(finder.calculatePath({0, 0}, {100, 0}), {{0, 0}, {100, 0}});
}

TEST(PathFinder, BendsAroundConcaveCorner)
{
    // An L of 200x100 and 100x200. The only concave corner is (100,100), so it is the single graph
    // node and every bend passes through it.
    const auto room = Walkbox::merge({square(0, 0, 200, 100), square(0, 0, 100, 200)});
    PathFinder finder(room);
    expectPath(finder.calculatePath({150, 50}, {50, 150}), {{150, 50}, {100, 100}, {50, 150}});
    ASSERT_TRUE(finder.getGraph());
    EXPECT_EQ(finder.getGraph()->getNodes(), (std::vector<glm::vec2>{{100, 100}}));
    // Around the corner in two steps still takes the corner once.
    expectPath(finder.calculatePath({190, 10}, {10, 190}), {{190, 10}, {100, 100}, {10, 190}});
}

TEST(PathFinder, WalksAroundAHole)
{
    const auto room = ringRoom();
    PathFinder finder(room);
    // The ring's hole lies between the two ends, so the path runs along the hole's top side from
    // corner to corner.
    expectPath(finder.calculatePath({50, 120}, {250, 120}), {{50, 120}, {100, 100}, {200, 100}, {250, 120}});
    expectPath(finder.calculatePath({50, 180}, {250, 180}), {{50, 180}, {100, 200}, {200, 200}, {250, 180}});
    // Across a corner of the hole, diagonally.
    expectPath(finder.calculatePath({50, 150}, {150, 250}), {{50, 150}, {100, 200}, {150, 250}});
}

TEST(PathFinder, TheCachedGraphNeverSeesQueryNodes)
{
    const auto room = ringRoom();
    PathFinder finder(room);
    // The graph is built lazily, on the first path query.
    EXPECT_FALSE(finder.getGraph());
    finder.calculatePath({50, 120}, {250, 120});
    const auto graph = finder.getGraph();
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->getNodes().size(), 4u) << "the hole's four corners";
    finder.calculatePath({10, 10}, {290, 290});
    // A later query reuses the same graph pointer rather than rebuilding it.
    EXPECT_EQ(finder.getGraph(), graph);
    EXPECT_EQ(graph->getNodes().size(), 4u);
    for (const auto& edges : graph->getEdges()) {
        for (const auto& edge : edges)
            EXPECT_LT(edge->to, 4);
    }
}

TEST(PathFinder, EndsOutsideTheWalkableAreaAreMovedOntoIt)
{
    const auto room = ringRoom();
    const Walkbox& hole = room[holeIndex(room)];
    PathFinder finder(room);

    // End outside the outline.
    expectPath(finder.calculatePath({50, 50}, {400, 50}), {{50, 50}, {300, 50}});
    // Start outside the outline.
    expectPath(finder.calculatePath({-40, 50}, {50, 50}), {{0, 50}, {50, 50}});

    // End inside the hole: onto the hole's nearest side (all four tie; the first in its order wins).
    const auto path = finder.calculatePath({20, 20}, {150, 150});
    ASSERT_GE(path.size(), 2u);
    const glm::vec2 moved = hole.getClosestPointOnEdge({150, 150});
    EXPECT_EQ(path.back(), moved);
    const std::vector<glm::vec2> sides{{150, 100}, {200, 150}, {150, 200}, {100, 150}};
    EXPECT_NE(std::find(sides.begin(), sides.end(), moved), sides.end());

    // End inside the hole, near one side.
    const auto near = finder.calculatePath({150, 20}, {150, 110});
    // The end (150,110) lies 10 from the hole's top side and 40 or more from the others, so it
    // moves to (150,100).
    expectPath(near, {{150, 20}, {150, 100}});
}

TEST(PathFinder, StartInsideAHoleReachesNothing)
{
    const auto room = ringRoom();
    PathFinder finder(room);
    // The start in the hole reaches nothing, and the expected path is the end point alone.
    expectPath(finder.calculatePath({150, 150}, {50, 50}), {{50, 50}});
}

TEST(PathFinder, OutlineIsTheFirstEnabledWalkbox)
{
    // The clipper may list a hole before its outline.
    auto room = ringRoom();
    // Moves the disabled hole to the front while keeping order, so the finder has to skip it to
    // find the outline.
    std::stable_partition(room.begin(), room.end(), [](const Walkbox& w) { return !w.isEnabled(); });
    ASSERT_FALSE(room.front().isEnabled());
    PathFinder finder(room);
    expectPath(finder.calculatePath({50, 120}, {250, 120}), {{50, 120}, {100, 100}, {200, 100}, {250, 120}});
    expectPath(finder.calculatePath({50, 50}, {400, 50}), {{50, 50}, {300, 50}});
    EXPECT_TRUE(finder.inLineOfSight({50, 50}, {250, 50}));
    EXPECT_FALSE(finder.inLineOfSight({50, 150}, {250, 150}));
}

TEST(PathFinder, LineOfSightCases)
{
    const auto room = ringRoom();
    PathFinder finder(room);
    struct Case
    {
        const char* name;
        glm::vec2 start, end;
        bool expected;
    };
    // In the grazing case, the line at y = 100.3 ends on the hole's left side. Its end lies within
    // 0.5 of that side, and its midpoint (75,100.3) is outside the hole, so it stays visible.
    const Case cases[] = {
        {"open floor", {10, 10}, {290, 90}, true},
        {"through the hole", {50, 150}, {250, 150}, false},
        {"closer than 0.5 across the hole's corner", {99.8f, 99.8f}, {100.1f, 100.1f}, true},
        {"along the hole's side, corner to corner", {100, 100}, {200, 100}, true},
        {"from a corner along its other side", {100, 100}, {100, 200}, true},
        {"along the outline", {0, 0}, {300, 0}, true},
        {"out of the room", {50, 50}, {350, 50}, false},
        {"start outside", {-10, 50}, {50, 50}, false},
        {"grazing a corner within 0.5", {50, 100.3f}, {100, 100.3f}, true},
        {"diagonal of the hole", {100, 100}, {200, 200}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(finder.inLineOfSight(c.start, c.end), c.expected);
        // The reference gives the same answers, so the comparison tests below rest on fixed
        // expectations as well.
        EXPECT_EQ(PlainPathFinder(room).inLineOfSight(c.start, c.end), c.expected);
    }
}

TEST(PathFinder, DisabledWalkboxLeavesNoObstacle)
{
    Walkbox pillar = square(120, 120, 180, 180);
    pillar.setEnabled(false);
    // A disabled walkbox that lies wholly inside the floor merges away, and the straight line
    // through it stays walkable.
    const auto room = Walkbox::merge({square(0, 0, 300, 300), pillar});
    PathFinder finder(room);
    expectPath(finder.calculatePath({50, 150}, {250, 150}), {{50, 150}, {250, 150}});
}

TEST(PathFinder, DegenerateWalkboxesGiveNoNaN)
{
    const auto finite = [](const std::vector<glm::vec2>& path) {
        return std::all_of(path.begin(), path.end(),
                           [](const glm::vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    };
    // Lines, points, empty walkboxes, repeated vertices and degenerate holes. Each must still give
    // a non-empty path of finite points.
    const std::vector<std::vector<Walkbox>> rooms{
        {Walkbox({{0, 0}, {100, 0}})},                                                  // a line
        {Walkbox({{5, 5}})},                                                            // a point
        {Walkbox()},                                                                    // nothing
        {Walkbox({{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 100}})}, // repeats
        {square(0, 0, 100, 100), Walkbox({{40, 40}, {40, 40}, {40, 40}})},             // point hole
        {square(0, 0, 100, 100), Walkbox({{40, 40}, {60, 40}})},                       // line hole
    };
    for (std::size_t r = 0; r < rooms.size(); ++r) {
        SCOPED_TRACE(r);
        PathFinder finder(rooms[r]);
        // Starts inside, outside the room and on the degenerate hole's position.
        for (const glm::vec2 start : {glm::vec2{10, 10}, glm::vec2{-50, 50}, glm::vec2{40, 40}}) {
            const auto path = finder.calculatePath(start, {90, 70});
            EXPECT_FALSE(path.empty());
            EXPECT_TRUE(finite(path));
        }
    }
    // A repeated-vertex room still finds the straight walk.
    PathFinder repeated(rooms[3]);
    expectPath(repeated.calculatePath({10, 10}, {90, 70}), {{10, 10}, {90, 70}});
}

TEST(PathFinder, GraphMatchesThePlainAlgorithm)
{
    const auto room = brelk::test::makeMergedGridRoom();
    PathFinder finder(room);
    const PlainPathFinder plain(room);
    // createGraph builds the graph directly, with no path query first.
    const auto graph = finder.createGraph();
    const bkf::Graph expected = plain.createGraph();
    ASSERT_EQ(graph->getNodes(), expected.getNodes());
    // More than 50 nodes makes the match meaningful rather than trivially small.
    EXPECT_GT(graph->getNodes().size(), 50u);
    ASSERT_EQ(graph->getEdges().size(), expected.getEdges().size());
    for (std::size_t n = 0; n < expected.getEdges().size(); ++n) {
        const auto& actualList = graph->getEdges()[n];
        const auto& expectedList = expected.getEdges()[n];
        ASSERT_EQ(actualList.size(), expectedList.size()) << "node " << n;
        for (std::size_t k = 0; k < expectedList.size(); ++k) {
            EXPECT_EQ(actualList[k]->to, expectedList[k]->to);
            // Costs are compared exactly, so both sides must compute lengths in the same way.
            EXPECT_EQ(actualList[k]->cost, expectedList[k]->cost);
        }
    }
}

TEST(PathFinder, PathsMatchThePlainAlgorithm)
{
    const auto room = brelk::test::makeMergedGridRoom();
    PathFinder finder(room);
    const PlainPathFinder plain(room);
    // Points all over the room's bounds, outside it and inside holes, plus every corner node.
    auto points = scatter(160, {-60, -60}, {2220, 960}, 99u);
    // The first query builds the graph that the reference then reuses as its cache.
    finder.calculatePath(points[0], points[1]);
    const auto graph = finder.getGraph();
    for (const glm::vec2& node : graph->getNodes())
        points.push_back(node);
    const bkf::Graph cached = *graph;

    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec2 start = points[i];
        // Stepping by 7 and offsetting by 3 pairs each point with a far-off one in the list rather
        // than its neighbour.
        const glm::vec2 end = points[(i * 7 + 3) % points.size()];
        SCOPED_TRACE(testing::Message() << "from " << start.x << "," << start.y << " to " << end.x << "," << end.y);
        EXPECT_EQ(finder.inLineOfSight(start, end), plain.inLineOfSight(start, end));
        const auto actual = finder.calculatePath(start, end);
        const auto expected = plain.calculatePath(cached, start, end);
        // Paths must match exactly, since ties in A* would show up as different corner sequences.
        ASSERT_EQ(actual, expected);

        // Every leg of a found path is walkable.
        if (actual.size() >= 2) {
            for (std::size_t k = 0; k + 1 < actual.size(); ++k)
                EXPECT_TRUE(finder.inLineOfSight(actual[k], actual[k + 1])) << "leg " << k;
        }
    }
}

TEST(PathFinder, EqualDetoursAreChosenLikeThePlainAlgorithm)
{
    // Around the ring's hole either way is equally long; which way wins is decided by the order in
    // which the search meets the corners.
    const auto room = ringRoom();
    PathFinder finder(room);
    const PlainPathFinder plain(room);
    finder.calculatePath({10, 10}, {20, 20});
    const bkf::Graph cached = *finder.getGraph();
    const std::vector<std::pair<glm::vec2, glm::vec2>> walks{
        {{50, 150}, {250, 150}}, {{250, 150}, {50, 150}}, {{150, 50}, {150, 250}}, {{150, 250}, {150, 50}},
        {{0, 0}, {300, 300}},    {{300, 0}, {0, 300}},    {{300, 300}, {0, 0}},    {{150, 20}, {150, 20}},
    };
    for (const auto& [start, end] : walks) {
        SCOPED_TRACE(testing::Message() << "from " << start.x << "," << start.y << " to " << end.x << "," << end.y);
        const auto actual = finder.calculatePath(start, end);
        EXPECT_EQ(actual, plain.calculatePath(cached, start, end));
        // Even a start equal to its end, as in (150,20) to (150,20), yields at least two points.
        EXPECT_GE(actual.size(), 2u);
    }
}

/// A star of long thin spikes (every edge reaches from near the centre to the rim) and a
/// serpentine corridor (long horizontal walls across the whole room): shapes whose edges each span
/// much of the room, so the path finder's edge indexes fall back to coarser layouts.
std::vector<std::vector<Walkbox>> longEdgeRooms()
{
    // 400 vertices alternate between radius 1000 and 40 around (1000,1000), with angles stepping
    // by 2π over 400. lround snaps them to whole numbers.
    std::vector<glm::ivec2> star;
    for (int i = 0; i < 400; ++i) {
        const float angle = static_cast<float>(i) * 6.2831853f / 400.0f;
        const float radius = i % 2 == 0 ? 1000.0f : 40.0f;
        star.emplace_back(static_cast<int>(std::lround(1000.0f + radius * std::cos(angle))),
                          static_cast<int>(std::lround(1000.0f + radius * std::sin(angle))));
    }
    std::vector<Walkbox> corridors;
    for (int i = 0; i < 40; ++i) {
        // Each strip is 30 tall, and strips repeat every 50. Connector i spans from i*50+20 to
        // i*50+60, overlapping strip i by 10 and strip i+1 by 10, alternating right and left ends.
        // The last strip gets none.
        corridors.push_back(square(0, i * 50, 1000, i * 50 + 30));
        if (i + 1 < 40)
            corridors.push_back(i % 2 == 0 ? square(950, i * 50 + 20, 1000, i * 50 + 60)
                                           : square(0, i * 50 + 20, 50, i * 50 + 60));
    }
    return {Walkbox::merge({Walkbox(star)}), Walkbox::merge(corridors)};
}

TEST(PathFinder, SightsAlongAndAcrossEdgesMatchThePlainAlgorithm)
{
    // Points on edges, on their lines beyond the ends, and just off them (within and beyond the
    // 0.5 allowance): the touching and collinear cases of the sight test.
    const auto room = brelk::test::makeMergedGridRoom();
    PathFinder finder(room);
    const PlainPathFinder plain(room);
    std::vector<glm::vec2> points;
    for (const Walkbox& walkbox : room) {
        const auto& vertices = walkbox.getVertices();
        // Only every third edge is sampled, to keep the pair count manageable.
        for (std::size_t i = 0; i < vertices.size(); i += 3) {
            const glm::vec2 a = vertices[i];
            const glm::vec2 b = vertices[(i + 1) % vertices.size()];
            const glm::vec2 direction = b - a;
            const glm::vec2 normal = glm::normalize(glm::vec2{-direction.y, direction.x});
            // t of 1.5 and -0.25 land on the edge's line beyond its ends. Offsets of 0.3 fall
            // within the 0.5 allowance, and 0.7 falls outside it.
            for (const float t : {0.0f, 0.5f, 1.0f, 1.5f, -0.25f}) {
                for (const float offset : {0.0f, 0.3f, -0.3f, 0.7f, -0.7f})
                    points.push_back(a + t * direction + offset * normal);
            }
        }
    }
    int visible = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Each point is paired with about one in 17 others, and the start shifts with i, so
        // different points meet different partners.
        for (std::size_t j = i % 17; j < points.size(); j += 17) {
            const bool expected = plain.inLineOfSight(points[i], points[j]);
            ASSERT_EQ(finder.inLineOfSight(points[i], points[j]), expected)
                << points[i].x << "," << points[i].y << " to " << points[j].x << "," << points[j].y;
            visible += expected ? 1 : 0;
        }
    }
    // Requiring over 100 visible pairs keeps the match from passing on an all-false answer.
    EXPECT_GT(visible, 100);
}

TEST(PathFinder, LongEdgeRoomsMatchThePlainAlgorithm)
{
    const auto rooms = longEdgeRooms();
    for (std::size_t r = 0; r < rooms.size(); ++r) {
        SCOPED_TRACE(r);
        const auto& room = rooms[r];
        PathFinder finder(room);
        const PlainPathFinder plain(room);
        // The seed differs per room, and the area reaches 20 beyond the star's 0 to 2000 extent.
        const auto points = scatter(40, {-20, -20}, {2020, 2020}, 7u + static_cast<std::uint32_t>(r));
        finder.calculatePath(points[0], points[1]);
        const bkf::Graph cached = *finder.getGraph();
        // More than 30 nodes confirms that the spikes and corridor walls produce many corners.
        EXPECT_GT(cached.getNodes().size(), 30u);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            EXPECT_EQ(finder.inLineOfSight(points[i], points[i + 1]), plain.inLineOfSight(points[i], points[i + 1]));
            ASSERT_EQ(finder.calculatePath(points[i], points[i + 1]), plain.calculatePath(cached, points[i], points[i + 1]));
        }
    }
}

} // namespace
