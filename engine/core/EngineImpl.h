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
#include "world/TalkingState.h"

#include <bkf/TimeSpan.h>

#include <squirrel.h>

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace bk {

class Actor;
class Entity;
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
    /// Loads the language's text table; a bad name or a missing table keeps the old one.
    static void loadLanguage(const std::string& language);
    void setFullscreen(bool fullscreen);
    /// The step scaled by the game speed factor, in whole milliseconds.
    [[nodiscard]] bkf::TimeSpan scaleStep(const bkf::TimeSpan& step) const;
    /// The current room's screen size, 1280 x 720 for a side of zero.
    [[nodiscard]] glm::ivec2 getScreenSize() const;
    [[nodiscard]] bool hasPlayableRoom() const;

    // ----- start screen and options callbacks

    void onNewGame();
    void onSlotChosen(int slot);
    void onOptionsClosed();

    // ----- rooms and the current actor (EngineRooms.cpp)

    void setCurrentRoom(Room* pRoom);
    int exitRoom(Object* pDoor);
    int enterRoom(Room* pRoom, Object* pDoor);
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
    void updateMouseCursor();
    [[nodiscard]] Entity* getHoveredEntity(const glm::vec2& roomPosition);
    void updateHoveredEntity(bool rightClick);
    /// What a click does, at the end of the update.
    void clickStep();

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
    Entity* pUseObject{nullptr};
    int objId1{0};
    Entity* pObj2{nullptr};
    /// The mouse in the current room's screen-size view (y downward).
    glm::vec2 mousePos{0.0f, 0.0f};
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
    std::unique_ptr<Sentence> pSentence;
    /// The sentence being run: `setSentence` and `stopSentence` leave it alive until its step returns.
    Sentence* pRunningSentence{nullptr};
    std::unique_ptr<Sentence> pRetiredSentence;
    std::unordered_set<Input, InputHash> oldKeyDowns;
    std::unordered_set<Input, InputHash> newKeyDowns;
    /// The keys released since the previous update, as the last `updateKeys` found them.
    std::vector<Input> releasedKeys;
    EngineState state{EngineState::StartScreen};
    TalkingState talkingState;
    OptionsDialog optionsDialog;
    StartScreenDialog startScreenDialog;
    bool run{false};
    bkf::TimeSpan noOverrideElapsed{2 * bkf::TimeSpan::TicksPerSecond};
    bool autoSave{true};
    bool hudVisible{true};
    FadeEffectParameters fadeEffect;
    WalkboxesFlags walkboxesFlags{WalkboxesFlags::None};
    /// The last unusable game speed factor warned about.
    mutable bool speedFactorWarned{false};
    mutable float warnedSpeedFactor{1.0f};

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
