#pragma once

namespace bk {

/// The play state kept inside each animation.
enum class AnimState : int
{
    Stopped = 0,
    Playing = 1,
    Paused = 2,
};

} // namespace bk
