/*
 * Turns an entity id back into a live actor or room object by asking the entity manager again on
 * each lookup.
 */
#include "world/EntityRef.h"

#include "services/EntityManager.h"
#include "services/Locator.h"
#include "world/Actor.h"
#include "world/Object.h"

namespace bk {

// A null entity stores 0, which find always treats as no entity.
EntityRef::EntityRef(const Entity* entity) : m_id(entity != nullptr ? entity->getId() : 0) {}

Entity* EntityRef::find(int id)
{
    const auto* entities = Locator<EntityManager>::get();
    if (entities == nullptr || id == 0)
        return nullptr;
    // Ids in the actor set go to the actor lookup, and every other nonzero id goes to the object
    // lookup.
    if (EntityManager::ActorIds.contains(id))
        return entities->getActorFromId(id);
    return entities->getObjectFromId(id);
}

Entity* EntityRef::get() const
{
    return find(m_id);
}

} // namespace bk
