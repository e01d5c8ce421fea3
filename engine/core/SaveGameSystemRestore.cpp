// Restoring the saved rooms, actors and objects into the engine's own.
#include "core/SaveGameSystem.h"

#include "scripting/ScriptEngine.h"
#include "services/Facing.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/Room.h"

#include <cmath>
#include <optional>
#include <string>

namespace bk {
namespace {

/// The actor keys the restore sets itself.
bool isHandledActorKey(const std::string& key)
{
    // These are the keys loadActor reads and applies itself, so the generic loop at its end skips
    // them and assignExisting does not touch them again. "_animations" is not listed because that
    // loop logs it instead.
    for (const char* handled : {"_pos", "_costume", "_costumeSheet", "_roomKey", "_dir", "_useDir", "_lockFacing",
                                "_usePos", "_renderOffset", "_offset"})
    {
        if (key == handled)
            return true;
    }
    return false;
}

/// A float truncated toward zero to an int (saturated).
int truncated(float value)
{
    // Casting a float outside int's range to int is undefined, so the range is checked first. NaN
    // gives 0, anything at or below -2147483648 gives INT_MIN, and anything at or above
    // 2147483520, the largest float below 2^31, gives that value. For example, 3e9 gives
    // 2147483520 and -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    if (value >= 2147483520.0f)
        return 2147483520;
    return static_cast<int>(value);
}

} // namespace

// Searches the rooms linearly in order; the first room whose name matches wins, and null means no
// room has that name.
Room* Engine::Impl::SaveGameSystem::getRoom(const std::string& name) const
{
    for (const auto& room : m_impl.rooms)
    {
        if (room->getName() == name)
            return room.get();
    }
    return nullptr;
}

// With a null room every room is searched in order and the first object with the key is returned;
// with a room, only that room's objects are searched.
Object* Engine::Impl::SaveGameSystem::findObject(const std::string& key, const Room* room) const
{
    for (const auto& candidate : m_impl.rooms)
    {
        if (room != nullptr && candidate.get() != room)
            continue;
        for (const auto& object : candidate->getObjects())
        {
            if (object->getKey() == key)
                return object.get();
        }
    }
    return nullptr;
}

// Leaves value as the caller set it when the member is null, its text is empty or the parsed
// position has a non-finite coordinate, so callers set their default first. The last two cases
// warn.
void Engine::Impl::SaveGameSystem::getValue(const bkf::QZPackValue& entry, const std::string& key, glm::vec2& value)
{
    const bkf::QZPackValue member = entry[key];
    if (member.isNull())
        return;
    const std::string text = member.getString();
    if (text.empty())
    {
        logWarn("load: '{}' is no position text and keeps its default", key);
        return;
    }
    const glm::vec2 position = parsePos(text);
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
    {
        logWarn("load: '{}' is no finite position and keeps its default", key);
        return;
    }
    value = position;
}

std::optional<Facing> Engine::Impl::SaveGameSystem::readFacing(const bkf::QZPackValue& value)
{
    // any other value, NaN and out-of-range doubles included, is no facing (the callers warn)
    const int saved = value.getInt();
    switch (saved)
    {
    case static_cast<int>(Facing::RIGHT):
    case static_cast<int>(Facing::LEFT):
    case static_cast<int>(Facing::FRONT):
    case static_cast<int>(Facing::BACK):
        return static_cast<Facing>(saved);
    default:
        return std::nullopt;
    }
}

// Calls postLoad only when the table itself holds a non-null one, since sq_rawget ignores
// delegates. sq_settop restores the stack whether or not the probe pushed a value. A null VM or a
// non-table object makes this a no-op.
void Engine::Impl::SaveGameSystem::callPostLoad(const HSQOBJECT& table)
{
    HSQUIRRELVM v = ScriptEngine::m_vm;
    if (v == nullptr || table._type != OT_TABLE)
        return;
    const SQInteger top = sq_gettop(v);
    sq_pushobject(v, table);
    sq_pushstring(v, "postLoad", -1);
    const bool hasHook = SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) != OT_NULL;
    sq_settop(v, top);
    if (hasHook)
        ScriptEngine::objCall(table, "postLoad");
}

// An empty saved costume name leaves the current costume, with a warning only if that costume has
// a path. A load that throws also keeps the previous costume and warns with the exception text.
void Engine::Impl::SaveGameSystem::loadCostume(Actor& actor, const bkf::QZPackValue& entry)
{
    Costume& costume = actor.getCostume();
    const std::string name = entry["_costume"].getString();
    const std::string sheet = entry["_costumeSheet"].getString();
    if (name.empty())
    {
        // an actor that never had a costume saves none
        if (!costume.getPath().empty())
            logWarn("load: actor '{}' has no saved costume and keeps its own", actor.getKey());
        return;
    }
    try
    {
        costume.loadCostume(name, sheet);
    }
    catch (const std::exception& e)
    {
        logWarn("load: actor '{}' keeps its costume, '{}' cannot be loaded: {}", actor.getKey(), name, e.what());
    }
}

