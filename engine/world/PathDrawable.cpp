/*
 * Draws a walk path for debugging. Each point is flipped into view space and gets a dot, and all
 * points are joined by one line strip. drawDot is the circle helper shared by the debug drawables.
 */
#include "world/PathDrawable.h"

#include <bkf/CircleShape.h>
#include <bkf/Color.h>
#include <bkf/RenderTarget.h>
#include <bkf/Transform.h>
#include <bkf/Vertex.h>

#include <utility>

namespace bk {

PathDrawable::PathDrawable(std::vector<glm::vec2> path) : m_path(std::move(path)) {}

void PathDrawable::drawDot(bkf::RenderTarget& target, const bkf::RenderStates& states, float radius,
                           const glm::vec2& origin, const glm::vec2& position, const bkf::Color& color)
{
    // The circle is approximated with 30 points.
    bkf::CircleShape circle(radius, 30);
    circle.setColor(color);
    // the dot is placed first, then the states' transform applies
    bkf::Transform placement;
    placement.setOrigin(origin);
    placement.setPosition(position);
    bkf::RenderStates dotStates = states;
    // Placement first and the caller's transform after, so the dot follows any camera transform in
    // the states.
    dotStates.transform = bkf::combineTransforms(placement.getTransform(), states.transform);
    circle.draw(target, dotStates);
}

void PathDrawable::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // With a view height of 180, a point at y 30 is drawn at y 150.
    const float height = target.getView().getSize().y;
    std::vector<bkf::Vertex> vertices;
    vertices.reserve(m_path.size());
    for (const glm::vec2& point : m_path) {
        const glm::vec2 flipped(point.x, height - point.y);
        vertices.push_back({flipped, bkf::Colors::Yellow, {0.0f, 0.0f}});
        // A radius-1 circle is 2 units across; with its top-left corner half a unit up and left of
        // the point, the point sits inside it.
        drawDot(target, states, 1.0f, {0.0f, 0.0f}, flipped - glm::vec2(0.5f, 0.5f), bkf::Colors::Yellow);
    }
    // An empty path draws nothing.
    if (!vertices.empty())
        target.draw(bkf::PrimitiveType::LineStrip, vertices.data(), vertices.size(), states);
}

} // namespace bk
