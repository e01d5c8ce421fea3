#pragma once

#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <cstdint>

namespace bkf {

/// Nine reference points of a rectangle; sprites, shapes and text put their origin on one.
enum class Anchor : std::uint32_t
{
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

/// The point of `bounds` that `anchor` names; unknown values give the top-left corner.
glm::vec2 getAnchorPoint(const Rect<float>& bounds, Anchor anchor);

} // namespace bkf
