/*
 * Draws a path graph for debugging. All edges go out as two-vertex lines in one draw call, and
 * then each node gets a dot. Everything uses GraphColor, with y flipped so that room coordinates
 * (y up) land correctly on the y-down target.
 */
#include "world/GraphDrawable.h"

#include "world/PathDrawable.h"

#include <bkf/Color.h>
#include <bkf/Graph.h>
#include <bkf/RenderTarget.h>
#include <bkf/Vertex.h>

#include <vector>

namespace bk {

namespace {

constexpr bkf::Color GraphColor{180, 180, 250, 255};

} // namespace

GraphDrawable::GraphDrawable(const bkf::Graph& graph, int height) : m_graph(graph), m_height(height) {}

void GraphDrawable::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    const auto height = static_cast<float>(m_height);
    const auto& nodes = m_graph.getNodes();
    // For example, with a height of 180, a node at y 30 is drawn at y 150.
    const auto flip = [height](const glm::vec2& p) { return glm::vec2(p.x, height - p.y); };
    // An edge index outside the node list gives the origin, so the lookup never reads past the
    // list.
    const auto nodeAt = [&nodes](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < nodes.size() ? nodes[static_cast<std::size_t>(index)]
                                                                              : glm::vec2(0.0f);
    };

    std::vector<bkf::Vertex> lines;
    for (const auto& edges : m_graph.getEdges()) {
        for (const auto& edge : edges) {
            lines.push_back({flip(nodeAt(edge->from)), GraphColor, {0.0f, 0.0f}});
            lines.push_back({flip(nodeAt(edge->to)), GraphColor, {0.0f, 0.0f}});
        }
    }
    // A graph with no edges skips the line draw call, but its nodes still get their dots.
    if (!lines.empty())
        target.draw(bkf::PrimitiveType::Lines, lines.data(), lines.size(), states);

    for (const glm::vec2& node : nodes)
        PathDrawable::drawDot(target, states, 2.0f, {1.0f, 1.0f}, flip(node), GraphColor);
}

} // namespace bk
