/*
 * Tests the path-finding pieces. IndexedPriorityQueue orders node indices by a key vector it keeps
 * reading. Graph stores shared edges per node in both directions. AStarAlgorithm finds node paths
 * over a Graph, and Segment holds a normalised line equation. The A* tests use a small line graph
 * for exact paths, and seeded random graphs compared against brelk::test::plainAStarPath to pin
 * how ties between equal paths break.
 */
#include <bkf/AStarAlgorithm.h>
#include <bkf/Graph.h>
#include <bkf/GraphEdge.h>
#include <bkf/IndexedPriorityQueue.h>
#include <bkf/Segment.h>

#include "PlainAStar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Pops until empty, giving the full order the queue hands out.
std::vector<int> drain(bkf::IndexedPriorityQueue& queue)
{
    std::vector<int> order;
    while (!queue.isEmpty())
        order.push_back(queue.pop());
    return order;
}

TEST(IndexedPriorityQueue, PopsInKeyOrderWithEarlierInsertionFirst)
{
    const std::vector<float> keys{3, 1, 2, 1};
    bkf::IndexedPriorityQueue queue(keys);
    EXPECT_TRUE(queue.isEmpty());
    for (int i = 0; i < 4; ++i)
        queue.insert(i);
    // With keys 3, 1, 2, 1, the two key-1 entries come first in insertion order (1 then 3),
    // followed by 2 with key 2 and 0 with key 3.
    EXPECT_EQ(drain(queue), (std::vector<int>{1, 3, 2, 0}));
}

TEST(IndexedPriorityQueue, PopMovesTheLastElementFirstAndStopsBeforeEqualKeys)
{
    // [0, 1, 2] with keys 1, 2, 2: popping 0 moves 2 to the front, where it stays ahead of 1.
    const std::vector<float> keys{1, 2, 2};
    bkf::IndexedPriorityQueue queue(keys);
    for (int i = 0; i < 3; ++i)
        queue.insert(i);
    EXPECT_EQ(drain(queue), (std::vector<int>{0, 2, 1}));
}

TEST(IndexedPriorityQueue, ReorderAfterKeyChanges)
{
    // The keys stay mutable because the queue reads them from the vector it was given; after
    // entries change, reorderUp or reorderDown restores the order.
    std::vector<float> keys{5, 6, 7, 8, 9};
    bkf::IndexedPriorityQueue queue(keys);
    for (int i = 0; i < 5; ++i)
        queue.insert(i);
    keys[3] = 1;
    keys[4] = 5.5f;
    queue.reorderUp();
    // After 3's key drops to 1, it comes out first, and 0 with key 5 follows.
    EXPECT_EQ(queue.pop(), 3);
    EXPECT_EQ(queue.pop(), 0);

    // Raising the first key and sinking it.
    keys[4] = 100;
    queue.reorderUp();
    keys[1] = 7.5f; // 1 is first now
    queue.reorderDown();
    // The remaining entries 1, 2 and 4 end with keys 7.5, 7 and 100, so they pop as 2, 1, 4.
    EXPECT_EQ(drain(queue), (std::vector<int>{2, 1, 4}));
}

TEST(Graph, EdgesExistInBothDirectionsOnce)
{
    bkf::Graph graph;
    for (int i = 0; i < 3; ++i)
        graph.addNode({static_cast<float>(i), 0});
    graph.addEdge(std::make_shared<bkf::GraphEdge>(0, 1, 1.0f));
    graph.addEdge(std::make_shared<bkf::GraphEdge>(1, 0, 9.0f)); // already there: keeps its cost
    graph.addEdge(std::make_shared<bkf::GraphEdge>(1, 2, 2.0f));
    graph.addEdge(std::make_shared<bkf::GraphEdge>(2, 2, 0.0f)); // a node seeing itself
    graph.addEdge(std::make_shared<bkf::GraphEdge>(0, 7, 1.0f)); // unknown node: ignored
    graph.addEdge(nullptr);

    // Each node lists every edge touching it: 0 has 0-1, 1 has 1-0 and 1-2, and 2 has 2-1 plus its
    // self edge once. The repeated 1-0, the edge to node 7 and the null edge add nothing.
    ASSERT_EQ(graph.getEdges().size(), 3u);
    EXPECT_EQ(graph.getEdges()[0].size(), 1u);
    EXPECT_EQ(graph.getEdges()[1].size(), 2u);
    EXPECT_EQ(graph.getEdges()[2].size(), 2u);
    ASSERT_TRUE(graph.getEdge(1, 0));
    EXPECT_EQ(graph.getEdge(1, 0)->cost, 1.0f);
    // Looked up from node 1, the edge reports 1 as its from end, though it was added as 0 to 1.
    EXPECT_EQ(graph.getEdge(1, 0)->from, 1);
    EXPECT_EQ(graph.getEdge(2, 1)->cost, 2.0f);
    EXPECT_FALSE(graph.getEdge(0, 2));
    EXPECT_FALSE(graph.getEdge(-1, 0));
    EXPECT_FALSE(graph.getEdge(5, 0));

    std::ostringstream out;
    out << *graph.getEdge(1, 2) << *graph.getEdge(2, 2);
    // Edges print as (from,to,cost).
    EXPECT_EQ(out.str(), "(1,2,2)(2,2,0)");
}

