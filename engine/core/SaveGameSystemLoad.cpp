// Loading: checking a savegame tree as a whole, then putting it back into the engine.
#include "core/SaveGameSystem.h"

#include "core/Callback.h"
#include "dialogs/DialogFiles.h"
#include "dialogs/DialogManager.h"
#include "dialogs/DialogPlayer.h"
#include "dialogs/DialogStateCodec.h"
#include "scripting/ScriptEngine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bk {
namespace {

/// The kind's number in messages.
int kindNumber(const bkf::QZPackValue& value)
{
    // The number of the value's type enum, used only to name the kind in warnings.
    return static_cast<int>(value.type());
}

/// Calls `visit(element)` for every element of an array (nothing for any other kind).
template <typename Visit>
void forEachElement(const bkf::QZPackValue& value, Visit&& visit)
{
    // A missing or non-array value is skipped without a warning, which callers rely on for absent
    // lists.
    if (!value.isArray())
        return;
    for (std::size_t i = 0; i < value.size(); ++i)
        visit(value.at(i));
}

/// The table held by the root-table slot `name` (raw), when it is one.
bool rootTable(HSQUIRRELVM v, const std::string& name, HSQOBJECT& table)
{
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
    // The slot must exist and hold a table; otherwise `table` is left as it was and false is
    // returned. No reference is added to `table`.
    const bool found = SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) == OT_TABLE;
    if (found)
        sq_getstackobj(v, -1, &table);
    sq_settop(v, top);
    return found;
}

/// The member `key` of the tree when it is a hash (or null: nothing saved); any other kind reads as
/// null, with a warning.
bkf::QZPackValue hashPart(const bkf::QZPackValue& tree, const char* key)
{
    bkf::QZPackValue part = tree[key];
    // A missing member comes back null without a warning, which each loader treats as nothing
    // saved.
    if (part.isNull() || part.isHash())
        return part;
    logWarn("load: \"{}\" is no hash (type={}) and reads as empty", key, kindNumber(part));
    return bkf::QZPackValue();
}

} // namespace

int Engine::Impl::SaveGameSystem::readInt(const bkf::QZPackValue& value, std::string_view name)
{
    if (value.isDouble())
    {
        // truncated toward zero, the values strictly between these two are ints; NaN is none of them
        const double number = value.getDouble();
        // Truncation maps every double strictly inside these bounds to an int: -2147483648.9 gives
        // -2147483648 and 2147483647.9 gives 2147483647; NaN fails both comparisons and lands
        // here.
        if (!(number > -2147483649.0 && number < 2147483648.0))
        {
            logWarn("load: {} is {}, no integer, and reads as 0", name, number);
            return 0;
        }
    }
    return value.getInt();
}

float Engine::Impl::SaveGameSystem::readFloat(const bkf::QZPackValue& value)
{
    // The double is narrowed to float, keeping about seven significant digits.
    return static_cast<float>(value.getDouble());
}

std::optional<bkf::TimeSpan> Engine::Impl::SaveGameSystem::readGameTime(const bkf::QZPackValue& tree)
{
    try
    {
        // An exception from reading the value or from converting it to a time span means the game
        // time cannot be used.
        return bkf::TimeSpan::seconds(readFloat(tree["gameTime"]));
    }
    catch (const std::exception&)
    {
        return std::nullopt; // not a number, or beyond a time span
    }
}

