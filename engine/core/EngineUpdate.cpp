// The engine's fixed step: the state machine, time, camera, cutscene, functions and callbacks,
// sentence, room and actors, camera follow, pause and the reaction to preference changes.

#include "core/BrelkApplication.h"
#include "core/EngineImpl.h"
#include "scripting/Cutscene.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ThreadBase.h"
#include "services/InterpolationMethod.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/RandomNumberGenerator.h"
#include "services/SoundManager.h"
#include "services/TextDatabase.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include <bkf/RenderTarget.h>
#include <bkf/View.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace bk {

namespace {

/// The step scaling preference's limits: beyond them the conversion to whole milliseconds breaks.
constexpr float MaxGameSpeedFactor = 100.0f;

/// The room of that name is no room at all for the engine's update.
bool isVoid(const Room& room)
{
    return room.getName() == "Void";
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// boot and quit

void Engine::run()
{
    // a folder of that name opens too, and would fail to run in place of the game's boot scripts
    std::error_code error;
    if (std::filesystem::is_regular_file("brelk.nut", error) && std::ifstream("brelk.nut").is_open())
    {
        logInfo("execute brelk.nut");
        m_pImpl->state = EngineState::Game;
        ScriptEngine::executeScript("brelk.nut");
        return;
    }
    logInfo("execute boot script");
    ScriptEngine::executeNutScript("Defines.nut");
    ScriptEngine::executeNutScript("Boot.nut");
    execute("cameraInRoom(StartScreen)");
}

void Engine::quit()
{
    if (m_pImpl->pApplication != nullptr)
        m_pImpl->pApplication->quit();
    m_pImpl->state = EngineState::Quit;
}

// ---------------------------------------------------------------------------------------------------
// one step

void Engine::update(const bkf::TimeSpan& step)
{
    Impl& impl = *m_pImpl;
    if (impl.state == EngineState::Quit)
        return;
    // every reader of the buttons in this update sees the same snapshot
    impl.pInputSource->takeButtonSnapshot();

    if (auto* pRandom = Locator<RandomNumberGenerator>::get())
        randomValues[0] = pRandom->generateFloat(0.0f, 1.0f);
    time = std::fmod(impl.time.getTotalSeconds(), 1000.0f);
    timeLapse = time;

    const bkf::TimeSpan elapsed = impl.scaleStep(step);
    impl.stopThreads();
    impl.updateMousePosition();
    const EngineState stateBefore = impl.state;

    switch (impl.state)
    {
    case EngineState::Options:
        impl.optionsDialog.update(elapsed);
        if (impl.state == EngineState::Paused)
        {
            impl.updateKeys();
            return;
        }
        break;
    case EngineState::StartScreen:
        impl.startScreenDialog.update(elapsed);
        if (impl.state == EngineState::Quit)
            return;
        if (impl.state == EngineState::Paused)
        {
            impl.updateKeys();
            return;
        }
        break;
    case EngineState::Paused:
        impl.updateKeys();
        return;
    case EngineState::Game:
    case EngineState::Quit:
        break;
    }

    impl.fadeEffect.elapsed += elapsed;
    impl.talkingState.update(elapsed);
    ++impl.frameCounter;
    impl.updateMouseButtons(elapsed);
    if (stateBefore != impl.state &&
        (stateBefore == EngineState::Options || stateBefore == EngineState::StartScreen))
    {
        // the release that chose a menu entry and closed the menu is no click in the game
        impl.leftClick = false;
        impl.rightClick = false;
    }
    impl.time += elapsed;
    impl.noOverrideElapsed += elapsed;
    impl.camera.update(elapsed);
    if (impl.pSoundManager != nullptr)
        impl.pSoundManager->update(elapsed);
    impl.updateCutscene(elapsed);
    impl.updateFunctions(elapsed);
    impl.updateSentence(elapsed);
    impl.updateKeys();

    if (!impl.hasPlayableRoom())
        return;

    impl.updateRoomScalings();
    impl.updateRoomAndActors(elapsed);
    impl.updateCameraFollow();
    impl.updateActorIcons(elapsed);
    if (impl.state == EngineState::Options)
        return;

    impl.cursorDirection = CursorDirection::None;
    impl.updateMouseCursor();
    const glm::vec2 screenSize(impl.getScreenSize());
    const bkf::Rect<float> cameraRect = impl.camera.getRect();
    impl.mousePosInRoom = {cameraRect.min.x + impl.mousePos.x, cameraRect.min.y + screenSize.y - impl.mousePos.y};
    impl.dialogManager.update(elapsed);
    impl.hud.setActive(impl.verbsOn && impl.dialogManager.getState() == DialogState::None &&
                       impl.pRoom->getFullscreen() != 1);
    impl.hud.setHoveredEntity(impl.getHoveredEntity(impl.mousePosInRoom));
    impl.updateHoveredEntity(impl.rightClick);
    if (impl.pCurrentActor != nullptr)
    {
        const std::vector<Object*>& inventory = impl.pCurrentActor->getObjects();
        const std::size_t count = inventory.size();
        for (std::size_t i = 0; i < count && i < inventory.size(); ++i)
            inventory[i]->update(elapsed);
    }
    impl.hud.update(elapsed);
    if (impl.actorIcons.isMouseOver())
        return;
    impl.clickStep();
}

bkf::TimeSpan Engine::Impl::scaleStep(const bkf::TimeSpan& step) const
{
    const float preferred = preferences.getUserPreference(PreferenceNames::BrelkGameSpeedFactor, 1.0f);
    float factor = preferred;
    if (std::isnan(factor))
        factor = 1.0f;
    else if (factor < 0.0f || factor > MaxGameSpeedFactor)
        factor = std::clamp(factor, 0.0f, MaxGameSpeedFactor);
    // Warned once for each unusable value, not at every update.
    const bool usable = factor == preferred;
    if (!usable && !(speedFactorWarned && (warnedSpeedFactor == preferred ||
                                           (std::isnan(warnedSpeedFactor) && std::isnan(preferred)))))
        logWarn("gameSpeedFactor {} is not a number from 0 to {}: using {}", preferred, MaxGameSpeedFactor, factor);
    speedFactorWarned = !usable;
    warnedSpeedFactor = preferred;
    return bkf::TimeSpan::seconds(step.getTotalSeconds() * factor);
}

glm::ivec2 Engine::Impl::getScreenSize() const
{
    glm::ivec2 size = pRoom != nullptr ? pRoom->getScreenSize() : glm::ivec2(1280, 720);
    // A room without a screen side scales as the full screen.
    if (size.x == 0 || size.y == 0)
        size = {1280, 720};
    return size;
}

bool Engine::Impl::hasPlayableRoom() const
{
    return pRoom != nullptr && !isVoid(*pRoom);
}

void Engine::Impl::updateMousePosition()
{
    if (pRoom == nullptr)
        return;
    const glm::ivec2 screenSize = getScreenSize();
    const bkf::View view(bkf::Rect<float>({0.0f, 0.0f}, glm::vec2(screenSize)));
    mousePos = bkf::RenderTarget::mapPixelToCoords(pInputSource->getSnapshotPosition(), view,
                                                   pInputSource->getTargetSize());
    pointerPos = bkf::RenderTarget::mapPixelToCoords(pInputSource->getMousePosition(), view,
                                                     pInputSource->getTargetSize());
    screenMousePos = pInputSource->getSnapshotPosition(viewOf({1280.0f, 720.0f}));
    if (isVoid(*pRoom))
        return;
    hud.setMousePosition(screenMousePos);
    dialogManager.setMousePosition(screenMousePos);
}

void Engine::Impl::updateMouseButtons(const bkf::TimeSpan& elapsed)
{
    const bool leftPressed = pInputSource->isButtonDown(bkf::Mouse::Button::Left);
    const bool rightPressed = pInputSource->isButtonDown(bkf::Mouse::Button::Right);

    leftClick = isMouseDown && !leftPressed;
    rightClick = isMouseRightDown && !rightPressed;

    if (leftPressed)
    {
        if (isMouseDown)
        {
            mouseDownTime += elapsed;
            if (mouseDownTime > bkf::TimeSpan(bkf::TimeSpan::TicksPerSecond / 2))
                setRun(true);
        }
        else
        {
            mouseDownTime = bkf::TimeSpan::Zero;
            setRun(false);
        }
        isMouseDown = true;
    }
    else
    {
        isMouseDown = false;
        mouseDownTime = bkf::TimeSpan::Zero;
        setRun(false);
    }
    isMouseRightDown = rightPressed;
}

void Engine::Impl::setRun(bool running)
{
    if (running == run)
        return;
    run = running;
    if (pCurrentActor != nullptr)
        ScriptEngine::objCall(pCurrentActor, "run", running);
}

// ---------------------------------------------------------------------------------------------------
// threads, cutscene, functions, callbacks, sentence

void Engine::Impl::stopThreads()
{
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](const std::unique_ptr<ThreadBase>& thread) {
                                     return thread == nullptr || thread->isStopped();
                                 }),
                  threads.end());
}

