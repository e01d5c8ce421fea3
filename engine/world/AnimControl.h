#pragma once

#include "world/AnimState.h"

#include <bkf/TimeSpan.h>

namespace bk {

struct Animation;

/// Plays one animation (not owned) frame by frame and fires its frame triggers.
class AnimControl
{
public:
    /// Makes the animation the controlled one (null allowed): Stopped on its last frame, its layers
    /// reset.
    void setAnimation(Animation* animation);
    /// Playing from frame 0 with its layers rewound; the loop flag makes it repeat whatever its own
    /// loop says.
    void play(bool loop);
    void pause();
    /// Playing from where it is.
    void resume(bool loop);
    /// Back to the state `setAnimation` gives.
    void stop();
    [[nodiscard]] Animation* getAnimation() const { return m_animation; }
    /// Stopped when no animation is set.
    [[nodiscard]] AnimState getState() const;
    [[nodiscard]] bool getLoop() const { return m_loop; }
    /// Advances the controlled animation: at most one frame per update.
    void update(const bkf::TimeSpan& elapsed);

    static void resetAnim(Animation& animation);
    static void rewind(Animation& animation);
    /// The animation's fps, 10 when below 1.
    static int getFps(const Animation& animation);
    /// Fires the trigger of the animation's current frame, when it has one.
    static void trig(const Animation& animation);

private:
    void step(Animation& animation, const bkf::TimeSpan& elapsed) const;

    Animation* m_animation{nullptr};
    bool m_loop{false};
};

} // namespace bk