bool Engine::Impl::SaveGameSystem::loadGame(const bkf::QZPackValue& tree)
{
    // The version is read first so the warning can name it; a tree that is no hash reads as
    // version 0 and is refused with nothing changed and no hook called.
    const int version = readInt(tree["version"], "\"version\"");
    if (version != Version || !tree.isHash())
    {
        logWarn("Cannot load savegame version {}", version);
        return false;
    }

    // "preLoad" runs only once the tree is accepted, and the game in progress is stopped before
    // anything is restored.
    ScriptEngine::call("preLoad");
    m_impl.stopGameInProgress();
    // The room-entry count is taken before restoring, so enterSavedRoom can tell whether selecting
    // the actor entered a room meanwhile.
    const unsigned int roomEntries = m_impl.roomEntries;
    try
    {
        // Scene, dialog states, callbacks and globals come first; the inventory is refilled only
        // after every actor entry is applied, and rooms are restored before the loose objects are
        // looked up in them.
        loadGameScene(hashPart(tree, "gameScene"));
        loadDialogStates(hashPart(tree, "dialog"));
        loadCallbacks(hashPart(tree, "callbacks"));
        loadGlobals(hashPart(tree, "globals"));
        const bkf::QZPackValue savedActors = hashPart(tree, "actors");
        for (const auto& actor : m_impl.actors)
        {
            if (!actor || actor->getKey().empty())
                continue;
            // A missing "actors" hash reads as null, so every keyed actor then gets this warning
            // and keeps its state.
            const bkf::QZPackValue entry = savedActors[actor->getKey()];
            if (entry.isHash())
                loadActor(*actor, entry);
            else
                logWarn("load: actor '{}' is not in the savegame and stays as it is", actor->getKey());
        }
        loadInventory(hashPart(tree, "inventory"));
        loadRooms(hashPart(tree, "rooms"));
        // An unusable game time restarts the clock at zero instead of failing the load.
        if (const auto gameTime = readGameTime(tree))
        {
            m_impl.time = *gameTime;
        }
        else
        {
            logWarn("load: the game time is out of range and starts again at 0");
            m_impl.time = bkf::TimeSpan();
        }
        m_impl.engine.setInputState(readInt(tree["inputState"], "\"inputState\""));

        const bkf::QZPackValue objects = hashPart(tree, "objects");
        // Objects are matched by key across all rooms, the first in order winning; keys that match
        // no object are only traced.
        for (const auto& member : bkf::detail::HashIterator(objects))
        {
            const std::string& key = member.key();
            if (key.empty())
                continue;
            Object* found = findObject(key, nullptr);
            if (found != nullptr)
                loadObject(*found, member.value());
            else
                logTrace("load: object '{}' not loaded because it has not been found", key);
        }

        Entity* selected = m_impl.engine.getEntity(tree["selectedActor"].getString());
        // An entity that is not an actor becomes a null actor here.
        m_impl.engine.setCurrentActor(dynamic_cast<Actor*>(selected), false);
    }
    catch (const std::exception& e)
    {
        // whatever a restorer could not take ends the restoring here; the game goes on from what was restored
        logError("Cannot finish loading the savegame: {}", e.what());
    }
    // This runs even after an exception, so once the version check has passed, the shown room,
    // SAVEBUILD and "postLoad" are always set up and the load reports true.
    enterSavedRoom(getRoom(tree["currentRoom"].getString()), roomEntries);

    if (HSQUIRRELVM v = ScriptEngine::m_vm)
    {
        const SQInteger top = sq_gettop(v);
        sq_pushroottable(v);
        sq_pushstring(v, "SAVEBUILD", -1);
        sq_pushinteger(v, readInt(tree["savebuild"], "\"savebuild\""));
        // newslot creates the root slot or replaces its value, so SAVEBUILD holds the saved build
        // even when no script declared it.
        sq_newslot(v, -3, SQFalse);
        sq_settop(v, top);
    }
    ScriptEngine::call("postLoad");
    return true;
}

void Engine::Impl::SaveGameSystem::enterSavedRoom(Room* room, unsigned int roomEntries)
{
    // Switching to another room enters it, so nothing else is needed; a room equal to the shown
    // one falls through like a missing one. A count of 7 taken before the load and still 7 now
    // means no room was entered, so the shown room is entered again.
    if (room != nullptr && room != m_impl.pRoom)
    {
        m_impl.engine.setRoom(room);
        return;
    }
    // The load stopped the threads of the room shown: unless selecting the actor entered it since, it is
    // entered again, so that it runs as after any entering (a saved room that is gone leaves this one).
    if (m_impl.roomEntries == roomEntries)
        m_impl.reenterRoom();
}