void Engine::Impl::SaveGameSystem::loadActor(Actor& actor, const bkf::QZPackValue& entry)
{
    glm::vec2 position{0.0f, 0.0f};
    getValue(entry, "_pos", position);
    actor.setPosition(position);

    loadCostume(actor, entry);

    // A missing or empty room key sends the actor to the room named "Void"; if getRoom finds no
    // such room, the actor keeps its current room.
    std::string roomName = entry["_roomKey"].getString();
    if (roomName.empty())
        roomName = "Void";
    if (Room* room = getRoom(roomName))
        actor.setRoom(room);
    else
        logWarn("load: actor '{}' stays where it is, there is no room '{}'", actor.getKey(), roomName);

    // Facing, use direction and lock are set after loadCostume, so they apply to the costume as it
    // stands after loading.
    Costume& costume = actor.getCostume();
    // An absent "_dir" faces front silently; a present but invalid one faces front with a warning.
    Facing facing = Facing::FRONT;
    if (!entry["_dir"].isNull())
    {
        if (const auto saved = readFacing(entry["_dir"]))
            facing = *saved;
        else
            logWarn("load: actor '{}' has no valid facing and faces front", actor.getKey());
    }
    costume.setFacing(facing);

    // The use direction falls back to the facing just chosen, so an actor saved facing left with
    // no "_useDir" also uses left.
    Facing useDirection = facing;
    if (!entry["_useDir"].isNull())
    {
        if (const auto saved = readFacing(entry["_useDir"]))
            useDirection = *saved;
        else
            logWarn("load: actor '{}' has no valid use direction and takes its facing", actor.getKey());
    }
    actor.setUseDirection(static_cast<UseDirection>(useDirection));

    // A valid facing locks all four facing slots to it. Anything else unlocks, with a warning only
    // when the value reads as a nonzero int, so a saved 0 unlocks silently.
    const bkf::QZPackValue lock = entry["_lockFacing"];
    if (const auto locked = readFacing(lock))
    {
        costume.lockFacing(*locked, *locked, *locked, *locked);
    }
    else
    {
        if (readInt(lock, "\"_lockFacing\"") != 0)
            logWarn("load: actor '{}' has no valid locked facing and is unlocked", actor.getKey());
        costume.unlockFacing();
    }

    glm::vec2 usePosition{0.0f, 0.0f};
    getValue(entry, "_usePos", usePosition);
    actor.setUsePosition(usePosition);
    // The render offset defaults to (0, 45) and is truncated toward zero, so a saved (12.9, -3.5)
    // becomes (12, -3).
    glm::vec2 renderOffset{0.0f, 45.0f};
    getValue(entry, "_renderOffset", renderOffset);
    actor.setRenderOffset({truncated(renderOffset.x), truncated(renderOffset.y)});
    glm::vec2 offset{0.0f, 0.0f};
    getValue(entry, "_offset", offset);
    actor.setOffset(offset);

    // Every saved key not applied above is passed to assignExisting on the actor's script table,
    // and "_animations" is only traced with its type and array size. postLoad runs after all of
    // this.
    for (const auto& member : bkf::detail::HashIterator(entry))
    {
        const std::string& key = member.key();
        if (isHandledActorKey(key))
            continue;
        if (key == "_animations")
        {
            const bkf::QZPackValue& animations = member.value();
            logTrace("load: actor {} property '{}' not loaded (type={}) size={}", actor.getKey(), key,
                     static_cast<int>(animations.type()), animations.isArray() ? animations.size() : 0);
            continue;
        }
        assignExisting(actor.getTable(), key, member.value());
    }
    callPostLoad(actor.getTable());
}

void Engine::Impl::SaveGameSystem::loadObject(Object& object, const bkf::QZPackValue& entry)
{
    // State, offset and rotation go through the object's setters and are skipped in the loop
    // below; every other key goes to assignExisting. No postLoad is called for objects here.
    object.setStateAnimIndex(readInt(entry["_state"], "\"_state\""));
    glm::vec2 offset{0.0f, 0.0f};
    getValue(entry, "_offset", offset);
    object.setOffset(offset);
    object.setRotation(readFloat(entry["_rotation"]));
    for (const auto& member : bkf::detail::HashIterator(entry))
    {
        const std::string& key = member.key();
        if (key != "_state" && key != "_offset" && key != "_rotation")
            assignExisting(object.getTable(), key, member.value());
    }
}

// Rooms are matched by name, and unknown ones are skipped with a trace. Within a room, keys not
// starting with '_' go to the room's table and "_pseudoObjects" restores that room's objects.
// Every other key, an empty one included, is only traced, and postLoad runs once per room
// afterward.
void Engine::Impl::SaveGameSystem::loadRooms(const bkf::QZPackValue& savedRooms)
{
    for (const auto& saved : bkf::detail::HashIterator(savedRooms))
    {
        const std::string& name = saved.key();
        Room* room = getRoom(name);
        if (room == nullptr)
        {
            logTrace("load: room '{}' not loaded because it has not been found", name);
            continue;
        }
        for (const auto& member : bkf::detail::HashIterator(saved.value()))
        {
            const std::string& key = member.key();
            if (!key.empty() && key[0] != '_')
            {
                assignExisting(room->getTable(), key, member.value());
            }
            else if (key == "_pseudoObjects")
            {
                for (const auto& pseudo : bkf::detail::HashIterator(member.value()))
                {
                    // The search is limited to this room, so an object with the same key in
                    // another room is never restored from here.
                    Object* found = findObject(pseudo.key(), room);
                    if (found != nullptr)
                        loadObject(*found, pseudo.value());
                    else
                        logTrace("load: room '{}' object '{}' not loaded because it has not been found",
                                 room->getName(), pseudo.key());
                }
            }
            else
            {
                logTrace("load: room '{}' property '{}' (type={}) not loaded", name, key,
                         static_cast<int>(member.value().type()));
            }
        }
        callPostLoad(room->getTable());
    }
}

} // namespace bk
