// The actor pack: placing actors, their walks, use positions and facings.

#include "scripting/ActorPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/Facing.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/Room.h"

#include <glm/vec2.hpp>

#include <optional>
#include <stdexcept>

namespace bk {

namespace {

/// Asks to turn to the opposite facing instead of naming one.
constexpr int FaceFlip = 16;

// The switch has no default, so a value cast from a script integer that matches none of the four
// enumerators falls through to false.
bool isFacing(Facing facing)
{
    switch (facing)
    {
    case Facing::RIGHT:
    case Facing::LEFT:
    case Facing::FRONT:
    case Facing::BACK:
        return true;
    }
    return false;
}

/// The opposite of one of the four facings; a stored value that is none of them cannot be turned around.
template <typename TError>
Facing flipped(Facing facing, const char* error)
{
    // The template lets each caller throw its own exception type. This is a C++ throw, not a
    // raised script error.
    if (!isFacing(facing))
        throw TError(error);
    return getOppositeFacing(facing);
}

/// The facing toward the target: sideways unless it is straight above or below.
Facing facingToward(const glm::vec2& from, const glm::vec2& to)
{
    // Any horizontal difference wins. From (10,5) to (11,100) gives RIGHT, and to (10,20) gives
    // FRONT because dx is 0 and dy is 15. Equal positions give BACK.
    const float dx = to.x - from.x;
    if (dx != 0.0f)
        return dx > 0.0f ? Facing::RIGHT : Facing::LEFT;
    return to.y - from.y > 0.0f ? Facing::FRONT : Facing::BACK;
}

/// Where an actor stands to use the object: its position plus its use position.
glm::vec2 usePosition(const Object& object)
{
    // An object without a use position puts the actor on the object's own position.
    return object.getPosition() + object.getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
}

/// Reads the integer pair at index and index + 1 ("failed to get x", "failed to get y").
bool getPoint(HSQUIRRELVM v, SQInteger index, glm::ivec2& point)
{
    // The error is raised here, so callers only need to return SQ_ERROR on false.
    if (!ScriptArgs::get(v, index, point.x))
    {
        ScriptArgs::fail(v, "x");
        return false;
    }
    if (!ScriptArgs::get(v, index + 1, point.y))
    {
        ScriptArgs::fail(v, "y");
        return false;
    }
    return true;
}

} // namespace

SQInteger ActorPack::actorAt(HSQUIRRELVM v)
{
    const SQInteger count = ScriptArgs::top(v) - 1;
    // Two to five script arguments are accepted; the environment is not counted.
    if (count < 2 || count > 5)
        return sq_throwerror(v, "invalid number of arguments");
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");

    // With two arguments, a room only changes the actor's room and keeps its position. An object
    // moves the actor into the object's room at its use position and turns it to the object's use
    // direction.
    if (count == 2)
    {
        Room* room = nullptr;
        Object* object = nullptr;
        if (ScriptArgs::get(v, 3, room))
        {
            actor->setRoom(room);
        }
        else if (ScriptArgs::get(v, 3, object))
        {
            const glm::vec2 target = usePosition(*object);
            actor->setRoom(object->getRoom());
            actor->setPosition(target);
            actor->getCostume().setFacing(toFacing(object->getUseDirection()));
        }
        else
        {
            return ScriptArgs::fail(v, "object or room");
        }
        return 0;
    }

    // With three arguments, only the position changes and the actor stays in its current room.
    if (count == 3)
    {
        glm::ivec2 position;
        if (!getPoint(v, 3, position))
            return SQ_ERROR;
        actor->setPosition(glm::vec2(position));
        return 0;
    }

    // With four or five arguments, the order is room, x, y and an optional direction. The
    // direction only matters when it equals FaceFlip; any other value, including one of the four
    // facings, leaves the current facing as it is.
    Room* room = nullptr;
    if (!ScriptArgs::get(v, 3, room))
        return ScriptArgs::fail(v, "room");
    glm::ivec2 position;
    if (!getPoint(v, 4, position))
        return SQ_ERROR;
    int direction = 0;
    if (count == 5 && !ScriptArgs::get(v, 6, direction))
        return ScriptArgs::fail(v, "direction");
    // A facing that is none of the four (scripts may store any number) is kept as it is, unless the call
    // asks to turn it around.
    const Facing current = actor->getCostume().getFacing();
    std::optional<Facing> facing;
    if (direction == FaceFlip)
        facing = flipped<std::invalid_argument>(current, "currentFacing is invalid");
    else if (isFacing(current))
        facing = current;
    // The position and facing are set before the room changes.
    actor->setPosition(glm::vec2(position));
    if (facing)
        actor->getCostume().setFacing(*facing);
    actor->setRoom(room);
    return 0;
}

SQInteger ActorPack::actorWalkTo(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    glm::vec2 target;
    std::optional<Facing> facing;
    // With exactly one target argument, an object gives its use position and use direction.
    // Another actor gives its position and the opposite of its facing, so the two end up facing
    // each other. The x, y form gives no facing.
    if (ScriptArgs::top(v) == 3)
    {
        Object* object = nullptr;
        Actor* other = nullptr;
        if (ScriptArgs::get(v, 3, object))
        {
            target = usePosition(*object);
            facing = toFacing(object->getUseDirection());
        }
        else if (ScriptArgs::get(v, 3, other))
        {
            target = other->getPosition();
            facing = getOppositeFacing(other->getCostume().getFacing());
        }
        else
        {
            return ScriptArgs::fail(v, "object or actor");
        }
    }
    else
    {
        glm::ivec2 position;
        if (!getPoint(v, 3, position))
            return SQ_ERROR;
        target = glm::vec2(position);
    }
    actor->walkTo(target, facing);
    return 0;
}

SQInteger ActorPack::actorWalkForward(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    int distance = 0;
    if (!ScriptArgs::get(v, 3, distance))
        return ScriptArgs::fail(v, "distance");
    // The offset follows the facing, with FRONT as -y and BACK as +y. For example, facing LEFT
    // with distance 30 from (100,50) walks to (70,50). A facing that is none of the four leaves
    // the offset at zero, so the target is the current position.
    const auto d = static_cast<float>(distance);
    glm::vec2 offset(0.0f, 0.0f);
    switch (actor->getCostume().getFacing())
    {
    case Facing::RIGHT: offset = {d, 0.0f}; break;
    case Facing::LEFT: offset = {-d, 0.0f}; break;
    case Facing::FRONT: offset = {0.0f, -d}; break;
    case Facing::BACK: offset = {0.0f, d}; break;
    }
    actor->walkTo(actor->getPosition() + offset);
    return 0;
}

SQInteger ActorPack::actorStopWalking(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    actor->stopWalking();
    return 0;
}

SQInteger ActorPack::actorWalkSpeed(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    glm::ivec2 speed;
    // The speed is an integer pair read from arguments 3 and 4.
    if (!getPoint(v, 3, speed))
        return SQ_ERROR;
    actor->setWalkSpeed(speed);
    return 0;
}

SQInteger ActorPack::actorUseWalkboxes(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    actor->useWalkboxes(ScriptArgs::isTrue(v, 3));
    return 0;
}

SQInteger ActorPack::actorUsePos(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    Object* object = nullptr;
    // Anything other than an object in argument 3 resets the use position to the zero vector.
    // Otherwise the object's optional use position is passed on unchanged.
    if (!ScriptArgs::get(v, 3, object))
    {
        actor->setUsePosition(glm::vec2(0.0f, 0.0f));
        return 0;
    }
    actor->setUsePosition(object->getUsePosition());
    // The direction is only read when exactly three arguments are given. The integer is cast to
    // UseDirection without a range check.
    if (ScriptArgs::top(v) == 4)
    {
        int direction = 0;
        if (!ScriptArgs::get(v, 4, direction))
            return ScriptArgs::fail(v, "direction");
        actor->setUseDirection(static_cast<UseDirection>(direction));
    }
    return 0;
}

SQInteger ActorPack::actorFace(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    Costume& costume = actor->getCostume();
    // With only the actor given, the call returns its current facing as an integer.
    if (ScriptArgs::top(v) == 2)
    {
        ScriptEngine::push(v, static_cast<int>(costume.getFacing()));
        return 1;
    }
    // FaceFlip turns the facing around and throws out_of_range if the current one is none of the
    // four. Any other integer is stored as given, without a check.
    if (ScriptArgs::getType(v, 3) == OT_INTEGER)
    {
        int facing = 0;
        ScriptArgs::get(v, 3, facing);
        if (facing == FaceFlip)
            costume.setFacing(flipped<std::out_of_range>(costume.getFacing(), "Invalid facing"));
        else
            costume.setFacing(static_cast<Facing>(facing));
        return 0;
    }
    Actor* target = nullptr;
    if (!ScriptArgs::get(v, 3, target))
        return ScriptArgs::fail(v, "actor to face to");
    costume.setFacing(facingToward(actor->getPosition(), target->getPosition()));
    return 0;
}

SQInteger ActorPack::actorTurnTo(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    // Unlike actorFace, there is no FaceFlip handling, so every integer is stored as it is. The
    // target may be any entity, not just an actor.
    if (ScriptArgs::getType(v, 3) == OT_INTEGER)
    {
        int facing = 0;
        ScriptArgs::get(v, 3, facing);
        actor->getCostume().setFacing(static_cast<Facing>(facing));
        return 0;
    }
    Entity* target = nullptr;
    if (!ScriptArgs::get(v, 3, target))
        return ScriptArgs::fail(v, "entity to face to");
    actor->getCostume().setFacing(facingToward(actor->getPosition(), target->getPosition()));
    return 0;
}

SQInteger ActorPack::actorLockFacing(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    Costume& costume = actor->getCostume();
    // A single integer form: 0 unlocks, and any other value locks all four facings to that one.
    if (ScriptArgs::getType(v, 3) != OT_TABLE)
    {
        int facing = 0;
        if (!ScriptArgs::get(v, 3, facing))
            return ScriptArgs::fail(v, "facing");
        if (facing == 0)
            costume.unlockFacing();
        else
            costume.lockFacing(static_cast<Facing>(facing), static_cast<Facing>(facing), static_cast<Facing>(facing),
                               static_cast<Facing>(facing));
        return 0;
    }
    // Each key defaults to its own facing, so a key missing from the table maps that facing to
    // itself.
    int back = static_cast<int>(Facing::BACK);
    int front = static_cast<int>(Facing::FRONT);
    int left = static_cast<int>(Facing::LEFT);
    int right = static_cast<int>(Facing::RIGHT);
    int reset = 0;
    ScriptArgs::getField(v, 3, "back", back);
    ScriptArgs::getField(v, 3, "front", front);
    ScriptArgs::getField(v, 3, "left", left);
    ScriptArgs::getField(v, 3, "right", right);
    ScriptArgs::getField(v, 3, "reset", reset);
    // A nonzero reset ignores the other keys. Note that lockFacing takes left, right, front, back,
    // an order that differs from the order the keys are read in.
    if (reset != 0)
        costume.resetLockFacing();
    else
        costume.lockFacing(static_cast<Facing>(left), static_cast<Facing>(right), static_cast<Facing>(front),
                           static_cast<Facing>(back));
    return 0;
}

} // namespace bk