void Engine::Impl::updateCutscene(const bkf::TimeSpan& elapsed)
{
    if (pCutscene == nullptr)
        return;
    (*pCutscene)(elapsed);
    if (pCutscene == nullptr || !pCutscene->isElapsed())
        return;
    // the cutscene this one replaced, if it still runs, is current again
    pCutscene = nullptr;
    while (pCutscene == nullptr && !replacedCutsceneIds.empty())
    {
        const int id = replacedCutsceneIds.back();
        replacedCutsceneIds.pop_back();
        for (const auto& thread : threads)
        {
            auto* pReplaced = dynamic_cast<Cutscene*>(thread.get());
            if (pReplaced != nullptr && pReplaced->getId() == id && !pReplaced->isElapsed())
                pCutscene = pReplaced;
        }
    }
    if (pCutscene == nullptr && !cutsceneRuns())
        onInputChanged();
}

void Engine::Impl::updateFunctions(const bkf::TimeSpan& elapsed)
{
    for (auto& function : newFunctions)
        functions.push_back(std::move(function));
    newFunctions.clear();

    // Scripts resumed here add their functions to the new functions: this list only shrinks below.
    const std::size_t count = functions.size();
    for (std::size_t i = 0; i < count && i < functions.size(); ++i)
        (*functions[i])(elapsed);

    std::size_t kept = 0;
    for (std::size_t i = 0; i < functions.size(); ++i)
    {
        if (functions[i]->isElapsed())
            continue;
        if (kept != i)
            functions[kept] = std::move(functions[i]);
        ++kept;
    }
    functions.resize(kept);

    updateCallbacks(elapsed);
}