void Engine::Impl::SaveGameSystem::loadDialogStates(const bkf::QZPackValue& states)
{
    DialogPlayer* player = m_impl.dialogManager.getPlayer();
    // Without a dialog player the saved states are dropped; the codec gets the entry check of the
    // dialog files named by the engine settings.
    if (player != nullptr)
        player->setStates(DialogStateCodec::read(states, DialogFiles::fromEngineSettings().hasEntry));
}

void Engine::Impl::SaveGameSystem::loadGameScene(const bkf::QZPackValue& scene)
{
    // The two saved flags become mode bits, 1 for "actorsSelectable" and 2 for
    // "actorsTempUnselectable", the two flags saveGameScene tests.
    int mode = readBool(scene["actorsSelectable"], "\"actorsSelectable\"") ? 1 : 0;
    mode |= readBool(scene["actorsTempUnselectable"], "\"actorsTempUnselectable\"") ? 2 : 0;
    m_impl.actorIcons.setMode(static_cast<ActorSlotSelectableMode>(mode));
    m_impl.preferences.setTempPreference(TempPreferenceNames::ForceTalkieText,
                                         readBool(scene["forceTalkieText"], "\"forceTalkieText\"") ? 1 : 0);
    forEachElement(scene["selectableActors"], [&](const bkf::QZPackValue& element) {
        // Entries are matched to icon slots by actor, not by position, and only the first slot
        // holding that actor is updated; slots with no matching entry keep their selectability.
        Actor* actor = dynamic_cast<Actor*>(m_impl.engine.getEntity(element["_actorKey"].getString()));
        for (ActorIconSlot& slot : m_impl.actorsIconSlots)
        {
            if (slot.pActor == actor)
            {
                slot.selectable = readBool(element["selectable"], "an actor slot's \"selectable\"");
                break;
            }
        }
    });
}

void Engine::Impl::SaveGameSystem::loadCallbacks(const bkf::QZPackValue& value)
{
    // Existing callbacks are cleared first, so the saved list replaces them rather than adding to
    // them.
    m_impl.clearCallbacks();
    forEachElement(value["callbacks"], [&](const bkf::QZPackValue& element) {
        const std::string name = element["function"].getString();
        const int id = readInt(element["guid"], "a callback's \"guid\"");
        // the time that had elapsed on it, in whole milliseconds, becomes its wait
        const double elapsed = element["time"].getDouble();
        // The time is checked against the int range before readInt, so a non-finite or oversized
        // value becomes no wait; 1500.7 reads as 1500 ms, a wait of 1.5 s.
        const bool usable =
            std::isfinite(elapsed) && std::fabs(elapsed) <= static_cast<double>(std::numeric_limits<int>::max());
        if (!usable)
            logWarn("load: callback '{}' has no usable time and waits none", name);
        const int milliseconds = usable ? readInt(element["time"]) : 0;
        const bkf::TimeSpan wait = bkf::TimeSpan::seconds(static_cast<float>(milliseconds) / 1000.0f);
        // toSquirrel hands back an object holding one reference; a missing "param" gives a null
        // argument.
        HSQOBJECT argument = toSquirrel(element["param"]);
        m_impl.callbacks.push_back(std::make_unique<Callback>(id, wait, name, argument));
        if (ScriptEngine::m_vm != nullptr)
            sq_release(ScriptEngine::m_vm, &argument); // the callback holds its own reference
    });
    if (EntityManager* entities = Locator<EntityManager>::get())
    {
        // The inverse of the save: the counter is "nextGuid" minus the base, worked in unsigned
        // arithmetic so a wrap is defined.
        entities->callbackCounter = static_cast<int>(static_cast<unsigned>(readInt(value["nextGuid"], "\"nextGuid\"")) -
                                                     static_cast<unsigned>(EntityManager::CallbackIdBase));
    }
}

