#pragma once

#include <bkf/GraphEdge.h>

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace bkf {

/// The path-finding graph: node positions and, per node, its outgoing edges. Every edge added
/// through `addEdge` exists in both directions.
class Graph
{
public:
    using EdgeList = std::vector<std::shared_ptr<GraphEdge>>;

    void addNode(const glm::vec2& position);
    /// Adds the edge unless its node already has an edge to the same node, and the reverse edge
    /// (same cost) unless that exists. Edges naming an unknown node are ignored.
    void addEdge(const std::shared_ptr<GraphEdge>& edge);
    /// The first edge from `from` to `to`, or null.
    std::shared_ptr<GraphEdge> getEdge(int from, int to) const;

    const std::vector<glm::vec2>& getNodes() const { return m_nodes; }
    const std::vector<EdgeList>& getEdges() const { return m_edges; }
    const std::vector<glm::ivec2>& getConcaveVertices() const { return m_concaveVertices; }
    /// Records the polygon corner that became the most recent node.
    void addConcaveVertex(const glm::ivec2& vertex) { m_concaveVertices.push_back(vertex); }

private:
    std::vector<glm::vec2> m_nodes;
    std::vector<EdgeList> m_edges;
    std::vector<glm::ivec2> m_concaveVertices;
};

} // namespace bkf
