// Saving: the tree of the game in progress.
#include "core/SaveGameSystem.h"

#include "dialogs/DialogManager.h"
#include "dialogs/DialogPlayer.h"
#include "dialogs/DialogStateCodec.h"
#include "scripting/ScriptEngine.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/SavegameManager.h"
#include "services/ScriptValueConverter.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/ObjectType.h"
#include "world/Room.h"

#include <bkf/StopWatch.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

namespace bk {
namespace {

/// The value of the root-table slot `name` (raw), or null.
HSQOBJECT rootSlot(HSQUIRRELVM v, const char* name)
{
    // No reference is added to the result, so the handle is usable only while the root table still
    // holds that value; the stack is put back to `top` whether or not the slot exists.
    HSQOBJECT result;
    sq_resetobject(&result);
    const SQInteger top = sq_gettop(v);
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2)))
        sq_getstackobj(v, -1, &result);
    sq_settop(v, top);
    return result;
}

/// The value of the table's slot `name` (raw), or null.
HSQOBJECT tableSlot(HSQUIRRELVM v, const HSQOBJECT& table, const char* name)
{
    HSQOBJECT result;
    sq_resetobject(&result);
    // Anything but a table, such as a null `g` when the root table has no such slot, gives null
    // without touching the stack.
    if (table._type != OT_TABLE)
        return result;
    const SQInteger top = sq_gettop(v);
    sq_pushobject(v, table);
    sq_pushstring(v, name, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2)))
        sq_getstackobj(v, -1, &result);
    sq_settop(v, top);
    return result;
}

/// A script bool, integer or float as 0/1 (else 0).
int toFlag(const HSQOBJECT& value)
{
    switch (value._type)
    {
    case OT_BOOL:
        return sq_objtobool(&value) ? 1 : 0;
    case OT_INTEGER:
        // An integer keeps only its low 32 bits, so 5 stays 5 rather than becoming 1; a float is
        // truncated toward zero, so 0.7 gives 0.
        return static_cast<int>(static_cast<std::uint32_t>(sq_objtointeger(&value)));
    case OT_FLOAT:
        return static_cast<int>(sq_objtofloat(&value));
    default:
        return 0;
    }
}

bkf::QZPackValue emptyHash()
{
    return bkf::QZPackValue(bkf::QZPackValue::value_t::Hash);
}

} // namespace

std::filesystem::path Engine::Impl::SaveGameSystem::getSlotPath(int slot)
{
    // Without engine settings the file goes to the working directory; slot 3 gives
    // "Savegame3.save" there.
    const EngineSettings* settings = Locator<EngineSettings>::get();
    const std::filesystem::path folder = settings != nullptr ? std::filesystem::path(settings->getPath())
                                                             : std::filesystem::current_path();
    return folder / ("Savegame" + std::to_string(slot) + ".save");
}

std::string Engine::Impl::SaveGameSystem::toString(const glm::vec2& position)
{
    // truncated toward zero, saturated for coordinates beyond the int range
    const auto whole = [](float value) -> long long {
        if (std::isnan(value))
            return 0;
        // 2147483520 is the largest float below 2^31, so after the clamp the value fits an int:
        // -3.9 gives -3 and 5e9 gives 2147483520.
        return static_cast<long long>(std::clamp(value, -2147483648.0f, 2147483520.0f));
    };
    return "{" + std::to_string(whole(position.x)) + "," + std::to_string(whole(position.y)) + "}";
}

