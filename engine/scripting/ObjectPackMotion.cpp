// The object pack's placement and transform (position, offsets, rotation, scale) and the timed motors
// that move them, with shake, jiggle and the bumper cycle.

#include "scripting/ObjectPack.h"

#include "scripting/ScriptArgs.h"
#include "services/Util.h"
#include "world/Object.h"

#include <glm/vec2.hpp>

#include <algorithm>

namespace bk {

namespace {

/// Reads a point of two int arguments at `index` and `index + 1` ("failed to get x", "failed to get y").
/// Returns 0 when both were read, else the script error's result.
SQInteger readPoint(HSQUIRRELVM v, SQInteger index, glm::vec2& point)
{
    int x = 0;
    if (!ScriptArgs::get(v, index, x))
        return ScriptArgs::fail(v, "x");
    int y = 0;
    if (!ScriptArgs::get(v, index + 1, y))
        return ScriptArgs::fail(v, "y");
    // Coordinates are read as ints, so a point from here always sits on whole units; e.g. x 12, y
    // 7 gives (12.0, 7.0).
    point = {static_cast<float>(x), static_cast<float>(y)};
    return 0;
}

using PointMotor = void (Entity::*)(const glm::vec2&, const bkf::TimeSpan&, InterpolationMethod);
using ValueMotor = void (Entity::*)(float, const bkf::TimeSpan&, InterpolationMethod);

/// objectMoveTo and objectOffsetTo: entity, x, y, time in seconds, optional interpolation.
SQInteger startPointMotor(HSQUIRRELVM v, const char* entityName, PointMotor start)
{
    // Slots: 2 entity, 3 and 4 the target point, 5 the duration, 6 an optional interpolation read
    // by getInterpolation; entityName only labels the error.
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, entityName);
    glm::vec2 destination{0.0f, 0.0f};
    // A nonzero result from readPoint is already the failed call's return value and is passed on
    // unchanged.
    if (const SQInteger error = readPoint(v, 3, destination))
        return error;
    bkf::TimeSpan time;
    if (!ScriptArgs::get(v, 5, time))
        return ScriptArgs::fail(v, "t");
    (entity->*start)(destination, time, ScriptArgs::getInterpolation(v, 6));
    return 0;
}

/// objectScaleTo and objectRotateTo: object, target value, time in seconds, optional interpolation.
SQInteger startValueMotor(HSQUIRRELVM v, const char* valueName, ValueMotor start)
{
    // The target is read as an Object, so an actor is refused here even though the motor is an
    // Entity member.
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    float value = 0.0f;
    if (!ScriptArgs::get(v, 3, value))
        return ScriptArgs::fail(v, valueName);
    bkf::TimeSpan time;
    if (!ScriptArgs::get(v, 4, time))
        return ScriptArgs::fail(v, "time");
    (object->*start)(value, time, ScriptArgs::getInterpolation(v, 5));
    return 0;
}

/// shakeObject and jiggleObject: a null entity is quietly ignored.
SQInteger startWobble(HSQUIRRELVM v, void (Entity::*start)(float))
{
    if (ScriptArgs::isNull(v, 2))
        return 0;
    Entity* entity = nullptr;
    // Any entity passes here, actor or object, and the amount is read as a float.
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object/actor");
    float amount = 0.0f;
    if (!ScriptArgs::get(v, 3, amount))
        return ScriptArgs::fail(v, "amount");
    (entity->*start)(amount);
    return 0;
}

} // namespace

SQInteger ObjectPack::objectAt(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    glm::vec2 position{0.0f, 0.0f};
    // Exactly three stack slots select the spot form: argument 3 must then be an object, and a
    // non-object there fails as "spot" rather than being read as x.
    if (ScriptArgs::top(v) == 3)
    {
        Object* spot = nullptr;
        if (!ScriptArgs::get(v, 3, spot))
            return ScriptArgs::fail(v, "spot");
        // The spot's position plus its use position, or zero if it has none; e.g. spot (100.7,
        // 50.2) with use position (10, -5) gives (110.7, 45.2), truncated below to (110, 45).
        const glm::vec2 target = spot->getPosition() + spot->getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
        position = {static_cast<float>(truncateToInt(target.x)), static_cast<float>(truncateToInt(target.y))};
    }
    else if (const SQInteger error = readPoint(v, 3, position))
        return error;
    object->setPosition(position);
    return 0;
}

