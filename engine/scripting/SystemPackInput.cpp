// The system pack's natives for input switches, the input state, the cursor and controllers.

#include "scripting/SystemPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Room.h"

#include <glm/vec2.hpp>

namespace bk {

namespace {

/// Controllers as the scripts name them (MOUSE 1 ... REMOTE 5): the engine knows the mouse only.
constexpr SQInteger ControllerMouse = 1;

/// The view scripts measure the cursor in.
constexpr float ScreenWidth = 1280.0f;
constexpr float ScreenHeight = 720.0f;

/// One cursor coordinate in the script view: the room coordinate scaled from the room's size to the
/// view's; 0 without a current room or for a room of no size in that direction.
SQInteger pushCursorCoordinate(HSQUIRRELVM v, float roomCoordinate, int roomSize, float screenSize)
{
    const float scaled = roomSize == 0 ? 0.0f : roomCoordinate * screenSize / static_cast<float>(roomSize);
    sq_pushinteger(v, static_cast<SQInteger>(scaled));
    return 1;
}

} // namespace

SQInteger SystemPack::activeController(HSQUIRRELVM v)
{
    logError("TODO: activeController: not implemented");
    sq_pushinteger(v, ControllerMouse);
    return 1;
}

SQInteger SystemPack::inputController(HSQUIRRELVM)
{
    logError("TODO: inputController: not implemented");
    return 0;
}

SQInteger SystemPack::moveCursorTo(HSQUIRRELVM v)
{
    SQInteger x = 0;
    if (!ScriptArgs::get(v, 2, x))
        return sq_throwerror(v, "Failed to get x");
    SQInteger y = 0;
    if (!ScriptArgs::get(v, 3, y))
        return sq_throwerror(v, "Failed to get y");
    float time = 0.0f;
    if (!ScriptArgs::get(v, 4, time))
        return sq_throwerror(v, "Failed to get time");
    logError("moveCursorTo not implemented");
    return 0;
}

SQInteger SystemPack::cursorPosX(HSQUIRRELVM v)
{
    const Room* room = engine().getRoom();
    return pushCursorCoordinate(v, room ? engine().getMousePositionInRoom().x : 0.0f, room ? room->getRoomSize().x : 0,
                                ScreenWidth);
}

SQInteger SystemPack::cursorPosY(HSQUIRRELVM v)
{
    const Room* room = engine().getRoom();
    return pushCursorCoordinate(v, room ? engine().getMousePositionInRoom().y : 0.0f, room ? room->getRoomSize().y : 0,
                                ScreenHeight);
}

SQInteger SystemPack::inputHUD(HSQUIRRELVM v)
{
    bool on = false;
    if (!ScriptArgs::get(v, 2, on))
        return ScriptArgs::fail(v, "on");
    engine().setInputHUD(on);
    return 0;
}

SQInteger SystemPack::inputVerbs(HSQUIRRELVM v)
{
    bool active = false;
    if (!ScriptArgs::get(v, 2, active))
        return ScriptArgs::fail(v, "isActive");
    engine().setInputVerbs(active);
    return 0;
}

SQInteger SystemPack::inputOff(HSQUIRRELVM)
{
    engine().setInputActive(false);
    return 0;
}

SQInteger SystemPack::inputOn(HSQUIRRELVM)
{
    engine().setInputActive(true);
    return 0;
}

SQInteger SystemPack::inputSilentOff(HSQUIRRELVM)
{
    engine().inputSilentOff();
    return 0;
}

SQInteger SystemPack::isInputOn(HSQUIRRELVM v)
{
    sq_pushinteger(v, engine().getInputActive() ? 1 : 0);
    return 1;
}

SQInteger SystemPack::inputState(HSQUIRRELVM v)
{
    const SQInteger arguments = ScriptArgs::top(v) - 1;
    if (arguments == 0)
    {
        sq_pushinteger(v, engine().getInputState());
        return 1;
    }
    int state = 0;
    if (!ScriptArgs::get(v, 2, state))
        return ScriptArgs::fail(v, "state");
    if (arguments == 1)
        engine().setInputState(state);
    else
        logError("TODO: inputState: not implemented");
    return 0;
}

SQInteger SystemPack::setAmbientLight(HSQUIRRELVM v)
{
    SQInteger color = 0;
    if (!ScriptArgs::get(v, 2, color))
        return ScriptArgs::fail(v, "color");
    if (Room* room = engine().getRoom())
        room->setAmbientLight(fromRgb(color));
    return 0;
}

} // namespace bk