void Engine::Impl::updateCallbacks(const bkf::TimeSpan& elapsed)
{
    // The callbacks pending now fire from here; they stay in the engine's list while they do, so that a
    // save made by one of them sees them and `removeCallback` finds them. Those added meanwhile end up
    // before the older ones that keep waiting.
    firingCallbacks.clear();
    for (const auto& callback : callbacks)
        firingCallbacks.push_back(callback.get());
    for (Callback* pCallback : firingCallbacks)
        (*pCallback)(elapsed);

    std::size_t waiting = 0;
    for (std::size_t i = 0; i < firingCallbacks.size(); ++i)
    {
        Callback* pCallback = firingCallbacks[i];
        if (pCallback == nullptr)
            continue;
        pRunningCallback = pCallback;
        const bool finished = pCallback->isElapsed();
        pRunningCallback = nullptr;
        pRetiredCallback.reset();
        if (firingCallbacks[i] == nullptr)
            continue; // its own script removed it
        if (!finished)
        {
            ++waiting;
            continue;
        }
        const auto it = std::find_if(callbacks.begin(), callbacks.end(),
                                     [pCallback](const std::unique_ptr<Callback>& c) { return c.get() == pCallback; });
        if (it != callbacks.end())
            eraseCallback(static_cast<std::size_t>(it - callbacks.begin()));
    }
    firingCallbacks.clear();

    // The older callbacks that keep waiting lead the list; move those added while firing before them.
    if (waiting > 0 && waiting < callbacks.size())
        std::rotate(callbacks.begin(), callbacks.begin() + static_cast<std::ptrdiff_t>(waiting), callbacks.end());
}

void Engine::Impl::updateSentence(const bkf::TimeSpan& elapsed)
{
    if (pSentence == nullptr)
        return;
    Sentence* pRunning = pSentence.get();
    pRunningSentence = pRunning;
    (*pRunning)(elapsed);
    pRunningSentence = nullptr;
    // A script of the step may have replaced or stopped the sentence; it is deleted now that it returned.
    pRetiredSentence.reset();
    if (pSentence.get() == pRunning && pRunning->isElapsed())
        engine.stopSentence();
}

