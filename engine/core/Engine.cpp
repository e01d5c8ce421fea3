/*
 * Implements the engine's public calls on top of its private Impl, which holds the world lists,
 * input flags, actor icon slots, sentence, callbacks and links to the located services. The Impl
 * constructor requires a Preferences service in the Locator, because it dereferences it directly.
 * The Engine constructor gives each sub-part a pointer back to the engine, loads the preferred
 * language with an English fallback, and hooks the dialogs and the preference listener to Impl
 * through a weak pointer to pAlive, so those callbacks do nothing once Impl is gone. Removing the
 * running callback or sentence moves it into a retired member instead of destroying it while it
 * executes.
 */
#include "core/Engine.h"

#include "core/BrelkApplication.h"
#include "core/DefaultInputSource.h"
#include "core/EngineImpl.h"
#include "core/InputStateFlags.h"
#include "scripting/Cutscene.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "scripting/ThreadBase.h"
#include "services/CommandManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/SoundManager.h"
#include "services/TextDatabase.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/ResourceManager.h"
#include "world/Room.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace bk {

namespace {

/// A language becomes part of a file name: letters, digits, '_' and '-' only.
bool isValidLanguage(const std::string& language)
{
    // An empty name must be rejected here, because all_of returns true for an empty range.
    if (language.empty())
        return false;
    // Each char is compared against plain ASCII ranges, so "en-US" passes while "en.US" or "../fr"
    // fails on '.' or '/', and any non-ASCII byte fails too.
    return std::all_of(language.begin(), language.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

} // namespace

// Returns true only when the text database loaded the table. On failure the current texts are
// kept, so a failed switch leaves the previous language in place.
bool Engine::Impl::loadLanguage(const std::string& language)
{
    if (!isValidLanguage(language))
    {
        logWarn("Language '{}' is not a valid language name: the texts stay as they were", language);
        return false;
    }
    // Without a TextDatabase service this returns false and logs nothing.
    auto* pTextDatabase = Locator<TextDatabase>::get();
    if (pTextDatabase == nullptr)
        return false;
    if (pTextDatabase->loadLanguage(language))
        return true;
    // The log names the table through TextDatabase::tableName rather than the bare language, so it
    // shows what was actually looked for.
    logError("Cannot load the text table '{}'", TextDatabase::tableName(language));
    return false;
}

namespace {

/// The slot (1..6 for the scripts) at index slot - 1, with the bounds test of std::array::at.
ActorIconSlot& slotAt(std::array<ActorIconSlot, 6>& slots, int slot)
{
    // Slot 1 maps to index 0 and slot 6 to index 5. Slot 0 gives -1, which wraps to a huge size_t,
    // and at() then throws std::out_of_range like any other slot outside 1..6.
    return slots.at(static_cast<std::size_t>(static_cast<long long>(slot) - 1)); // in 64 bits: INT_MIN does not overflow
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// construction

Engine::Impl::Impl(Engine& owner)
    : engine(owner), pResourceManager(Locator<ResourceManager>::get()), preferences(*Locator<Preferences>::get()),
      pSoundManager(Locator<SoundManager>::get()), actorIcons(actorsIconSlots, hud, pCurrentActor),
      pInputSource(std::make_unique<DefaultInputSource>(owner)), pAlive(std::make_shared<Impl*>(this))
{
    // Starts the script default object as a null Squirrel object, which "setDefaultObject" later
    // overwrites through getDefaultObject.
    sq_resetobject(&defaultObject);
    // The hud loads its textures through the located resource manager.
    hud.setTextureManager(pResourceManager);
    // The commands registered here outlive Impl and reach it only through pAlive.
    registerCommands();
}

// Resetting pAlive expires every weak_ptr copy captured in the lambdas, so later lock() calls
// return empty and the callbacks return without touching the destroyed Impl.
Engine::Impl::~Impl()
{
    // The commands and the preference listener outlive the engine: they find it gone from here on.
    pAlive.reset();
}

// Impl is built first and receives only a reference to this engine. The setEngine calls below run
// once Impl exists.
Engine::Engine() : m_pImpl(std::make_unique<Impl>(*this))
{
    Impl& impl = *m_pImpl;
    // The sound manager is optional at this point, so it only gets the back-pointer when it was
    // located.
    if (impl.pSoundManager != nullptr)
        impl.pSoundManager->setEngine(this);
    impl.dialogManager.setEngine(this);
    impl.actorIcons.setEngine(this);
    impl.camera.setEngine(this);
    impl.talkingState.setEngine(this);

    // At start there are no texts to keep: a language without a usable table falls back to English.
    const std::string& english = PreferenceDefaultValues::Language;
    // Reads the stored language, with English as the default when the preference is unset.
    std::string language = impl.preferences.getUserPreference(PreferenceNames::Language, english);
    if (!isValidLanguage(language))
    {
        logWarn("Language '{}' is not a valid language name: using '{}'", language, english);
        language = english;
    }
    // If the preferred language is "fr" and it has no table, the engine falls back to English. If
    // English itself fails, nothing more is tried: the second result is ignored, and loadLanguage
    // has already logged the error.
    if (!Impl::loadLanguage(language) && language != english)
    {
        logWarn("Language '{}' has no text table: using '{}'", language, english);
        language = english;
        (void)Impl::loadLanguage(language);
    }

    // Each lambda copies this weak_ptr. A successful lock gives a shared_ptr<Impl*>, which is
    // dereferenced twice to reach Impl.
    const std::weak_ptr<Impl*> alive = impl.pAlive;
    // Saving starts enabled; showOptions and allowSaveGames later recompute this through
    // updateSaveEnabled.
    impl.optionsDialog.setSaveEnabled(true);
    impl.optionsDialog.setEngine(this);
    impl.optionsDialog.setCallback([alive] {
        if (const auto pImpl = alive.lock())
            (*pImpl)->onOptionsClosed();
    });
    impl.startScreenDialog.setEngine(this);
    impl.startScreenDialog.setNewGameCallback([alive] {
        if (const auto pImpl = alive.lock())
            (*pImpl)->onNewGame();
    });
    impl.startScreenDialog.setSlotCallback([alive](int slot) {
        if (const auto pImpl = alive.lock())
            (*pImpl)->onSlotChosen(slot);
    });

    // The listener gets the name of the changed preference and re-reads its value. Only Language
    // and Fullscreen are acted on; any other name is ignored. Fullscreen defaults to true when
    // unset.
    impl.preferences.subscribe([alive](const std::string& name) {
        const auto pImpl = alive.lock();
        if (!pImpl)
            return;
        Impl& self = **pImpl;
        if (name == PreferenceNames::Language)
            self.onLanguageChange(
                self.preferences.getUserPreference(PreferenceNames::Language, PreferenceDefaultValues::Language));
        else if (name == PreferenceNames::Fullscreen)
            self.setFullscreen(self.preferences.getUserPreference(PreferenceNames::Fullscreen, true));
    });
}

// The back-pointer is cleared only if the sound manager still points at this engine, so an engine
// constructed later keeps its own registration.
Engine::~Engine()
{
    // The sound manager outlives the engine.
    if (m_pImpl->pSoundManager != nullptr && m_pImpl->pSoundManager->getEngine() == this)
        m_pImpl->pSoundManager->setEngine(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// lifecycle and application

void Engine::setApplication(BrelkApplication* pApplication)
{
    // The pointer is stored as given; a null pointer is allowed and means no application.
    m_pImpl->pApplication = pApplication;
    // Sounds play on the application's audio system; without an application there is no audio output.
    if (m_pImpl->pSoundManager != nullptr)
        m_pImpl->pSoundManager->setAudioSystem(pApplication != nullptr ? &pApplication->getAudioSystem() : nullptr);
}

BrelkApplication* Engine::getApplication()
{
    return m_pImpl->pApplication;
}

const BrelkApplication* Engine::getApplication() const
{
    return m_pImpl->pApplication;
}

void Engine::showOptions(bool visible)
{
    Impl& impl = *m_pImpl;
    // Closing always sets Game; optionsReturnState is not read here.
    if (!visible)
    {
        impl.state = EngineState::Game;
        return;
    }
    // Opening again while already in Options keeps the first saved state. For example, StartScreen
    // then Options then Options still remembers StartScreen.
    if (impl.state != EngineState::Options)
        impl.optionsReturnState = impl.state;
    impl.state = EngineState::Options;
    // The options dialog's save button depends on the new state, so it is recomputed each time the
    // options open.
    impl.updateSaveEnabled();
}

EngineState Engine::getState() const
{
    return m_pImpl->state;
}

int Engine::getFrameCounter() const
{
    return m_pImpl->frameCounter;
}

bkf::TimeSpan Engine::getTime() const
{
    return m_pImpl->time;
}

glm::vec2 Engine::getMousePositionInRoom() const
{
    return m_pImpl->mousePosInRoom;
}

void Engine::setAutoSave(bool autoSave)
{
    m_pImpl->autoSave = autoSave;
}

bool Engine::getAutoSave() const
{
    return m_pImpl->autoSave;
}

void Engine::allowSaveGames(bool allow)
{
    m_pImpl->saveAllowed = allow;
    // The dialog's save availability follows the new permission at once.
    m_pImpl->updateSaveEnabled();
}

void Engine::keyDown(const Input& key)
{
    // The chord goes into both sets, but keyUp removes it from newKeyDowns only; pressedKeys is
    // left unchanged here.
    m_pImpl->newKeyDowns.insert(key);
    m_pImpl->pressedKeys.insert(key);
}

void Engine::keyUp(const Input& key)
{
    auto& held = m_pImpl->newKeyDowns;
    // Erases every held chord with the same key code, whatever its modifiers. If Ctrl+S is pressed
    // and Ctrl is released first, keyUp(S) still ends the Ctrl+S chord. The erase result keeps the
    // iterator valid.
    for (auto chord = held.begin(); chord != held.end();)
        chord = chord->key == key.key ? held.erase(chord) : std::next(chord);
}

// ---------------------------------------------------------------------------------------------------
// seams

void Engine::setInputSource(std::unique_ptr<InputSource> source)
{
    // A null source puts back a DefaultInputSource bound to this engine, so getInputSource can
    // always dereference.
    m_pImpl->pInputSource = source ? std::move(source) : std::make_unique<DefaultInputSource>(*this);
}

InputSource& Engine::getInputSource() const
{
    return *m_pImpl->pInputSource;
}

void Engine::setScreenCapture(ScreenCapture capture)
{
    // The function is stored as given, including an empty one.
    m_pImpl->screenCapture = std::move(capture);
}

Engine::Impl& Engine::getImpl()
{
    return *m_pImpl;
}

// ---------------------------------------------------------------------------------------------------
// services and parts

ResourceManager& Engine::getResourceManager()
{
    return *m_pImpl->pResourceManager;
}

Preferences& Engine::getPreferences()
{
    return m_pImpl->preferences;
}

SoundManager& Engine::getSoundManager()
{
    return *m_pImpl->pSoundManager;
}

DialogManager& Engine::getDialogManager()
{
    return m_pImpl->dialogManager;
}

Camera& Engine::getCamera()
{
    return m_pImpl->camera;
}

Hud& Engine::getHud()
{
    return m_pImpl->hud;
}

Inventory& Engine::getInventory()
{
    // The inventory belongs to the hud; this is a pass-through.
    return m_pImpl->hud.getInventory();
}

ActorIcons& Engine::getActorIcons()
{
    return m_pImpl->actorIcons;
}

HSQOBJECT& Engine::getDefaultObject()
{
    return m_pImpl->defaultObject;
}

FadeEffectParameters& Engine::getFadeParameters()
{
    return m_pImpl->fadeEffect;
}

// ---------------------------------------------------------------------------------------------------
// world lists

Room* Engine::getRoom() const
{
    return m_pImpl->pRoom;
}

std::vector<std::unique_ptr<Room>>& Engine::getRooms()
{
    return m_pImpl->rooms;
}

void Engine::addRoom(std::unique_ptr<Room> room)
{
    m_pImpl->rooms.push_back(std::move(room));
}

std::vector<std::unique_ptr<Actor>>& Engine::getActors()
{
    return m_pImpl->actors;
}

void Engine::addActor(std::unique_ptr<Actor> actor)
{
    m_pImpl->actors.push_back(std::move(actor));
}

Actor* Engine::getCurrentActor()
{
    return m_pImpl->pCurrentActor;
}

std::vector<std::unique_ptr<ThreadBase>>& Engine::getThreads()
{
    return m_pImpl->threads;
}

void Engine::addThread(std::unique_ptr<ThreadBase> thread)
{
    m_pImpl->threads.push_back(std::move(thread));
}

void Engine::cutscene(std::unique_ptr<Cutscene> cutscene)
{
    // The check must run before pCutscene is overwritten. The id of a still-running cutscene is
    // recorded as replaced, while its thread stays in the thread list.
    if (inCutscene())
        m_pImpl->replacedCutsceneIds.push_back(m_pImpl->pCutscene->getId());
    // The raw pointer is taken before the move, because ownership passes to the thread list.
    m_pImpl->pCutscene = cutscene.get();
    m_pImpl->threads.push_back(std::move(cutscene));
    // A running cutscene can change whether saving is allowed.
    m_pImpl->updateSaveEnabled();
}

Cutscene* Engine::getCutscene() const
{
    return m_pImpl->pCutscene;
}

bool Engine::inCutscene() const
{
    // A finished cutscene stays in pCutscene but no longer counts as current.
    return m_pImpl->pCutscene != nullptr && !m_pImpl->pCutscene->isElapsed();
}

void Engine::cutsceneOverride()
{
    // The override is sent even to an elapsed cutscene, as long as one was ever set.
    if (m_pImpl->pCutscene != nullptr)
        m_pImpl->pCutscene->cutsceneOverride();
}

void Engine::addFunction(std::unique_ptr<Function> function)
{
    // New functions wait in newFunctions, apart from the running ones; per the header, they first
    // run at the next update.
    m_pImpl->newFunctions.push_back(std::move(function));
}

void Engine::addCallback(std::unique_ptr<Callback> callback)
{
    m_pImpl->callbacks.push_back(std::move(callback));
}

void Engine::removeCallback(int id)
{
    auto& callbacks = m_pImpl->callbacks;
    // Only the first callback with a matching id is removed; any duplicates stay.
    const auto it = std::find_if(callbacks.begin(), callbacks.end(),
                                 [id](const std::unique_ptr<Callback>& callback) { return callback->getId() == id; });
    if (it != callbacks.end())
        m_pImpl->eraseCallback(static_cast<std::size_t>(it - callbacks.begin()));
}

std::vector<Callback*> Engine::getCallbacks() const
{
    // Returns a snapshot of raw pointers. Ownership stays with the engine, and a later removal can
    // invalidate these pointers.
    std::vector<Callback*> result;
    result.reserve(m_pImpl->callbacks.size());
    for (const auto& callback : m_pImpl->callbacks)
        result.push_back(callback.get());
    return result;
}

void Engine::Impl::eraseCallback(std::size_t index)
{
    Callback* pCallback = callbacks[index].get();
    // Entries in firingCallbacks are set to null rather than erased, so the firing loop keeps its
    // positions and can skip removed callbacks.
    std::replace(firingCallbacks.begin(), firingCallbacks.end(), pCallback, static_cast<Callback*>(nullptr));
    // The running callback is kept alive in pRetiredCallback. Because this is a move assignment,
    // any callback retired earlier is destroyed now.
    if (pCallback == pRunningCallback)
        pRetiredCallback = std::move(callbacks[index]);
    callbacks.erase(callbacks.begin() + static_cast<std::ptrdiff_t>(index));
}

void Engine::Impl::clearCallbacks()
{
    // Erasing from the back avoids shifting the vector, and each erase still applies the firing
    // and running rules.
    while (!callbacks.empty())
        eraseCallback(callbacks.size() - 1);
}

Entity* Engine::getEntity(const std::string& name)
{
    if (name == "agent" || name == "player")
        return m_pImpl->pCurrentActor;

    // With no script VM, no global can be looked up, so the result is null.
    HSQUIRRELVM v = ScriptEngine::m_vm;
    if (v == nullptr)
        return nullptr;
    // The root table, the name and the value pushed below are never popped explicitly; they stay
    // within the guard's scope.
    const ScriptStackGuard guard(v);
    Entity* pEntity = nullptr;
    sq_pushroottable(v);
    sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
    // On success, sq_get replaces the key with its value at -1, so the root table is still at -2.
    if (SQ_SUCCEEDED(sq_get(v, -2)))
    {
        // A global that exists but is not an entity gives null, not an error.
        if (!ScriptEngine::get(-1, pEntity))
            pEntity = nullptr;
    }
    return pEntity;
}

// ---------------------------------------------------------------------------------------------------
// selectable actors

void Engine::addSelectableActor(int slot, Actor* pActor)
{
    // slotAt throws before anything changes, so a bad slot leaves every slot untouched.
    ActorIconSlot& iconSlot = slotAt(m_pImpl->actorsIconSlots, slot);
    iconSlot.selectable = true;
    iconSlot.pActor = pActor;
}

void Engine::actorSlotSelectable(Actor* pActor, bool selectable)
{
    // Only the first slot holding the actor changes. Passing nullptr matches the first empty slot.
    for (ActorIconSlot& slot : m_pImpl->actorsIconSlots)
    {
        if (slot.pActor == pActor)
        {
            slot.selectable = selectable;
            return;
        }
    }
}

void Engine::actorSlotSelectable(int slot, bool selectable)
{
    slotAt(m_pImpl->actorsIconSlots, slot).selectable = selectable;
}

bool Engine::isActorSelectable(Actor* pActor) const
{
    for (const ActorIconSlot& slot : m_pImpl->actorsIconSlots)
    {
        // An actor that is in no slot counts as not selectable.
        if (slot.pActor == pActor)
            return slot.selectable;
    }
    return false;
}

void Engine::setActorSlotSelectable(ActorSlotSelectableMode mode)
{
    m_pImpl->actorIcons.setMode(mode);
}

ActorSlotSelectableMode Engine::getActorSlotSelectable() const
{
    return m_pImpl->actorIcons.getMode();
}

void Engine::flashSelectableActor(bool flash)
{
    m_pImpl->actorIcons.flash(flash);
}

const VerbUiColors* Engine::getVerbUiColors(const std::string& actorKey) const
{
    if (actorKey.empty())
    {
        // An empty key means the current actor. Its index is negative when there is none, which
        // gives null.
        const int index = m_pImpl->getCurrentActorIndex();
        return index < 0 ? nullptr : &m_pImpl->hud.getVerbUiColors(index);
    }
    // The array index 0..5 is used directly as the hud colour index, so script slot 3 reads
    // colours at index 2.
    for (std::size_t i = 0; i < m_pImpl->actorsIconSlots.size(); ++i)
    {
        const Actor* pActor = m_pImpl->actorsIconSlots[i].pActor;
        if (pActor != nullptr && pActor->getKey() == actorKey)
            return &m_pImpl->hud.getVerbUiColors(static_cast<int>(i));
    }
    return nullptr;
}

std::array<ActorIconSlot, 6>& Engine::getActorsIconSlots()
{
    return m_pImpl->actorsIconSlots;
}

// ---------------------------------------------------------------------------------------------------
// input

bool Engine::getInputActive() const
{
    return m_pImpl->inputActive;
}

void Engine::setInputActive(bool active)
{
    // During a running cutscene the call is ignored entirely, with neither input nor cursor
    // changing.
    if (inCutscene())
        return;
    m_pImpl->inputActive = active;
    m_pImpl->cursorVisible = active;
    // onInputChanged is where a waiting automatic save can run, as the header describes.
    m_pImpl->onInputChanged();
}

void Engine::inputSilentOff()
{
    // Unlike setInputActive, this leaves the cursor alone and does not check for a cutscene.
    m_pImpl->inputActive = false;
    m_pImpl->onInputChanged();
}

void Engine::setInputHUD(bool on)
{
    m_pImpl->hudObjectsOn = on;
}

bool Engine::getInputHUD() const
{
    return m_pImpl->hudObjectsOn;
}

void Engine::setInputVerbs(bool on)
{
    m_pImpl->verbsOn = on;
}

bool Engine::getInputVerbs() const
{
    return m_pImpl->verbsOn;
}

bool Engine::getInputCursor() const
{
    return m_pImpl->cursorVisible;
}

void Engine::setInputState(int state)
{
    m_pImpl->applyInputState(state);
    m_pImpl->onInputChanged();
}

void Engine::giveInputBack(int state)
{
    m_pImpl->applyInputState(state);
    // The camera follows the current actor before onInputChanged, so a waiting save runs after the
    // camera is back on her.
    follow(getCurrentActor());
    m_pImpl->onInputChanged();
}

void Engine::Impl::applyInputState(int bits)
{
    // Pair by pair, the off bit after the on bit: a value with both bits switches the flag off.
    const auto apply = [bits](bool& flag, int on, int off) {
        // Bits outside a pair leave that flag alone. For example, a value with only the verb bits
        // leaves inputActive unchanged.
        if ((bits & on) != 0)
            flag = true;
        if ((bits & off) != 0)
            flag = false;
    };
    apply(inputActive, UI_INPUT_ON, UI_INPUT_OFF);
    apply(verbsOn, UI_VERBS_ON, UI_VERBS_OFF);
    apply(cursorVisible, UI_CURSOR_ON, UI_CURSOR_OFF);
    apply(hudObjectsOn, UI_HUDOBJECTS_ON, UI_HUDOBJECTS_OFF);
}

int Engine::getInputState() const
{
    const Impl& impl = *m_pImpl;
    // Exactly one bit of each pair is always set, so passing the result back to setInputState
    // restores all four flags.
    return (impl.inputActive ? UI_INPUT_ON : UI_INPUT_OFF) | (impl.verbsOn ? UI_VERBS_ON : UI_VERBS_OFF) |
           (impl.cursorVisible ? UI_CURSOR_ON : UI_CURSOR_OFF) |
           (impl.hudObjectsOn ? UI_HUDOBJECTS_ON : UI_HUDOBJECTS_OFF);
}

void Engine::setWalkboxesFlags(WalkboxesFlags flags)
{
    m_pImpl->walkboxesFlags = flags;
}

WalkboxesFlags Engine::getWalkboxesFlags() const
{
    return m_pImpl->walkboxesFlags;
}

// ---------------------------------------------------------------------------------------------------
// verbs, sentences and speech

void Engine::setVerbExecute(std::unique_ptr<VerbExecute> verbExecute)
{
    m_pImpl->pVerbExecute = std::move(verbExecute);
}

void Engine::setScriptExecute(std::unique_ptr<ScriptExecute> scriptExecute)
{
    m_pImpl->pScriptExecute = std::move(scriptExecute);
}

void Engine::setDefaultVerb()
{
    Impl& impl = *m_pImpl;
    // The hovered entity is cleared even when there is no current actor, and the rest of the reset
    // is then skipped.
    impl.hud.setHoveredEntity(nullptr);
    const int index = impl.getCurrentActorIndex();
    if (index < 0)
        return;
    // The default is the first verb in the current actor's verb slot.
    impl.hud.setCurrentVerb(&impl.hud.getVerbSlot(index)[0]);
    impl.useFlag = UseFlag::None;
    // The pending use state is cleared, so a half-built "use X with" sentence is dropped.
    impl.useObject = EntityRef();
    impl.objId1 = 0;
    impl.pObj2 = nullptr;
}

const Verb* Engine::getActiveVerb() const
{
    return m_pImpl->hud.getCurrentVerb();
}

void Engine::setUseFlag(UseFlag flag, Entity* pObject)
{
    m_pImpl->useFlag = flag;
    m_pImpl->useObject = EntityRef(pObject);
}

UseFlag Engine::getUseFlag() const
{
    return m_pImpl->useFlag;
}

Entity* Engine::getUseObject() const
{
    return m_pImpl->useObject.get();
}

void Engine::pushSentence(int verbId, Entity* pObject1, Entity* pObject2)
{
    const Verb* pVerb = m_pImpl->hud.getVerb(verbId);
    // An unknown verb id, or no installed verb executor, silently drops the sentence.
    if (pVerb == nullptr || m_pImpl->pVerbExecute == nullptr)
        return;
    m_pImpl->pVerbExecute->execute(pVerb, pObject1, pObject2);
}

void Engine::setSentence(std::unique_ptr<Sentence> sentence)
{
    Impl& impl = *m_pImpl;
    // A sentence whose step is running (a script of that step installs another) stays alive until the
    // step returns.
    if (impl.pSentence != nullptr && impl.pSentence.get() == impl.pRunningSentence)
        impl.pRetiredSentence = std::move(impl.pSentence);
    impl.pSentence = std::move(sentence);
}

Sentence* Engine::getSentence() const
{
    return m_pImpl->pSentence.get();
}

void Engine::stopSentence()
{
    Impl& impl = *m_pImpl;
    if (impl.pSentence == nullptr)
        return;
    // The sentence is stopped first, then either parked, if its step is running, or destroyed at
    // once.
    impl.pSentence->stop();
    if (impl.pSentence.get() == impl.pRunningSentence)
        impl.pRetiredSentence = std::move(impl.pSentence);
    else
        impl.pSentence.reset();
}

void Engine::startDialog(const std::string& dialog, const std::string& node)
{
    const Actor* pActor = m_pImpl->pCurrentActor;
    // With no current actor, the dialog starts with an empty actor key.
    m_pImpl->dialogManager.start(pActor != nullptr ? pActor->getKey() : std::string(), dialog, node);
}

void Engine::sayLineAt(glm::ivec2 pos, bkf::Color color, bkf::TimeSpan duration, const std::string& text)
{
    Impl& impl = *m_pImpl;
    // The colour is set even when there is no room.
    impl.talkingState.setTalkColor(color);
    // Without a room the position stays where it was.
    if (impl.pRoom != nullptr)
        impl.talkingState.setPosition(toDefaultView(pos, impl.pRoom->getRoomSize()));
    // Without a text database the line stays empty, and an empty text is still set.
    std::wstring line;
    if (const auto* pTextDatabase = Locator<TextDatabase>::get())
        line = pTextDatabase->getText(text);
    removeFirstParenthesis(line);
    impl.talkingState.setText(line);
    impl.talkingState.setDuration(duration);
}

void Engine::sayLineAt(glm::ivec2 pos, Entity& entity, const std::string& text)
{
    Impl& impl = *m_pImpl;
    if (impl.pRoom != nullptr)
        impl.talkingState.setPosition(toDefaultView(pos, impl.pRoom->getRoomSize()));
    impl.talkingState.loadLip(text, &entity, false);
}

void Engine::stopTalking() const
{
    stopTalkingExcept(nullptr);
}

void Engine::stopTalkingExcept(Entity* pEntity) const
{
    // Every actor is checked, but objects only in the current room. stopTalking passes null, so
    // every one of them stops.
    for (const auto& actor : m_pImpl->actors)
    {
        if (actor.get() != pEntity)
            actor->stopTalking();
    }
    if (m_pImpl->pRoom == nullptr)
        return;
    for (const auto& object : m_pImpl->pRoom->getObjects())
    {
        if (object.get() != pEntity)
            object->stopTalking();
    }
}

std::wstring Engine::getText(int id)
{
    std::wstring text;
    // Without a text database the text is empty.
    if (const auto* pTextDatabase = Locator<TextDatabase>::get())
        text = pTextDatabase->getText(id);
    removeFirstParenthesis(text);
    return text;
}

std::wstring Engine::getText(const std::string& text)
{
    std::wstring result;
    if (const auto* pTextDatabase = Locator<TextDatabase>::get())
        result = pTextDatabase->getText(text);
    removeFirstParenthesis(result);
    return result;
}

void Engine::fadeTo(FadeEffect effect, const bkf::TimeSpan& duration)
{
    FadeEffectParameters& parameters = m_pImpl->fadeEffect;
    parameters.effect = effect;
    parameters.room = m_pImpl->pRoom;
    parameters.duration = duration;
    // Each fade restarts from zero, using the camera's top-left corner at this moment.
    parameters.elapsed = bkf::TimeSpan::Zero;
    parameters.cameraTopLeft = m_pImpl->camera.getRect().min;
    // Only the Wobble effect moves; every other effect gets zero movement.
    parameters.movement = effect == FadeEffect::Wobble ? 0.005f : 0.0f;
}

// ---------------------------------------------------------------------------------------------------
// script execution

void Engine::execute(const std::string& code)
{
    // With no script executor, the code is dropped. The calls below then return an empty string,
    // false or null.
    if (m_pImpl->pScriptExecute != nullptr)
        m_pImpl->pScriptExecute->execute(code);
}

std::string Engine::executeDollar(const std::string& code)
{
    return m_pImpl->pScriptExecute != nullptr ? m_pImpl->pScriptExecute->executeDollar(code) : std::string();
}

bool Engine::executeCondition(const std::string& code)
{
    return m_pImpl->pScriptExecute != nullptr && m_pImpl->pScriptExecute->executeCondition(code);
}

SoundDefinition* Engine::getSoundDefinition(const std::string& name)
{
    return m_pImpl->pScriptExecute != nullptr ? m_pImpl->pScriptExecute->getSoundDefinition(name) : nullptr;
}

} // namespace bk
