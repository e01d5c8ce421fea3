// The room pack's natives for the lights of the current room.

#include "scripting/RoomPack.h"

#include "core/Engine.h"
#include "scripting/PackServices.h"
#include "scripting/ScriptArgs.h"
#include "services/EntityManager.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Light.h"
#include "world/Room.h"

namespace bk {

namespace {

/// The light at value 2: false when the script passed 0 (no light, nothing to do); a value naming no
/// light raises "failed to get light" (the native returns `failed`).
bool readLight(HSQUIRRELVM v, Light*& light, SQInteger& failed)
{
    failed = 0;
    if (!requireService<EntityManager>("entity manager").tryGetLight(v, 2, light))
        return false;
    if (light == nullptr)
    {
        failed = ScriptArgs::fail(v, "light");
        return false;
    }
    return true;
}

/// Sets one real field of the light from value 3.
SQInteger setLightField(HSQUIRRELVM v, float Light::*field, const char* what)
{
    Light* light = nullptr;
    SQInteger failed = 0;
    if (!readLight(v, light, failed))
        return failed;
    float value = 0.0f;
    if (!ScriptArgs::get(v, 3, value))
        return ScriptArgs::fail(v, what);
    light->*field = value;
    return 0;
}

} // namespace

SQInteger RoomPack::createLight(HSQUIRRELVM v)
{
    SQInteger color = 0;
    if (!ScriptArgs::get(v, 2, color))
        return ScriptArgs::fail(v, "color");
    int x = 0;
    if (!ScriptArgs::get(v, 3, x))
        return ScriptArgs::fail(v, "x");
    int y = 0;
    if (!ScriptArgs::get(v, 4, y))
        return ScriptArgs::fail(v, "y");
    Room* room = engine().getRoom();
    if (room == nullptr)
        return 0;
    Light* light = room->createLight(fromRgba(color), {x, y});
    if (light == nullptr)
    {
        logError("createLight: all {} lights of room {} are in use", Room::MaxLights, room->getName());
        return 0;
    }
    sq_newtable(v);
    sq_pushstring(v, "_id", -1);
    sq_pushinteger(v, light->getId());
    sq_newslot(v, -3, SQFalse);
    // a record given out again lets go of the table it had
    if (sq_type(light->table) != OT_NULL)
        sq_release(v, &light->table);
    sq_getstackobj(v, -1, &light->table);
    sq_addref(v, &light->table);
    return 1;
}

SQInteger RoomPack::lightBrightness(HSQUIRRELVM v)
{
    return setLightField(v, &Light::brightness, "brightness");
}

SQInteger RoomPack::lightConeDirection(HSQUIRRELVM v)
{
    return setLightField(v, &Light::coneDirection, "direction");
}

SQInteger RoomPack::lightConeAngle(HSQUIRRELVM v)
{
    return setLightField(v, &Light::coneAngle, "angle");
}

SQInteger RoomPack::lightConeFalloff(HSQUIRRELVM v)
{
    return setLightField(v, &Light::coneFalloff, "falloff");
}

SQInteger RoomPack::lightCutOffRadius(HSQUIRRELVM v)
{
    return setLightField(v, &Light::cutOffRadius, "cutOffRadius");
}

SQInteger RoomPack::lightHalfRadius(HSQUIRRELVM v)
{
    return setLightField(v, &Light::halfRadius, "halfRadius");
}

SQInteger RoomPack::lightTurnOn(HSQUIRRELVM v)
{
    Light* light = nullptr;
    SQInteger failed = 0;
    if (!readLight(v, light, failed))
        return failed;
    int on = 0;
    if (!ScriptArgs::get(v, 3, on))
        return ScriptArgs::fail(v, "on");
    light->on = on != 0;
    return 0;
}

SQInteger RoomPack::lightZRange(HSQUIRRELVM v)
{
    Light* light = nullptr;
    SQInteger failed = 0;
    if (!readLight(v, light, failed))
        return failed;
    int nearY = 0;
    if (!ScriptArgs::get(v, 3, nearY))
        return ScriptArgs::fail(v, "nearY");
    int farY = 0;
    if (!ScriptArgs::get(v, 4, farY))
        return ScriptArgs::fail(v, "farY");
    return 0; // the light record has no depth range
}

} // namespace bk
