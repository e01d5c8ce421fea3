// The entity manager's lookups of actors, rooms, objects, lights and threads: linear walks of the
// engine's lists, reached through the engine's locator.
#include "services/EntityManager.h"

#include "core/Engine.h"
#include "scripting/Cutscene.h"
#include "scripting/ThreadBase.h"
#include "services/Locator.h"
#include "services/SoundId.h"
#include "world/Actor.h"
#include "world/Light.h"
#include "world/Object.h"
#include "world/Room.h"

#include <limits>

namespace bk {
namespace {

// Returns the raw pointer type of the list's smart pointers. Null entries are skipped, and the
// first item with the id wins.
template <typename TList>
auto findById(TList& list, int id) -> decltype(list.front().get())
{
    for (auto& item : list)
    {
        if (item && item->getId() == id)
            return item.get();
    }
    return nullptr;
}

// The engine keeps no list of lights, so every room's lights are scanned in the engine's room
// order.
Light* findLight(Engine& engine, int id)
{
    for (auto& room : engine.getRooms())
    {
        for (auto& light : room->getLights())
        {
            if (light.getId() == id)
                return &light;
        }
    }
    return nullptr;
}

// Picks the owner from the id's range. Only lights use the engine directly, since they have no
// member lookup; the member lookups check the engine themselves. An id in no range, such as a
// thread or callback id, gives null.
ScriptObject* findScriptObject(const EntityManager& entities, int id)
{
    Engine* engine = Locator<Engine>::get();
    if (EntityManager::ActorIds.contains(id))
        return entities.getActorFromId(id);
    if (EntityManager::RoomIds.contains(id))
        return entities.getRoomFromId(id);
    if (EntityManager::LightIds.contains(id))
        return engine != nullptr ? findLight(*engine, id) : nullptr;
    if (EntityManager::ObjectIds.contains(id))
        return entities.getObjectFromId(id);
    if (EntityManager::SoundIds.contains(id))
        return entities.getSoundFromId(id);
    return nullptr;
}

} // namespace

Actor* EntityManager::getActorFromId(int id) const
{
    Engine* engine = Locator<Engine>::get();
    // The range is checked first, so an id of another kind never starts a scan.
    if (!ActorIds.contains(id) || engine == nullptr)
        return nullptr;
    return findById(engine->getActors(), id);
}

Room* EntityManager::getRoomFromId(int id) const
{
    Engine* engine = Locator<Engine>::get();
    if (!RoomIds.contains(id) || engine == nullptr)
        return nullptr;
    return findById(engine->getRooms(), id);
}

Object* EntityManager::getObjectFromId(int id) const
{
    Engine* engine = Locator<Engine>::get();
    if (!ObjectIds.contains(id) || engine == nullptr)
        return nullptr;
    // The current room is scanned first. On a miss, every room is scanned, including the current
    // one again.
    if (Room* current = engine->getRoom())
    {
        if (Object* object = findById(current->getObjects(), id))
            return object;
    }
    for (auto& room : engine->getRooms())
    {
        if (Object* object = findById(room->getObjects(), id))
            return object;
    }
    return nullptr;
}

ThreadBase* EntityManager::getThreadFromId(int id) const
{
    Engine* engine = Locator<Engine>::get();
    if (!ThreadIds.contains(id) || engine == nullptr)
        return nullptr;
    return findById(engine->getThreads(), id);
}

ThreadBase* EntityManager::getThreadFromVm(HSQUIRRELVM vm) const
{
    Engine* engine = Locator<Engine>::get();
    if (engine == nullptr)
        return nullptr;
    // The cutscene is checked before the thread list, so it wins when a listed thread runs on the
    // same VM.
    if (Cutscene* cutscene = engine->getCutscene(); cutscene != nullptr && cutscene->getThread() == vm)
        return cutscene;
    for (auto& thread : engine->getThreads())
    {
        if (thread && thread->getThread() == vm)
            return thread.get();
    }
    return nullptr;
}

template <typename T>
T* EntityManager::getScriptObjectFromId(int id) const
{
    // dynamic_cast gives null when the object found is not a T; for example, asking for an Actor
    // with a room id.
    return dynamic_cast<T*>(findScriptObject(*this, id));
}

// The template body exists only in this file, so each type used elsewhere must be instantiated
// here; any other T would fail to link.
template Entity* EntityManager::getScriptObjectFromId<Entity>(int) const;
template Actor* EntityManager::getScriptObjectFromId<Actor>(int) const;
template Object* EntityManager::getScriptObjectFromId<Object>(int) const;
template Room* EntityManager::getScriptObjectFromId<Room>(int) const;
template SoundId* EntityManager::getScriptObjectFromId<SoundId>(int) const;
template Light* EntityManager::getScriptObjectFromId<Light>(int) const;

namespace {

template <typename T>
T* resolve(const EntityManager& entities, HSQUIRRELVM vm, SQInteger index)
{
    const auto id = EntityManager::getScriptId(vm, index);
    // a script integer beyond the int range is no id (rather than its low bits)
    if (!id || *id < 0 || *id > std::numeric_limits<int>::max())
        return nullptr;
    // Only ids in 0..INT_MAX get here, so the narrowing is exact; 4294968296 (2^32 + 1000) is
    // refused instead of becoming actor 1000.
    return entities.getScriptObjectFromId<T>(static_cast<int>(*id));
}

} // namespace

Entity* EntityManager::getEntity(HSQUIRRELVM vm, SQInteger index) const { return resolve<Entity>(*this, vm, index); }
Actor* EntityManager::getActor(HSQUIRRELVM vm, SQInteger index) const { return resolve<Actor>(*this, vm, index); }
Object* EntityManager::getObject(HSQUIRRELVM vm, SQInteger index) const { return resolve<Object>(*this, vm, index); }
Room* EntityManager::getRoom(HSQUIRRELVM vm, SQInteger index) const { return resolve<Room>(*this, vm, index); }
SoundId* EntityManager::getSound(HSQUIRRELVM vm, SQInteger index) const { return resolve<SoundId>(*this, vm, index); }

bool EntityManager::tryGetLight(HSQUIRRELVM vm, SQInteger index, Light*& light) const
{
    light = nullptr;
    // Only an integer argument is tested for 0. A float or null goes on to resolve, which gives a
    // null light and a true result.
    if (sq_gettype(vm, index) == OT_INTEGER)
    {
        SQInteger value = 0;
        sq_getinteger(vm, index, &value);
        if (value == 0)
            return false;
    }
    // Returns true even when no light matched, so callers can tell "no light asked for" (false)
    // from "light not found" (true with null).
    light = resolve<Light>(*this, vm, index);
    return true;
}

} // namespace bk
