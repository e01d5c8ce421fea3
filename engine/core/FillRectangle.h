#pragma once

#include <bkf/Color.h>
#include <bkf/RenderStates.h>

#include <glm/vec2.hpp>

namespace bkf {
class RenderTarget;
}

namespace bk {

/// Fills the rectangle of that corner and size with the colour, under the states' transform.
void fillRectangle(bkf::RenderTarget& target, const bkf::RenderStates& states, const glm::vec2& corner,
                        const glm::vec2& size, const bkf::Color& color);

} // namespace bk
