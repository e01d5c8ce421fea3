// The actor pack: the current actor, the actor slots the player switches between and each slot's verb
// colours.

#include "scripting/ActorPack.h"

#include "core/ActorSlotSelectableMode.h"
#include "core/Engine.h"
#include "core/Hud.h"
#include "core/VerbUiColors.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Util.h"
#include "world/Actor.h"

#include <string>

namespace bk {

namespace {

/// The commands of `actorSlotSelectable` on the actor icons' mode.
enum SelectableCommand : int
{
    // Each command sets or clears one bit of the mode. Bit 1 is the lasting selectable flag (set
    // by Selectable, cleared by Unselectable), and bit 2 is the temporary flag (set by
    // TempUnselectable, cleared by TempSelectable).
    Unselectable = 0,
    Selectable = 1,
    TempUnselectable = 2,
    TempSelectable = 3,
};

ActorSlotSelectableMode withBits(ActorSlotSelectableMode mode, int set, int clear)
{
    // Bits are set first and cleared second, so a bit named in both ends cleared. For example,
    // mode 1 with set 2 gives 3, and clearing 2 then brings it back to 1.
    return static_cast<ActorSlotSelectableMode>((static_cast<int>(mode) | set) & ~clear);
}

} // namespace

SQInteger ActorPack::readFieldInt(HSQUIRRELVM v, const SQChar* key, SQInteger& value)
{
    // The guard restores the stack on both returns. The key is pushed above the table, so the
    // table sits at -2 for sq_get, which replaces the key with the found value.
    ScriptStackGuard guard(v);
    sq_pushstring(v, key, -1);
    if (SQ_FAILED(sq_get(v, -2)))
        return -1;
    return ScriptArgs::get(v, -1, value) ? 0 : -1;
}

SQInteger ActorPack::selectActor(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    engine().setCurrentActor(actor, false);
    return 0;
}

SQInteger ActorPack::addSelectableActor(HSQUIRRELVM v)
{
    int slot = 0;
    if (!ScriptArgs::get(v, 2, slot))
        return ScriptArgs::fail(v, "slot");
    Actor* actor = nullptr;
    // The actor is optional. If argument 3 is not an actor, null is passed on for that slot.
    ScriptArgs::get(v, 3, actor);
    engine().addSelectableActor(slot, actor);
    return 0;
}

SQInteger ActorPack::actorSlotSelectable(HSQUIRRELVM v)
{
    // The environment at index 1 is not counted, so count is the number of script arguments.
    const SQInteger count = ScriptArgs::top(v) - 1;
    if (count == 1)
    {
        int command = 0;
        if (!ScriptArgs::get(v, 2, command))
            return ScriptArgs::fail(v, "selectable");
        const ActorSlotSelectableMode mode = engine().getActorSlotSelectable();
        switch (command)
        {
        case Unselectable: engine().setActorSlotSelectable(withBits(mode, 0, 1)); break;
        case Selectable: engine().setActorSlotSelectable(withBits(mode, 1, 0)); break;
        case TempUnselectable: engine().setActorSlotSelectable(withBits(mode, 2, 0)); break;
        case TempSelectable: engine().setActorSlotSelectable(withBits(mode, 0, 2)); break;
        default: return sq_throwerror(v, "invalid selectable value");
        }
        return 0;
    }
    if (count != 2)
        return sq_throwerror(v, "invalid number of arguments");

    int selectable = 0;
    if (!ScriptArgs::get(v, 3, selectable))
        return ScriptArgs::fail(v, "selectable");
    // In the two-argument form, an integer first argument names a slot and only exactly 1 makes it
    // selectable. Otherwise the first argument must be an actor, and any nonzero value makes it
    // selectable.
    if (ScriptArgs::getType(v, 2) == OT_INTEGER)
    {
        int slot = 0;
        ScriptArgs::get(v, 2, slot);
        engine().actorSlotSelectable(slot, selectable == 1);
        return 0;
    }
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    engine().actorSlotSelectable(actor, selectable != 0);
    return 0;
}

SQInteger ActorPack::isActorSelectable(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    // The && short-circuits, so an argument that is not an actor yields false without asking the
    // engine.
    const bool selectable = ScriptArgs::get(v, 2, actor) && engine().isActorSelectable(actor);
    ScriptEngine::push(v, selectable);
    return 1;
}

SQInteger ActorPack::flashSelectableActor(HSQUIRRELVM v)
{
    int on = 0;
    if (!ScriptArgs::get(v, 2, on))
        return ScriptArgs::fail(v, "on");
    engine().flashSelectableActor(on != 0);
    return 0;
}

SQInteger ActorPack::verbUIColors(HSQUIRRELVM v)
{
    int slot = 0;
    if (!ScriptArgs::get(v, 2, slot))
        return ScriptArgs::fail(v, "actor slot");
    if (ScriptArgs::getType(v, 3) != OT_TABLE)
        return ScriptArgs::fail(v, "verb definitionTable");

    ScriptStackGuard guard(v);
    // A copy of the table is pushed so that readFieldInt finds it just below each key. The guard
    // pops it on every return, including the early failures in the loop.
    sq_push(v, 3);
    SQInteger sentence = 0;
    SQInteger verbNormal = 0;
    SQInteger verbNormalTint = 0;
    SQInteger verbHighlight = 0;
    SQInteger verbHighlightTint = 0;
    SQInteger inventoryFrame = 0;
    SQInteger inventoryBackground = 0;
    struct Required
    {
        const SQChar* key;
        SQInteger& value;
    };
    // Required holds a reference, so readFieldInt writes straight into the locals above. The first
    // missing or non-integer key stops the call with an error naming that key, and later keys are
    // not read.
    for (const Required& field : {Required{"sentence", sentence}, Required{"verbNormal", verbNormal},
                                  Required{"verbNormalTint", verbNormalTint}, Required{"verbHighlight", verbHighlight},
                                  Required{"verbHighlightTint", verbHighlightTint},
                                  Required{"inventoryFrame", inventoryFrame},
                                  Required{"inventoryBackground", inventoryBackground}})
    {
        if (readFieldInt(v, field.key, field.value) != 0)
            return ScriptArgs::fail(v, field.key);
    }
    // The four optional colours default to other entries: retroNormal to verbNormal,
    // retroHighlight to verbNormalTint, dialogNormal to verbNormal and dialogHighlight to
    // verbHighlight. A key absent from the table leaves its default in place.
    SQInteger retroNormal = verbNormal;
    SQInteger retroHighlight = verbNormalTint;
    SQInteger dialogNormal = verbNormal;
    SQInteger dialogHighlight = verbHighlight;
    readFieldInt(v, "retroNormal", retroNormal);
    readFieldInt(v, "retroHighlight", retroHighlight);
    readFieldInt(v, "dialogNormal", dialogNormal);
    readFieldInt(v, "dialogHighlight", dialogHighlight);

    // The initializer order must match VerbUiColors' member order: the dialog colours come before
    // the inventory ones and the retro colours come last.
    const VerbUiColors colours{fromRgb(sentence),          fromRgb(verbNormal),     fromRgb(verbNormalTint),
                               fromRgb(verbHighlight),     fromRgb(verbHighlightTint), fromRgb(dialogNormal),
                               fromRgb(dialogHighlight),   fromRgb(inventoryFrame), fromRgb(inventoryBackground),
                               fromRgb(retroNormal),       fromRgb(retroHighlight)};
    // slot 1 is the interface's first; any slot below 1 is out of range there
    engine().getHud().setVerbUiColors(slot > 0 ? slot - 1 : -1, colours);
    return 0;
}

} // namespace bk
