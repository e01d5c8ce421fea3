#pragma once

#include <squirrel.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace bk {

class Actor;
class Entity;
class Light;
class Object;
class Room;
class Sound;
class SoundDefinition;
class SoundId;
class ThreadBase;

/// A range of ids that tells the kind of an object by its number alone.
struct IdRange
{
    int first; ///< the id of the first object of the kind
    int last;  ///< the highest id the lookups accept for the kind

    /// Takes script integers (64 bits) as they are, so that no larger number passes for an id.
    constexpr bool contains(std::int64_t id) const { return id >= first && id <= last; }
};

/// Hands out the ids of the engine objects scripts see, one counter per kind, and maps ids, script
/// tables and script VMs back to the objects. It owns nothing but the counters: every lookup walks
/// the lists of the objects' owners (the engine, the rooms, the sound manager).
class EntityManager
{
public:
    static constexpr IdRange ActorIds{1000, 1999};
    static constexpr IdRange RoomIds{2000, 2999};
    static constexpr IdRange ObjectIds{3000, 99999};
    static constexpr IdRange LightIds{100000, 199999};
    static constexpr IdRange SoundIds{200000, 299999};
    static constexpr IdRange ThreadIds{300000, 7999999};
    /// Callbacks are found through the engine's own list: their ids have no lookup range.
    static constexpr int CallbackIdBase = 8000000;

    // Each new object takes base + counter, then the counter grows by one. No counter is bounded: an
    // id past its kind's range still works, but the lookups no longer find its object.
    int newActorId() { return take(ActorIds.first, actorCounter); }
    int newRoomId() { return take(RoomIds.first, roomCounter); }
    int newObjectId() { return take(ObjectIds.first, objectCounter); }
    int newLightId() { return take(LightIds.first, lightCounter); }
    /// Shared by sound definitions and playing sounds.
    int newSoundId() { return take(SoundIds.first, soundCounter); }
    int newCallbackId() { return take(CallbackIdBase, callbackCounter); }
    /// Taken once by every thread record (script threads, cutscenes, room-trigger threads).
    int newThreadId() { return take(ThreadIds.first, threadCounter); }

    // Lookups. Every result pointer is non-owning; null means that nothing matched. Each walks the
    // lists of the objects' owners (no index), and each leaves the VM stack as it found it.

    /// A sound definition of the sound manager, else one of its 32 playing sounds, with that id; null
    /// outside 200000..299999.
    // Lookups by id: null outside the kind's range and when no object in its owner's list has the id.
    [[nodiscard]] Actor* getActorFromId(int id) const;
    [[nodiscard]] Room* getRoomFromId(int id) const;
    /// Searches the current room first, then every room in the engine's order.
    [[nodiscard]] Object* getObjectFromId(int id) const;
    [[nodiscard]] ThreadBase* getThreadFromId(int id) const;
    /// The running cutscene when its coroutine is the VM, else the first thread running on it.
    [[nodiscard]] ThreadBase* getThreadFromVm(HSQUIRRELVM vm) const;
    /// Dispatches the id by range (actor, room, light, object, sound) and casts the object found to T
    /// (Entity, Actor, Object, Room, SoundId or Light); an object of another kind gives null.
    template <typename T>
    [[nodiscard]] T* getScriptObjectFromId(int id) const;

    // Lookups from the table at a stack index, through its raw integer "_id"; the stack is left as found.
    [[nodiscard]] Entity* getEntity(HSQUIRRELVM vm, SQInteger index) const;
    [[nodiscard]] Actor* getActor(HSQUIRRELVM vm, SQInteger index) const;
    [[nodiscard]] Object* getObject(HSQUIRRELVM vm, SQInteger index) const;
    [[nodiscard]] Room* getRoom(HSQUIRRELVM vm, SQInteger index) const;
    [[nodiscard]] SoundId* getSound(HSQUIRRELVM vm, SQInteger index) const;
    /// False (and a null light) when the script passed the integer 0; otherwise true with the light of
    /// the table's "_id", which is null when there is none.
    bool tryGetLight(HSQUIRRELVM vm, SQInteger index, Light*& light) const;

    [[nodiscard]] Sound* getSoundFromId(int id) const;
    /// The definition whose id the table at the stack index carries in its raw "_id" (an integer in
    /// the sound range); empty otherwise.
    [[nodiscard]] std::shared_ptr<SoundDefinition> getSoundDefinition(HSQUIRRELVM vm, SQInteger index) const;
    /// The same for the value of the root-table slot of that name (an ordinary lookup).
    [[nodiscard]] std::shared_ptr<SoundDefinition> getSoundDefinition(HSQUIRRELVM vm, const std::string& name) const;

    /// The integer in the raw "_id" slot of the table at the stack index; nothing when the value is no
    /// table or its "_id" is missing or no integer (a float, bool, string or null "_id" does not count).
    [[nodiscard]] static std::optional<SQInteger> getScriptId(HSQUIRRELVM vm, SQInteger index);

    int actorCounter{0};
    int roomCounter{0};
    int objectCounter{0};
    int lightCounter{0};
    int soundCounter{0};
    /// The only counter savegames keep ("nextGuid" = CallbackIdBase + callbackCounter).
    int callbackCounter{0};
    int threadCounter{0};

private:
    /// base + counter, then counter + 1, both wrapping around instead of overflowing (a savegame may
    /// set the callback counter to any value).
    static int take(int base, int& counter)
    {
        const auto id = static_cast<int>(static_cast<unsigned>(base) + static_cast<unsigned>(counter));
        counter = static_cast<int>(static_cast<unsigned>(counter) + 1u);
        return id;
    }
};

} // namespace bk
