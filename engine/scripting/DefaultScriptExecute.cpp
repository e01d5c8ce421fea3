/*
 * Runs code strings on one VM: each call compiles the string, calls it with the root table as
 * `this`, and keeps the return value as a referenced object. executeDollar and executeCondition
 * prefix the string with "return " and accept only a string, or a bool or integer, respectively.
 * Sound definitions are looked up by name in the root table.
 */
#include "scripting/DefaultScriptExecute.h"

#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/SoundDefinition.h"

namespace bk {

DefaultScriptExecute::DefaultScriptExecute(HSQUIRRELVM vm) : m_vm(vm)
{
    // A reset handle makes the first release in run(), and the one in the destructor, act on a
    // null object.
    sq_resetobject(&m_result);
}

DefaultScriptExecute::~DefaultScriptExecute()
{
    // The engine that owns the executor goes before the script engine; a VM closed first took the value.
    if (m_vm != nullptr && m_vm == ScriptEngine::m_vm)
        sq_release(m_vm, &m_result);
}

void DefaultScriptExecute::run(const std::string& code)
{
    // The previous result is released before each run, so only one referenced result is held at a
    // time. A failed run leaves it null.
    sq_release(m_vm, &m_result);
    sq_resetobject(&m_result);
    // The guard lives through the whole function, including both early returns.
    ScriptStackGuard guard(m_vm);
    sq_pushroottable(m_vm);
    if (SQ_FAILED(sq_compilebuffer(m_vm, code.c_str(), static_cast<SQInteger>(code.size()), "_DefaultScriptExecute",
                                   SQTrue)))
    {
        logError("Error executing code {}", code);
        return;
    }
    // Pushes a copy of the root table as the closure's single argument, its `this`.
    sq_push(m_vm, -2);
    if (SQ_FAILED(sq_call(m_vm, 1, SQTrue, SQTrue)))
    {
        logError("Error calling code {}", code);
        return;
    }
    sq_getstackobj(m_vm, -1, &m_result);
    // The reference keeps the result alive after the stack is unwound.
    sq_addref(m_vm, &m_result);
}

void DefaultScriptExecute::execute(const std::string& code)
{
    run(code);
}

std::string DefaultScriptExecute::executeDollar(const std::string& code)
{
    // For example, "name" runs as "return name". Only a string result is returned; any other type
    // is logged and gives an empty string.
    run("return " + code);
    if (sq_type(m_result) == OT_STRING)
    {
        std::string text(sq_objtostring(&m_result));
        logTrace("{} returns {}", code, text);
        return text;
    }
    logError("Error getting result {}", code);
    return {};
}

bool DefaultScriptExecute::executeCondition(const std::string& code)
{
    run("return " + code);
    if (sq_type(m_result) == OT_BOOL)
    {
        // Accepts a bool or an integer. "return 3" gives true and "return 0" gives false; a float,
        // a null or a failed run is logged and gives false.
        const bool value = sq_objtobool(&m_result) != SQFalse;
        logTrace("{} returns {}", code, value);
        return value;
    }
    if (sq_type(m_result) == OT_INTEGER)
    {
        const SQInteger value = sq_objtointeger(&m_result);
        logTrace("{} return {}", code, value);
        return value != 0;
    }
    logError("Error getting result {}", code);
    return false;
}

SoundDefinition* DefaultScriptExecute::getSoundDefinition(const std::string& name)
{
    const EntityManager* entities = Locator<EntityManager>::get();
    if (entities == nullptr)
        return nullptr;
    ScriptStackGuard guard(m_vm);
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, name.c_str(), static_cast<SQInteger>(name.size()));
    // A name missing from the root table, like a missing EntityManager, gives null.
    if (SQ_FAILED(sq_get(m_vm, -2)))
        return nullptr;
    // The entity manager converts the value at the stack top. The executor does not own the
    // returned pointer.
    return entities->getSoundDefinition(m_vm, -1).get();
}

} // namespace bk