void Engine::Impl::SaveGameSystem::loadGlobals(const bkf::QZPackValue& value)
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    HSQOBJECT g;
    // Without a VM or a table `g`, the saved globals are ignored.
    if (v == nullptr || !rootTable(v, "g", g))
        return;
    for (const auto& member : bkf::detail::HashIterator(value))
        assignExisting(g, member.key(), member.value());
}

void Engine::Impl::SaveGameSystem::loadInventory(const bkf::QZPackValue& value)
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    const EntityManager* entities = Locator<EntityManager>::get();
    const bkf::QZPackValue slots = value["slots"];
    // every inventory is emptied before any is refilled, so an object moves to its saved owner whatever
    // slot holds it now
    for (const ActorIconSlot& slot : m_impl.actorsIconSlots)
    {
        if (slot.pActor != nullptr)
            slot.pActor->clearInventory();
    }
    for (std::size_t i = 0; i < m_impl.actorsIconSlots.size(); ++i)
    {
        Actor* actor = m_impl.actorsIconSlots[i].pActor;
        if (actor == nullptr)
            continue;
        // Entries are matched to icon slots by index, as saveInventory writes them, entry 0 for
        // the first slot; a slot with no entry stays empty.
        if (!slots.isArray() || i >= slots.size() || !slots.at(i).isHash())
        {
            logWarn("load: no inventory for actor slot {}: actor '{}' carries nothing", i + 1, actor->getKey());
            continue;
        }
        const bkf::QZPackValue& slot = slots.at(i);
        const bkf::QZPackValue objects = slot["objects"];
        const bkf::QZPackValue jiggle = slot["jiggle"];
        for (std::size_t k = 0; objects.isArray() && k < objects.size(); ++k)
        {
            HSQOBJECT table;
            // Each saved key names a root-table slot holding the object's table; a key that is no
            // table there, or a missing VM or entity manager, skips the object.
            if (v == nullptr || entities == nullptr || !rootTable(v, objects.at(k).getString(), table))
                continue;
            const auto id = [&]() -> std::optional<SQInteger> {
                // The object's table is pushed only to read its script id, and the stack is put
                // back right after.
                const SQInteger top = sq_gettop(v);
                sq_pushobject(v, table);
                auto result = EntityManager::getScriptId(v, -1);
                sq_settop(v, top);
                return result;
            }();
            // Ids outside 0 to the int maximum are skipped before the cast to int.
            if (!id || *id < 0 || *id > std::numeric_limits<int>::max())
                continue;
            Object* object = entities->getObjectFromId(static_cast<int>(*id));
            if (object == nullptr)
                continue;
            // A missing jiggle list, or one shorter than the objects, leaves the object not
            // jiggling.
            object->setJiggle(jiggle.isArray() && k < jiggle.size() && readBool(jiggle.at(k), "a \"jiggle\" flag"));
            actor->pickupObject(object);
        }
        // The scroll is set after the refill, even when no object could be picked up.
        actor->setInventoryOffset(readInt(slot["scroll"], "an inventory's \"scroll\""));
    }
}

HSQOBJECT Engine::Impl::SaveGameSystem::toSquirrel(const bkf::QZPackValue& value)
{
    HSQOBJECT result;
    sq_resetobject(&result);
    HSQUIRRELVM v = ScriptEngine::m_vm;
    // Without a VM a null object holding no reference comes back.
    if (v == nullptr)
        return result;
    const SQInteger top = sq_gettop(v);
    pushValue(v, value);
    sq_getstackobj(v, -1, &result);
    // The added reference keeps the value alive once the stack is reset; the caller must release
    // it.
    sq_addref(v, &result);
    sq_settop(v, top);
    return result;
}

