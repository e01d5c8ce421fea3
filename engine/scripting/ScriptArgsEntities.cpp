// Argument readers of actors, objects and rooms: a script table resolved through the entity manager.
#include "scripting/ScriptArgs.h"

#include "services/EntityManager.h"
#include "services/Locator.h"

namespace bk {
namespace {

// Shared body of the four overloads: each one passes only the EntityManager member to call with
// the VM and index.
template <typename T, typename TLookup>
bool readEntity(HSQUIRRELVM v, SQInteger index, T*& value, TLookup lookup)
{
    const EntityManager* entities = Locator<EntityManager>::get();
    // If the entity manager is null or the index is above the stack top, the lookup is skipped and
    // the output becomes null. The result is true only when the lookup returns an entity.
    value = (entities != nullptr && index <= sq_gettop(v)) ? (entities->*lookup)(v, index) : nullptr;
    return value != nullptr;
}

} // namespace

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, Entity*& value)
{
    return readEntity(v, index, value, &EntityManager::getEntity);
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, Actor*& value)
{
    return readEntity(v, index, value, &EntityManager::getActor);
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, Object*& value)
{
    return readEntity(v, index, value, &EntityManager::getObject);
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, Room*& value)
{
    return readEntity(v, index, value, &EntityManager::getRoom);
}

} // namespace bk
