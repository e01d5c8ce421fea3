#pragma once

// The engine's private state, shared by the engine's sources (Engine*.cpp) and its tests.

#include "core/ActorIconSlot.h"
#include "core/ActorIcons.h"
#include "core/Callback.h"
#include "core/Camera.h"
#include "core/CursorDirection.h"
#include "core/Engine.h"
#include "core/EngineState.h"
#include "core/FadeEffectParameters.h"
#include "core/Function.h"
#include "core/Hud.h"
#include "core/InputSource.h"
#include "core/ScriptExecute.h"
#include "core/Sentence.h"
#include "core/UseFlag.h"
#include "core/VerbExecute.h"
#include "core/WalkboxesFlags.h"
#include "dialogs/DialogManager.h"
#include "menus/OptionsDialog.h"
#include "menus/StartScreenDialog.h"
#include "services/Input.h"
#include "world/EntityRef.h"
#include "world/TalkingState.h"

#include <bkf/Rect.h>
#include <bkf/RenderStates.h>
#include <bkf/TimeSpan.h>

#include <squirrel.h>

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace bkf {
class RenderTarget;
class Shader;
class View;
} // namespace bkf

namespace bk {

class Actor;
class Entity;
struct FrameResources;
class Object;
class Preferences;
class ResourceManager;
class Room;
class SoundManager;
class ThreadBase;

struct Engine::Impl
{
    explicit Impl(Engine& engine);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    /// Savegames (core/SaveGameSystem.h).
    class SaveGameSystem;

    // ----- update steps (EngineUpdate.cpp)

    void stopThreads();
    void updateCutscene(const bkf::TimeSpan& elapsed);
    void updateFunctions(const bkf::TimeSpan& elapsed);
    void updateCallbacks(const bkf::TimeSpan& elapsed);
    void updateSentence(const bkf::TimeSpan& elapsed);
    void updateActorIcons(const bkf::TimeSpan& elapsed);
    void updateMouseButtons(const bkf::TimeSpan& elapsed);
    void updateRoomAndActors(const bkf::TimeSpan& elapsed);
    void updateCameraFollow();
    void updateMousePosition();
    /// Calls the current actor's "run" when the flag changes.
    void setRun(bool running);
    void pauseGame();
    void onLanguageChange(const std::string& language);
    /// Loads the language's text table; a bad name or a missing table keeps the old one (false).
    static bool loadLanguage(const std::string& language);
    void setFullscreen(bool fullscreen);
    /// The step scaled by the game speed factor, in whole milliseconds.
    [[nodiscard]] bkf::TimeSpan scaleStep(const bkf::TimeSpan& step) const;
    /// The current room's screen size, 1280 x 720 for a side of zero.
    [[nodiscard]] glm::ivec2 getScreenSize() const;
    /// The view showing (0, 0)-(size) with y downward.
    [[nodiscard]] static bkf::View viewOf(const glm::vec2& size);
    [[nodiscard]] bool hasPlayableRoom() const;

    /// Draws the room into a 320 x 180 picture file (the screen-capture seam when one is set).
    void captureScreen(const std::string& file) const;
    /// Loads the slot's savegame; false when it was refused (the engine is then unchanged). A game
    /// loaded from the start screen, or from options opened there, runs once the menus close.
    bool loadSlot(int slot);
    /// Ends what the game in progress has going and a savegame does not hold: the dialog, the
    /// sentence, speech, the cutscene (with the thread waiting for it) and the room's threads.
    void stopGameInProgress();
    /// Whether a cutscene is under way: the current one, or one that a cutscene started inside it put
    /// aside. Saving waits meanwhile.
    [[nodiscard]] bool cutsceneRuns() const;
    /// The player's clicks reach the game: the input is on and no cutscene is under way.
    [[nodiscard]] bool takesClicks() const;
    /// The input or the cutscenes changed: saving is offered or not, and an automatic save that waited
    /// is made when the game takes clicks again.
    void onInputChanged();
    /// The input bits of a state, pair by pair.
    void applyInputState(int bits);

    // ----- start screen and options callbacks

    void onNewGame();
    void onSlotChosen(int slot);
    void onOptionsClosed();
    /// The options offer saving when the scripts allow it and a game that takes clicks runs under them.
    void updateSaveEnabled();

    // ----- rooms and the current actor (EngineRooms.cpp)

    void setCurrentRoom(Room* pRoom);
    int exitRoom(Object* pDoor);
    int enterRoom(Room* pRoom, Object* pDoor);
    /// Leaves the room shown and enters it again, as a change to it would (no door); the camera stays
    /// where it was.
    void reenterRoom();
    void actorEnter();
    void actorExit();
    void updateRoomScalings();
    [[nodiscard]] int getCurrentActorIndex() const;
    [[nodiscard]] Entity* getEntity(Entity* pEntity) const;

