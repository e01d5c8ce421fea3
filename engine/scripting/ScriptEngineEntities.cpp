// Engine objects as script values: an actor, object or room is its own script table; a table is
// resolved back through its raw "_id".
#include "scripting/ScriptEngine.h"

#include "services/EntityManager.h"
#include "services/Locator.h"
#include "world/Actor.h"
#include "world/Entity.h"
#include "world/Object.h"
#include "world/Room.h"

#include <stdexcept>

namespace bk {

// Null becomes a script null; otherwise the table the entity holds is pushed, so every push of one
// entity gives scripts that same table, which get<Entity*> maps back through its id.
template <>
void ScriptEngine::push<const Entity*>(HSQUIRRELVM v, const Entity* value)
{
    if (value == nullptr)
        sq_pushnull(v);
    else
        sq_pushobject(v, value->getTable());
}

// The Entity, Actor and Object forms only convert the pointer and reuse the const Entity* form.
template <>
void ScriptEngine::push<Entity*>(HSQUIRRELVM v, Entity* value)
{
    push<const Entity*>(v, value);
}

template <>
void ScriptEngine::push<Actor*>(HSQUIRRELVM v, Actor* value)
{
    push<const Entity*>(v, value);
}

template <>
void ScriptEngine::push<Object*>(HSQUIRRELVM v, Object* value)
{
    push<const Entity*>(v, value);
}

template <>
void ScriptEngine::push<Room*>(HSQUIRRELVM v, Room* value)
{
    if (value == nullptr)
        sq_pushnull(v);
    else
        sq_pushobject(v, value->getTable());
}

// Entities are tried before rooms; any other ScriptObject throws a C++ logic_error rather than
// raising a script error.
template <>
void ScriptEngine::push<ScriptObject*>(HSQUIRRELVM v, ScriptObject* value)
{
    if (value == nullptr)
        sq_pushnull(v);
    else if (auto* entity = dynamic_cast<Entity*>(value))
        push<const Entity*>(v, entity);
    else if (auto* room = dynamic_cast<Room*>(value))
        push<Room*>(v, room);
    else
        throw std::logic_error("Unable to push an unknown ScriptObject type");
}

// Clears result first, so every false return leaves it null: no id on the value, no EntityManager
// registered, or an id that names no Entity.
template <>
bool ScriptEngine::get<Entity*>(SQInteger index, Entity*& result)
{
    result = nullptr;
    const auto id = EntityManager::getScriptId(m_vm, index);
    const EntityManager* entities = Locator<EntityManager>::get();
    if (!id || entities == nullptr)
        return false;
    result = entities->getScriptObjectFromId<Entity>(static_cast<int>(*id));
    return result != nullptr;
}

} // namespace bk
