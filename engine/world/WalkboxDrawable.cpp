/*
 * Draws a walkbox's outline as one closed line loop, green when enabled and red when not.
 */
#include "world/WalkboxDrawable.h"

#include <bkf/Color.h>
#include <bkf/RenderTarget.h>
#include <bkf/Vertex.h>
#include <bkf/Walkbox.h>

#include <vector>

namespace bk {

WalkboxDrawable::WalkboxDrawable(const bkf::Walkbox& walkbox, float height) : m_walkbox(walkbox), m_height(height) {}

void WalkboxDrawable::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    const bkf::Color color = m_walkbox.isEnabled() ? bkf::Colors::Green : bkf::Colors::Red;
    std::vector<bkf::Vertex> vertices;
    vertices.reserve(m_walkbox.getVertices().size());
    for (const glm::ivec2& vertex : m_walkbox.getVertices()) {
        // y is flipped against the given height: with height 180, a vertex at y 30 draws at 150.
        const glm::vec2 flipped(static_cast<float>(vertex.x), m_height - static_cast<float>(vertex.y));
        vertices.push_back({flipped, color, {0.0f, 0.0f}});
    }
    // A walkbox without vertices draws nothing.
    if (!vertices.empty())
        target.draw(bkf::PrimitiveType::LineLoop, vertices.data(), vertices.size(), states);
}

} // namespace bk
