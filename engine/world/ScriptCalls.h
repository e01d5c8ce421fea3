#pragma once

#include "scripting/ScriptEngine.h"
#include "world/Entity.h"

#include <squirrel.h>

namespace bk {

/// The world's ways of calling into an entity's script table on top of the script engine's calls:
/// callbacks that run only when the table has them, and results that count as true when they read
/// as a non-zero integer (a failing or missing function counts as false).
class ScriptCalls
{
public:
    /// Whether the table has its own slot of that name holding something other than null.
    [[nodiscard]] static bool hasOwn(const HSQOBJECT& table, const char* name);
    [[nodiscard]] static bool hasOwn(const Entity* entity, const char* name)
    {
        return entity != nullptr && hasOwn(entity->getTable(), name);
    }
    /// The same, looking through the table's delegates too.
    [[nodiscard]] static bool has(const HSQOBJECT& table, const char* name);

    /// Calls the owner's function (found through delegates) and reads its result as an integer.
    template <typename TThis, typename... TArgs>
    static bool callForTrue(TThis owner, const char* name, TArgs... args)
    {
        int result = 0;
        return ScriptEngine::callFunc(result, owner, name, args...) && result != 0;
    }

    /// Calls the entity's own function `name` (this = its table) when its table has one; true when
    /// the call was made and succeeded.
    template <typename... TArgs>
    static bool callOwn(Entity& entity, const char* name, TArgs... args)
    {
        if (ScriptEngine::m_vm == nullptr || !hasOwn(entity.getTable(), name))
            return false;
        return ScriptEngine::objCall(entity.getTable(), name, args...);
    }
};

} // namespace bk
