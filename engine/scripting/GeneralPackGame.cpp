// The general pack's natives for the game state: verbs, sentences, cutscenes, dialogs and texts.

#include "scripting/GeneralPack.h"

#include "core/Engine.h"
#include "core/Hud.h"
#include "core/Verb.h"
#include "dialogs/DialogManager.h"
#include "scripting/Cutscene.h"
#include "scripting/ScriptArgs.h"
#include "services/Util.h"

#include <cstdlib>
#include <string>

namespace bk {

SQInteger GeneralPack::activeVerb(HSQUIRRELVM v)
{
    const Verb* verb = engine().getActiveVerb();
    // The id is 0 when no verb is active.
    sq_pushinteger(v, verb != nullptr ? verb->id : 0);
    return 1;
}

SQInteger GeneralPack::cutscene(HSQUIRRELVM v)
{
    HSQOBJECT environment;
    sq_resetobject(&environment);
    // Slot 1 is the calling environment, which the cutscene gets along with the closures.
    if (SQ_FAILED(sq_getstackobj(v, 1, &environment)))
        return sq_throwerror(v, "Couldn't get environment from stack");
    if (ScriptArgs::top(v) < 2)
        return ScriptArgs::fail(v, "cutscene closure");
    HSQOBJECT closure;
    // The top check above ensures slot 2 exists, so this read is not checked.
    ScriptArgs::get(v, 2, closure);
    HSQOBJECT closureOverride;
    sq_resetobject(&closureOverride);
    // The override closure is read only with exactly three slots; otherwise it stays the reset
    // (null) object.
    if (ScriptArgs::top(v) == 3)
        ScriptArgs::get(v, 3, closureOverride);
    // Cutscene::start's result is returned as is, so its count or error reaches the VM.
    return Cutscene::start(engine(), v, closure, closureOverride, environment);
}

SQInteger GeneralPack::cutsceneOverride(HSQUIRRELVM)
{
    engine().cutsceneOverride();
    return 0;
}

SQInteger GeneralPack::frameCounter(HSQUIRRELVM v)
{
    sq_pushinteger(v, engine().getFrameCounter());
    return 1;
}

SQInteger GeneralPack::incutscene(HSQUIRRELVM v)
{
    // The result is the integer 1 or 0, not a bool.
    sq_pushinteger(v, engine().inCutscene() ? 1 : 0);
    return 1;
}

SQInteger GeneralPack::indialog(HSQUIRRELVM v)
{
    // The dialog manager's state is cast to its integer value for scripts.
    sq_pushinteger(v, static_cast<SQInteger>(engine().getDialogManager().getState()));
    return 1;
}

SQInteger GeneralPack::setVerb(HSQUIRRELVM v)
{
    int actorSlot = 0;
    if (!ScriptArgs::get(v, 2, actorSlot))
        return ScriptArgs::fail(v, "actor slot");
    int verbSlot = 0;
    if (!ScriptArgs::get(v, 3, verbSlot))
        return ScriptArgs::fail(v, "verb slot");
    // All five fields must be present; the first missing one fails and leaves the HUD unchanged.
    if (ScriptArgs::getType(v, 4) != OT_TABLE)
        return ScriptArgs::fail(v, "verb definitionTable");
    Verb verb;
    if (!ScriptArgs::getField(v, 4, "verb", verb.id))
        return ScriptArgs::fail(v, "verb");
    if (!ScriptArgs::getField(v, 4, "image", verb.image))
        return ScriptArgs::fail(v, "image");
    if (!ScriptArgs::getField(v, 4, "text", verb.text))
        return ScriptArgs::fail(v, "text");
    if (!ScriptArgs::getField(v, 4, "func", verb.func))
        return ScriptArgs::fail(v, "func");
    if (!ScriptArgs::getField(v, 4, "key", verb.key))
        return ScriptArgs::fail(v, "key");
    // 1-based; the lowest int wraps to the highest, both outside the HUD. Slots outside the HUD throw.
    const int hudSlot = static_cast<int>(static_cast<unsigned int>(actorSlot) - 1u);
    // Example: actor slot 1 goes to HUD slot 0. The subtraction is done unsigned, so the lowest
    // int does not overflow.
    engine().getHud().setVerb(hudSlot, verbSlot, verb);
    return 0;
}

SQInteger GeneralPack::startDialog(HSQUIRRELVM v)
{
    std::string dialog;
    if (!ScriptArgs::get(v, 2, dialog))
        return ScriptArgs::fail(v, "dialog");
    std::string node;
    // A node is read only when there are exactly two arguments; otherwise, or when it is no
    // string, the dialog starts at "start".
    if (ScriptArgs::top(v) != 3 || !ScriptArgs::get(v, 3, node))
        node = "start";
    engine().startDialog(dialog, node);
    return 0;
}

SQInteger GeneralPack::stopSentence(HSQUIRRELVM)
{
    engine().stopSentence();
    return 0;
}

SQInteger GeneralPack::translate(HSQUIRRELVM v)
{
    const char* reference = nullptr;
    if (!ScriptArgs::get(v, 2, reference))
        return ScriptArgs::fail(v, "idText");
    // the first character opens the reference ("@12345"); an empty reference reads id 0
    const char* number = reference[0] != '\0' ? reference + 1 : reference;
    const long id = std::strtol(number, nullptr, 10);
    // Example: "@12345" gives id 12345, which is narrowed to int and looked up; the text is
    // converted to UTF-8 for the script.
    const std::string text = toUtf8(Engine::getText(static_cast<int>(id)));
    sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
    return 1;
}

} // namespace bk
