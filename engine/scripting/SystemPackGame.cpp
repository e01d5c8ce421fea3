// The system pack's natives for timed callbacks, the game time and verb sentences.

#include "scripting/SystemPack.h"

#include "core/Callback.h"
#include "core/Engine.h"
#include "dialogs/DialogManager.h"
#include "scripting/PackServices.h"
#include "scripting/ScriptArgs.h"
#include "services/EntityManager.h"

#include <memory>
#include <string>

namespace bk {

namespace {

/// The verb whose "object" is a dialog choice.
constexpr SQInteger VerbDialog = 13;

/// The game time in seconds as a 32-bit real.
SQInteger pushGameTime(HSQUIRRELVM v)
{
    // Ticks are scaled by 1e-7 into seconds: 25,000,000 ticks push 2.5.
    sq_pushfloat(v, static_cast<SQFloat>(static_cast<float>(SystemPack::engine().getTime().getTicks()) * 0.0000001f));
    return 1;
}

} // namespace

SQInteger SystemPack::addCallback(HSQUIRRELVM v)
{
    float seconds = 0.0f;
    if (!ScriptArgs::get(v, 2, seconds))
        return ScriptArgs::fail(v, "duration");
    HSQOBJECT closure;
    if (!ScriptArgs::getClosure(v, 3, closure))
        return ScriptArgs::fail(v, "method");
    HSQOBJECT argument;
    sq_resetobject(&argument);
    // The optional argument is read only when exactly four slots are used; otherwise it stays the
    // reset (null) object.
    if (ScriptArgs::top(v) == 4 && !ScriptArgs::get(v, 4, argument))
        return ScriptArgs::fail(v, "argument");

    // the callback calls the root-table function of the closure's name, not the closure itself
    std::string name;
    // Pushes a copy of the closure, on success its name above it, then pops both, so the stack
    // ends as it began; a closure whose name is no string leaves name empty.
    sq_push(v, 3);
    if (SQ_SUCCEEDED(sq_getclosurename(v, -1)))
    {
        const SQChar* text = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &text)) && text != nullptr)
            name = text;
        sq_pop(v, 1);
    }
    sq_pop(v, 1);

    const auto duration = bkf::TimeSpan::interval(seconds, 1000); // may throw: a script error then
    Engine& owner = engine();
    // Ids come from the entity manager's counter; the pushed id is what removeCallback expects.
    const int id = requireService<EntityManager>("entity manager").newCallbackId();
    owner.addCallback(std::make_unique<Callback>(id, duration, std::move(name), argument));
    sq_pushinteger(v, id);
    return 1;
}

SQInteger SystemPack::removeCallback(HSQUIRRELVM v)
{
    int id = 0;
    if (!ScriptArgs::get(v, 2, id))
        return ScriptArgs::fail(v, "callback");
    // An id that matches no callback is passed on unchecked.
    engine().removeCallback(id);
    return 0;
}

SQInteger SystemPack::gameTime(HSQUIRRELVM v)
{
    return pushGameTime(v);
}

SQInteger SystemPack::microTime(HSQUIRRELVM v)
{
    return pushGameTime(v);
}

SQInteger SystemPack::pushSentence(HSQUIRRELVM v)
{
    int verb = 0;
    if (!ScriptArgs::get(v, 2, verb))
        return sq_throwerror(v, "Failed to get verb id");
    // The dialog verb bypasses sentences: the choice at slot 3 goes straight to the dialog
    // manager.
    if (verb == VerbDialog)
    {
        int choice = 0;
        if (!ScriptArgs::get(v, 3, choice))
            return sq_throwerror(v, "Failed to get choice");
        engine().getDialogManager().choose(choice);
        return 0;
    }
    Entity* object1 = nullptr;
    // Each object is read only when its slot exists and stays null otherwise; a slot holding a
    // non-entity is a script error.
    if (ScriptArgs::top(v) >= 3 && !ScriptArgs::get(v, 3, object1))
        return sq_throwerror(v, "Failed to get obj1");
    Entity* object2 = nullptr;
    if (ScriptArgs::top(v) >= 4 && !ScriptArgs::get(v, 4, object2))
        return sq_throwerror(v, "Failed to get obj2");
    engine().pushSentence(verb, object1, object2);
    return 0;
}

} // namespace bk