bool Engine::Impl::SaveGameSystem::saveGame(const std::filesystem::path& path, std::string* reason)
{
    ScriptEngine::call("preSave");
    // The time is cut to its low 32 bits and read as a signed 32-bit value, the width "savetime"
    // is stored with.
    const auto savetime = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
    // The stopwatch starts after "preSave", so the logged time covers only building the tree and
    // writing the file.
    bkf::StopWatch watch;
    const bkf::QZPackValue tree = buildTree(savetime);
    const bool saved = SavegameManager::saveGame(path, tree, reason);
    // Ticks times 1e-7 give the seconds the log prints; a failed save logs nothing here, and its
    // cause goes back through `reason`.
    const auto seconds = static_cast<double>(static_cast<float>(watch.getElapsedTime().getTicks()) * 1e-7f);
    if (saved)
        logInfo("Save game in {} s", seconds);
    // the hooks come in pairs: "postSave" undoes what "preSave" did, saved or not
    ScriptEngine::call("postSave");
    return saved;
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::buildTree(std::int32_t savetime) const
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    // Without a VM `g` is null, so "easy_mode" saves 0 and "globals" saves null.
    const HSQOBJECT g = v != nullptr ? rootSlot(v, "g") : HSQOBJECT{OT_NULL, {}};
    bkf::QZPackValue tree;

    bkf::QZPackValue savedActors = emptyHash();
    for (const auto& actor : m_impl.actors)
    {
        // Actors without a key are left out, since the load looks actors up by key and skips empty
        // ones.
        if (actor && !actor->getKey().empty())
            savedActors[actor->getKey()] = saveActor(*actor);
    }
    tree["actors"] = std::move(savedActors);
    tree["callbacks"] = saveCallbacks();
    tree["currentRoom"] = m_impl.pRoom != nullptr ? m_impl.pRoom->getName() : std::string();
    tree["dialog"] = saveDialogStates();
    // The codec's null is replaced, so the tree always holds a "dialog" hash.
    if (tree["dialog"].isNull())
        tree["dialog"] = emptyHash();
    tree["easy_mode"] = v != nullptr ? toFlag(tableSlot(v, g, "easy_mode")) : 0;
    tree["gameGUID"] = std::string();
    tree["gameScene"] = saveGameScene();
    // Ticks times 1e-7 are seconds; readGameTime reads them back.
    tree["gameTime"] = static_cast<double>(static_cast<float>(m_impl.time.getTicks()) * 1e-7f);
    tree["globals"] = g._type == OT_TABLE ? toQZPackValue(g) : bkf::QZPackValue();
    tree["inputState"] = m_impl.engine.getInputState();
    tree["inventory"] = saveInventory();

    bkf::QZPackValue objects = emptyHash();
    bkf::QZPackValue savedRooms = emptyHash();
    for (const auto& room : m_impl.rooms)
    {
        for (const auto& object : room->getObjects())
        {
            const Room* home = object->getRoom();
            // Only objects of type Object go to "objects", and not those whose own room is a
            // pseudo room; a key met in several rooms keeps the entry written last.
            if (object->getType() == ObjectType::Object && (home == nullptr || !home->isPseudoRoom()))
                objects[object->getKey()] = saveObject(object.get());
        }
        // A room's entry starts from its script table; rooms of the same name overwrite each
        // other, so the last one listed wins.
        bkf::QZPackValue entry = toQZPackValue(room->getTable());
        // A pseudo room also writes every object it lists, of any type, under its own
        // "_pseudoObjects".
        if (room->isPseudoRoom())
        {
            bkf::QZPackValue pseudoObjects = emptyHash();
            for (const auto& object : room->getObjects())
                pseudoObjects[object->getKey()] = saveObject(object.get());
            entry["_pseudoObjects"] = std::move(pseudoObjects);
        }
        savedRooms[room->getName()] = std::move(entry);
    }
    tree["objects"] = std::move(objects);
    tree["rooms"] = std::move(savedRooms);
    tree["savebuild"] = SaveBuild;
    tree["savetime"] = static_cast<int>(savetime);
    tree["selectedActor"] = m_impl.pCurrentActor != nullptr ? m_impl.pCurrentActor->getKey() : std::string();
    tree["version"] = Version;
    return tree;
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::saveActor(const Actor& actor) const
{
    bkf::QZPackValue entry = toQZPackValue(actor.getTable());
    saveCostume(actor, entry);
    entry["_pos"] = toString(actor.getPosition());
    // The use direction and position are written only when the actor has one, so a missing key
    // means none.
    if (const auto direction = actor.getUseDirection())
        entry["_useDir"] = static_cast<int>(*direction);
    if (const auto position = actor.getUsePosition())
        entry["_usePos"] = toString(*position);
    const glm::ivec2 renderOffset = actor.getRenderOffset();
    // The render offset is written only when it differs from (0, 45); (0, 45) leaves the key out.
    if (renderOffset != glm::ivec2(0, 45))
        entry["_renderOffset"] = "{" + std::to_string(renderOffset.x) + "," + std::to_string(renderOffset.y) + "}";
    const Room* room = actor.getRoom();
    // An actor in no room saves a null "_roomKey".
    entry["_roomKey"] = room != nullptr ? bkf::QZPackValue(room->getName()) : bkf::QZPackValue();
    return entry;
}

void Engine::Impl::SaveGameSystem::saveCostume(const Actor& actor, bkf::QZPackValue& entry) const
{
    const Costume& costume = actor.getCostume();
    // Only the file name without folder and extension is kept: a costume path "a/b/name.json"
    // saves "name".
    entry["_costume"] = std::filesystem::path(costume.getPath()).stem().string();
    if (!costume.getSheetName().empty())
        entry["_costumeSheet"] = costume.getSheetName();
    entry["_dir"] = static_cast<int>(costume.getFacing());
    const std::optional<Facing> lock = costume.getLockFacing();
    // No locked facing saves 0, which readFacing reads as no facing, since only 1, 2, 4 and 8 are
    // facings.
    entry["_lockFacing"] = lock ? static_cast<int>(*lock) : 0;
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::saveDialogStates() const
{
    const DialogPlayer* player = m_impl.dialogManager.getPlayer();
    // Without a dialog player the states are saved as an empty hash.
    if (player == nullptr)
        return emptyHash();
    return DialogStateCodec::write(player->getStates());
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::saveGameScene() const
{
    const ActorSlotSelectableMode mode = m_impl.actorIcons.getMode();
    bkf::QZPackValue selectable;
    // One entry per icon slot, in slot order; an empty slot saves no actor key and is not
    // selectable.
    for (const ActorIconSlot& slot : m_impl.actorsIconSlots)
    {
        bkf::QZPackValue entry;
        if (slot.pActor != nullptr)
        {
            entry["_actorKey"] = slot.pActor->getKey();
            entry["selectable"] = slot.selectable ? 1 : 0;
        }
        else
        {
            entry["selectable"] = 0;
        }
        selectable.push_back(std::move(entry));
    }
    const int forceTalkieText =
        m_impl.preferences.getTempPreference(TempPreferenceNames::ForceTalkieText, 0) != 0 ? 1 : 0;
    bkf::QZPackValue scene;
    scene["actorsSelectable"] = (mode & ActorSlotSelectableMode::On) ? 1 : 0;
    scene["actorsTempUnselectable"] = (mode & ActorSlotSelectableMode::TemporaryUnselectable) ? 1 : 0;
    scene["forceTalkieText"] = forceTalkieText;
    scene["selectableActors"] = std::move(selectable);
    return scene;
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::saveCallbacks() const
{
    constexpr double Limit = 922337180385280.0;
    bkf::QZPackValue list;
    for (const auto& callback : m_impl.callbacks)
    {
        if (!callback)
            continue;
        bkf::QZPackValue entry;
        entry["function"] = callback->getName();
        entry["guid"] = callback->getId();
        // Ticks times 1e-4 give milliseconds, the unit loadCallbacks reads back, clamped to plus
        // or minus Limit before being stored as a double.
        const double elapsed = static_cast<double>(static_cast<float>(callback->getElapsed().getTicks()) * 1e-4f);
        entry["time"] = std::clamp(elapsed, -Limit, Limit);
        const HSQOBJECT argument = callback->getArgument();
        // A null argument is left out, so the entry has no "param" and loads as a null argument.
        if (argument._type != OT_NULL && ScriptEngine::m_vm != nullptr)
        {
            // converted as the slot of a table
            HSQOBJECT holder;
            sq_resetobject(&holder);
            HSQUIRRELVM v = ScriptEngine::m_vm;
            const SQInteger top = sq_gettop(v);
            sq_newtable(v);
            sq_pushstring(v, "param", -1);
            sq_pushobject(v, argument);
            // With the key and value pushed the new table sits at -3; after newslot it is on top
            // again for `holder`, and `settop` drops it once converted.
            sq_newslot(v, -3, SQFalse);
            sq_getstackobj(v, -1, &holder);
            bkf::QZPackValue converted = toQZPackValue(v, holder);
            sq_settop(v, top);
            entry["param"] = converted["param"];
        }
        list.push_back(std::move(entry));
    }
    bkf::QZPackValue result;
    result["callbacks"] = std::move(list);
    const EntityManager* entities = Locator<EntityManager>::get();
    // Without an entity manager the counter counts as 0.
    const int counter = entities != nullptr ? entities->callbackCounter : 0;
    // Base plus counter is added as unsigned so a wrap is defined; loadCallbacks subtracts the
    // base the same way, so base + 12 reads back as a counter of 12.
    result["nextGuid"] =
        static_cast<int>(static_cast<unsigned>(EntityManager::CallbackIdBase) + static_cast<unsigned>(counter));
    return result;
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::saveInventory() const
{
    bkf::QZPackValue slots;
    for (const ActorIconSlot& slot : m_impl.actorsIconSlots)
    {
        bkf::QZPackValue entry;
        // An empty slot still takes its place in "slots" with scroll 0, so loadInventory can match
        // entries to icon slots by index.
        if (slot.pActor == nullptr)
        {
            entry["scroll"] = 0;
            slots.push_back(std::move(entry));
            continue;
        }
        bkf::QZPackValue objects;
        bkf::QZPackValue jiggle;
        bool anyJiggle = false;
        for (const Object* object : slot.pActor->getObjects())
        {
            objects.push_back(object->getKey());
            jiggle.push_back(object->getJiggle() ? 1 : 0);
            anyJiggle = anyJiggle || object->getJiggle();
        }
        entry["objects"] = std::move(objects);
        entry["scroll"] = slot.pActor->getInventoryOffset();
        // The jiggle list is written only when some object jiggles; a missing list loads as no
        // jiggle for any object.
        if (anyJiggle)
            entry["jiggle"] = std::move(jiggle);
        slots.push_back(std::move(entry));
    }
    bkf::QZPackValue result;
    result["slots"] = std::move(slots);
    return result;
}

bkf::QZPackValue Engine::Impl::SaveGameSystem::saveObject(const Object* object) const
{
    bkf::QZPackValue entry = toQZPackValue(object->getTable());
    // Only values that differ from the default are written: state 0, a touchable object and an
    // offset below 1e-6 on both axes leave their keys out.
    if (object->getState() != 0)
        entry["_state"] = object->getState();
    if (!object->isTouchable())
        entry["_touchable"] = 0;
    const glm::vec2 offset = object->getOffset();
    if (std::fabs(offset.x) >= 1e-6f || std::fabs(offset.y) >= 1e-6f)
        entry["_offset"] = toString(offset);
    return entry;
}

} // namespace bk
