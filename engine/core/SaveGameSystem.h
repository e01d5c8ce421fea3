#pragma once

// The engine's savegames: the tree of a game in progress, and putting a tree back into the engine's rooms,
// actors and objects. Private to the engine (and its tests).

#include "core/EngineImpl.h"
#include "core/SavegameSlot.h"
#include "services/Facing.h"

#include <bkf/QZPackValue.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>
#include <squirrel.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bk {

class Actor;
class Object;
class Room;

/// Saves the game in progress as one value tree and restores a tree into the engine's existing rooms,
/// actors and objects (none is created or destroyed); callbacks and dialog once-states are replaced.
class Engine::Impl::SaveGameSystem
{
public:
    /// The only tree version that loads.
    static constexpr int Version = 2;
    static constexpr int SaveBuild = 958;

    explicit SaveGameSystem(Impl& impl) : m_impl(impl) {}

    /// The data path joined with "Savegame" + slot + ".save".
    [[nodiscard]] static std::filesystem::path getSlotPath(int slot);
    /// The summary a slot shows of its savegame's tree ("easy_mode", "savetime", "gameTime"); a tree
    /// that does not hold them leaves their zero values, and one the load would refuse (no hash, or
    /// another version) gives the reason as the slot's problem instead.
    static void readSlot(const bkf::QZPackValue& tree, SavegameSlot& record);

    // ---- saving (SaveGameSystem.cpp)

    /// Calls "preSave", builds the tree, writes the file (atomically), logs the time taken and calls
    /// "postSave". False when the file was not written (the old one is kept, nothing logs a success);
    /// `reason` (when given) then tells why, in words for the player.
    bool saveGame(const std::filesystem::path& path, std::string* reason = nullptr);
    /// The tree of the game in progress, with that save time.
    [[nodiscard]] bkf::QZPackValue buildTree(std::int32_t savetime) const;
    [[nodiscard]] bkf::QZPackValue saveActor(const Actor& actor) const;
    /// The costume's keys of an actor entry: "_costume", "_costumeSheet", "_dir", "_lockFacing".
    void saveCostume(const Actor& actor, bkf::QZPackValue& entry) const;
    /// The dialog player's once-states (temponce ones left out).
    [[nodiscard]] bkf::QZPackValue saveDialogStates() const;
    [[nodiscard]] bkf::QZPackValue saveGameScene() const;
    [[nodiscard]] bkf::QZPackValue saveCallbacks() const;
    [[nodiscard]] bkf::QZPackValue saveInventory() const;
    [[nodiscard]] bkf::QZPackValue saveObject(const Object* object) const;
    /// "{x,y}" of the truncated coordinates.
    [[nodiscard]] static std::string toString(const glm::vec2& position);

    // ---- loading (SaveGameSystemLoad.cpp)

    /// Puts the tree back into the engine. A tree of another version (a damaged file reads as a null
    /// tree, version 0) is refused before anything changes; inside a loadable tree, what is missing or
    /// damaged keeps its default or its current state with a warning. The result tells whether it was
    /// loaded. Nothing escapes.
    bool loadGame(const bkf::QZPackValue& tree);
    void loadGameScene(const bkf::QZPackValue& scene);
    void loadDialogStates(const bkf::QZPackValue& states);
    void loadCallbacks(const bkf::QZPackValue& value);
    void loadGlobals(const bkf::QZPackValue& value);
    void loadInventory(const bkf::QZPackValue& value);
    /// Shows the saved room as after entering it: a change to it from another room; the room shown
    /// left and entered again when no room was entered since the count `roomEntries` (the load
    /// stopped its threads). A saved room that is gone (null) keeps the room shown.
    void enterSavedRoom(Room* room, unsigned int roomEntries);
    /// A new script value for a saved one, holding one reference (the caller releases it); references
    /// to actors, objects and rooms become their tables (null when they are gone).
    [[nodiscard]] HSQOBJECT toSquirrel(const bkf::QZPackValue& value);

    // ---- restoring rooms, actors and objects (SaveGameSystemRestore.cpp)

    void loadActor(Actor& actor, const bkf::QZPackValue& entry);
    /// The costume of an actor entry ("_costume", "_costumeSheet"); one that cannot load keeps the
    /// actor's costume, with a warning.
    void loadCostume(Actor& actor, const bkf::QZPackValue& entry);
    void loadObject(Object& object, const bkf::QZPackValue& entry);
    void loadRooms(const bkf::QZPackValue& savedRooms);
    /// The first room of the engine with that name, or null.
    [[nodiscard]] Room* getRoom(const std::string& name) const;
    /// The first object with that key, of that room only or (room null) of every room in order.
    [[nodiscard]] Object* findObject(const std::string& key, const Room* room) const;
    /// The position text of the entry's member, or `value` unchanged when the member is null, no text,
    /// empty or no finite position (with a warning).
    static void getValue(const bkf::QZPackValue& entry, const std::string& key, glm::vec2& value);

    // ---- reading saved values

    /// An integer as it is, a double truncated toward zero, anything else 0. A double that is NaN or
    /// whose truncation is no int reads as 0, with a warning naming `name`.
    [[nodiscard]] static int readInt(const bkf::QZPackValue& value, std::string_view name = "a number");
    /// A double narrowed to float or an integer; anything else 0.
    [[nodiscard]] static float readFloat(const bkf::QZPackValue& value);
    [[nodiscard]] static bool readBool(const bkf::QZPackValue& value, std::string_view name = "a flag")
    {
        return readInt(value, name) != 0;
    }
    /// The game time of a tree ("gameTime" in seconds, to the nearest millisecond); nothing when it is
    /// out of range.
    [[nodiscard]] static std::optional<bkf::TimeSpan> readGameTime(const bkf::QZPackValue& tree);
    /// A saved facing (RIGHT 1, LEFT 2, FRONT 4, BACK 8); nothing for any other value.
    [[nodiscard]] static std::optional<Facing> readFacing(const bkf::QZPackValue& value);

private:
    /// Pushes the script value of a saved one on the main VM.
    void pushValue(HSQUIRRELVM v, const bkf::QZPackValue& value);
    /// Sets the table's slot `key` to the script value of `value` when the table already holds that slot.
    void assignExisting(const HSQOBJECT& table, const std::string& key, const bkf::QZPackValue& value);
    /// Calls the table's "postLoad" when it holds one of its own.
    static void callPostLoad(const HSQOBJECT& table);

    Impl& m_impl;
};

} // namespace bk
