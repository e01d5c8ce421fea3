/*
 * Tests a script table on the main VM for a named slot, either among its own slots or through its
 * delegates; a slot holding null counts as absent.
 */
#include "world/ScriptCalls.h"

#include "world/ScriptTable.h"

namespace bk {

bool ScriptCalls::hasOwn(const HSQOBJECT& table, const char* name)
{
    return sq_type(ScriptTable::getRaw(table, name)) != OT_NULL;
}

bool ScriptCalls::has(const HSQOBJECT& table, const char* name)
{
    HSQUIRRELVM vm = ScriptEngine::m_vm;
    // Without a VM, or when the handle is not a table, the name reads as absent.
    if (vm == nullptr || sq_type(table) != OT_TABLE)
        return false;
    ScriptStackGuard guard(vm);
    sq_pushobject(vm, table);
    sq_pushstring(vm, name, -1);
    return SQ_SUCCEEDED(sq_get(vm, -2)) && sq_gettype(vm, -1) != OT_NULL;
}

} // namespace bk
