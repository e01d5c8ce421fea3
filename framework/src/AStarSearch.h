#pragma once

#include <bkf/IndexedPriorityQueue.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <vector>

namespace bkf::detail {

/// The A* search shared by `AStarAlgorithm` (over a `Graph`) and the path finder (over its cached
/// graph plus the two nodes of a query, without copying the graph).
///
/// `Adjacency` offers `int size()`, `glm::vec2 position(int)` and `forEachEdge(int node, f)`, which
/// calls f(from, to, cost) for the node's edges in list order. Tree and frontier entries hold the
/// `from` node of the edge they stand for, or -1 when empty.
template<typename Adjacency>
class AStarSearch
{
public:
    explicit AStarSearch(const Adjacency& graph)
        : m_graph(graph), m_shortestPathTree(static_cast<std::size_t>(graph.size()), -1),
          m_gCosts(static_cast<std::size_t>(graph.size()), 0.0f),
          m_fCosts(static_cast<std::size_t>(graph.size()), 0.0f),
          m_searchFrontier(static_cast<std::size_t>(graph.size()), -1),
          m_heuristics(static_cast<std::size_t>(graph.size()), -1.0f)
    {
    }

    void search(int source, int target)
    {
        const glm::vec2 targetPosition = m_graph.position(target);
        IndexedPriorityQueue queue(m_fCosts);
        queue.insert(source);
        while (!queue.isEmpty()) {
            const int n = queue.pop();
            const auto nodeIndex = static_cast<std::size_t>(n);
            m_shortestPathTree[nodeIndex] = m_searchFrontier[nodeIndex];
            if (n == target)
                return;
            m_graph.forEachEdge(n, [&](int from, int t, float cost) {
                const auto ti = static_cast<std::size_t>(t);
                // The heuristic only depends on the node: work it out once.
                float& h = m_heuristics[ti];
                if (h < 0.0f)
                    h = glm::distance(m_graph.position(t), targetPosition);
                // Read for every edge: a self edge of the source changes the source's own cost.
                const float g = m_gCosts[nodeIndex] + cost;
                if (m_searchFrontier[ti] < 0) {
                    m_fCosts[ti] = g + h;
                    m_gCosts[ti] = g;
                    queue.insert(t);
                    m_searchFrontier[ti] = from;
                } else if (g < m_gCosts[ti] && m_shortestPathTree[ti] < 0) {
                    m_fCosts[ti] = g + h;
                    m_gCosts[ti] = g;
                    queue.reorderUp();
                    m_searchFrontier[ti] = from;
                }
            });
        }
    }

    /// Node indices from source to target; [target] when the target cannot be reached; empty for an
    /// index outside the graph.
    std::vector<int> getPath(int source, int target)
    {
        const int count = m_graph.size();
        if (target < 0 || target >= count || source < 0 || source >= count)
            return {};
        search(source, target);
        std::vector<int> path{target};
        if (source != target) {
            int current = target;
            // A tree never holds more than every node once; the bound only guards malformed graphs.
            for (int steps = 0; steps <= count; ++steps) {
                const int from = m_shortestPathTree[static_cast<std::size_t>(current)];
                if (from < 0)
                    break;
                path.push_back(from);
                if (from == source)
                    break;
                current = from;
            }
        }
        std::reverse(path.begin(), path.end());
        return path;
    }

private:
    const Adjacency& m_graph;
    std::vector<int> m_shortestPathTree;
    std::vector<float> m_gCosts;
    std::vector<float> m_fCosts;
    std::vector<int> m_searchFrontier;
    std::vector<float> m_heuristics;
};

} // namespace bkf::detail