void Engine::Impl::SaveGameSystem::pushValue(HSQUIRRELVM v, const bkf::QZPackValue& value)
{
    // Four slots are reserved per level of the recursion, enough for a table, a key and its value;
    // when the reservation fails, null is pushed instead.
    if (SQ_FAILED(sq_reservestack(v, 4)))
    {
        sq_pushnull(v);
        return;
    }
    if (value.isNull())
    {
        sq_pushnull(v);
    }
    else if (value.isInteger())
    {
        sq_pushinteger(v, value.getInt());
    }
    else if (value.isDouble())
    {
        // Doubles go through float before SQFloat, so they keep float precision whatever width
        // SQFloat has.
        sq_pushfloat(v, static_cast<SQFloat>(static_cast<float>(value.getDouble())));
    }
    else if (value.isString())
    {
        const std::string text = value.getString();
        sq_pushstring(v, text.c_str(), static_cast<SQInteger>(text.size()));
    }
    else if (value.isArray())
    {
        sq_newarray(v, 0);
        for (std::size_t i = 0; i < value.size(); ++i)
        {
            pushValue(v, value.at(i));
            sq_arrayappend(v, -2);
        }
    }
    else if (value.isHash())
    {
        // A hash holding a reference key becomes the referenced table: the actor key is checked
        // first, then the object key with an optional room, then the room key; only a hash with
        // none of them becomes a new table.
        const bkf::QZPackValue actorKey = value["_actorKey"];
        const bkf::QZPackValue objectKey = value["_objectKey"];
        const bkf::QZPackValue roomKey = value["_roomKey"];
        if (!actorKey.isNull())
        {
            Actor* actor = dynamic_cast<Actor*>(m_impl.engine.getEntity(actorKey.getString()));
            if (actor != nullptr)
                sq_pushobject(v, actor->getTable());
            else
                sq_pushnull(v);
        }
        else if (!objectKey.isNull())
        {
            const std::string key = objectKey.getString();
            // with a room named, only the first room of that name is searched
            const Object* found = nullptr;
            // Without a room key every room is searched in order; a room key naming no room leads
            // to the warning and a null.
            if (roomKey.isNull())
                found = findObject(key, nullptr);
            else if (const Room* room = getRoom(roomKey.getString()))
                found = findObject(key, room);
            if (found != nullptr)
            {
                sq_pushobject(v, found->getTable());
            }
            else
            {
                logWarn("load: object {} not found", key);
                sq_pushnull(v);
            }
        }
        else if (!roomKey.isNull())
        {
            const Room* room = getRoom(roomKey.getString());
            if (room != nullptr)
                sq_pushobject(v, room->getTable());
            else
                sq_pushnull(v);
        }
        else
        {
            // Members become slots of a new table, each value converted recursively.
            sq_newtable(v);
            for (const auto& member : bkf::detail::HashIterator(value))
            {
                const std::string& key = member.key();
                sq_pushstring(v, key.c_str(), static_cast<SQInteger>(key.size()));
                pushValue(v, member.value());
                sq_newslot(v, -3, SQFalse);
            }
        }
    }
    else
    {
        logWarn("trying to convert an unknown value (type={}) to squirrel", kindNumber(value));
        sq_pushnull(v);
    }
}

void Engine::Impl::SaveGameSystem::assignExisting(const HSQOBJECT& table, const std::string& key,
                                                  const bkf::QZPackValue& value)
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    if (v == nullptr || table._type != OT_TABLE)
        return;
    const SQInteger top = sq_gettop(v);
    sq_pushobject(v, table);
    sq_pushstring(v, key.c_str(), static_cast<SQInteger>(key.size()));
    // rawget only probes whether the slot exists, ignoring delegates; its value is popped so the
    // table is back at -3 for the rawset once key and value are pushed.
    if (SQ_SUCCEEDED(sq_rawget(v, -2)))
    {
        sq_poptop(v);
        sq_pushstring(v, key.c_str(), static_cast<SQInteger>(key.size()));
        pushValue(v, value);
        sq_rawset(v, -3);
    }
    // The stack goes back to `top` whether or not the slot existed.
    sq_settop(v, top);
}

} // namespace bk
