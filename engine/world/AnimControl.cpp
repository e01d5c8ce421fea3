/*
 * Drives one animation's play state and frame index, together with the tree of layers inside it.
 * setAnimation and stop park it Stopped on its last frame with its layers reset, and play restarts
 * it at frame 0 with its layers rewound. update advances by elapsed time either the animation's
 * own frames or, when it has none, each layer in turn, and it stops the parent once every layer
 * has stopped. Frame triggers fire as a frame is entered.
 */
#include "world/AnimControl.h"

#include "world/Animation.h"

namespace bk {

void AnimControl::resetAnim(Animation& animation)
{
    if (!animation.frames.empty()) {
        // An animation without frames keeps its state here and only its layers are reset.
        animation.state = AnimState::Stopped;
        animation.frameIndex = static_cast<int>(animation.frames.size()) - 1;
    }
    for (Animation& layer : animation.layers)
        resetAnim(layer);
}

void AnimControl::rewind(Animation& animation)
{
    if (!animation.frames.empty()) {
        animation.frameIndex = 0;
        animation.state = AnimState::Playing;
    }
    for (Animation& layer : animation.layers)
        rewind(layer);
}

void AnimControl::setAnimation(Animation* animation)
{
    m_animation = animation;
    if (!animation)
        return;
    // Unlike resetAnim, the top animation is Stopped even when it has no frames.
    animation->state = AnimState::Stopped;
    if (!animation->frames.empty())
        animation->frameIndex = static_cast<int>(animation->frames.size()) - 1;
    for (Animation& layer : animation->layers)
        resetAnim(layer);
}

void AnimControl::play(bool loop)
{
    m_loop = loop;
    if (!m_animation)
        return;
    m_animation->state = AnimState::Playing;
    if (!m_animation->frames.empty())
        m_animation->frameIndex = 0;
    for (Animation& layer : m_animation->layers)
        rewind(layer);
}

void AnimControl::pause()
{
    if (m_animation)
        m_animation->state = AnimState::Paused;
}

void AnimControl::resume(bool loop)
{
    m_loop = loop;
    if (m_animation)
        m_animation->state = AnimState::Playing;
}

void AnimControl::stop()
{
    setAnimation(m_animation);
}

AnimState AnimControl::getState() const
{
    return m_animation ? m_animation->state : AnimState::Stopped;
}

int AnimControl::getFps(const Animation& animation)
{
    // Matches the 0.1 s frame time step uses when fps is not positive.
    return animation.fps < 1 ? 10 : animation.fps;
}

void AnimControl::trig(const Animation& animation)
{
    const int index = animation.frameIndex;
    // Triggers may be fewer than frames, and an index outside them fires nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= animation.triggers.size())
        return;
    const auto& trigger = animation.triggers[static_cast<std::size_t>(index)];
    if (trigger)
        trigger();
}

void AnimControl::step(Animation& animation, const bkf::TimeSpan& elapsed) const
{
    animation.elapsed += elapsed;
    // At 12 fps a frame lasts about 0.0833 s: after 0.1 s one frame is advanced and about 0.0167 s
    // carries over.
    const float frameTime = animation.fps > 0 ? 1.0f / static_cast<float>(animation.fps) : 0.1f;
    if (animation.elapsed.getTotalSeconds() <= frameTime)
        return;
    // the remainder carries over; one frame at most per update
    animation.elapsed -= bkf::TimeSpan::seconds(frameTime);

    ++animation.frameIndex;
    const auto frameCount = static_cast<int>(animation.frames.size());
    if (animation.frameIndex < frameCount) {
        trig(animation);
        return;
    }
    // The controller's loop flag also makes every layer loop. Wrapping to frame 0 fires no
    // trigger.
    if (m_loop || animation.loop) {
        animation.frameIndex = 0;
        return;
    }
    // A non-looping animation stays on its last frame, whose trigger fires as it stops.
    animation.frameIndex = frameCount - 1;
    trig(animation);
    animation.state = AnimState::Stopped;
}

void AnimControl::update(const bkf::TimeSpan& elapsed)
{
    Animation* animation = m_animation;
    if (!animation || animation->state != AnimState::Playing)
        return;
    if (!animation->frames.empty()) {
        step(*animation, elapsed);
        return;
    }
    if (animation->layers.empty())
        return;
    // The parent stops only once every layer has stopped, and a layer's own state is not checked
    // before it is stepped.
    bool allStopped = true;
    for (Animation& layer : animation->layers) {
        step(layer, elapsed);
        allStopped = allStopped && layer.state == AnimState::Stopped;
    }
    if (allStopped)
        animation->state = AnimState::Stopped;
}

} // namespace bk
