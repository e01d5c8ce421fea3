/*
 * Times three pathfinding costs on one grid room: a path query once the walkbox graph is cached,
 * building that graph, and merging the room's walkbox pieces. queryPoints gives every run the same
 * list of query points. The cached-graph benchmark makes one query before timing so that the graph
 * is built outside the loop, then walks through pairs of neighbouring points. Its counters report
 * the average points per path and the room's size in nodes, vertices and polygons.
 */
#include "WalkboxRooms.h"

#include <bkf/PathFinder.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

/// Fixed query points spread over the room's bounds (some outside the outline or inside holes).
std::vector<glm::vec2> queryPoints(std::size_t count)
{
    // The fixed seed gives every run and every build the same points, so timings stay comparable.
    std::uint32_t state = 777u;
    const auto next = [&state](float range) {
        // A linear congruential step, where unsigned overflow serves as the modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a value in [0, 1), scaled by range; for range 960
        // that is 0 up to just under 960.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * range;
    };
    std::vector<glm::vec2> points;
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(next(2200.0f) - 30.0f, next(960.0f) - 30.0f);
    return points;
}

void calculatePathCachedGraph(benchmark::State& state)
{
    const std::vector<bkf::Walkbox> room = brelk::test::makeMergedGridRoom();
    bkf::PathFinder pathFinder(room);
    const auto points = queryPoints(256);
    // Only the first query pays for the graph, so the loop below times the search alone.
    pathFinder.calculatePath(points[0], points[1]); // builds and caches the graph

    std::size_t i = 0;
    std::size_t totalPoints = 0;
    for (auto _ : state) {
        // The modulo wraps the last pair to (point 255, point 0), so the loop never runs off the
        // list.
        const auto path = pathFinder.calculatePath(points[i % points.size()], points[(i + 1) % points.size()]);
        totalPoints += path.size();
        benchmark::DoNotOptimize(path.data());
        ++i;
    }
    state.counters["points/path"] = benchmark::Counter(static_cast<double>(totalPoints) / static_cast<double>(i));
    state.counters["nodes"] = static_cast<double>(pathFinder.getGraph()->getNodes().size());
    std::size_t vertices = 0;
    for (const auto& walkbox : room)
        vertices += walkbox.getVertices().size();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["polygons"] = static_cast<double>(room.size());
}
BENCHMARK(calculatePathCachedGraph)->Unit(benchmark::kMicrosecond);

void createGraph(benchmark::State& state)
{
    const std::vector<bkf::Walkbox> room = brelk::test::makeMergedGridRoom();
    bkf::PathFinder pathFinder(room);
    for (auto _ : state) {
        auto graph = pathFinder.createGraph();
        benchmark::DoNotOptimize(graph.get());
    }
}
BENCHMARK(createGraph)->Unit(benchmark::kMillisecond);

void mergeRoom(benchmark::State& state)
{
    const std::vector<bkf::Walkbox> pieces = brelk::test::makeGridRoomWalkboxes();
    for (auto _ : state) {
        auto merged = bkf::Walkbox::merge(pieces);
        benchmark::DoNotOptimize(merged.data());
    }
}
BENCHMARK(mergeRoom)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