/// 0 - 1 - 2 - 3 along x, with a detour node 4 above, and node 5 on its own.
bkf::Graph lineGraph()
{
    bkf::Graph graph;
    for (const glm::vec2 p : {glm::vec2{0, 0}, glm::vec2{10, 0}, glm::vec2{20, 0}, glm::vec2{30, 0},
                              glm::vec2{15, 40}, glm::vec2{100, 100}}) {
        graph.addNode(p);
    }
    const auto link = [&](int a, int b) {
        const glm::vec2 d = graph.getNodes()[static_cast<std::size_t>(b)] - graph.getNodes()[static_cast<std::size_t>(a)];
        // Each link costs the straight distance between its ends. So 0-1-2-3 costs 30, while the
        // detour 0-4-3 costs about 42.7 twice, about 85.4.
        graph.addEdge(std::make_shared<bkf::GraphEdge>(a, b, std::sqrt(d.x * d.x + d.y * d.y)));
    };
    link(0, 1);
    link(1, 2);
    link(2, 3);
    link(0, 4);
    link(4, 3);
    for (int i = 0; i < 5; ++i)
        link(i, i);
    return graph;
}

TEST(AStarAlgorithm, FindsShortestPath)
{
    const bkf::Graph graph = lineGraph();
    EXPECT_EQ(bkf::AStarAlgorithm::getPath(graph, 0, 3), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(bkf::AStarAlgorithm::getPath(graph, 3, 0), (std::vector<int>{3, 2, 1, 0}));
    // From 4, going through 0 costs about 52.7, less than 4-3-2-1 at about 62.7.
    EXPECT_EQ(bkf::AStarAlgorithm::getPath(graph, 4, 1), (std::vector<int>{4, 0, 1}));
}

TEST(AStarAlgorithm, SpecialTargets)
{
    const bkf::Graph graph = lineGraph();
    // An unreachable target gives a path holding only the target.
    EXPECT_EQ(bkf::AStarAlgorithm::getPath(graph, 0, 5), (std::vector<int>{5})) << "unreachable";
    EXPECT_EQ(bkf::AStarAlgorithm::getPath(graph, 2, 2), (std::vector<int>{2}));
    EXPECT_TRUE(bkf::AStarAlgorithm::getPath(graph, 0, -1).empty());
    EXPECT_TRUE(bkf::AStarAlgorithm::getPath(graph, 0, 6).empty());
    EXPECT_TRUE(bkf::AStarAlgorithm::getPath(graph, -3, 1).empty());
    // A source or target outside the node range, or any request on an empty graph, gives an empty
    // path.
    EXPECT_TRUE(bkf::AStarAlgorithm::getPath(bkf::Graph(), 0, 0).empty());

    bkf::AStarAlgorithm search(graph);
    search.search(0, 3);
    // A target past the node range is passed over without throwing.
    search.search(0, 42); // ignored
}

/// Graphs full of equal costs: nodes on a small integer grid, edges of Euclidean or whole-number
/// cost added in scrambled order, so that which of several equal paths wins depends on the search's
/// tie rules. Self edges of whole-number cost change the source's own cost while its edges are
/// walked: the edges after one see the new cost.
TEST(AStarAlgorithm, TiesAreBrokenLikeThePlainSearch)
{
    std::uint32_t seed = 12345u;
    const auto next = [&seed](std::uint32_t range) {
        // A fixed seed and a linear congruential step make every run build the same graphs; the
        // shift drops the low bits before the modulo.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int multiLegPaths = 0;
    for (int round = 0; round < 60; ++round) {
        bkf::Graph graph;
        // Between 4 and 12 nodes, placed on a 4 by 3 grid of whole coordinates so that many
        // distances and path costs coincide.
        const int count = 4 + static_cast<int>(next(9));
        for (int i = 0; i < count; ++i)
            graph.addNode({static_cast<float>(next(4)), static_cast<float>(next(3))});
        // Odd rounds use whole costs of 1 to 3 that ignore distance; even rounds use Euclidean
        // length.
        const bool wholeCosts = round % 2 == 1;
        // Gives between twice and just under four times the node count of edges, so repeated pairs
        // and self edges are likely.
        const int edgeCount = count * 2 + static_cast<int>(next(static_cast<std::uint32_t>(count * 2)));
        for (int k = 0; k < edgeCount; ++k) {
            const int a = static_cast<int>(next(static_cast<std::uint32_t>(count)));
            const int b = static_cast<int>(next(static_cast<std::uint32_t>(count)));
            const glm::vec2 d = graph.getNodes()[static_cast<std::size_t>(b)] - graph.getNodes()[static_cast<std::size_t>(a)];
            const float cost = wholeCosts ? static_cast<float>(1 + next(3)) : std::sqrt(d.x * d.x + d.y * d.y);
            graph.addEdge(std::make_shared<bkf::GraphEdge>(a, b, cost));
        }
        for (int source = 0; source < count; ++source) {
            for (int target = 0; target < count; ++target) {
                SCOPED_TRACE(testing::Message() << "round " << round << " from " << source << " to " << target);
                const auto expected = brelk::test::plainAStarPath(graph, source, target);
                // Every source and target pair must match the reference path exactly, including
                // which of several equal paths is chosen.
                ASSERT_EQ(bkf::AStarAlgorithm::getPath(graph, source, target), expected);
                multiLegPaths += expected.size() > 2 ? 1 : 0;
            }
        }
    }
    // Counting paths of three or more nodes keeps the check from passing on graphs that hold only
    // direct hops.
    EXPECT_GT(multiLegPaths, 100) << "the graphs should hold paths of several legs";
}

TEST(Segment, NormalisedLineAndSignedDistance)
{
    // The line is stored as a, b, c with a squared plus b squared equal to 1, so distance is the
    // signed perpendicular distance: 3 on one side of this segment along x, -2 on the other.
    const bkf::Segment s({0, 0}, {10, 0});
    EXPECT_EQ(s.minX, 0.0f);
    EXPECT_EQ(s.maxX, 10.0f);
    EXPECT_FLOAT_EQ(s.distance({5, 3}), 3.0f);
    EXPECT_FLOAT_EQ(s.distance({5, -2}), -2.0f);
    EXPECT_FLOAT_EQ(s.a * s.a + s.b * s.b, 1.0f);

    bkf::Segment diagonal({1, 1}, {4, 5});
    EXPECT_FLOAT_EQ(diagonal.distance({4, 1}), -diagonal.distance({1, 5}));
    // The direction (3, 4) has length 5, and the point (4, 1) lies 12/5 from the line; (1, 5) lies
    // the same distance on the other side.
    EXPECT_FLOAT_EQ(std::abs(diagonal.distance({4, 1})), 12.0f / 5.0f);
    EXPECT_FLOAT_EQ(diagonal.normalize(), 1.0f) << "already normalised";

    const bkf::Segment point({3, 3}, {3, 3});
    // Equal endpoints give all-zero coefficients.
    EXPECT_EQ(point.a, 0.0f);
    EXPECT_EQ(point.b, 0.0f);
    EXPECT_EQ(point.c, 0.0f);

    EXPECT_EQ(s, bkf::Segment({0, 0}, {10, 0}));
    // Equality depends on endpoint order, so a reversed segment differs.
    EXPECT_NE(s, bkf::Segment({10, 0}, {0, 0}));
}

} // namespace
