#pragma once

#include <bkf/Graph.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace brelk::test {

/// A* over a graph written out step by step, independent of `bkf::AStarAlgorithm` and
/// `bkf::IndexedPriorityQueue`: the search keeps edge pointers in its tree and frontier, and its
/// queue is a sorted vector whose elements move one swap at a time. Tests compare the optimised
/// search (and the path finder built on it) against this, ties included.
inline std::vector<int> plainAStarPath(const bkf::Graph& graph, int source, int target)
{
    if (target < 0)
        return {};
    const auto& nodes = graph.getNodes();
    const auto& edges = graph.getEdges();
    const std::size_t count = nodes.size();
    std::vector<std::shared_ptr<bkf::GraphEdge>> tree(count);
    std::vector<std::shared_ptr<bkf::GraphEdge>> frontier(count);
    std::vector<float> gCosts(count, 0.0f);
    std::vector<float> fCosts(count, 0.0f);
    std::vector<int> queue;
    const auto key = [&](std::size_t position) { return fCosts[static_cast<std::size_t>(queue[position])]; };
    const auto insert = [&](int index) {
        queue.push_back(index);
        for (std::size_t p = queue.size() - 1; p > 0 && key(p) < key(p - 1); --p)
            std::swap(queue[p], queue[p - 1]);
    };
    const auto pop = [&] {
        const int result = queue.front();
        queue.front() = queue.back();
        queue.pop_back();
        for (std::size_t p = 0; p + 1 < queue.size() && key(p + 1) < key(p); ++p)
            std::swap(queue[p], queue[p + 1]);
        return result;
    };
    const auto reorderUp = [&] {
        for (std::size_t position = 1; position < queue.size(); ++position) {
            for (std::size_t p = position; p > 0 && key(p) < key(p - 1); --p)
                std::swap(queue[p], queue[p - 1]);
        }
    };

    const glm::vec2 targetPosition = nodes[static_cast<std::size_t>(target)];
    insert(source);
    while (!queue.empty()) {
        const auto n = static_cast<std::size_t>(pop());
        tree[n] = frontier[n];
        if (static_cast<int>(n) == target)
            break;
        for (const auto& edge : edges[n]) {
            const auto t = static_cast<std::size_t>(edge->to);
            const float h = glm::length(nodes[t] - targetPosition);
            const float g = gCosts[n] + edge->cost;
            if (!frontier[t]) {
                fCosts[t] = g + h;
                gCosts[t] = g;
                insert(edge->to);
                frontier[t] = edge;
            } else if (g < gCosts[t] && !tree[t]) {
                fCosts[t] = g + h;
                gCosts[t] = g;
                reorderUp();
                frontier[t] = edge;
            }
        }
    }

    std::vector<int> path{target};
    if (source != target) {
        auto current = static_cast<std::size_t>(target);
        while (tree[current]) {
            const int from = tree[current]->from;
            path.push_back(from);
            if (from == source)
                break;
            current = static_cast<std::size_t>(from);
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace brelk::test
