// The room pack: finding rooms, doors, fades, overlay, rotation, effects, layers and triggers.

#include "scripting/RoomPack.h"

#include "core/Engine.h"
#include "core/FadeEffect.h"
#include "scripting/ChangeColor.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/InterpolationMethod.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/ChangeProperty.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/RoomTrigger.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace bk {

namespace {

/// FADE_IN ... FADE_WOBBLE; FADE_WOBBLE_TO_SEPIA and others are not carried out.
constexpr int FadeTypeCount = 3;
/// How long `roomRotateTo` turns the room.
constexpr bkf::TimeSpan RotationTime{2000000};
/// `roomEffect` with the ghost parameters: the effect and twelve values.
constexpr SQInteger GhostArgumentCount = 13;

} // namespace

// Each row binds the name scripts call to the static function the VM invokes; the natives come
// from three source files.
void RoomPack::registerPack() const
{
    registerNatives({
        {"addTrigger", &RoomPack::addTrigger},
        {"clampInWalkbox", &RoomPack::clampInWalkbox},
        {"createLight", &RoomPack::createLight},
        {"defineRoom", &RoomPack::defineRoom},
        {"definePseudoRoom", &RoomPack::definePseudoRoom},
        {"enableTrigger", &RoomPack::enableTrigger},
        {"enterRoomFromDoor", &RoomPack::enterRoomFromDoor},
        {"findRoom", &RoomPack::findRoom},
        {"lightBrightness", &RoomPack::lightBrightness},
        {"lightConeAngle", &RoomPack::lightConeAngle},
        {"lightConeDirection", &RoomPack::lightConeDirection},
        {"lightConeFalloff", &RoomPack::lightConeFalloff},
        {"lightCutOffRadius", &RoomPack::lightCutOffRadius},
        {"lightHalfRadius", &RoomPack::lightHalfRadius},
        {"lightTurnOn", &RoomPack::lightTurnOn},
        {"lightZRange", &RoomPack::lightZRange},
        {"masterRoomArray", &RoomPack::masterRoomArray},
        {"removeTrigger", &RoomPack::removeTrigger},
        {"roomActors", &RoomPack::roomActors},
        {"roomEffect", &RoomPack::roomEffect},
        {"roomFade", &RoomPack::roomFade},
        {"roomLayer", &RoomPack::roomLayer},
        {"roomOverlayColor", &RoomPack::roomOverlayColor},
        {"roomRotateTo", &RoomPack::roomRotateTo},
        {"roomSize", &RoomPack::roomSize},
        {"walkboxHidden", &RoomPack::walkboxHidden},
    });
}

// Scans the engine's rooms in order and pushes the first whose name matches exactly, so of two
// rooms with one name the earlier wins. No match is not an error: it logs and returns null.
SQInteger RoomPack::findRoom(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "room name");
    for (const auto& room : engine().getRooms())
    {
        if (room->getName() == name)
        {
            ScriptEngine::push(v, room.get());
            return 1;
        }
    }
    logInfo("findRoom({}) -> null", name);
    sq_pushnull(v);
    return 1;
}

SQInteger RoomPack::masterRoomArray(HSQUIRRELVM v)
{
    // The array is created first, so each room pushed above it sits at -1 with the array at -2.
    // sq_arrayappend pops the room, leaving the array on top for the return of 1.
    sq_newarray(v, 0);
    for (const auto& room : engine().getRooms())
    {
        ScriptEngine::push(v, room.get());
        sq_arrayappend(v, -2);
    }
    return 1;
}

// Filters the engine's whole actor list by the room each actor holds. The result keeps engine
// order and is an empty array for a room no actor is in.
SQInteger RoomPack::roomActors(HSQUIRRELVM v)
{
    Room* room = nullptr;
    if (!ScriptArgs::get(v, 2, room))
        return ScriptArgs::fail(v, "room");
    sq_newarray(v, 0);
    for (const auto& actor : engine().getActors())
    {
        if (actor->getRoom() == room)
        {
            ScriptEngine::push(v, actor.get());
            sq_arrayappend(v, -2);
        }
    }
    return 1;
}

