#pragma once

#include "world/Animation.h"

#include <bkf/QZPackValue.h>

#include <functional>
#include <string>
#include <vector>

namespace bk {

class Entity;
class SpriteSheet;

/// Builds animations from the records of costume files and room descriptions.
class AnimationLoader
{
public:
    /// Receives the text of a frame trigger when the frame is reached.
    using TriggerSink = std::function<void(const std::string&)>;

    /// The animations of an animation list (null: none; an array or a hash: one per non-null
    /// element or member, in order). Frame triggers fire `entity.trig(text)`; `sheet` is the default
    /// sprite sheet. Throws std::logic_error "This is not an array" for a "triggers" value that is
    /// neither empty nor an array, and the resource manager's errors for a "sheet" it cannot read.
    static std::vector<Animation> parseAnimations(Entity& entity, const bkf::QZPackValue& list,
                                                  const SpriteSheet& sheet);
    /// The same, with the triggers firing `sink(text)`.
    static std::vector<Animation> parseAnimations(const TriggerSink& sink, const bkf::QZPackValue& list,
                                                  const SpriteSheet& sheet);

private:
    static Animation parseAnimation(const TriggerSink& sink, const bkf::QZPackValue& record,
                                    const SpriteSheet& sheet);
};

} // namespace bk
