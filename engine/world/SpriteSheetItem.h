#pragma once

#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <string>

namespace bk {

/// The value copy of one frame of a sprite sheet, as animations and room layers keep it.
struct SpriteSheetItem
{
    std::string name;
    /// The frame's pixel rectangle in the sheet image.
    bkf::Rect<int> frame{};
    /// Where the trimmed frame lies inside its untrimmed source image (minimum corner = offset).
    bkf::Rect<int> spriteSourceSize{};
    /// The size of the untrimmed source image.
    glm::ivec2 sourceSize{0, 0};
    /// Set for the empty frames of an animation ("null"): such a frame draws nothing.
    bool isNull{false};
};

} // namespace bk
