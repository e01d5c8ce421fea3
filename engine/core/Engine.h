#pragma once

#include "core/ActorIconSlot.h"
#include "core/ActorSlotSelectableMode.h"
#include "core/EngineState.h"
#include "core/FadeEffect.h"
#include "core/FadeEffectParameters.h"
#include "core/SavegameSlot.h"
#include "core/UseFlag.h"
#include "core/WalkboxesFlags.h"

#include <bkf/Color.h>
#include <bkf/TimeSpan.h>

#include <squirrel.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bkf {
class RenderTarget;
}

namespace bk {

class Actor;
class ActorIcons;
class BrelkApplication;
class Callback;
class Camera;
class Cutscene;
class DialogManager;
class Entity;
class Function;
class Hud;
class InputSource;
class Inventory;
class Object;
class Preferences;
class ResourceManager;
class Room;
class ScriptExecute;
class Sentence;
class SoundDefinition;
class SoundManager;
class ThreadBase;
class VerbExecute;
struct Input;
struct Verb;
struct VerbUiColors;

/// The one object that owns the game world and runs it: rooms, actors, script threads, the per-frame
/// functions and callbacks, the camera, the verb panel with the inventory, the actor icons, the
/// dialog manager and the options and start-screen dialogs. Published through `Locator<Engine>`.
///
/// An engine needs no application: without one it has no window and no audio output, and reads the
/// mouse through its input source, which tests replace.
class Engine
{
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // ----- lifecycle and application

    /// The boot: runs "brelk.nut" from the working directory when it exists, otherwise the pack
    /// scripts "Defines.nut" and "Boot.nut" and then `cameraInRoom(StartScreen)`.
    void run();
    /// One fixed step.
    void update(const bkf::TimeSpan& elapsed);
    /// Draws the frame; nothing until a room is current.
    void draw(bkf::RenderTarget& target, bool screenshot = false) const;

    void setApplication(BrelkApplication* pApplication);
    [[nodiscard]] BrelkApplication* getApplication();
    [[nodiscard]] const BrelkApplication* getApplication() const;
    /// Asks the application to quit (which writes "save.dat"), then ends every later update.
    void quit();
    /// Opens (state Options) or closes (state Game) the options.
    void showOptions(bool visible);
    [[nodiscard]] EngineState getState() const;

    /// Updates that got past the pause check.
    [[nodiscard]] int getFrameCounter() const;
    /// The game time: the sum of the scaled steps.
    [[nodiscard]] bkf::TimeSpan getTime() const;
    /// The mouse in room coordinates as of the last update.
    [[nodiscard]] glm::vec2 getMousePositionInRoom() const;

    void setAutoSave(bool autoSave);
    [[nodiscard]] bool getAutoSave() const;
    void allowSaveGames(bool allow);
    /// Saves into the slot with its picture. A save that fails leaves the slot's savegame and picture as
    /// they were; the result then tells the player why ("The game was not saved: ..."), and is empty when
    /// the game was saved.
    std::string saveGame(int slot);
    /// The automatic save into slot 1, when the auto-save flag is set. While the game takes no clicks (the
    /// input is off, or a cutscene runs) the save waits: a savegame keeps the input off but not the script
    /// or the cutscene that would turn it on again. It is made once, however often it was asked meanwhile,
    /// as soon as the game takes clicks again and before any script runs on.
    void saveAutomatically();
    void loadGame(int slot);
    /// Appends the records of slots 1 to 9 (read through the services; no engine needed).
    static void getSlotSavegames(std::vector<SavegameSlot>& slots);

    /// A key pressed with the modifiers held then: the chord is held until that key's release.
    void keyDown(const Input& key);
    /// The key's release ends the chord it was pressed in, whatever modifiers `key` carries by now.
    void keyUp(const Input& key);

    // ----- seams

    /// Replaces where the mouse, the debug UI's wish for text input and the target's size come from.
    void setInputSource(std::unique_ptr<InputSource> source);
    [[nodiscard]] InputSource& getInputSource() const;
    /// Writes a thumbnail of the current frame to a picture file.
    using ScreenCapture = std::function<void(const std::string& path)>;
    /// Replaces the thumbnail capture of savegames (an empty function restores the default).
    void setScreenCapture(ScreenCapture capture);

    // ----- services and parts

    [[nodiscard]] ResourceManager& getResourceManager();
    [[nodiscard]] Preferences& getPreferences();
    [[nodiscard]] SoundManager& getSoundManager();
    [[nodiscard]] DialogManager& getDialogManager();
    [[nodiscard]] Camera& getCamera();
    [[nodiscard]] Hud& getHud();
    [[nodiscard]] Inventory& getInventory();
    [[nodiscard]] ActorIcons& getActorIcons();
    /// The script's default object (null at construction); "setDefaultObject" writes into it.
    [[nodiscard]] HSQOBJECT& getDefaultObject();
    [[nodiscard]] FadeEffectParameters& getFadeParameters();

    // ----- world lists (the engine owns what is added)