// ---------------------------------------------------------------------------------------------------
// room, actors, camera follow, actor icons

void Engine::Impl::updateRoomAndActors(const bkf::TimeSpan& elapsed)
{
    pRoom->update(elapsed);
    const std::size_t count = actors.size();
    for (std::size_t i = 0; i < count && i < actors.size(); ++i)
    {
        Actor* pActor = actors[i].get();
        if (pActor->getRoom() != pRoom)
            pActor->update(elapsed);
    }
}

void Engine::Impl::updateCameraFollow()
{
    if (pFollowActor == nullptr || !pFollowActor->isVisible() || pFollowActor->getRoom() != pRoom)
        return;
    const glm::vec2 pos = pFollowActor->getPosition();
    const glm::vec2 at = camera.getAt();
    const glm::ivec2 screenSize = getScreenSize();
    const float marginX = static_cast<float>(screenSize.x / 4);
    const float marginY = static_cast<float>(screenSize.y / 4);
    if (camera.isMoving() || at.x > pos.x + marginX || at.x < pos.x - marginX || at.y > pos.y + marginY ||
        at.y < pos.y - marginY)
        camera.panTo(pos, bkf::TimeSpan(4 * bkf::TimeSpan::TicksPerSecond), InterpolationMethod::EaseOut);
}

void Engine::Impl::updateActorIcons(const bkf::TimeSpan& elapsed)
{
    actorIcons.setMousePosition(screenMousePos);
    actorIcons.update(elapsed);
}

// ---------------------------------------------------------------------------------------------------
// pause, preferences, dialogs

void Engine::Impl::pauseGame()
{
    // the start screen has no game to pause, and options opened over it close back to it
    if (state == EngineState::StartScreen)
        return;
    if (state == EngineState::Options && optionsReturnState == EngineState::StartScreen)
    {
        state = EngineState::StartScreen;
        return;
    }
    const std::size_t count = threads.size();
    if (state == EngineState::Game)
    {
        state = EngineState::Paused;
        for (std::size_t i = 0; i < count && i < threads.size(); ++i)
        {
            ThreadBase* pThread = threads[i].get();
            if (pThread != nullptr && pThread->isPauseable() && !pThread->isStopped())
                pThread->pause();
        }
        if (pSoundManager != nullptr)
            pSoundManager->pauseAllSounds();
        return;
    }

    state = EngineState::Game;
    // Only the threads that the pause itself suspended wake up: those waiting in a wait keep waiting.
    for (std::size_t i = 0; i < count && i < threads.size(); ++i)
    {
        ThreadBase* pThread = threads[i].get();
        if (pThread != nullptr && pThread->isPauseable() && !pThread->isStopped())
            pThread->endPause();
    }
    if (pSoundManager != nullptr)
        pSoundManager->resumeAllSounds();
}

void Engine::Impl::onLanguageChange(const std::string& language)
{
    loadLanguage(language);
    ScriptEngine::call("onLanguageChange");
}

void Engine::Impl::setFullscreen(bool fullscreen)
{
    if (pApplication != nullptr)
        pApplication->getWindow().setFullscreen(fullscreen);
}

void Engine::Impl::onOptionsClosed()
{
    state = optionsReturnState;
}

void Engine::Impl::updateSaveEnabled()
{
    // a save of the title screen would leave whoever loads it with no game, and one made while the game
    // takes no clicks would load with its input off: neither the cutscene nor the script that turns the
    // input on again is in a savegame
    optionsDialog.setSaveEnabled(saveAllowed && optionsReturnState != EngineState::StartScreen && takesClicks());
}

void Engine::Impl::onNewGame()
{
    state = EngineState::Game;
    exitRoom(nullptr);
    ScriptEngine::call("start", true);
}

void Engine::Impl::onSlotChosen(int slot)
{
    state = EngineState::Game;
    // a savegame that cannot load leaves the player on the start screen, not in the start room
    if (!loadSlot(slot))
        state = EngineState::StartScreen;
}

} // namespace bk
