#pragma once

#include "core/FadeEffect.h"

#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

namespace bk {

class Room;

/// The running fade: the update advances `elapsed`, the drawing interprets the rest.
struct FadeEffectParameters
{
    FadeEffect effect{FadeEffect::None};
    /// The room that was current when the fade started.
    Room* room{nullptr};
    bkf::TimeSpan duration;
    bkf::TimeSpan elapsed;
    /// The camera rectangle's minimum corner when the fade started.
    glm::vec2 cameraTopLeft{0.0f, 0.0f};
    /// 0.005 for a wobble, else 0.
    float movement{0.0f};
    bool fadeToSepia{false};
};

} // namespace bk
