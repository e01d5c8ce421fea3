// The object pack's states and look: state animations, frame rate, visibility, colour and alpha, lighting
// and the inventory icon.

#include "scripting/ObjectPack.h"

#include "scripting/ScriptArgs.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Object.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bk {

SQInteger ObjectPack::objectState(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // With only the object given it answers the current state; with a state it plays that state
    // once, not looping, where loopObjectState passes true.
    if (ScriptArgs::top(v) == 2)
    {
        sq_pushinteger(v, object->getState());
        return 1;
    }
    int state = 0;
    if (!ScriptArgs::get(v, 3, state))
        return ScriptArgs::fail(v, "state");
    object->playAnim(state, false);
    return 0;
}

SQInteger ObjectPack::playObjectState(HSQUIRRELVM v)
{
    // A null object is ignored without error.
    if (ScriptArgs::isNull(v, 2))
        return 0;
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    std::string name;
    // An integer argument plays that numbered state; anything else must read as a string and plays
    // the animation of that name.
    if (ScriptArgs::getType(v, 3) == OT_INTEGER)
    {
        int state = 0;
        // The type was just checked, so this read's result is not needed.
        ScriptArgs::get(v, 3, state);
        object->playAnim(state, false);
    }
    else if (ScriptArgs::get(v, 3, name))
        object->playAnim(name, false);
    else
        return ScriptArgs::fail(v, "state");
    return 0;
}

SQInteger ObjectPack::loopObjectState(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    int state = 0;
    if (!ScriptArgs::get(v, 3, state))
        return ScriptArgs::fail(v, "state");
    object->playAnim(state, true);
    return 0;
}

SQInteger ObjectPack::objectFPS(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    // Takes any entity, so an actor's frame rate can be set here too.
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "object or actor");
    int fps = 0;
    if (!ScriptArgs::get(v, 3, fps))
        return ScriptArgs::fail(v, "fps");
    entity->setFps(fps);
    return 0;
}

SQInteger ObjectPack::objectHidden(HSQUIRRELVM v)
{
    Object* object = nullptr;
    // A first argument that is not an object returns quietly instead of raising a script error.
    if (!ScriptArgs::get(v, 2, object))
        return 0;
    int hidden = 0;
    if (!ScriptArgs::get(v, 3, hidden))
        return ScriptArgs::fail(v, "hidden");
    // Any nonzero value hides the object; e.g. 2 hides it and 0 shows it.
    object->setVisible(hidden == 0);
    return 0;
}

SQInteger ObjectPack::objectColor(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // Read as SQInteger so the script integer is taken at full width before fromRgb converts it.
    SQInteger color = 0;
    if (!ScriptArgs::get(v, 3, color))
        return ScriptArgs::fail(v, "color");
    object->setColor(fromRgb(color));
    return 0;
}

SQInteger ObjectPack::objectAlpha(HSQUIRRELVM v)
{
    if (ScriptArgs::isNull(v, 2))
        return 0;
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    float alpha = 0.0f;
    if (!ScriptArgs::get(v, 3, alpha))
        return ScriptArgs::fail(v, "alpha");
    // Keeps the current colour and replaces only its alpha, clamped to 0 to 1; e.g. 1.3 becomes 1.
    object->setColor(bkf::Color(object->getColor(), std::clamp(alpha, 0.0f, 1.0f)));
    return 0;
}

SQInteger ObjectPack::objectLit(HSQUIRRELVM v)
{
    Entity* entity = nullptr;
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "actor or object");
    bool lit = false;
    if (!ScriptArgs::get(v, 3, lit))
        return ScriptArgs::fail(v, "isLit parameter");
    entity->setLit(lit);
    return 0;
}

SQInteger ObjectPack::objectShader(HSQUIRRELVM)
{
    logError("TODO: objectShader: not implemented");
    return 0;
}

SQInteger ObjectPack::objectIcon(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    std::string icon;
    // A string sets one named icon; otherwise the argument is expected to be an array.
    if (ScriptArgs::get(v, 3, icon))
    {
        object->setIcon(icon);
        return 0;
    }
    const SQObjectType type = ScriptArgs::getType(v, 3);
    if (type != OT_ARRAY)
    {
        logError("TODO: objectIcon with type {} not implemented", static_cast<int>(type));
        return 0;
    }
    // frames per second, then the icons' names
    int fps = 0;
    if (!ScriptArgs::getElement(v, 3, 0, fps))
        return ScriptArgs::fail(v, "fps");
    std::vector<std::string> icons;
    // Names are read from element 1 on, after the fps; e.g. [8, "a", "b"] gives the icons a and b
    // at 8 fps.
    if (!ScriptArgs::getStrings(v, 3, icons, 1))
        return ScriptArgs::fail(v, "icon");
    object->setIcon(fps, icons);
    return 0;
}

} // namespace bk
