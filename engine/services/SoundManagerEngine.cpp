// Where the emitters of sounds stand in the engine's world: the entity (found by id), its room against
// the current room, and the camera centre.
#include "services/SoundManager.h"

#include "core/Camera.h"
#include "core/Engine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "world/Entity.h"
#include "world/Room.h"

namespace bk {
namespace {

SoundEmitterPlace locateInEngine(Engine& engine, int entityId)
{
    const EntityManager* entities = Locator<EntityManager>::get();
    Entity* entity = entities != nullptr ? entities->getScriptObjectFromId<Entity>(entityId) : nullptr;
    if (entity == nullptr)
        return {};
    const Room* room = engine.getRoom();
    if (entity->getRoom() != room)
        return {SoundEmitterPlace::Where::OtherRoom};
    // an entity in no room while no room is current is heard in full
    if (room == nullptr)
        return {};
    return {SoundEmitterPlace::Where::CurrentRoom, entity->getPosition().x, engine.getCamera().getAt().x,
            room->getScreenSize().x};
}

} // namespace

void SoundManager::setEngine(Engine* engine)
{
    m_engine = engine;
    if (engine == nullptr)
        m_locateEmitter = nullptr;
    else
        m_locateEmitter = [engine](int entityId) { return locateInEngine(*engine, entityId); };
}

} // namespace bk
