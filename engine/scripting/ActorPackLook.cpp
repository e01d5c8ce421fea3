// The actor pack: costumes, animations, layers, blinking, colour, visibility and volume.

#include "scripting/ActorPack.h"

#include "scripting/ScriptArgs.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Costume.h"

#include <bkf/Color.h>

#include <glm/vec2.hpp>

#include <string>

namespace bk {

namespace {

/// The actor of the first argument, or null after raising "failed to get actor".
Actor* getActor(HSQUIRRELVM v)
{
    // Argument 1 is the call's environment, so the actor is read from index 2. When that fails,
    // `fail` has already raised the error and the null return tells each caller to return
    // SQ_ERROR.
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        ScriptArgs::fail(v, "actor");
    return actor;
}

SQInteger setLayerVisible(HSQUIRRELVM v, bool visible)
{
    // Shared by actorHideLayer and actorShowLayer, which differ only in the flag. The layer name
    // is argument 3, after the actor.
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    std::string layer;
    if (!ScriptArgs::get(v, 3, layer))
        return ScriptArgs::fail(v, "layerName");
    actor->getCostume().setLayerVisible(layer, visible);
    return 0;
}

} // namespace

SQInteger ActorPack::actorCostume(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    std::string name;
    if (!ScriptArgs::get(v, 3, name))
        return ScriptArgs::fail(v, "name");
    std::string sheet;
    // The sheet is optional. When argument 4 is missing or not a string, the default-constructed
    // string is handed to setCostume.
    ScriptArgs::get(v, 4, sheet);
    actor->setCostume(name, sheet);
    return 0;
}

SQInteger ActorPack::actorAnimationNames(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    std::string head;
    std::string stand;
    std::string walk;
    std::string reach;
    // Each of the four names is optional. A key absent from the table leaves that name as a
    // default-constructed string, and all four are passed together in head, stand, walk, reach
    // order.
    ScriptArgs::getField(v, 3, "head", head);
    ScriptArgs::getField(v, 3, "stand", stand);
    ScriptArgs::getField(v, 3, "walk", walk);
    ScriptArgs::getField(v, 3, "reach", reach);
    actor->getCostume().setAnimationNames(head, stand, walk, reach);
    return 0;
}

SQInteger ActorPack::actorPlayAnimation(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    std::string animation;
    if (!ScriptArgs::get(v, 3, animation))
        return ScriptArgs::fail(v, "animation");
    // Looping is optional: a missing or unreadable argument 4 means play once, and any nonzero
    // integer means loop.
    int loop = 0;
    if (!ScriptArgs::get(v, 4, loop))
        loop = 0;
    logTrace("Play anim {} {}{}", actor->getName(), animation, loop != 0 ? " (loop)" : "");
    // Any walk in progress is stopped before the new state is set, so playing an animation always
    // ends the actor's walk.
    actor->stopWalking();
    actor->getCostume().setState(animation, loop != 0);
    return 0;
}

SQInteger ActorPack::actorStand(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    Costume& costume = actor->getCostume();
    // Plays the costume's stand animation once, not looped.
    costume.setState(costume.getStandAnimName(), false);
    return 0;
}

SQInteger ActorPack::actorHideLayer(HSQUIRRELVM v)
{
    return setLayerVisible(v, false);
}

SQInteger ActorPack::actorShowLayer(HSQUIRRELVM v)
{
    return setLayerVisible(v, true);
}

SQInteger ActorPack::actorBlinkRate(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    float min = 0.0f;
    if (!ScriptArgs::get(v, 3, min))
        return ScriptArgs::fail(v, "min");
    float max = 0.0f;
    if (!ScriptArgs::get(v, 4, max))
        return ScriptArgs::fail(v, "max");
    actor->getCostume().setBlinkRate(min, max);
    return 0;
}

SQInteger ActorPack::actorColor(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    SQInteger rgb = 0;
    if (!ScriptArgs::get(v, 3, rgb))
        return ScriptArgs::fail(v, "color");
    // Only the red, green and blue channels change, and the actor's alpha is kept. For example, an
    // actor at alpha 0.5 given a red colour stays at alpha 0.5.
    const bkf::Color colour = fromRgb(rgb);
    bkf::Color result = actor->getColor();
    result.r = colour.r;
    result.g = colour.g;
    result.b = colour.b;
    actor->setColor(result);
    return 0;
}

SQInteger ActorPack::actorAlpha(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    float alpha = 0.0f;
    if (!ScriptArgs::get(v, 3, alpha))
        return ScriptArgs::fail(v, "alpha");
    bkf::Color result = actor->getColor();
    // Only alpha changes, and the colour channels stay as they were. The value is passed on
    // without clamping.
    result.a = alpha;
    actor->setColor(result);
    return 0;
}

SQInteger ActorPack::actorHidden(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    int hidden = 0;
    if (!ScriptArgs::get(v, 3, hidden))
        return ScriptArgs::fail(v, "hidden");
    // The flag is inverted: 0 shows the actor and any other integer hides it.
    actor->setVisible(hidden == 0);
    return 0;
}

SQInteger ActorPack::actorRenderOffset(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    glm::ivec2 offset;
    if (!ScriptArgs::get(v, 3, offset.x))
        return ScriptArgs::fail(v, "x");
    if (!ScriptArgs::get(v, 4, offset.y))
        return ScriptArgs::fail(v, "y");
    actor->setRenderOffset(offset);
    return 0;
}

SQInteger ActorPack::actorVolume(HSQUIRRELVM v)
{
    Actor* actor = getActor(v);
    if (actor == nullptr)
        return SQ_ERROR;
    float volume = 0.0f;
    if (!ScriptArgs::get(v, 3, volume))
        return ScriptArgs::fail(v, "volume");
    // The volume is passed to the actor without any range check here.
    actor->setVolume(volume);
    return 0;
}

} // namespace bk
