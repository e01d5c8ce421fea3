// The room pack's natives for rooms defined from their descriptions and for their walkboxes.

#include "scripting/RoomPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/Logger.h"
#include "world/Actor.h"
#include "world/Room.h"

#include <bkf/Walkbox.h>

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace bk {

namespace {

/// Hands a room that was defined (or null: nothing defined) to the engine and pushes its table.
SQInteger addDefinedRoom(HSQUIRRELVM v, std::unique_ptr<Room> room)
{
    // Room::define produced nothing: the script gets null and no error is raised.
    if (!room)
    {
        sq_pushnull(v);
        return 1;
    }
    // Pushed and logged before the move, because the pointer is empty once the engine owns the
    // room.
    ScriptEngine::push(v, room.get());
    logTrace("Define room {}", room->getName());
    RoomPack::engine().addRoom(std::move(room));
    return 1;
}

} // namespace

SQInteger RoomPack::defineRoom(HSQUIRRELVM v)
{
    HSQOBJECT table;
    // Only a table is accepted; anything else raises "failed to get table".
    if (!ScriptArgs::getTable(v, 2, table))
        return ScriptArgs::fail(v, "table");
    return addDefinedRoom(v, Room::define(table));
}

SQInteger RoomPack::definePseudoRoom(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "name");
    if (ScriptArgs::getType(v, 3) != OT_TABLE)
        return ScriptArgs::fail(v, "table");
    // each pseudo room gets a table of its own: a clone of the template
    if (SQ_FAILED(sq_clone(v, 3)))
        return ScriptArgs::fail(v, "table");
    HSQOBJECT clone;
    sq_getstackobj(v, -1, &clone);
    std::unique_ptr<Room> room = Room::define(clone, name.c_str()); // the room references the clone
    // The clone is popped before the room's table is pushed, so the value returned is the room and
    // not the clone.
    sq_pop(v, 1);
    return addDefinedRoom(v, std::move(room));
}

SQInteger RoomPack::walkboxHidden(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "walkbox name");
    SQBool hidden = SQFalse;
    // An omitted second value leaves hidden false, so the walkbox is enabled. Any value the VM
    // counts as true, such as 1 or a string, disables it.
    if (ScriptArgs::isPassed(v, 3))
        sq_tobool(v, 3, &hidden);
    if (Room* room = engine().getRoom())
        room->setWalkboxEnabled(name, hidden == SQFalse);
    return 0;
}

SQInteger RoomPack::clampInWalkbox(HSQUIRRELVM v)
{
    glm::ivec2 point{0, 0};
    glm::vec2 reference{0.0f, 0.0f};
    const SQInteger count = ScriptArgs::top(v) - 1;
    // The count excludes this. (x, y) measures from the current actor's position and (x1, y1, x2,
    // y2) from the second point; three arguments, for instance, raise an error.
    if (count == 2)
    {
        if (!ScriptArgs::get(v, 2, point.x))
            return ScriptArgs::fail(v, "x");
        if (!ScriptArgs::get(v, 3, point.y))
            return ScriptArgs::fail(v, "y");
        const Actor* actor = engine().getCurrentActor();
        if (actor == nullptr)
        {
            logError("Actor's walkbox has not been found.");
            ScriptEngine::push(v, point);
            return 1;
        }
        reference = actor->getPosition();
    }
    else if (count == 4)
    {
        glm::ivec2 second{0, 0};
        if (!ScriptArgs::get(v, 2, point.x))
            return ScriptArgs::fail(v, "x1");
        if (!ScriptArgs::get(v, 3, point.y))
            return ScriptArgs::fail(v, "y1");
        if (!ScriptArgs::get(v, 4, second.x))
            return ScriptArgs::fail(v, "x2");
        if (!ScriptArgs::get(v, 5, second.y))
            return ScriptArgs::fail(v, "y2");
        reference = glm::vec2(second);
    }
    else
        return sq_throwerror(v, "Invalid argument number in clampInWalkbox");

    if (const Room* room = engine().getRoom())
    {
        for (const auto& walkbox : room->getWalkboxes())
        {
            // The first walkbox that contains the reference point is used, and the point is moved
            // to the nearest spot on that walkbox's edge.
            if (walkbox.inside(reference, true))
            {
                const glm::vec2 closest = walkbox.getClosestPointOnEdge(glm::vec2(point));
                // The casts truncate toward zero: a closest point of (10.7, -3.2) becomes (10,
                // -3).
                ScriptEngine::push(v, glm::ivec2(static_cast<int>(closest.x), static_cast<int>(closest.y)));
                return 1;
            }
        }
    }
    // With no room, or no walkbox around the reference, the point comes back unchanged and no
    // script error is raised.
    logError("Actor's walkbox has not been found.");
    ScriptEngine::push(v, point);
    return 1;
}

} // namespace bk
