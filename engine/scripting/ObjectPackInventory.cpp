// The object pack's inventory: picking objects up, replacing and removing them, the icon's pop and
// jiggle, and the script's default object.

#include "scripting/ObjectPack.h"

#include "core/Engine.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "services/Logger.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/ScriptTable.h"

namespace bk {

SQInteger ObjectPack::pickupObject(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object to pickup");
    // The actor is optional; without one the current actor picks the object up, and if there is
    // none either the call logs and returns without a script error.
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 3, actor))
        actor = engine().getCurrentActor();
    if (actor == nullptr)
    {
        logError("There is no actor to pickup object");
        return 0;
    }
    // An object still in a room gets a flags slot of 0 when hasRaw finds none in its table, before
    // the actor takes it.
    if (object->getRoom() != nullptr && !ScriptTable::hasRaw(object->getTable(), "flags"))
        ScriptTable::setInt(object->getTable(), "flags", 0);
    actor->pickupObject(object);
    return 0;
}

SQInteger ObjectPack::pickupReplacementObject(HSQUIRRELVM v)
{
    Object* replacement = nullptr;
    if (!ScriptArgs::get(v, 2, replacement))
        return ScriptArgs::fail(v, "object 1");
    Object* old = nullptr;
    if (!ScriptArgs::get(v, 3, old))
        return ScriptArgs::fail(v, "object 2");
    // Argument 2 is the new object and argument 3 the one it replaces; a replaced object with no
    // owner leaves the call doing nothing.
    if (Actor* owner = old->getOwner())
        owner->pickupReplacementObject(old, replacement);
    return 0;
}

SQInteger ObjectPack::removeInventory(HSQUIRRELVM v)
{
    Object* object = nullptr;
    Actor* actor = nullptr;
    // Argument 2 is tried first as an object, whose owner drops it (an unowned object is a no-op),
    // and only then as an actor, whose whole inventory is cleared.
    if (ScriptArgs::get(v, 2, object))
    {
        if (Actor* owner = object->getOwner())
            owner->removeInventory(object);
    }
    else if (ScriptArgs::get(v, 2, actor))
        actor->clearInventory();
    else
        return ScriptArgs::fail(v, "object or actor");
    return 0;
}

SQInteger ObjectPack::popInventory(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    // The count stays 1 unless the stack holds exactly the receiver, the object and a count.
    int count = 1;
    if (ScriptArgs::top(v) == 3 && !ScriptArgs::get(v, 3, count))
        return ScriptArgs::fail(v, "count");
    object->setPop(count);
    return 0;
}

SQInteger ObjectPack::jiggleInventory(HSQUIRRELVM v)
{
    Object* object = nullptr;
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "object");
    bool enabled = false;
    if (!ScriptArgs::get(v, 3, enabled))
        return ScriptArgs::fail(v, "enabled");
    object->setJiggle(enabled);
    return 0;
}

SQInteger ObjectPack::setDefaultObject(HSQUIRRELVM v)
{
    HSQOBJECT value;
    ScriptArgs::get(v, 2, value);
    HSQOBJECT& defaultObject = engine().getDefaultObject();
    // the engine holds exactly one reference to its default object: the previous value's is given back
    sq_addref(v, &value);
    sq_release(v, &defaultObject);
    defaultObject = value;
    return 0;
}

} // namespace bk
