// The actor pack: its table of natives, creating actors and the queries on them.

#include "scripting/ActorPack.h"

#include "core/Camera.h"
#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Animation.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/ScriptTable.h"

#include <bkf/Walkbox.h>

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace bk {

namespace {

/// Whether the point, truncated to whole pixels, lies in the object's hotspot in the room (minimum edges
/// inside, maximum edges outside).
bool inHotspot(const glm::vec2& position, const Object& object)
{
    // Truncated first: an actor at x 99.9 counts as 99, so it is outside a hotspot starting at
    // 100.
    const int x = truncateToInt(position.x);
    const int y = truncateToInt(position.y);
    const bkf::Rect<int> hotspot = object.getRealHotspot();
    return hotspot.min.x <= x && x < hotspot.max.x && hotspot.min.y <= y && y < hotspot.max.y;
}

/// The point a distance is measured to: an actor's position, or an object's use position (none: the
/// origin) from its position (with its offset when `withOffset`). False when the value is neither.
bool distanceTarget(HSQUIRRELVM v, SQInteger index, bool withOffset, glm::vec2& target)
{
    // An actor is tried first; a value that reads as neither leaves target untouched.
    Actor* actor = nullptr;
    Object* object = nullptr;
    if (ScriptArgs::get(v, index, actor))
        target = actor->getPosition();
    else if (ScriptArgs::get(v, index, object))
        target = (withOffset ? object->getRealPosition() : object->getPosition()) +
                 object->getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
    else
        return false;
    return true;
}

} // namespace

void ActorPack::registerPack() const
{
    // Binds each script name to its native; is_actor is a second name for isActor.
    registerNatives({
        {"actorAlpha", &ActorPack::actorAlpha},
        {"actorAnimationNames", &ActorPack::actorAnimationNames},
        {"actorAnimationFlags", &ActorPack::actorAnimationFlags},
        {"actorAt", &ActorPack::actorAt},
        {"actorBlinkRate", &ActorPack::actorBlinkRate},
        {"actorColor", &ActorPack::actorColor},
        {"actorCostume", &ActorPack::actorCostume},
        {"actorDistanceTo", &ActorPack::actorDistanceTo},
        {"actorDistanceWithin", &ActorPack::actorDistanceWithin},
        {"actorFace", &ActorPack::actorFace},
        {"actorHidden", &ActorPack::actorHidden},
        {"actorHideLayer", &ActorPack::actorHideLayer},
        {"actorInTrigger", &ActorPack::actorInTrigger},
        {"actorInWalkbox", &ActorPack::actorInWalkbox},
        {"actorLockFacing", &ActorPack::actorLockFacing},
        {"actorPlayAnimation", &ActorPack::actorPlayAnimation},
        {"actorPosX", &ActorPack::actorPosX},
        {"actorPosY", &ActorPack::actorPosY},
        {"actorRenderOffset", &ActorPack::actorRenderOffset},
        {"actorRoom", &ActorPack::actorRoom},
        {"actorShowLayer", &ActorPack::actorShowLayer},
        {"actorSlotSelectable", &ActorPack::actorSlotSelectable},
        {"actorStand", &ActorPack::actorStand},
        {"actorStopWalking", &ActorPack::actorStopWalking},
        {"actorTalkColors", &ActorPack::actorTalkColors},
        {"actorTalkOffset", &ActorPack::actorTalkOffset},
        {"actorTalking", &ActorPack::actorTalking},
        {"actorTurnTo", &ActorPack::actorTurnTo},
        {"actorUsePos", &ActorPack::actorUsePos},
        {"actorUseWalkboxes", &ActorPack::actorUseWalkboxes},
        {"actorVolume", &ActorPack::actorVolume},
        {"actorWalkForward", &ActorPack::actorWalkForward},
        {"actorWalkSpeed", &ActorPack::actorWalkSpeed},
        {"actorWalkTo", &ActorPack::actorWalkTo},
        {"actorWalking", &ActorPack::actorWalking},
        {"addSelectableActor", &ActorPack::addSelectableActor},
        {"createActor", &ActorPack::createActor},
        {"flashSelectableActor", &ActorPack::flashSelectableActor},
        {"isActor", &ActorPack::isActor},
        {"isActorOnScreen", &ActorPack::isActorOnScreen},
        {"is_actor", &ActorPack::isActor},
        {"isActorSelectable", &ActorPack::isActorSelectable},
        {"masterActorArray", &ActorPack::masterActorArray},
        {"mumbleLine", &ActorPack::mumbleLine},
        {"sayLine", &ActorPack::sayLine},
        {"sayLineAt", &ActorPack::sayLineAt},
        {"selectActor", &ActorPack::selectActor},
        {"stopTalking", &ActorPack::stopTalking},
        {"triggerActors", &ActorPack::triggerActors},
        {"verbUIColors", &ActorPack::verbUIColors},
    });
}

SQInteger ActorPack::createActor(HSQUIRRELVM v)
{
    HSQOBJECT table;
    // The table the script passes becomes the actor: its _key, if present, becomes the actor's
    // key, and the actor's id is written into it as _id.
    if (!ScriptArgs::getTable(v, 2, table))
        return ScriptArgs::fail(v, "table");
    Engine& owner = engine();
    auto actor = std::make_unique<Actor>(owner);
    actor->setTable(table);
    if (const auto key = ScriptTable::getRawString(table, "_key"))
        actor->setKey(*key);
    // The id and the trace use the actor before it moves to the engine, after which the local
    // pointer is empty.
    ScriptTable::setInt(table, "_id", actor->getId());
    logTrace("Create actor {}", actor->getName());
    owner.addActor(std::move(actor));
    // Returns the same table the script passed, now carrying _id.
    sq_push(v, 2);
    return 1;
}

SQInteger ActorPack::isActor(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    // Pushes whether argument 2 reads as an actor, so a wrong type gives false, not an error.
    ScriptEngine::push(v, ScriptArgs::get(v, 2, actor));
    return 1;
}

SQInteger ActorPack::masterActorArray(HSQUIRRELVM v)
{
    sq_newarray(v, 0);
    // The array follows the order of the engine's actor list.
    for (const auto& actor : engine().getActors())
    {
        ScriptEngine::push(v, actor.get());
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger ActorPack::actorRoom(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    ScriptEngine::push(v, actor->getRoom());
    return 1;
}

SQInteger ActorPack::actorPosX(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    // Truncated to a whole pixel, so 12.7 reads as 12.
    ScriptEngine::push(v, truncateToInt(actor->getPosition().x));
    return 1;
}

SQInteger ActorPack::actorPosY(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    ScriptEngine::push(v, truncateToInt(actor->getPosition().y));
    return 1;
}

SQInteger ActorPack::actorDistanceTo(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    glm::vec2 target;
    // The target may be an actor or an object; an object's point includes its offset here, unlike
    // in actorDistanceWithin.
    if (!distanceTarget(v, 3, true, target))
        return ScriptArgs::fail(v, "object");
    ScriptEngine::push(v, truncateToInt(distance(actor->getPosition(), target)));
    return 1;
}

SQInteger ActorPack::actorDistanceWithin(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    int within = 0;
    // The distance is read before the target, so a missing distance fails first, whatever argument
    // 3 holds.
    if (!ScriptArgs::get(v, 4, within))
        return ScriptArgs::fail(v, "distance");
    glm::vec2 target;
    if (!distanceTarget(v, 3, false, target))
        return ScriptArgs::fail(v, "object or actor");
    // Strictly less: with a within of 50, a distance of exactly 50 gives false.
    ScriptEngine::push(v, distance(actor->getPosition(), target) < static_cast<float>(within));
    return 1;
}

SQInteger ActorPack::actorInTrigger(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 3, object))
        return ScriptArgs::fail(v, "object");
    // The actor's position is tested against the object's hotspot with inHotspot's rules.
    ScriptEngine::push(v, inHotspot(actor->getPosition(), *object));
    return 1;
}

SQInteger ActorPack::triggerActors(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // Collects each engine actor whose position lies in the hotspot, without checking which room
    // the actor is in.
    sq_newarray(v, 0);
    for (const auto& actor : engine().getActors())
    {
        if (inHotspot(actor->getPosition(), *object))
        {
            ScriptEngine::push(v, actor.get());
            sq_arrayappend(v, -2);
        }
    }
    return 1;
}

SQInteger ActorPack::actorInWalkbox(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    std::string name;
    if (!ScriptArgs::get(v, 3, name))
        return ScriptArgs::fail(v, "walkbox");
    const Room* room = engine().getRoom();
    // With no room, or no walkbox of that name, the answer is false, not an error.
    const bkf::Walkbox* walkbox = room != nullptr ? room->getWalkbox(name) : nullptr;
    ScriptEngine::push(v, walkbox != nullptr && walkbox->inside(actor->getPosition(), true));
    return 1;
}

SQInteger ActorPack::isActorOnScreen(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "entity");
    Engine& owner = engine();
    bool onScreen = false;
    // Only an entity in the current room can be on screen; the camera rectangle is half-open, so
    // with a rectangle from x 0 to 1280 an entity at x 1280 is off screen.
    if (entity->getRoom() == owner.getRoom())
    {
        const bkf::Rect<float> rect = owner.getCamera().getRect();
        const glm::vec2 position = entity->getPosition();
        onScreen = rect.min.x <= position.x && position.x < rect.max.x && rect.min.y <= position.y &&
                   position.y < rect.max.y;
    }
    ScriptEngine::push(v, onScreen);
    return 1;
}

SQInteger ActorPack::actorWalking(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    // With no argument the current actor is used, with one the argument; any other count leaves
    // the actor null and the call fails.
    if (ScriptArgs::top(v) == 1)
        actor = engine().getCurrentActor();
    else if (ScriptArgs::top(v) == 2)
        ScriptArgs::get(v, 2, actor);
    if (actor == nullptr)
        return ScriptArgs::fail(v, "actor");
    ScriptEngine::push(v, actor->isWalking());
    return 1;
}

SQInteger ActorPack::actorAnimationFlags(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    const Animation* animation = actor->getCostume().getAnimation();
    // An actor whose costume has no current animation gives 0.
    ScriptEngine::push(v, animation != nullptr ? animation->flags : 0);
    return 1;
}

} // namespace bk
