#include "services/ScriptValueConverter.h"

#include "scripting/ScriptEngine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bk {
namespace {

bool isStorable(SQObjectType type)
{
    switch (type)
    {
    case OT_NULL:
    case OT_BOOL:
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_STRING:
    case OT_ARRAY:
    case OT_TABLE:
        return true;
    default:
        return false;
    }
}

/// One conversion: the VM whose stack it borrows and the containers on the path from the top value
/// down to the one being converted.
class Converter
{
public:
    explicit Converter(HSQUIRRELVM vm) : m_vm(vm)
    {
        sq_resetobject(&m_idKey);
        if (SQ_FAILED(sq_reservestack(m_vm, 1)))
            return; // no container converts then either
        sq_pushstring(m_vm, "_id", 3);
        sq_getstackobj(m_vm, -1, &m_idKey);
        sq_addref(m_vm, &m_idKey);
        sq_poptop(m_vm);
    }
    ~Converter() { sq_release(m_vm, &m_idKey); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bkf::QZPackValue convert(const HSQOBJECT& value, bool nested, const std::string& name)
    {
        switch (value._type)
        {
        case OT_NULL:
            return {};
        case OT_BOOL:
            return bkf::QZPackValue(sq_objtobool(&value) ? 1 : 0);
        case OT_INTEGER:
            return bkf::QZPackValue(static_cast<int>(static_cast<std::uint32_t>(sq_objtointeger(&value))));
        case OT_FLOAT:
            return bkf::QZPackValue(static_cast<double>(sq_objtofloat(&value)));
        case OT_STRING:
            return bkf::QZPackValue(sq_objtostring(&value));
        case OT_ARRAY:
        case OT_TABLE:
            return convertContainer(value, nested, name);
        default:
            return {}; // nothing that can be stored
        }
    }

private:
    /// Enters a container (refusing cycles and excess depth), pushes it and converts it.
    bkf::QZPackValue convertContainer(const HSQOBJECT& container, bool nested, const std::string& name)
    {
        if (static_cast<int>(m_path.size()) >= MaxScriptValueDepth)
            return {};
        if (std::find(m_path.begin(), m_path.end(), container._unVal.pRefCounted) != m_path.end())
            return {};
        // the container, its iterator, a key and a value, and room for a weak reference's target
        if (SQ_FAILED(sq_reservestack(m_vm, 8)))
            return {};
        m_path.push_back(container._unVal.pRefCounted);
        const SQInteger top = sq_gettop(m_vm);
        sq_pushobject(m_vm, container);
        bkf::QZPackValue result = container._type == OT_ARRAY ? toArray() : toTable(nested, name);
        sq_settop(m_vm, top);
        m_path.pop_back();
        return result;
    }

    /// The array on top of the stack: every storable element in order, null results included.
    bkf::QZPackValue toArray()
    {
        bkf::QZPackValue result;
        forEachSlot([&](const HSQOBJECT&, const HSQOBJECT& element) {
            result.push_back(convert(element, true, std::string()));
        });
        return result;
    }

    /// The table on top of the stack.
    bkf::QZPackValue toTable(bool nested, const std::string& name)
    {
        if (nested)
        {
            SQInteger id = 0;
            if (findId(id))
                return entityReference(id, name);
        }
        bkf::QZPackValue result;
        forEachSlot([&](const HSQOBJECT& key, const HSQOBJECT& value) {
            if (key._type != OT_STRING)
                return;
            const char* keyText = sq_objtostring(&key);
            if (keyText[0] == '\0' || keyText[0] == '_')
                return;
            std::string slot(keyText);
            bkf::QZPackValue converted = convert(value, true, slot);
            if (!converted.isNull())
                result[slot] = std::move(converted);
        });
        return result;
    }

    /// Reads the integer "_id" of the table on top of the stack, from the table or else from its
    /// delegates, raw (no script runs while a value converts). False when there is none, or when the
    /// first "_id" found is not an integer.
    bool findId(SQInteger& id)
    {
        const SQInteger top = sq_gettop(m_vm);
        bool found = false;
        sq_push(m_vm, -1);
        while (sq_gettype(m_vm, -1) == OT_TABLE)
        {
            sq_pushobject(m_vm, m_idKey);
            if (SQ_SUCCEEDED(sq_rawget(m_vm, -2)))
            {
                found = sq_gettype(m_vm, -1) == OT_INTEGER && SQ_SUCCEEDED(sq_getinteger(m_vm, -1, &id));
                break;
            }
            if (SQ_FAILED(sq_getdelegate(m_vm, -1)))
                break;
            sq_remove(m_vm, -2); // go on with the delegate
        }
        sq_settop(m_vm, top);
        return found;
    }

    /// The reference that names the actor, object or room with that id by its key, or null: for an
    /// id of no such engine object, and for the object stored under its own key (it is kept elsewhere).
    static bkf::QZPackValue entityReference(SQInteger id, const std::string& name)
    {
        const EntityManager* entities = Locator<EntityManager>::get();
        if (entities == nullptr || id < EntityManager::ActorIds.first || id > EntityManager::ObjectIds.last)
            return {};
        const int entityId = static_cast<int>(id);
        bkf::QZPackValue reference;
        if (const Actor* actor = entities->getActorFromId(entityId))
        {
            if (actor->getKey() != name)
                reference["_actorKey"] = actor->getKey();
        }
        else if (const Object* object = entities->getObjectFromId(entityId))
        {
            if (object->getKey() != name)
            {
                reference["_objectKey"] = object->getKey();
                const Room* room = object->getRoom();
                if (room != nullptr && room->isPseudoRoom())
                    reference["_roomKey"] = room->getName();
            }
        }
        else if (const Room* room = entities->getRoomFromId(entityId))
        {
            if (room->getName() != name)
                reference["_roomKey"] = room->getName();
        }
        return reference;
    }

    /// Calls visit(key, value) for every slot of the container on top of the stack whose value (a weak
    /// reference looked through) can be stored. Container values stay referenced while they are visited.
    template <typename Visit>
    void forEachSlot(Visit&& visit)
    {
        sq_pushnull(m_vm); // the iterator
        while (SQ_SUCCEEDED(sq_next(m_vm, -2)))
        {
            if (sq_gettype(m_vm, -1) == OT_WEAKREF)
            {
                sq_getweakrefval(m_vm, -1);
                sq_remove(m_vm, -2);
            }
            HSQOBJECT key;
            HSQOBJECT value;
            sq_getstackobj(m_vm, -2, &key);
            sq_getstackobj(m_vm, -1, &value);
            if (isStorable(value._type))
            {
                // the key and value stay on the stack (and referenced) while the value is converted
                visit(key, value);
            }
            sq_pop(m_vm, 2);
        }
        sq_poptop(m_vm);
    }

    HSQUIRRELVM m_vm;
    HSQOBJECT m_idKey; ///< the string "_id", made once
    std::vector<const SQRefCounted*> m_path;
};

} // namespace

bkf::QZPackValue toQZPackValue(HSQUIRRELVM vm, HSQOBJECT value)
{
    return Converter(vm).convert(value, false, std::string());
}

bkf::QZPackValue toQZPackValue(HSQOBJECT value)
{
    if (ScriptEngine::m_vm == nullptr)
        return {};
    return toQZPackValue(ScriptEngine::m_vm, value);
}

} // namespace bk
