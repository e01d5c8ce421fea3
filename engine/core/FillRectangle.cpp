/*
 * Draws a solid axis-aligned rectangle as a four-vertex triangle fan, under the caller's transform
 * but without its texture or shader.
 */
#include "core/FillRectangle.h"

#include <bkf/RenderTarget.h>
#include <bkf/Vertex.h>

#include <array>

namespace bk {

void fillRectangle(bkf::RenderTarget& target, const bkf::RenderStates& states, const glm::vec2& corner,
                        const glm::vec2& size, const bkf::Color& color)
{
    const glm::vec2 end = corner + size;
    // The corners go in order around the rectangle so the fan's two triangles cover it; the
    // texture coordinates are unused.
    const std::array<bkf::Vertex, 4> quad{{
        {corner, color, {0.0f, 0.0f}},
        {{end.x, corner.y}, color, {0.0f, 0.0f}},
        {end, color, {0.0f, 0.0f}},
        {{corner.x, end.y}, color, {0.0f, 0.0f}},
    }};
    // Clearing these stops a texture or shader in the caller's states from colouring the quad.
    bkf::RenderStates plain = states;
    plain.texture = nullptr;
    plain.shader = nullptr;
    target.draw(bkf::PrimitiveType::TriangleFan, quad.data(), quad.size(), plain);
}

} // namespace bk
