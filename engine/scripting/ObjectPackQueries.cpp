// The object pack's questions about an object: what it is, where it stands and is used from, who holds it,
// whether it can be touched and answers a verb.

#include "scripting/ObjectPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include <algorithm>
#include <array>

namespace bk {

namespace {

/// The inventory shows two rows of four objects from its scroll offset on.
constexpr int InventoryColumns = 4;
constexpr int InventoryVisible = 8;

/// The script slot of each verb number, from VERB_WALKTO (1) to VERB_USE (10).
constexpr std::array<const char*, 10> VerbSlots{"verbWalkTo", "verbLookAt", "verbTalkTo", "verbPickup", "verbOpen",
                                                "verbClose",  "verbPush",   "verbPull",   "verbGive",   "verbUse"};

const char* verbSlot(int verb)
{
    return verb >= 1 && verb <= static_cast<int>(VerbSlots.size()) ? VerbSlots[static_cast<std::size_t>(verb - 1)] : "";
}

/// A point of the object in room coordinates: its position plus its use position when it has one.
glm::vec2 usePoint(const Entity& entity)
{
    return entity.getPosition() + entity.getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
}

/// The minimum plus half the extent (halved toward zero), without overflowing at the ends of the int range.
float hotspotCentre(int min, int max)
{
    const long long extent = static_cast<long long>(max) - min;
    return static_cast<float>(min + extent / 2);
}

} // namespace

SQInteger ObjectPack::isObject(HSQUIRRELVM v)
{
    Object* object = nullptr;
    sq_pushbool(v, ScriptArgs::get(v, 2, object) ? SQTrue : SQFalse);
    return 1;
}

SQInteger ObjectPack::isInventoryOnScreen(HSQUIRRELVM v)
{
    Object* object = nullptr;
    bool onScreen = false;
    if (ScriptArgs::get(v, 2, object))
    {
        Actor* owner = object->getOwner();
        if (owner != nullptr && owner == engine().getCurrentActor())
        {
            const auto& objects = owner->getObjects();
            const auto index = static_cast<int>(std::find(objects.begin(), objects.end(), object) - objects.begin());
            const int first = InventoryColumns * owner->getInventoryOffset();
            onScreen = index < static_cast<int>(objects.size()) && first <= index && index < first + InventoryVisible;
        }
    }
    sq_pushbool(v, onScreen ? SQTrue : SQFalse);
    return 1;
}

SQInteger ObjectPack::objectCenter(HSQUIRRELVM v)
{
    Object* object = nullptr;
    Actor* actor = nullptr;
    if (ScriptArgs::get(v, 2, object))
        ScriptEngine::push(v, usePoint(*object));
    else if (ScriptArgs::get(v, 2, actor))
        ScriptEngine::push(v, actor->getPosition());
    else
        return ScriptArgs::fail(v, "object or actor");
    return 1;
}

SQInteger ObjectPack::objectOwner(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    ScriptEngine::push(v, object->getOwner());
    return 1;
}

SQInteger ObjectPack::objectPosX(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    const bkf::Rect<int> hotspot = object->getHotspot();
    const float x = usePoint(*object).x + hotspotCentre(hotspot.min.x, hotspot.max.x);
    sq_pushinteger(v, truncateToInt(x));
    return 1;
}

SQInteger ObjectPack::objectPosY(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    const bkf::Rect<int> hotspot = object->getHotspot();
    const float y = usePoint(*object).y + hotspotCentre(hotspot.min.y, hotspot.max.y);
    sq_pushinteger(v, truncateToInt(y));
    return 1;
}

SQInteger ObjectPack::objectRoom(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    ScriptEngine::push(v, object->getRoom());
    return 1;
}

SQInteger ObjectPack::objectTouchable(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object or actor");
    if (ScriptArgs::top(v) == 2)
    {
        sq_pushinteger(v, entity->isTouchable() ? 1 : 0);
        return 1;
    }
    bool touchable = false;
    if (!ScriptArgs::get(v, 3, touchable))
        return ScriptArgs::fail(v, "isTouchable");
    entity->setTouchable(touchable);
    return 0;
}

SQInteger ObjectPack::objectUsePosX(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    const auto usePosition = object->getUsePosition();
    sq_pushinteger(v, usePosition ? truncateToInt(usePosition->x) : 0);
    return 1;
}

SQInteger ObjectPack::objectUsePosY(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // an object without a room counts from a room height of 0
    const Room* room = object->getRoom();
    const float height = room != nullptr ? static_cast<float>(room->getRoomSize().y) : 0.0f;
    const auto usePosition = object->getUsePosition();
    sq_pushinteger(v, truncateToInt(usePosition ? height - usePosition->y : height));
    return 1;
}

SQInteger ObjectPack::objectValidUsePos(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    const auto usePosition = object->getUsePosition();
    sq_pushbool(v, usePosition && *usePosition == glm::vec2(0.0f, 0.0f) ? SQFalse : SQTrue);
    return 1;
}

SQInteger ObjectPack::objectValidVerb(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object or actor");
    int verb = 0;
    if (!ScriptArgs::get(v, 3, verb))
        return ScriptArgs::fail(v, "verb");
    bool found = false;
    {
        // the ordinary lookup: a verb reached through the table's delegate counts, even a null one
        ScriptStackGuard guard(v);
        sq_pushobject(v, entity->getTable());
        sq_pushstring(v, verbSlot(verb), -1);
        found = SQ_SUCCEEDED(sq_get(v, -2));
    }
    sq_pushinteger(v, found ? 1 : 0);
    return 1;
}

} // namespace bk