SQInteger ObjectPack::objectOffset(HSQUIRRELVM v)
{
    // Takes any entity, so actors can be offset here as well as objects.
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object or actor");
    glm::vec2 offset{0.0f, 0.0f};
    if (const SQInteger error = readPoint(v, 3, offset))
        return error;
    entity->setOffset(offset);
    return 0;
}

SQInteger ObjectPack::objectRenderOffset(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    glm::vec2 offset{0.0f, 0.0f};
    if (const SQInteger error = readPoint(v, 3, offset))
        return error;
    // The point came from ints, so the ivec2 conversion loses nothing.
    object->setRenderOffset(glm::ivec2(offset));
    return 0;
}

SQInteger ObjectPack::objectRotate(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // The angle is read as an int, so a rotation set here is always in whole units.
    int angle = 0;
    if (!ScriptArgs::get(v, 3, angle))
        return ScriptArgs::fail(v, "angle");
    object->setRotation(static_cast<float>(angle));
    return 0;
}

SQInteger ObjectPack::objectScale(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    float scale = 0.0f;
    if (!ScriptArgs::get(v, 3, scale))
        return ScriptArgs::fail(v, "scale");
    object->setScale(scale);
    return 0;
}

SQInteger ObjectPack::scale(HSQUIRRELVM v)
{
    // Same effect as objectScale, but the scale in slot 3 is checked before the object in slot 2,
    // so a call wrong in both fails on "scale".
    float scale = 0.0f;
    if (!ScriptArgs::get(v, 3, scale))
        return ScriptArgs::fail(v, "scale");
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    object->setScale(scale);
    return 0;
}

SQInteger ObjectPack::objectMoveTo(HSQUIRRELVM v)
{
    // Differs from objectOffsetTo only in the motor and the error label, "object" here and
    // "entity" there.
    return startPointMotor(v, "object", &Entity::moveTo);
}

SQInteger ObjectPack::objectOffsetTo(HSQUIRRELVM v)
{
    return startPointMotor(v, "entity", &Entity::offsetTo);
}

SQInteger ObjectPack::objectAlphaTo(HSQUIRRELVM v)
{
    // A null target is ignored without error, as in shakeObject and jiggleObject.
    if (ScriptArgs::isNull(v, 2))
        return 0;
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object/actor");
    float alpha = 0.0f;
    if (!ScriptArgs::get(v, 3, alpha))
        return ScriptArgs::fail(v, "alpha");
    bkf::TimeSpan time;
    if (!ScriptArgs::get(v, 4, time))
        return ScriptArgs::fail(v, "time");
    // Alpha is clamped to 0 to 1 before the motor starts; e.g. 1.4 fades to 1 and -0.2 to 0.
    // Interpolation is optional in slot 5.
    entity->alphaTo(std::clamp(alpha, 0.0f, 1.0f), time, ScriptArgs::getInterpolation(v, 5));
    return 0;
}

SQInteger ObjectPack::objectScaleTo(HSQUIRRELVM v)
{
    // Scale and rotation share startValueMotor; only the label of argument 3's error differs.
    return startValueMotor(v, "scale", &Entity::scaleTo);
}

SQInteger ObjectPack::objectRotateTo(HSQUIRRELVM v)
{
    return startValueMotor(v, "value", &Entity::rotateTo);
}

SQInteger ObjectPack::stopObjectMotors(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object or actor");
    entity->stopObjectMotors();
    return 0;
}

SQInteger ObjectPack::shakeObject(HSQUIRRELVM v)
{
    return startWobble(v, &Entity::shake);
}

SQInteger ObjectPack::jiggleObject(HSQUIRRELVM v)
{
    return startWobble(v, &Entity::jiggle);
}

SQInteger ObjectPack::objectBumperCycle(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object");
    bool enabled = false;
    if (!ScriptArgs::get(v, 3, enabled))
        return ScriptArgs::fail(v, "enabled");
    // Accepts any entity despite the "object" error label.
    entity->objectBumperCycle(enabled);
    return 0;
}

} // namespace bk
