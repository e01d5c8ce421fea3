// The object pack's hotspots, use positions, z-order, screen space and relations between objects.

#include "scripting/ObjectPack.h"

#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/Facing.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/ScreenSpace.h"

#include <glm/vec2.hpp>

namespace bk {

namespace {

/// The rectangle moved by the entity's position truncated to whole pixels (saturated at the int range).
bkf::Rect<int> placed(bkf::Rect<int> rect, const Entity& entity)
{
    const glm::vec2 position = entity.getPosition();
    // Widening to long long before adding keeps the sum from overflowing int, and saturateToInt
    // clamps it back; e.g. min.x 10 at position x 100.9 gives 110, and INT_MAX - 5 moved by 10
    // gives INT_MAX.
    const auto move = [](int value, float by) { return saturateToInt(static_cast<long long>(value) + truncateToInt(by)); };
    rect.min = {move(rect.min.x, position.x), move(rect.min.y, position.y)};
    rect.max = {move(rect.max.x, position.x), move(rect.max.y, position.y)};
    return rect;
}

} // namespace

SQInteger ObjectPack::objectHotspot(HSQUIRRELVM v)
{
    Object* object = nullptr;
    Actor* actor = nullptr;
    // Argument 2 is tried as an object first, then as an actor; the branches below choose by
    // whether object was filled.
    if (!ScriptArgs::get(v, 2, object) && !ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "object or actor");

    // With only the entity given, the stored hotspot is returned moved by the entity's position
    // into room coordinates, while the setter below stores it relative to the entity.
    if (ScriptArgs::top(v) == 2)
    {
        ScriptEngine::push(v, object != nullptr ? placed(object->getHotspot(), *object)
                                                : placed(actor->getHotspot(), *actor));
        return 1;
    }

    int left = 0;
    if (!ScriptArgs::get(v, 3, left))
        return ScriptArgs::fail(v, "left");
    int top = 0;
    if (!ScriptArgs::get(v, 4, top))
        return ScriptArgs::fail(v, "top");
    int right = 0;
    if (!ScriptArgs::get(v, 5, right))
        return ScriptArgs::fail(v, "right");
    int bottom = 0;
    if (!ScriptArgs::get(v, 6, bottom))
        return ScriptArgs::fail(v, "bottom");
    // Left and top become the minimum corner and right and bottom the maximum, taken as given
    // without reordering.
    const bkf::Rect<int> hotspot({left, top}, {right, bottom});
    if (object != nullptr)
        object->setHotspot(hotspot);
    else
        actor->setHotspot(hotspot);
    return 0;
}

SQInteger ObjectPack::objectUsePos(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    int x = 0;
    if (!ScriptArgs::get(v, 3, x))
        return ScriptArgs::fail(v, "x");
    int y = 0;
    if (!ScriptArgs::get(v, 4, y))
        return ScriptArgs::fail(v, "y");
    int direction = 0;
    if (!ScriptArgs::get(v, 5, direction))
        return ScriptArgs::fail(v, "direction");
    // The use position is stored relative to the object; objectAt adds a spot's use position to
    // that spot's position.
    object->setUsePosition(glm::vec2(static_cast<float>(x), static_cast<float>(y)));
    // The direction number is cast straight to UseDirection.
    object->setUseDirection(static_cast<UseDirection>(direction));
    return 0;
}

SQInteger ObjectPack::objectSort(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    int zOrder = 0;
    if (!ScriptArgs::get(v, 3, zOrder))
        return ScriptArgs::fail(v, "zOrder");
    object->setZOrder(zOrder);
    return 0;
}

SQInteger ObjectPack::objectScreenSpace(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // Screen space is the default; only a passed value that reads as false puts the object in room
    // space.
    bool screen = true;
    if (ScriptArgs::isPassed(v, 3))
        ScriptArgs::get(v, 3, screen); // a value that is no number keeps the default
    object->setScreenSpace(screen ? ScreenSpace::Screen : ScreenSpace::Room);
    return 0;
}

SQInteger ObjectPack::objectParent(HSQUIRRELVM v)
{
    Object* child = nullptr;
    // Slot 2 is the child and slot 3 the parent; both must be objects.
    if (!ScriptArgs::get(v, 2, child))
        return ScriptArgs::fail(v, "child object");
    Object* parent = nullptr;
    if (!ScriptArgs::get(v, 3, parent))
        return ScriptArgs::fail(v, "parent object");
    child->setParent(parent);
    return 0;
}

SQInteger ObjectPack::objectDependentOn(HSQUIRRELVM v)
{
    Object* child = nullptr;
    if (!ScriptArgs::get(v, 2, child))
        return ScriptArgs::fail(v, "childObject");
    Object* parent = nullptr;
    if (!ScriptArgs::get(v, 3, parent))
        return ScriptArgs::fail(v, "parentObject");
    int state = 0;
    if (!ScriptArgs::get(v, 4, state))
        return ScriptArgs::fail(v, "state");
    child->dependentOn(parent, state);
    return 0;
}

} // namespace bk
