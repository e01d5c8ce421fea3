// Room changes, the current actor, the camera following an actor and the room scalings.

#include "core/EngineImpl.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "scripting/ThreadBase.h"
#include "services/InterpolationMethod.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Animation.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomScaling.h"
#include "world/ScriptTable.h"
#include "world/SpriteSheet.h"

#include <string_view>

namespace bk {

namespace {

/// Sets the root-table slot "currentRoom" to the room's table.
void setCurrentRoomSlot(const Room& room)
{
    // Without a running VM the slot is left as it was.
    HSQUIRRELVM v = ScriptEngine::m_vm;
    if (v == nullptr)
        return;
    // The guard restores the stack depth when it goes out of scope, removing the root table this
    // function pushes.
    const ScriptStackGuard guard(v);
    sq_pushroottable(v);
    sq_pushstring(v, "currentRoom", -1);
    sq_pushobject(v, room.getTable());
    // Index -3 is the root table under the key and value just pushed; sq_newslot pops both,
    // creating the slot or overwriting it.
    sq_newslot(v, -3, SQFalse);
}

/// Replaces the frames named "..._en" by the room sheet's frame of the language variant, when the sheet
/// holds it.
void swapLanguageFrames(std::vector<SpriteSheetItem>& frames, const SpriteSheet& sheet)
{
    for (SpriteSheetItem& frame : frames)
    {
        // Only frames whose names end in "_en" take part; all others stay.
        if (!endsWith(frame.name, "_en"))
            continue;
        // checkLanguage works on a copy so that the frame keeps its English name when the sheet
        // lacks the resulting one.
        std::string name = frame.name;
        checkLanguage(name);
        if (sheet.hasRect(name))
            frame = sheet.getItem(name);
    }
}

/// The scaling whose name is the entity's name ("" when it has none). Reads the name in place: this runs
/// every update and copies nothing.
const RoomScaling* findScalingNamedBy(const Entity& entity, const std::vector<RoomScaling>& scalings)
{
    const auto find = [&scalings](std::string_view name) -> const RoomScaling* {
        for (const RoomScaling& scaling : scalings)
        {
            if (scaling.getName() == name)
                return &scaling;
        }
        return nullptr;
    };
    HSQUIRRELVM v = ScriptEngine::m_vm;
    const HSQOBJECT& table = entity.getTable();
    // No VM, a non-table object or a failed lookup all compare with the empty name, so a scaling
    // with an empty name matches such triggers.
    if (v == nullptr || sq_type(table) != OT_TABLE)
        return find({});
    const ScriptStackGuard guard(v);
    sq_pushobject(v, table);
    sq_pushstring(v, "name", -1);
    const SQChar* text = nullptr;
    SQInteger size = 0;
    if (SQ_FAILED(sq_get(v, -2)) || SQ_FAILED(sq_getstringandsize(v, -1, &text, &size)))
        return find({});
    // the table holds the text while it is compared
    return find(std::string_view(text, static_cast<std::size_t>(size)));
}

// Layers are animations too, so nested layers are walked to any depth.
void swapLanguageFrames(Animation& animation, const SpriteSheet& sheet)
{
    swapLanguageFrames(animation.frames, sheet);
    for (Animation& layer : animation.layers)
        swapLanguageFrames(layer, sheet);
}

} // namespace

int Engine::setRoom(Room* pRoom)
{
    // Asking for the room already shown does nothing: no exit or enter scripts run.
    if (pRoom == nullptr || pRoom == m_pImpl->pRoom)
        return 0;
    // Exit scripts run while the old room is still current; enter scripts run once the new one is
    // current.
    m_pImpl->exitRoom(nullptr);
    m_pImpl->setCurrentRoom(pRoom);
    m_pImpl->enterRoom(pRoom, nullptr);
    return 0;
}

int Engine::enterRoomFromDoor(Object* pDoor)
{
    // A door that leads nowhere is no door.
    if (pDoor == nullptr || pDoor->getRoom() == nullptr)
        return 0;
    Impl& impl = *m_pImpl;
    // The facing is taken from the door's use direction before anything changes, and applied to
    // the actor before the enter scripts run.
    const Facing facing = toFacing(pDoor->getUseDirection());
    Room* pRoom = pDoor->getRoom();
    impl.exitRoom(nullptr);
    impl.setCurrentRoom(pRoom);

    // The actor lands on the door's use position: door at (300, 100) with use offset (10, -5)
    // gives (310, 95).
    const glm::vec2 pos = pDoor->getPosition() + pDoor->getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
    if (Actor* pActor = impl.pCurrentActor)
    {
        pActor->getCostume().setFacing(facing);
        pActor->setRoom(pRoom);
        pActor->setPosition(pos);
    }
    // setCurrentRoom left the camera at the origin; fullscreen rooms keep it there.
    if (pRoom->getFullscreen() != 1)
        impl.camera.at(pos);
    impl.enterRoom(pRoom, pDoor);
    return 0;
}

void Engine::follow(Actor* pActor)
{
    Impl& impl = *m_pImpl;
    Actor* pFollowed = impl.pFollowActor;
    // Panning happens only when the camera moves from one followed actor to another in the same
    // room, compared by id; any other case jumps.
    const bool pan = pFollowed != nullptr && pActor != nullptr && pActor != pFollowed &&
                     pFollowed->getRoom() != nullptr && pActor->getRoom() != nullptr &&
                     pFollowed->getRoom()->getId() == pActor->getRoom()->getId();
    impl.pFollowActor = pActor;
    // Null clears the follow target and leaves the camera where it is.
    if (pActor == nullptr)
        return;

    const glm::vec2 pos = pActor->getPosition();
    Room* pRoom = pActor->getRoom();
    // Following an actor in another room switches to that room with its full exit and enter
    // scripts.
    if (pRoom != nullptr && pRoom != impl.pRoom)
    {
        impl.exitRoom(nullptr);
        impl.setCurrentRoom(pRoom);
        impl.enterRoom(pRoom, nullptr);
    }
    if (pan)
        impl.camera.panTo(pos, bkf::TimeSpan(4 * bkf::TimeSpan::TicksPerSecond), InterpolationMethod::EaseOut);
    else
        impl.camera.at(pos);
}

Actor* Engine::getFollowActor() const
{
    return m_pImpl->pFollowActor;
}

void Engine::setCurrentActor(Actor* pActor, bool userSelected)
{
    Impl& impl = *m_pImpl;
    impl.pCurrentActor = pActor;
    // The HUD gets the slot index, -1 when the actor has no slot.
    impl.hud.setCurrentActorIndex(impl.getCurrentActorIndex());
    impl.hud.setCurrentActor(pActor);

    // The global handler always runs, the room's only when the room table defines it.
    ScriptEngine::rawCall("onActorSelected", pActor, userSelected);
    if (pActor != nullptr)
    {
        Room* pRoom = pActor->getRoom();
        if (pRoom != nullptr && ScriptTable::isDefinedRaw(pRoom->getTable(), "onActorSelected"))
            ScriptEngine::rawCall(pRoom, "onActorSelected", pActor, userSelected);
    }
    // A script above may have chosen another actor: the camera follows the one current now.
    if (impl.pCurrentActor != nullptr)
        follow(impl.pCurrentActor);
}

void Engine::Impl::setCurrentRoom(Room* pNewRoom)
{
    // A wobble effect carries on across the change of room; any other fade is cleared.
    if (fadeEffect.effect != FadeEffect::Wobble)
        fadeEffect.effect = FadeEffect::None;
    if (pNewRoom != nullptr)
        setCurrentRoomSlot(*pNewRoom);
    // The bounds are reset before the room changes and the camera goes to the origin, so callers
    // move the camera afterwards.
    camera.resetBounds();
    pRoom = pNewRoom;
    camera.at({0.0f, 0.0f});
}

int Engine::Impl::exitRoom(Object*)
{
    // The verb and talking are reset even when no room is shown.
    engine.setDefaultVerb();
    talkingState.stop();
    if (pRoom == nullptr)
        return 0;

    Room* pOldRoom = pRoom;
    actorExit();
    const int count = ScriptEngine::getParameterCount(pOldRoom, "exit");
    logTrace("call exit room function of {} ({} params)", pOldRoom->getName(), count);
    // The exit function gets an extra null argument when the script declares two parameters.
    if (count == 2)
        ScriptEngine::rawCall(pOldRoom, "exit", static_cast<Object*>(nullptr));
    else
        ScriptEngine::rawCall(pOldRoom, "exit");
    pOldRoom->exit();
    ScriptEngine::rawCall("exitedRoom", pOldRoom);

    // Local threads do not survive the room; the update deletes them.
    const std::size_t count2 = threads.size();
    // The loop stops at both the starting count and the current size: stopping a thread may change
    // the list, and threads added meanwhile are not visited.
    for (std::size_t i = 0; i < count2 && i < threads.size(); ++i)
    {
        if (threads[i] != nullptr && !threads[i]->isGlobal())
            threads[i]->stop();
    }
    return 0;
}

int Engine::Impl::enterRoom(Room* pNewRoom, Object* pDoor)
{
    // Every entry is counted, re-entries included.
    ++roomEntries;
    logTrace("call enter room function of {}", pNewRoom->getName());
    // As with exit, the door is passed only when the script declares two parameters; it may be
    // null.
    if (ScriptEngine::getParameterCount(pNewRoom, "enter") == 2)
        ScriptEngine::rawCall(pNewRoom, "enter", pDoor);
    else
        ScriptEngine::rawCall(pNewRoom, "enter");

    actorEnter();

    auto& objects = pNewRoom->getObjects();
    const std::size_t count = objects.size();
    // Same bound as in exitRoom: object enter scripts may add or remove objects while the loop
    // runs.
    for (std::size_t i = 0; i < count && i < objects.size(); ++i)
    {
        Object* pObject = objects[i].get();
        for (Animation& animation : pObject->getAnims())
            swapLanguageFrames(animation, pNewRoom->getSpriteSheet());
        // Objects with id 0 and temporary objects never get their enter call.
        if (pObject->getId() != 0 && !pObject->isTemporary() && ScriptTable::isDefinedRaw(pObject->getTable(), "enter"))
            ScriptEngine::objCall(pObject, "enter");
    }

    ScriptEngine::rawCall("enteredRoom", pNewRoom);
    return 0;
}

void Engine::Impl::reenterRoom()
{
    Room* pShown = pRoom;
    if (pShown == nullptr)
        return;
    // setCurrentRoom moves the camera to the origin, so its position is saved here and put back
    // before the enter scripts run.
    const glm::vec2 at = camera.getAt();
    exitRoom(nullptr);
    setCurrentRoom(pShown);
    camera.at(at);
    enterRoom(pShown, nullptr);
}

void Engine::Impl::actorEnter()
{
    if (pCurrentActor == nullptr)
        return;
    // The actor stops walking before any enter script runs.
    pCurrentActor->stopWalking();
    ScriptEngine::rawCall("actorEnter", pCurrentActor);
    if (pRoom != nullptr && ScriptTable::isDefinedRaw(pRoom->getTable(), "actorEnter"))
        ScriptEngine::rawCall(pRoom, "actorEnter", pCurrentActor);
}

void Engine::Impl::actorExit()
{
    if (pCurrentActor != nullptr && pRoom != nullptr && ScriptTable::isDefinedRaw(pRoom->getTable(), "actorExit"))
        ScriptEngine::rawCall(pRoom, "actorExit", pCurrentActor);
}

void Engine::Impl::updateRoomScalings()
{
    if (pCurrentActor == nullptr || pRoom == nullptr)
        return;
    const std::vector<RoomScaling>& scalings = pRoom->getScalings();
    if (scalings.empty())
        return;

    // The first trigger under the actor that names a scaling chooses it; the room's first is the default.
    const glm::vec2 position = pCurrentActor->getPosition();
    // The position is truncated, and hotspots are half-open: with min 100 and max 200, x 199.9
    // counts as inside and x 200 does not.
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    for (const auto& object : pRoom->getObjects())
    {
        // Only trigger objects can choose a scaling.
        if (object->getType() != ObjectType::Trigger)
            continue;
        const bkf::Rect<int> hotspot = object->getRealHotspot();
        if (x < hotspot.min.x || x >= hotspot.max.x || y < hotspot.min.y || y >= hotspot.max.y)
            continue;
        // A trigger whose name matches no scaling does not stop the search; later triggers may
        // still match.
        if (const RoomScaling* pScaling = findScalingNamedBy(*object, scalings))
        {
            pRoom->setRoomScaling(*pScaling);
            return;
        }
    }
    pRoom->setRoomScaling(scalings.front());
}

int Engine::Impl::getCurrentActorIndex() const
{
    // By pointer: with no current actor the first slot holding no actor matches.
    for (std::size_t i = 0; i < actorsIconSlots.size(); ++i)
    {
        if (actorsIconSlots[i].pActor == pCurrentActor)
            return static_cast<int>(i);
    }
    return -1;
}

Entity* Engine::Impl::getEntity(Entity* pEntity) const
{
    if (pEntity == nullptr)
        return nullptr;
    // An entity that shares its name with an actor stands for that actor; with no such actor the
    // entity itself is returned.
    const std::string name = pEntity->getName();
    for (const auto& actor : actors)
    {
        if (actor->getName() == name)
            return actor.get();
    }
    return pEntity;
}

} // namespace bk