    [[nodiscard]] Room* getRoom() const;
    [[nodiscard]] std::vector<std::unique_ptr<Room>>& getRooms();
    void addRoom(std::unique_ptr<Room> room);
    [[nodiscard]] std::vector<std::unique_ptr<Actor>>& getActors();
    void addActor(std::unique_ptr<Actor> actor);
    [[nodiscard]] Actor* getCurrentActor();
    [[nodiscard]] std::vector<std::unique_ptr<ThreadBase>>& getThreads();
    void addThread(std::unique_ptr<ThreadBase> thread);
    /// The cutscene becomes the current one and joins the threads.
    void cutscene(std::unique_ptr<Cutscene> cutscene);
    [[nodiscard]] Cutscene* getCutscene() const;
    [[nodiscard]] bool inCutscene() const;
    void cutsceneOverride();
    /// The function first runs at the next update.
    void addFunction(std::unique_ptr<Function> function);
    void addCallback(std::unique_ptr<Callback> callback);
    /// Deletes the pending callback with that id (none is deleted while it runs); nothing when none.
    void removeCallback(int id);
    /// The pending callbacks, in order (also those being fired in the current update).
    [[nodiscard]] std::vector<Callback*> getCallbacks() const;
    /// "agent" and "player" name the current actor; any other name a root-table global that is an
    /// entity's table.
    [[nodiscard]] Entity* getEntity(const std::string& name);

    // ----- rooms and the current actor

    int setRoom(Room* pRoom);
    int enterRoomFromDoor(Object* pDoor);
    void follow(Actor* pActor);
    [[nodiscard]] Actor* getFollowActor() const;
    void setCurrentActor(Actor* pActor, bool userSelected);

    // ----- selectable actors (slots 1 to 6)

    /// Throws std::out_of_range for a slot outside 1..6.
    void addSelectableActor(int slot, Actor* pActor);
    void actorSlotSelectable(Actor* pActor, bool selectable);
    /// Throws std::out_of_range for a slot outside 1..6.
    void actorSlotSelectable(int slot, bool selectable);
    [[nodiscard]] bool isActorSelectable(Actor* pActor) const;
    void setActorSlotSelectable(ActorSlotSelectableMode mode);
    [[nodiscard]] ActorSlotSelectableMode getActorSlotSelectable() const;
    void flashSelectableActor(bool flash);
    /// The colours of the slot holding the actor with that key (the current actor's for ""), or null.
    [[nodiscard]] const VerbUiColors* getVerbUiColors(const std::string& actorKey) const;
    /// The six slots, numbered 0 to 5.
    [[nodiscard]] std::array<ActorIconSlot, 6>& getActorsIconSlots();

    // ----- input

    [[nodiscard]] bool getInputActive() const;
    /// Ignored while a cutscene runs; otherwise input and cursor follow the value. The input switched on
    /// makes the automatic save that waited for it (`saveAutomatically`), before the script goes on.
    void setInputActive(bool active);
    /// Input off, cursor unchanged.
    void inputSilentOff();
    void setInputHUD(bool on);
    [[nodiscard]] bool getInputHUD() const;
    void setInputVerbs(bool on);
    [[nodiscard]] bool getInputVerbs() const;
    [[nodiscard]] bool getInputCursor() const;
    /// The flags of the state's bits; the input switched on makes a waiting automatic save, as above.
    void setInputState(int state);
    [[nodiscard]] int getInputState() const;
    /// The end of a cutscene: the input state of its start comes back, the camera follows the current
    /// actor again (into her room), and an automatic save that waited for the game to take clicks is
    /// made now, before the scripts that the end of the cutscene runs.
    void giveInputBack(int state);
    void setWalkboxesFlags(WalkboxesFlags flags);
    [[nodiscard]] WalkboxesFlags getWalkboxesFlags() const;

    // ----- verbs, sentences and speech

    void setVerbExecute(std::unique_ptr<VerbExecute> verbExecute);
    void setScriptExecute(std::unique_ptr<ScriptExecute> scriptExecute);
    void setDefaultVerb();
    [[nodiscard]] const Verb* getActiveVerb() const;
    void setUseFlag(UseFlag flag, Entity* pObject);
    [[nodiscard]] UseFlag getUseFlag() const;
    [[nodiscard]] Entity* getUseObject() const;
    void pushSentence(int verbId, Entity* pObject1, Entity* pObject2);
    /// Installs the sentence the update runs; the previous one is deleted without being stopped.
    void setSentence(std::unique_ptr<Sentence> sentence);
    [[nodiscard]] Sentence* getSentence() const;
    void stopSentence();
    void startDialog(const std::string& dialog, const std::string& node = "");
    void sayLineAt(glm::ivec2 pos, bkf::Color color, bkf::TimeSpan duration, const std::string& text);
    void sayLineAt(glm::ivec2 pos, Entity& entity, const std::string& text);
    void stopTalking() const;
    void stopTalkingExcept(Entity* pEntity) const;
    /// The text of the text table, without a leading parenthesised remark.
    [[nodiscard]] static std::wstring getText(int id);
    [[nodiscard]] static std::wstring getText(const std::string& text);
    void fadeTo(FadeEffect effect, const bkf::TimeSpan& duration);

    // ----- script execution (through the installed script executor)

    void execute(const std::string& code);
    [[nodiscard]] std::string executeDollar(const std::string& code);
    [[nodiscard]] bool executeCondition(const std::string& code);
    [[nodiscard]] SoundDefinition* getSoundDefinition(const std::string& name);

    // ----- room effect shader parameters (the debug tools edit them; update sets time, time lapse and
    // the first random value)

    float time{0.0f};
    float fade{1.0f};
    float wobbleIntensity{1.0f};
    glm::vec3 shadows{-0.3f, 0.0f, 0.0f};
    glm::vec3 midtones{-0.2f, 0.0f, 0.1f};
    glm::vec3 highlights{0.0f, 0.0f, 0.2f};
    float sepiaFlicker{1.0f};
    std::array<float, 5> randomValues{};
    float timeLapse{0.0f};
    float noiseThreshold{1.0f};

    struct Impl;
    /// The private state, for the engine's own sources and tests.
    [[nodiscard]] Impl& getImpl();

private:
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