SQInteger RoomPack::roomSize(HSQUIRRELVM v)
{
    Room* room = nullptr;
    if (!ScriptArgs::get(v, 2, room))
        return ScriptArgs::fail(v, "room");
    ScriptEngine::push(v, room->getRoomSize());
    return 1;
}

SQInteger RoomPack::enterRoomFromDoor(HSQUIRRELVM v)
{
    Object* door = nullptr;
    if (!ScriptArgs::get(v, 2, door))
        return ScriptArgs::fail(v, "object");
    const int result = engine().enterRoomFromDoor(door);
    // A negative engine result is handed back as is, and the VM treats it as an error. Any other
    // result becomes 0, so the script gets no value.
    return result < 0 ? result : 0;
}

// Both arguments are read before the type check, so a missing time fails even for a fade type that
// is then ignored.
SQInteger RoomPack::roomFade(HSQUIRRELVM v)
{
    int type = 0;
    if (!ScriptArgs::get(v, 2, type))
        return ScriptArgs::fail(v, "type");
    float seconds = 0.0f;
    if (!ScriptArgs::get(v, 3, seconds))
        return ScriptArgs::fail(v, "time");
    // Only types 0 to 2 pass. A type of -1 or 3, for instance, only logs an error and returns with
    // no fade and no script error.
    if (type < 0 || type >= FadeTypeCount)
    {
        logError("roomFade not implemented");
        return 0;
    }
    // Script type 0 maps to FadeEffect value 1 and type 2 to value 3. The seconds become whole
    // milliseconds, so 0.5 gives 500.
    engine().fadeTo(static_cast<FadeEffect>(type + 1), bkf::TimeSpan::interval(seconds, 1000));
    return 0;
}

SQInteger RoomPack::roomOverlayColor(HSQUIRRELVM v)
{
    SQInteger start = 0;
    if (!ScriptArgs::get(v, 2, start))
        return ScriptArgs::fail(v, "startColor");
    // Exactly four stack values (this, start, end, duration) select the animated form. Any other
    // count, such as one color alone, only sets the start color.
    const bool change = ScriptArgs::top(v) == 4;
    SQInteger end = 0;
    bkf::TimeSpan duration;
    if (change)
    {
        if (!ScriptArgs::get(v, 3, end))
            return ScriptArgs::fail(v, "endColor");
        float seconds = 0.0f;
        if (!ScriptArgs::get(v, 4, seconds))
            return ScriptArgs::fail(v, "duration");
        duration = bkf::TimeSpan::interval(seconds, 1000);
    }
    // Arguments are checked first, so a bad argument fails even without a current room; a missing
    // room is a silent no-op.
    Room* room = engine().getRoom();
    if (room == nullptr)
        return 0;
    // The start color is set at once; in the animated form a change from start to end over the
    // duration is then added to the engine.
    room->setOverlayColor(fromRgba(start));
    if (change)
        engine().addFunction(std::make_unique<ChangeColor>(room, duration, fromRgba(start), fromRgba(end)));
    return 0;
}

SQInteger RoomPack::roomRotateTo(HSQUIRRELVM v)
{
    float rotation = 0.0f;
    if (!ScriptArgs::get(v, 2, rotation))
        return ScriptArgs::fail(v, "rotation");
    Room* room = engine().getRoom();
    if (room == nullptr)
        return 0;
    // The getter and setter capture the room pointer, so each step reads and writes the room's
    // rotation directly. The room turns linearly to the given degrees over RotationTime.
    engine().addFunction(std::make_unique<ChangeProperty<float>>(
        [room] { return room->getRotation(); }, [room](const float& degrees) { room->setRotation(degrees); },
        rotation, RotationTime, InterpolationMethod::Linear));
    return 0;
}

