/*
 * Runs A* over a `Graph` by adapting it to the shared `detail::AStarSearch` template through a
 * thin adjacency wrapper. `GraphAdjacency` holds only a reference to the graph, so the graph must
 * outlive any `AStarAlgorithm` built on it. The instance keeps one search whose state carries
 * across `search` calls, while the static `getPath` builds a fresh wrapper and search for each
 * call.
 */
#include <bkf/AStarAlgorithm.h>

#include "AStarSearch.h"

namespace bkf {

namespace {

/// Walks a `Graph`'s edge lists, skipping edges that name an unknown node.
struct GraphAdjacency
{
    const Graph& graph;

    int size() const { return static_cast<int>(graph.getNodes().size()); }
    glm::vec2 position(int node) const { return graph.getNodes()[static_cast<std::size_t>(node)]; }

    // A node past the end of the edge lists has no edges; null edges and edges with an endpoint
    // outside [0, size) are skipped.
    template<typename F>
    void forEachEdge(int node, F&& f) const
    {
        const auto& edges = graph.getEdges();
        if (static_cast<std::size_t>(node) >= edges.size())
            return;
        const int count = size();
        for (const auto& edge : edges[static_cast<std::size_t>(node)]) {
            if (edge && edge->from >= 0 && edge->from < count && edge->to >= 0 && edge->to < count)
                f(edge->from, edge->to, edge->cost);
        }
    }
};

} // namespace

struct AStarAlgorithm::Impl
{
    // `search` keeps a reference to `adjacency`, so `adjacency` must be declared first to be built
    // before it.
    explicit Impl(const Graph& graph) : adjacency{graph}, search(adjacency) {}

    GraphAdjacency adjacency;
    detail::AStarSearch<GraphAdjacency> search;
};

AStarAlgorithm::AStarAlgorithm(const Graph& graph) : m_impl(std::make_unique<Impl>(graph)) {}

AStarAlgorithm::~AStarAlgorithm() = default;

void AStarAlgorithm::search(int source, int target)
{
    const int count = m_impl->adjacency.size();
    // Indices outside the graph are ignored rather than passed on.
    if (source < 0 || source >= count || target < 0 || target >= count)
        return;
    m_impl->search.search(source, target);
}

std::vector<int> AStarAlgorithm::getPath(const Graph& graph, int source, int target)
{
    const GraphAdjacency adjacency{graph};
    detail::AStarSearch<GraphAdjacency> search(adjacency);
    return search.getPath(source, target);
}

} // namespace bkf
