// The general pack's natives for the camera, distances and screen positions.

#include "scripting/GeneralPack.h"

#include "core/Camera.h"
#include "core/Engine.h"
#include "core/Hud.h"
#include "core/Inventory.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Entity.h"
#include "world/Object.h"
#include "world/Room.h"

#include <glm/vec2.hpp>

#include <cmath>

namespace bk {

namespace {

/// The view scripts measure screen positions in.
constexpr float ScreenWidth = 1280.0f;
// ScreenWidth and ScreenHeight set the scale for room offsets in findScreenPosition, and
// ScreenHeight also flips an inventory slot's y there.
constexpr float ScreenHeight = 720.0f;

/// A point with its coordinates truncated toward zero, as a new table {x, y}.
SQInteger pushPoint(HSQUIRRELVM v, const glm::vec2& point)
{
    // Each coordinate is cast to int on its own, so (3.7, -2.9) becomes {3, -2}; the native that
    // returns this result gives the script one value.
    ScriptEngine::push(v, glm::ivec2(static_cast<int>(point.x), static_cast<int>(point.y)));
    return 1;
}

/// Makes the room current unless it is null or current already; a negative result is the error the
/// room scripts raised.
int enterRoom(Room* room)
{
    // A null room gives 0, so cameraAt goes on and moves the camera to the entity's position
    // without a room change.
    return room == nullptr ? 0 : GeneralPack::engine().setRoom(room);
}

} // namespace

SQInteger GeneralPack::cameraAt(HSQUIRRELVM v)
{
    // Stack slot 1 holds the environment, so a top of 3 means exactly two arguments, read as x and
    // y; any other count takes the entity form.
    if (ScriptArgs::top(v) == 3)
    {
        int x = 0;
        if (!ScriptArgs::get(v, 2, x))
            return ScriptArgs::fail(v, "x");
        int y = 0;
        if (!ScriptArgs::get(v, 3, y))
            return ScriptArgs::fail(v, "y");
        engine().getCamera().at(glm::vec2(static_cast<float>(x), static_cast<float>(y)));
        return 0;
    }
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "spot or actor");
    // The room switch comes first: when its scripts fail, their negative result is returned and
    // the camera keeps its place.
    const int result = enterRoom(entity->getRoom());
    if (result < 0)
        return result;
    engine().getCamera().at(entity->getPosition());
    return 0;
}

SQInteger GeneralPack::cameraPos(HSQUIRRELVM v)
{
    // Example: a camera at (640.9, 359.5) is reported as {640, 359}.
    return pushPoint(v, engine().getCamera().getAt());
}

SQInteger GeneralPack::cameraBounds(HSQUIRRELVM v)
{
    int xMin = 0;
    if (!ScriptArgs::get(v, 2, xMin))
        return ScriptArgs::fail(v, "xMin");
    int xMax = 0;
    if (!ScriptArgs::get(v, 3, xMax))
        return ScriptArgs::fail(v, "xMax");
    int yMin = 0;
    if (!ScriptArgs::get(v, 4, yMin))
        return ScriptArgs::fail(v, "yMin");
    int yMax = 0;
    if (!ScriptArgs::get(v, 5, yMax))
        return ScriptArgs::fail(v, "yMax");
    // The arguments come as an x pair and then a y pair; they are regrouped into the corners
    // (xMin, yMin) and (xMax, yMax).
    engine().getCamera().setBounds(bkf::Rect<int>({xMin, yMin}, {xMax, yMax}));
    return 0;
}

SQInteger GeneralPack::cameraFollow(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    ScriptArgs::get(v, 2, actor); // no actor stops following
    engine().follow(actor);
    return 0;
}

SQInteger GeneralPack::cameraInRoom(HSQUIRRELVM v)
{
    Room* room = nullptr;
    Entity* entity = nullptr;
    // A room is tried first; if slot 2 holds no room, an entity there stands for the room it is
    // in. An entity without a room fails like a missing one.
    if (!ScriptArgs::get(v, 2, room) && ScriptArgs::get(v, 2, entity))
        room = entity->getRoom();
    if (room == nullptr)
        return ScriptArgs::fail(v, "room");
    const int result = engine().setRoom(room);
    // Only a negative result is passed on as the room scripts' error; every other result becomes
    // 0, so nothing is returned.
    return result < 0 ? result : 0;
}