    // ----- callbacks list (the running one is never deleted)

    /// Deletes the callback at that position, or only forgets it when it is the one being fired.
    void eraseCallback(std::size_t index);
    /// Deletes every pending callback (the one being fired is deleted when it returns).
    void clearCallbacks();

    // ----- commands, keys and mouse (EngineInput.cpp)

    void registerCommands();
    [[nodiscard]] bool wantsTextInput() const;
    /// Runs the commands of the keys released and held since the last update.
    void updateKeys();
    void selectActor(int slot);
    void selectNextActor();
    void selectPreviousActor();
    void cycleActors(int step);
    void skipCutscene();
    void skipText() const;
    void toggleHud();
    /// A click shows the verb panel, the cursor and the actor icons again.
    void showInterface();
    /// The current actor walks to the mouse's room position.
    void walkCurrentActor();
    /// A one-byte text gives its character code (as a signed char), any other text 0.
    [[nodiscard]] static int toKey(const std::string& text);
    /// The released keys to the room's "pressedKey" and to the verb shortcut keys.
    void updateKeyboard();
    void updateMouseCursor();
    [[nodiscard]] static Entity* getEntityFromId(int id);
    [[nodiscard]] static int getFlags(const Entity* pEntity);
    [[nodiscard]] static int getFlags(int id);
    /// The entity with that id, or else the actor of its name, has a bit of the flag.
    [[nodiscard]] static bool hasFlag(int id, int flag);
    [[nodiscard]] Entity* getHoveredEntity(const glm::vec2& roomPosition);
    void updateHoveredEntity(bool rightClick);
    /// Walk to over an entity becomes its default verb (the verb given when the slot lacks it).
    [[nodiscard]] const Verb* overrideVerb(const Verb* pVerb);
    /// The verb button under the mouse while the panel is active and the room not full-screen.
    [[nodiscard]] const Verb* getHoveredVerb() const;
    void onVerbClick(const Verb* pVerb);
    /// The room's, else the current actor's, "clickedAt" took the click.
    bool clickedAt(const glm::vec2& roomPosition);
    /// What a click does, at the end of the update.
    void clickStep();

    // ----- drawing (EngineDraw.cpp, EngineOverlays.cpp)

    [[nodiscard]] FrameResources& getFrameResources();
    /// The fade's progress 0..1 (0 without a fade).
    [[nodiscard]] float getFadeValue() const;
    /// Builds the effect shader of the room's effect when it changed and sets its parameters; null
    /// when the room is drawn plain.
    [[nodiscard]] const bkf::Shader* prepareEffectShader();
    /// The room composed through its effect, overlay colour and fade.
    void drawRoom(bkf::RenderTarget& target);
    void drawHud(bkf::RenderTarget& target) const;
    static void drawScreenSpace(const Object& object, bkf::RenderTarget& target, bkf::RenderStates states);
    [[nodiscard]] const std::string& getCursorFrame() const;
    [[nodiscard]] bkf::Rect<int> getCursorRect() const;
    void drawCursor(bkf::RenderTarget& target) const;
    [[nodiscard]] static std::wstring getDisplayName(const std::wstring& name);
    void appendUseFlag(std::wstring& text) const;
    /// The sentence line's text, or none when it is not shown.
    [[nodiscard]] std::optional<std::wstring> getSentenceText() const;
    /// Where the sentence line of that size goes on the 1280 x 720 screen.
    [[nodiscard]] glm::vec2 getSentencePosition(const glm::vec2& size) const;
    void drawCursorText(bkf::RenderTarget& target) const;
    void drawPause(bkf::RenderTarget& target) const;
    void drawNoOverride(bkf::RenderTarget& target) const;
    void drawActorHotspot(bkf::RenderTarget& target) const;
    void drawObjectHotspot(const Object& object, bkf::RenderTarget& target) const;
    void drawDebugHotspot(const Object& object, bkf::RenderTarget& target) const;
    void drawWalkboxes(bkf::RenderTarget& target) const;
    /// A room position relative to the camera in the 1280 x 720 view (y upward).
    [[nodiscard]] glm::vec2 roomToScreen(const glm::vec2& position) const;

