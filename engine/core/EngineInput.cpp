// The engine's commands and the key snapshot of every update; the mouse steps that decide what is
// hovered and what a click does.

#include "core/EngineImpl.h"
#include "scripting/Cutscene.h"
#include "scripting/ScriptEngine.h"
#include "services/CommandManager.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/TextDatabase.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/ScriptTable.h"
#include "world/VerbIds.h"

#include <bkf/View.h>

#include <algorithm>
#include <charconv>
#include <string>

namespace bk {

namespace {

/// A command that acts on the engine while it lives; the command manager outlives it.
CommandManager::Command guarded(const std::weak_ptr<Engine::Impl*>& alive, void (*action)(Engine::Impl&))
{
    // The lambda holds only a weak pointer. Once the engine drops pAlive, lock fails and the
    // command does nothing. The double dereference goes from the shared pointer to the Impl
    // pointer and then to the Impl.
    return [alive, action] {
        if (const auto pImpl = alive.lock())
            action(**pImpl);
    };
}

/// The cursor shows a direction this close to the left or right edge.
constexpr float CursorEdge = 20.0f;

// One instantiation per slot gives a plain function pointer that fits the parameter of guarded.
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

/// The shortcut key of a verb: its key text names a text ("@123") whose one byte is the key.
int shortcutKey(const std::string& keyText)
{
    // The first character is skipped and the rest must be all digits. "@123" gives text id 123;
    // "@12a" stops parsing early and gives 0, and a text shorter than two characters gives 0.
    if (keyText.size() < 2)
        return 0;
    int id = 0;
    const char* first = keyText.data() + 1;
    const char* last = keyText.data() + keyText.size();
    const auto [end, error] = std::from_chars(first, last, id);
    if (error != std::errc() || end != last)
        return 0;
    const auto* pTextDatabase = Locator<TextDatabase>::get();
    if (pTextDatabase == nullptr)
        return 0;
    // Only a text that is one byte long in UTF-8 yields a key; anything longer gives 0.
    return Engine::Impl::toKey(toUtf8(pTextDatabase->getText(id)));
}

bool hasAll(int flags, int pattern)
{
    // Every bit of the pattern must be set. With flags 0b0110, the pattern 0b0100 passes and
    // 0b1100 fails.
    return (flags & pattern) == pattern;
}

} // namespace

void Engine::Impl::registerCommands()
{
    auto* pCommands = Locator<CommandManager>::get();
    if (pCommands == nullptr)
        return;
    // A weak pointer, so the commands, which outlive the engine, do not keep it alive.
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
    // The held flag is mirrored into a temporary preference while the key is down and when it is
    // released.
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
    // Cleared first, so an update spent in text input leaves updateKeyboard nothing to act on.
    releasedKeys.clear();
    if (wantsTextInput())
        return;
    if (const auto* pCommands = Locator<CommandManager>::get())
    {
        // A key that was down at the last update and is not down now counts as released.
        for (const Input& key : oldKeyDowns)
        {
            if (newKeyDowns.count(key) == 0)
                releasedKeys.push_back(key);
        }
        for (const Input& key : pressedKeys)
        {
            // A key pressed and released between two updates is in neither snapshot. It is still
            // released here, and only once, since keys in oldKeyDowns were already handled by the
            // loop above.
            if (newKeyDowns.count(key) == 0 && oldKeyDowns.count(key) == 0)
                releasedKeys.push_back(key);
        }
        for (const Input& key : releasedKeys)
        {
            // Each released key first runs its command, then reports held = false.
            pCommands->execute(key);
            pCommands->execute(key, false);
        }
        for (const Input& key : newKeyDowns)
        {
            // Only keys down in both snapshots report held = true; a key first seen now waits one
            // update before it counts as held.
            if (oldKeyDowns.count(key) != 0)
                pCommands->execute(key, true);
        }
    }
    // Taken after the loops, because they compare against the previous snapshot.
    oldKeyDowns = newKeyDowns;
    pressedKeys.clear();
}

int Engine::Impl::toKey(const std::string& text)
{
    // "a" gives 97 and a single byte 0xE9 gives −23 through signed char; "ab" and the empty text
    // give 0.
    return text.size() == 1 ? static_cast<int>(static_cast<signed char>(text[0])) : 0;
}

void Engine::Impl::updateKeyboard()
{
    if (releasedKeys.empty())
        return;
    if (pRoom != nullptr)
    {
        // Each released key goes to the room's "pressedKey", in release order.
        for (const Input& key : releasedKeys)
            ScriptEngine::rawCall(pRoom, "pressedKey", key.key);
    }
    const int index = getCurrentActorIndex();
    // Without a current actor there is no verb slot, so verb shortcuts do nothing.
    if (index < 0)
        return;
    for (const Verb& verb : hud.getVerbSlot(index))
    {
        if (verb.key.empty())
            continue;
        // The shortcut is compared as a whole Input whose first field is 0, so a released key with
        // any other first field does not match.
        const Input shortcut{0, shortcutKey(verb.key)};
        if (shortcut.key != 0 && std::find(releasedKeys.begin(), releasedKeys.end(), shortcut) != releasedKeys.end())
            onVerbClick(&verb);
    }
}

// A slot without an actor selects nothing: choosing it would leave no current actor.
void Engine::Impl::selectActor(int slot)
{
    // Slots are numbered 1 to 6 here; at() throws for any other number.
    const ActorIconSlot& iconSlot = actorsIconSlots.at(static_cast<std::size_t>(slot - 1));
    if (iconSlot.selectable && iconSlot.pActor != nullptr)
        engine.setCurrentActor(iconSlot.pActor, true);
}

void Engine::Impl::selectNextActor()
{
    cycleActors(1);
}

void Engine::Impl::selectPreviousActor()
{
    // Stepping by 5 modulo 6 walks backward: from slot 0 it tries 5, 4, 3, 2, 1.
    cycleActors(5);
}

void Engine::Impl::cycleActors(int step)
{
    const int current = getCurrentActorIndex();
    if (current < 0)
        return;
    // n from 1 to 5 visits the other five slots once each. From slot 4 stepping by 1, it tries 5,
    // 0, 1, 2, 3 and takes the first selectable slot that has an actor.
    for (int n = 1; n < 6; ++n)
    {
        const ActorIconSlot& slot = actorsIconSlots[static_cast<std::size_t>((current + n * step) % 6)];
        if (slot.selectable && slot.pActor != nullptr)
        {
            engine.setCurrentActor(slot.pActor, true);
            return;
        }
    }
}

void Engine::Impl::skipCutscene()
{
    // The check guards the pCutscene dereference below.
    if (!engine.inCutscene())
        return;
    if (pCutscene->hasOverride())
        engine.cutsceneOverride();
    else
        noOverrideElapsed = bkf::TimeSpan::Zero;
}

void Engine::Impl::skipText() const
{
    // Speech is stopped only while the dialog state is Active.
    if (dialogManager.getState() == DialogState::Active)
        engine.stopTalking();
}

void Engine::Impl::toggleHud()
{
    // The HUD and the actor icons always follow the single flag, so they never differ in
    // visibility.
    hudVisible = !hudVisible;
    hud.setVisible(hudVisible);
    actorIcons.setVisible(hudVisible);
}

void Engine::Impl::walkCurrentActor()
{
    if (pCurrentActor != nullptr)
        pCurrentActor->walkTo(mousePosInRoom);
}

void Engine::Impl::showInterface()
{
    hudVisible = true;
    hud.setVisible(true);
    actorIcons.setVisible(true);
}

// ---------------------------------------------------------------------------------------------------
// the mouse: cursor direction, hovering, verbs and clicks

Entity* Engine::Impl::getEntityFromId(int id)
{
    // Id 0 stands for no entity and is never looked up.
    if (id == 0)
        return nullptr;
    const auto* pEntities = Locator<EntityManager>::get();
    return pEntities != nullptr ? pEntities->getScriptObjectFromId<Entity>(id) : nullptr;
}

int Engine::Impl::getFlags(const Entity* pEntity)
{
    return pEntity != nullptr ? pEntity->getFlags() : 0;
}

int Engine::Impl::getFlags(int id)
{
    return getFlags(getEntityFromId(id));
}

bool Engine::Impl::hasFlag(int id, int flag)
{
    const Entity* pEntity = getEntityFromId(id);
    if (pEntity == nullptr)
        return false;
    if ((pEntity->getFlags() & flag) != 0)
        return true;
    // When the entity's own flags lack the bit, the actor that Entity::getActor gives for it is
    // checked too.
    const Actor* pActor = Entity::getActor(pEntity);
    return pActor != nullptr && (pActor->getFlags() & flag) != 0;
}

void Engine::Impl::updateMouseCursor()
{
    const float x = mousePos.x;
    // Edges are measured in the input source's target view, 20 units in from each side.
    const float width = pInputSource->getTargetView().getSize().x;
    const bool nearLeft = x < CursorEdge;
    const bool nearRight = x > width - CursorEdge;
    // An entity under the mouse combines its door flags with the edge direction. DOOR_LEFT alone
    // gives Left; DOOR_FRONT near the right edge gives Right | Front; no door flag away from the
    // edges gives Hotspot.
    if (const Entity* pEntity = getEntityFromId(objId1))
    {
        const int flags = pEntity->getFlags();
        CursorDirection direction = CursorDirection::None;
        if (nearLeft || hasAll(flags, VerbIds::DOOR_LEFT))
            direction = CursorDirection::Left;
        else if (nearRight || hasAll(flags, VerbIds::DOOR_RIGHT))
            direction = CursorDirection::Right;
        if (hasAll(flags, VerbIds::DOOR_FRONT))
            cursorDirection = direction | CursorDirection::Front;
        else if (hasAll(flags, VerbIds::DOOR_BACK))
            cursorDirection = direction | CursorDirection::Back;
        else if (direction != CursorDirection::None)
            cursorDirection = direction;
        else
            cursorDirection = CursorDirection::Hotspot;
        return;
    }
    // With nothing hovered, only the edges set a direction.
    cursorDirection = nearLeft ? CursorDirection::Left : nearRight ? CursorDirection::Right : CursorDirection::None;
}

Entity* Engine::Impl::getHoveredEntity(const glm::vec2& roomPosition)
{
    Entity* pCandidate = nullptr;
    for (const auto& actor : actors)
    {
        Actor* pActor = actor.get();
        // The current actor and actors in other rooms are never hovered; among the rest, the
        // lowest z-order wins.
        if (pActor == pCurrentActor || pRoom == nullptr || pActor->getRoom() != pRoom || !pActor->contains(roomPosition))
            continue;
        if (pCandidate == nullptr || pActor->getZOrder() < pCandidate->getZOrder())
            pCandidate = pActor;
    }
    if (pRoom != nullptr)
    {
        // The position is truncated to whole pixels, and the hotspot test is half-open: max.x and
        // max.y are outside.
        const glm::ivec2 point(static_cast<int>(roomPosition.x), static_cast<int>(roomPosition.y));
        for (const auto& object : pRoom->getObjects())
        {
            if (!object->isTouchable())
                continue;
            const bkf::Rect<int> hotspot = object->getRealHotspot();
            if (point.x < hotspot.min.x || point.x >= hotspot.max.x || point.y < hotspot.min.y ||
                point.y >= hotspot.max.y)
                continue;
            // The <= lets an object with equal z-order win over an actor or an earlier object.
            if (pCandidate == nullptr || object->getZOrder() <= pCandidate->getZOrder())
                pCandidate = object.get();
        }
    }
    if (pCandidate != nullptr)
        return pCandidate;
    // the inventory's slot under this update's mouse, where a click taken now was made
    if (pRoom != nullptr && pRoom->getFullscreen() != 1)
        return hud.getInventory().getObjectUnderMouse();
    return nullptr;
}

void Engine::Impl::updateHoveredEntity(bool rightClicked)
{
    // The override is cleared on every update. With no current verb, walk to becomes current.
    hud.setVerbOverride(nullptr);
    if (hud.getCurrentVerb() == nullptr)
        hud.setCurrentVerb(hud.getVerb(VerbIds::VERB_WALKTO));

    Entity* pHovered = hud.getHoveredEntity();
    Entity* pEntity = pHovered;
    if (useObject.isGone())
    {
        // the object in use was deleted: there is nothing left to use
        useFlag = UseFlag::None;
        // A deleted use object ends the use, so the hovered entity becomes the first object again.
        useObject = EntityRef();
    }
    Entity* pUseObject = useObject.get();
    if (pUseObject != nullptr)
    {
        objId1 = pUseObject->getId();
        // Hovering the use object itself gives no second object.
        pObj2 = pHovered != nullptr && pHovered->getId() == pUseObject->getId() ? nullptr : pHovered;
        pEntity = pUseObject;
    }
    else
    {
        if (pHovered == nullptr)
        {
            objId1 = 0;
            pObj2 = nullptr;
            return;
        }
        objId1 = pHovered->getId();
        pObj2 = nullptr;
    }

    const Verb* pVerb = hud.getCurrentVerb();
    if (objId1 == 0 || pVerb == nullptr)
        return;
    // A right click overrides the verb with the hovered entity's default, falling back to look at.
    if (rightClicked && pHovered != nullptr)
        hud.setVerbOverride(hud.getVerb(pHovered->getDefaultVerb(VerbIds::VERB_LOOKAT)));

    switch (pVerb->id)
    {
    case VerbIds::VERB_TALKTO:
        // Talk to needs TALKABLE on the entity or on its actor; otherwise there is no first
        // object.
        if (!hasFlag(objId1, VerbIds::TALKABLE))
            objId1 = 0;
        break;
    case VerbIds::VERB_GIVE:
        // Give keeps only an inventory object as the first object and only a GIVEABLE second
        // object.
        if (!pEntity->isInventoryObject())
            objId1 = 0;
        if (pObj2 != nullptr && !hasFlag(pObj2->getId(), VerbIds::GIVEABLE))
            pObj2 = nullptr;
        break;
    case VerbIds::VERB_WALKTO:
        if (pEntity->isInventoryObject())
            hud.setVerbOverride(hud.getVerb(pEntity->getDefaultVerb(VerbIds::VERB_LOOKAT)));
        break;
    default:
        // Every other verb drops an actor as the first object.
        if (dynamic_cast<const Actor*>(pEntity) != nullptr)
            objId1 = 0;
        break;
    }
}

// An entity's default verb that the slot lacks keeps the verb given, so that a click always has a verb.
const Verb* Engine::Impl::overrideVerb(const Verb* pVerb)
{
    if (pVerb == nullptr)
        return nullptr;
    // Only walk to is replaced; every other verb passes through unchanged.
    if (pVerb->id != VerbIds::VERB_WALKTO)
        return pVerb;
    const Entity* pEntity = getEntityFromId(objId1);
    if (pEntity == nullptr)
        return pVerb;
    const Verb* pDefault = hud.getVerb(pEntity->getDefaultVerb(VerbIds::VERB_WALKTO));
    return pDefault != nullptr ? pDefault : pVerb;
}

const Verb* Engine::Impl::getHoveredVerb() const
{
    // No verb answers while the panel is inactive or the room's fullscreen value is 1.
    if (!hud.getActive() || (pRoom != nullptr && pRoom->getFullscreen() == 1))
        return nullptr;
    return hud.getHoveredVerb();
}

void Engine::Impl::onVerbClick(const Verb* pVerb)
{
    hud.setCurrentVerb(pVerb);
    // Picking a verb ends any use in progress and forgets both objects before "onVerbClick" runs.
    useFlag = UseFlag::None;
    useObject = EntityRef();
    objId1 = 0;
    pObj2 = nullptr;
    ScriptEngine::call("onVerbClick");
}

bool Engine::Impl::clickedAt(const glm::vec2& roomPosition)
{
    if (pRoom == nullptr)
        return false;
    bool handled = false;
    // The room's "clickedAt" goes first; the actor's is asked only when the room's is undefined,
    // its call fails, or it returns false.
    if (ScriptTable::isDefinedRaw(pRoom->getTable(), "clickedAt") &&
        ScriptEngine::rawCallFunc(handled, pRoom, "clickedAt", roomPosition.x, roomPosition.y) && handled)
        return true;
    if (pCurrentActor == nullptr || !ScriptTable::isDefinedRaw(pCurrentActor->getTable(), "clickedAt"))
        return false;
    handled = false;
    return ScriptEngine::rawCallFunc(handled, pCurrentActor, "clickedAt", roomPosition.x, roomPosition.y) && handled;
}

void Engine::Impl::clickStep()
{
    // A left click is offered to the scripts even while the input is off.
    if (leftClick && clickedAt(mousePosInRoom))
        return;
    if (!inputActive)
        return;
    updateKeyboard();
    if (dialogManager.getState() != DialogState::None)
    {
        // A right click skips speech during a dialog only when the user preference enables it; any
        // dialog state blocks the rest of the click.
        if (rightClick && preferences.getUserPreference(PreferenceNames::RightClickSkipsDialog, false))
            skipText();
        return;
    }
    if (pCurrentActor == nullptr)
        return;

    // a click, or the left button held (the actor keeps walking toward the mouse)
    const bool clicked = leftClick || rightClick;
    // Without a click or a held left button there is nothing to do.
    if (!clicked && !isMouseDown)
        return;
    showInterface();
    // Any click or held button stops the running sentence before anything else.
    engine.stopSentence();
    if (const Verb* pVerb = getHoveredVerb())
    {
        onVerbClick(pVerb);
        return;
    }
    Entity* pHovered = hud.getHoveredEntity();
    if (pHovered == nullptr)
    {
        // the floor walks, the panel around the verbs and the inventory's empty places do not
        if (hud.isMouseOver())
            return;
        walkCurrentActor();
        // Only a real click resets the verb; holding the button just keeps the actor walking.
        if (clicked)
            engine.setDefaultVerb();
        return;
    }
    // Holding the button over an entity does nothing until a click.
    if (!clicked)
        return;

    ScriptEngine::call("onObjectClick", pHovered);
    // An override wins over the current verb, then walk to becomes the entity's default verb when
    // the slot has it.
    const Verb* pVerb = overrideVerb(hud.getVerbOverride() != nullptr ? hud.getVerbOverride() : hud.getCurrentVerb());
    if (pVerb == nullptr)
        return;
    Entity* pFirst = getEntityFromId(objId1);
    Entity* pSecond = pObj2;
    // Talk to aims at the first object's actor, and give aims at the second object's actor.
    if (pVerb->id == VerbIds::VERB_TALKTO)
        pFirst = Entity::getActor(pFirst);
    if (pVerb->id == VerbIds::VERB_GIVE && pSecond != nullptr)
        pSecond = Entity::getActor(pSecond);
    if (pFirst != nullptr && pVerbExecute != nullptr)
        pVerbExecute->execute(pVerb, pFirst, pSecond);
}

} // namespace bk