SQInteger GeneralPack::cameraPanTo(HSQUIRRELVM v)
{
    glm::vec2 target{0.0f, 0.0f};
    bkf::TimeSpan time;
    SQInteger interpolation = 0;
    // Three forms: an actor or object (a table) with a time; four slots for x, time and an
    // optional interpolation, keeping the camera's y; or x, y, time and an optional interpolation.
    if (ScriptArgs::getType(v, 2) == OT_TABLE)
    {
        Entity* entity = nullptr;
        if (!ScriptArgs::get(v, 2, entity))
            return ScriptArgs::fail(v, "actor/object");
        const glm::vec2 position = entity->getPosition();
        // Truncating makes the target whole numbers like the integer forms; this form reads no
        // interpolation, so it stays 0.
        target = {std::trunc(position.x), std::trunc(position.y)};
        if (!ScriptArgs::get(v, 3, time))
            return ScriptArgs::fail(v, "time");
    }
    else if (ScriptArgs::top(v) == 4)
    {
        int x = 0;
        if (!ScriptArgs::get(v, 2, x))
            return ScriptArgs::fail(v, "x");
        if (!ScriptArgs::get(v, 3, time))
            return ScriptArgs::fail(v, "time");
        ScriptArgs::get(v, 4, interpolation); // linear when it is no number
        target = {static_cast<float>(x), std::trunc(engine().getCamera().getAt().y)};
    }
    else
    {
        int x = 0;
        if (!ScriptArgs::get(v, 2, x))
            return ScriptArgs::fail(v, "x");
        int y = 0;
        if (!ScriptArgs::get(v, 3, y))
            return ScriptArgs::fail(v, "y");
        if (!ScriptArgs::get(v, 4, time))
            return ScriptArgs::fail(v, "time");
        ScriptArgs::get(v, 5, interpolation);
        target = {static_cast<float>(x), static_cast<float>(y)};
    }
    // Following is stopped first, so a followed actor no longer moves the camera during the pan.
    engine().follow(nullptr);
    engine().getCamera().panTo(target, time, toInterpolationMethod(interpolation));
    return 0;
}

SQInteger GeneralPack::distance(HSQUIRRELVM v)
{
    if (ScriptArgs::getType(v, 2) == OT_INTEGER)
    {
        SQInteger first = 0;
        // The type was checked just above, so this read is not checked again.
        ScriptArgs::get(v, 2, first);
        SQInteger second = 0;
        if (!ScriptArgs::get(v, 3, second))
            return ScriptArgs::fail(v, "num2");
        // in unsigned arithmetic, so that no pair of integers overflows
        const auto a = static_cast<std::uint64_t>(first);
        const auto b = static_cast<std::uint64_t>(second);
        // Example: 3 and 10 give 10 - 3 = 7.
        sq_pushinteger(v, static_cast<SQInteger>(first > second ? a - b : b - a));
        return 1;
    }
    Entity* first = nullptr;
    if (!ScriptArgs::get(v, 2, first))
        return ScriptArgs::fail(v, "object1 or actor1");
    Entity* second = nullptr;
    if (!ScriptArgs::get(v, 3, second))
        return ScriptArgs::fail(v, "object2 or actor2");
    // Entities give a float distance, unlike the integer form.
    sq_pushfloat(v, bk::distance(first->getPosition(), second->getPosition()));
    return 1;
}

SQInteger GeneralPack::findScreenPosition(HSQUIRRELVM v)
{
    if (ScriptArgs::getType(v, 2) == OT_INTEGER)
    {
        int verb = 0;
        ScriptArgs::get(v, 2, verb);
        // An integer is taken as a verb id and placed by the HUD.
        return pushPoint(v, engine().getHud().findScreenPosition(verb));
    }
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object or actor");
    if (entity->isInventoryObject())
    {
        const glm::vec2 slot = engine().getInventory().getPosition(dynamic_cast<const Object*>(entity));
        // The slot's y is flipped against ScreenHeight: a slot at y 100 gives 620.
        return pushPoint(v, {slot.x, ScreenHeight - slot.y});
    }
    const Room* room = engine().getRoom();
    if (room == nullptr)
        return 0; // no screen without a room
    const glm::vec2 screenSize(room->getScreenSize());
    const bkf::Rect<float> view = engine().getCamera().getRect();
    // The offset is measured from the view's lowest corner, in the room's screen units.
    glm::vec2 offset = entity->getPosition() - view.min;
    if (const auto* object = dynamic_cast<const Object*>(entity))
    {
        const bkf::Rect<int> hotspot = object->getHotspot();
        // The hotspot centre uses integer division: a hotspot from x 10 to 25 adds 10 + 7 = 17.
        offset.x += static_cast<float>(hotspot.min.x + (hotspot.max.x - hotspot.min.x) / 2);
        offset.y += static_cast<float>(hotspot.min.y + (hotspot.max.y - hotspot.min.y) / 2);
    }
    // A zero screen size would divide by zero, so nothing is returned then.
    if (screenSize.x == 0.0f || screenSize.y == 0.0f)
        return 0;
    // Example: a room screen of 320 by 180 and an offset of (160, 90) give (640, 360).
    return pushPoint(v, {offset.x * ScreenWidth / screenSize.x, offset.y * ScreenHeight / screenSize.y});
}

SQInteger GeneralPack::screenSize(HSQUIRRELVM v)
{
    const Room* room = engine().getRoom();
    if (room == nullptr)
        return 0;
    ScriptEngine::push(v, room->getScreenSize());
    return 1;
}

} // namespace bk
