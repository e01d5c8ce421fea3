#pragma once

#include "world/AnimState.h"
#include "world/SpriteSheetItem.h"

#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <functional>
#include <string>
#include <vector>

namespace bk {

/// An animation as a plain value: its frames (copied from a sprite sheet), its layers (animations
/// drawn over its own frame), per-frame offsets and triggers, and its play position.
struct Animation
{
    /// The name costumes and objects look animations up by.
    std::string name;
    /// The texture the frames are cut from.
    std::string texture;
    std::vector<SpriteSheetItem> frames;
    std::vector<Animation> layers;
    /// Per-frame displacement in pixels; may be shorter than the frames.
    std::vector<glm::ivec2> offsets;
    /// Per-frame action; an empty function is no trigger.
    std::vector<std::function<void()>> triggers;
    bool loop{false};
    /// Frames per second; below 1 means 10.
    int fps{0};
    /// Free bits for the scripts.
    int flags{0};
    int frameIndex{0};
    AnimState state{AnimState::Paused};
    /// Time accumulated towards the next frame.
    bkf::TimeSpan elapsed;
    /// A hidden layer is not drawn.
    bool visible{true};
};

} // namespace bk