SQInteger RoomPack::roomEffect(HSQUIRRELVM v)
{
    int effect = 0;
    if (!ScriptArgs::get(v, 2, effect))
        return ScriptArgs::fail(v, "effect");
    Room* room = engine().getRoom();
    if (room == nullptr)
        return 0;
    Engine& ghost = engine();
    // Subtracting one leaves the arguments without this: 14 stack values give 13, the effect plus
    // values 3 to 14.
    if (ScriptArgs::top(v) - 1 == GhostArgumentCount)
    {
        // a value that is no number keeps its parameter
        ScriptArgs::get(v, 3, ghost.fade);
        ScriptArgs::get(v, 4, ghost.wobbleIntensity);
        // value 5 is not used
        for (int i = 0; i < 3; ++i)
        {
            ScriptArgs::get(v, 6 + i, ghost.shadows[i]);
            ScriptArgs::get(v, 9 + i, ghost.midtones[i]);
            ScriptArgs::get(v, 12 + i, ghost.highlights[i]);
        }
    }
    else
    {
        // Any other argument count, including a call with the effect alone, resets the parameters
        // to these defaults.
        ghost.fade = 1.0f;
        ghost.wobbleIntensity = 1.0f;
        ghost.shadows = {-0.3f, 0.0f, 0.0f};
        ghost.midtones = {-0.2f, 0.0f, 0.1f};
        ghost.highlights = {0.0f, 0.0f, 0.2f};
    }
    room->setEffect(effect);
    return 0;
}

SQInteger RoomPack::roomLayer(HSQUIRRELVM v)
{
    Room* room = nullptr;
    if (!ScriptArgs::get(v, 2, room))
        return ScriptArgs::fail(v, "room");
    int layer = 0;
    if (!ScriptArgs::get(v, 3, layer))
        return ScriptArgs::fail(v, "layer");
    int enabled = 0;
    if (!ScriptArgs::get(v, 4, enabled))
        return ScriptArgs::fail(v, "enabled");
    // Any non-zero number or true enables the layer. 0, false and null disable it, and so does an
    // omitted value, which reads as 0.
    room->roomLayer(layer, enabled != 0);
    return 0;
}

SQInteger RoomPack::enableTrigger(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    int enabled = 0;
    if (!ScriptArgs::get(v, 3, enabled))
        return ScriptArgs::fail(v, "enabled");
    object->enableTrigger(enabled != 0);
    return 0;
}

SQInteger RoomPack::addTrigger(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    HSQOBJECT inside;
    // The inside callback is not type checked: any value is taken, and a missing one reads as
    // null.
    ScriptArgs::get(v, 3, inside);
    HSQOBJECT outside;
    sq_resetobject(&outside);
    // Outside is read only when there are exactly four stack values; with five or more it stays
    // null.
    if (ScriptArgs::top(v) == 4)
        ScriptArgs::get(v, 4, outside);
    object->addTrigger(std::make_shared<RoomTrigger>(engine(), *object, inside, outside));
    return 0;
}

SQInteger RoomPack::removeTrigger(HSQUIRRELVM v)
{
    logTrace("removeTrigger");
    // Any value other than a script closure takes the object form and must name an object, or the
    // call fails.
    if (ScriptArgs::getType(v, 2) != OT_CLOSURE)
    {
        Object* object = nullptr;
        if (!ScriptArgs::get(v, 2, object))
            return ScriptArgs::fail(v, "object");
        object->removeTrigger();
        return 0;
    }
    HSQOBJECT closure;
    ScriptArgs::get(v, 2, closure);
    // The closure form searches only the current room's objects; with no current room nothing
    // happens.
    Room* room = engine().getRoom();
    if (room == nullptr)
        return 0;
    for (const auto& object : room->getObjects())
    {
        const auto* trigger = dynamic_cast<const RoomTrigger*>(object->getTrigger());
        const auto same = [&closure](const HSQOBJECT& function) {
            // Matches by closure identity, so a different closure object with the same code does
            // not match.
            return sq_type(function) == OT_CLOSURE && function._unVal.pClosure == closure._unVal.pClosure;
        };
        if (trigger != nullptr && (same(trigger->getInside()) || same(trigger->getOutside())))
        {
            // Only the first matching object loses its trigger; later objects that use the same
            // closure keep theirs.
            object->removeTrigger();
            return 0;
        }
    }
    return 0;
}

} // namespace bk
