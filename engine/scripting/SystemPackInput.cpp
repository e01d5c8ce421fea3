// The system pack's natives for input switches, the input state, the cursor and controllers.

#include "scripting/SystemPack.h"

#include "scripting/ScriptArgs.h"
#include "services/Logger.h"

namespace bk {

namespace {

/// Controllers as the scripts name them (MOUSE 1 ... REMOTE 5): the engine knows the mouse only.
constexpr SQInteger ControllerMouse = 1;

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

} // namespace bk
