/*
 * Stores a graph as node positions plus one edge list per node, and addNode keeps the two lists
 * the same length. addEdge stores each connection in both directions, so the graph acts as
 * undirected. getEdge finds the stored edge that leaves one node for another.
 */
#include <bkf/Graph.h>

#include <algorithm>

namespace bkf {

namespace {

bool hasEdgeTo(const Graph::EdgeList& list, int to)
{
    return std::any_of(list.begin(), list.end(), [to](const auto& edge) { return edge->to == to; });
}

} // namespace

void Graph::addNode(const glm::vec2& position)
{
    m_nodes.push_back(position);
    m_edges.emplace_back();
}

void Graph::addEdge(const std::shared_ptr<GraphEdge>& edge)
{
    const int count = static_cast<int>(m_nodes.size());
    // Null edges and edges naming a node outside 0..count-1 are dropped without notice.
    if (!edge || edge->from < 0 || edge->from >= count || edge->to < 0 || edge->to >= count)
        return;
    auto& outgoing = m_edges[static_cast<std::size_t>(edge->from)];
    // An existing edge to the same node is kept, and the new one with its cost is discarded.
    if (!hasEdgeTo(outgoing, edge->to))
        outgoing.push_back(edge);
    auto& incoming = m_edges[static_cast<std::size_t>(edge->to)];
    if (!hasEdgeTo(incoming, edge->from))
        incoming.push_back(std::make_shared<GraphEdge>(edge->to, edge->from, edge->cost));
}

std::shared_ptr<GraphEdge> Graph::getEdge(int from, int to) const
{
    if (from < 0 || from >= static_cast<int>(m_edges.size()))
        return nullptr;
    for (const auto& edge : m_edges[static_cast<std::size_t>(from)]) {
        if (edge->to == to)
            return edge;
    }
    return nullptr;
}

} // namespace bkf