    Engine& engine;
    ResourceManager* pResourceManager{nullptr};
    Room* pRoom{nullptr};
    int roomEffect{0};
    std::vector<std::unique_ptr<Actor>> actors;
    std::vector<std::unique_ptr<Room>> rooms;
    std::vector<std::unique_ptr<Function>> newFunctions;
    std::vector<std::unique_ptr<Function>> functions;
    std::vector<std::unique_ptr<Callback>> callbacks;
    Cutscene* pCutscene{nullptr};
    /// The ids of the cutscenes that a cutscene started inside them replaced, innermost last: each is
    /// current again when the one that replaced it ends.
    std::vector<int> replacedCutsceneIds;
    BrelkApplication* pApplication{nullptr};
    Actor* pCurrentActor{nullptr};
    bool hudObjectsOn{false};
    bool inputActive{false};
    bool cursorVisible{true};
    bool verbsOn{false};
    Actor* pFollowActor{nullptr};
    /// The first object of "use ... with" or "give ... to", kept by id: one deleted meanwhile ends the use.
    EntityRef useObject;
    int objId1{0};
    Entity* pObj2{nullptr};
    /// The mouse of this update's button snapshot (where its click was made) in the current room's
    /// screen-size view (y downward): what the update hovers and acts on.
    glm::vec2 mousePos{0.0f, 0.0f};
    /// Where the mouse is at this update, in the same view: where the cursor and the sentence line are
    /// drawn, also when the update took a click made elsewhere.
    glm::vec2 pointerPos{0.0f, 0.0f};
    /// The mouse of the snapshot in the 1280 x 720 view (y downward), at the window's own resolution:
    /// what the verbs, the inventory, the actor icons and the dialog's choices are hit-tested at, so
    /// that each pixel drawn as one of them answers as it, whatever the room's pixel size.
    glm::vec2 screenMousePos{0.0f, 0.0f};
    /// The mouse in room coordinates (y upward).
    glm::vec2 mousePosInRoom{0.0f, 0.0f};
    std::unique_ptr<VerbExecute> pVerbExecute;
    std::unique_ptr<ScriptExecute> pScriptExecute;
    std::vector<std::unique_ptr<ThreadBase>> threads;
    DialogManager dialogManager;
    Preferences& preferences;
    SoundManager* pSoundManager{nullptr};
    CursorDirection cursorDirection{CursorDirection::None};
    std::array<ActorIconSlot, 6> actorsIconSlots{};
    UseFlag useFlag{UseFlag::None};
    Hud hud;
    ActorIcons actorIcons;
    bkf::TimeSpan time;
    bool isMouseDown{false};
    bkf::TimeSpan mouseDownTime;
    bool isMouseRightDown{false};
    bool leftClick{false};
    bool rightClick{false};
    int frameCounter{0};
    HSQOBJECT defaultObject{};
    Camera camera;
    /// How many times a room was entered (a load tells from it whether it entered the saved room).
    unsigned int roomEntries{0};
    std::unique_ptr<Sentence> pSentence;
    /// The sentence being run: `setSentence` and `stopSentence` leave it alive until its step returns.
    Sentence* pRunningSentence{nullptr};
    std::unique_ptr<Sentence> pRetiredSentence;
    std::unordered_set<Input, InputHash> oldKeyDowns;
    std::unordered_set<Input, InputHash> newKeyDowns;
    /// The chords pressed since the previous `updateKeys`: one pressed and released in between is
    /// released in the next update all the same.
    std::unordered_set<Input, InputHash> pressedKeys;
    /// The keys released since the previous update, as the last `updateKeys` found them.
    std::vector<Input> releasedKeys;
    EngineState state{EngineState::StartScreen};
    TalkingState talkingState;
    OptionsDialog optionsDialog;
    /// The state the options were opened from, and return to when they close.
    EngineState optionsReturnState{EngineState::Game};
    /// Whether the scripts allow saving (`allowSaveGames`).
    bool saveAllowed{true};
    StartScreenDialog startScreenDialog;
    bool run{false};
    bkf::TimeSpan noOverrideElapsed{2 * bkf::TimeSpan::TicksPerSecond};
    bool autoSave{true};
    /// An automatic save was asked for while the game took no clicks.
    bool autoSavePending{false};
    bool hudVisible{true};
    FadeEffectParameters fadeEffect;
    WalkboxesFlags walkboxesFlags{WalkboxesFlags::None};
    /// The last unusable game speed factor warned about.
    mutable bool speedFactorWarned{false};
    mutable float warnedSpeedFactor{1.0f};

    /// The frame's shaders and render textures (made on the first draw; shared so that this header
    /// needs only their declaration).
    std::shared_ptr<FrameResources> pFrameResources;

    std::unique_ptr<InputSource> pInputSource;
    Engine::ScreenCapture screenCapture;
    /// Held by the preference listener and the commands: they outlive the engine.
    std::shared_ptr<Impl*> pAlive;

    /// The callbacks being fired in this update (null once erased), and the one whose script runs.
    std::vector<Callback*> firingCallbacks;
    Callback* pRunningCallback{nullptr};
    std::unique_ptr<Callback> pRetiredCallback;
};

} // namespace bk
