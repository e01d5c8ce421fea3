// The engine's commands and the key snapshot of every update; the mouse steps that decide what is
// hovered and what a click does.

#include "core/EngineImpl.h"
#include "scripting/Cutscene.h"
#include "services/CommandManager.h"
#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "world/Actor.h"

#include <string>

namespace bk {

namespace {

/// A command that acts on the engine while it lives; the command manager outlives it.
CommandManager::Command guarded(const std::weak_ptr<Engine::Impl*>& alive, void (*action)(Engine::Impl&))
{
    return [alive, action] {
        if (const auto pImpl = alive.lock())
            action(**pImpl);
    };
}

template <int N>
void selectActorSlot(Engine::Impl& impl)
{
    impl.selectActor(N);
}

template <int N>
void chooseDialogChoice(Engine::Impl& impl)
{
    impl.dialogManager.choose(N);
}

} // namespace

void Engine::Impl::registerCommands()
{
    auto* pCommands = Locator<CommandManager>::get();
    if (pCommands == nullptr)
        return;
    const std::weak_ptr<Impl*> alive = pAlive;
    pCommands->registerCommands({
        {"SkipText", guarded(alive, [](Impl& impl) { impl.skipText(); })},
        {"SkipCutscene", guarded(alive, [](Impl& impl) { impl.skipCutscene(); })},
        {"PauseGame", guarded(alive, [](Impl& impl) { impl.pauseGame(); })},
        {"SelectActor1", guarded(alive, &selectActorSlot<1>)},
        {"SelectActor2", guarded(alive, &selectActorSlot<2>)},
        {"SelectActor3", guarded(alive, &selectActorSlot<3>)},
        {"SelectActor4", guarded(alive, &selectActorSlot<4>)},
        {"SelectActor5", guarded(alive, &selectActorSlot<5>)},
        {"SelectActor6", guarded(alive, &selectActorSlot<6>)},
        {"SelectPreviousActor", guarded(alive, [](Impl& impl) { impl.selectPreviousActor(); })},
        {"SelectNextActor", guarded(alive, [](Impl& impl) { impl.selectNextActor(); })},
        {"SelectChoice1", guarded(alive, &chooseDialogChoice<1>)},
        {"SelectChoice2", guarded(alive, &chooseDialogChoice<2>)},
        {"SelectChoice3", guarded(alive, &chooseDialogChoice<3>)},
        {"SelectChoice4", guarded(alive, &chooseDialogChoice<4>)},
        {"SelectChoice5", guarded(alive, &chooseDialogChoice<5>)},
        {"SelectChoice6", guarded(alive, &chooseDialogChoice<6>)},
        {"ShowOptions", guarded(alive, [](Impl& impl) { impl.engine.showOptions(true); })},
        {"ToggleHud", guarded(alive, [](Impl& impl) { impl.toggleHud(); })},
    });
    pCommands->registerPressedCommand("ShowHotspot", [alive](bool held) {
        if (const auto pImpl = alive.lock())
            (*pImpl)->preferences.setTempPreference(TempPreferenceNames::ShowHotspot, held);
    });
}

bool Engine::Impl::wantsTextInput() const
{
    return pInputSource->wantsTextInput();
}

void Engine::Impl::updateKeys()
{
    if (wantsTextInput())
        return;
    releasedKeys.clear();
    if (const auto* pCommands = Locator<CommandManager>::get())
    {
        for (const Input& key : oldKeyDowns)
        {
            if (newKeyDowns.count(key) != 0)
                continue;
            releasedKeys.push_back(key);
        }
        for (const Input& key : releasedKeys)
        {
            pCommands->execute(key);
            pCommands->execute(key, false);
        }
        for (const Input& key : newKeyDowns)
        {
            if (oldKeyDowns.count(key) != 0)
                pCommands->execute(key, true);
        }
    }
    oldKeyDowns = newKeyDowns;
}

void Engine::Impl::selectActor(int slot)
{
    const ActorIconSlot& iconSlot = actorsIconSlots.at(static_cast<std::size_t>(slot - 1));
    if (iconSlot.selectable)
        engine.setCurrentActor(iconSlot.pActor, true);
}

void Engine::Impl::selectNextActor()
{
    cycleActors(1);
}

void Engine::Impl::selectPreviousActor()
{
    cycleActors(5);
}

void Engine::Impl::cycleActors(int step)
{
    const int current = getCurrentActorIndex();
    if (current < 0)
        return;
    for (int n = 1; n < 6; ++n)
    {
        const ActorIconSlot& slot = actorsIconSlots[static_cast<std::size_t>((current + n * step) % 6)];
        if (slot.selectable)
        {
            engine.setCurrentActor(slot.pActor, true);
            return;
        }
    }
}

void Engine::Impl::skipCutscene()
{
    if (!engine.inCutscene())
        return;
    if (pCutscene->hasOverride())
        engine.cutsceneOverride();
    else
        noOverrideElapsed = bkf::TimeSpan::Zero;
}

void Engine::Impl::skipText() const
{
    if (dialogManager.getState() == DialogState::Active)
        engine.stopTalking();
}

void Engine::Impl::toggleHud()
{
    hudVisible = !hudVisible;
    hud.setVisible(hudVisible);
    actorIcons.setVisible(hudVisible);
}

// The steps below come with the engine's mouse handling and cursor.

void Engine::Impl::updateMouseCursor() {}

Entity* Engine::Impl::getHoveredEntity(const glm::vec2&)
{
    return nullptr;
}

void Engine::Impl::updateHoveredEntity(bool) {}

void Engine::Impl::clickStep() {}

} // namespace bk
