#pragma once

#include "scripting/BnutTable.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptStackGuard.h"

#include <bkf/Rect.h>

#include <glm/vec2.hpp>
#include <squirrel.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace bk {

class Actor;
class Engine;
class Entity;
class Object;
class Pack;
class Room;
class ScriptObject;
class VerbExecute;

/// The owner of the process's one script VM. It opens the VM with its routing of prints and errors
/// to the log and to listeners, registers the libraries and the named constants, binds the engine
/// and registers the script API packs; it converts engine values to script values and back, calls
/// script functions by name and runs script files.
///
/// Its state is static because natives are plain functions that only receive the VM. Every native
/// registered through `registerGlobalFunction` runs inside one adapter that turns any C++ exception
/// into a script error with the exception's text, so no exception ever unwinds through the VM.
class ScriptEngine
{
public:
    /// A listener of printed or error texts.
    using Callback = std::function<void(HSQUIRRELVM, const SQChar*)>;
    /// Builds the verb executor that `setEngine` installs in the engine.
    using VerbExecuteFactory = std::function<std::unique_ptr<VerbExecute>(Engine&)>;

    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    /// Binds the engine: installs the verb and script executors and registers the six packs.
    void setEngine(Engine& engine);
    static Engine* getEngine() { return g_pEngine; }

    /// Makes a native a function of the root table under `name` (an existing slot is replaced). The
    /// VM checks the arguments only when a count or a mask is given.
    static void registerGlobalFunction(SQFUNCTION function, const SQChar* name, SQInteger paramCount = 0,
                                       const SQChar* typeMask = nullptr);

    /// Creates a pack of type T, binds it to the engine, lets it register its natives and keeps it.
    template <typename T>
    void registerPack();

    // ---- value bridge -------------------------------------------------------------------------

    /// Pushes one script value for an engine value on the VM `v` (any VM).
    template <typename T>
    static void push(HSQUIRRELVM v, T value);

    /// Reads the main VM's stack value at `index`; false when it is not of the kind asked for. A
    /// failed number read leaves 0 (false for bool); a null read as text succeeds and leaves the
    /// output as it was.
    template <typename T>
    static bool get(SQInteger index, T& result);

    /// A new string object of the main VM holding `text` up to its first zero byte, with one
    /// reference taken for the caller (who releases it with `sq_release`).
    static HSQOBJECT toSquirrel(const std::string& text);

    /// Creates or replaces the slot `name` of the owner's table with the value (an empty string
    /// stores null).
    template <typename TOwner, typename TValue>
    static void set(TOwner owner, const char* name, TValue value);

    // ---- calls into scripts -------------------------------------------------------------------
    // Each returns true when the function was found and the call succeeded. A missing function is
    // logged at trace level, a failing one prints the call stack and logs at error level. The main
    // VM's stack top is restored in every case; nothing is raised to the caller.

    /// Calls the root-table function `name` (found through delegates too) with the arguments.
    template <typename... TArgs>
    static bool call(const char* name, TArgs... args);

    /// Calls the root-table function `name` (own slots only) with the arguments.
    template <typename... TArgs>
    static bool rawCall(const char* name, TArgs... args);

    /// Calls the room table's own function `name` with the room's table as `this`.
    template <typename... TArgs>
    static bool rawCall(Room* room, const char* name, TArgs... args);

    /// Calls the function `name` of the owner's table (found through delegates too) with the table
    /// as `this`.
    template <typename TThis, typename... TArgs>
    static bool objCall(TThis owner, const char* name, TArgs... args);

    /// As `objCall`, reading the function's result into `result` (which starts as its type's zero).
    template <typename TResult, typename TThis, typename... TArgs>
    static bool callFunc(TResult& result, TThis owner, const char* name, TArgs... args);

    /// As `callFunc` with the owner table's own slots only.
    template <typename TResult, typename TThis, typename... TArgs>
    static bool rawCallFunc(TResult& result, TThis owner, const char* name, TArgs... args);

    /// The number of parameters (`this` included) of the function `name` of the owner's table,
    /// found through delegates too; 0 when there is none.
    template <typename TThis>
    static int getParameterCount(TThis owner, const char* name);

    // ---- script files -------------------------------------------------------------------------

    /// Runs a script file of the file system (source text or a compiled closure stream) with the
    /// root table as `this`. Failures are logged and printed, never raised.
    static void executeScript(const std::string& path);

    /// Runs a game script by name: a loose file of that name in the working directory, else the
    /// pack entry named with ".bnut" in place of ".nut", unscrambled. Compile and run failures are
    /// logged; a script found nowhere throws the data settings' not-found error.
    static void executeNutScript(const std::string& name);

    /// The table that unscrambles ".bnut" entries.
    static const BnutTable& getBnutTable() { return m_bnutTable; }
    static void setBnutTable(const BnutTable& table) { m_bnutTable = table; }

    /// The factory of the verb executor that `setEngine` installs (the world's default one while empty).
    static void setVerbExecuteFactory(VerbExecuteFactory factory) { m_verbExecuteFactory = std::move(factory); }

    // ---- routing ------------------------------------------------------------------------------

    /// The VM's print function: the formatted text (cut to 1 MiB - 1 bytes) goes to every print
    /// listener and to the log at trace level.
    static void printfunc(HSQUIRRELVM v, const SQChar* format, ...);
    /// The VM's error print function: the formatted text (cut to 1023 bytes) goes to every error
    /// listener and to the log at error level.
    static void errorfunc(HSQUIRRELVM v, const SQChar* format, ...);
    /// The compiler error handler: "description source(line,column)" to the error listeners and log.
    static void errorHandler(HSQUIRRELVM v, const SQChar* description, const SQChar* source, SQInteger line,
                             SQInteger column);
    /// The runtime error handler: prints the error (or "unknown") and the call stack.
    static SQInteger aux_printerror(HSQUIRRELVM v);

    /// The one VM of the process (null while no script engine exists).
    static inline HSQUIRRELVM m_vm = nullptr;
    /// The engine bound by `setEngine`; null before.
    static inline Engine* g_pEngine = nullptr;
    /// Listeners of every printed text and of every error text; never cleared.
    static inline std::vector<Callback> m_printCallbacks;
    static inline std::vector<Callback> m_errorCallbacks;

private:
    enum class Lookup
    {
        Normal, ///< the VM's ordinary get: delegates count
        Raw     ///< the table's own slots only
    };

    /// With the table to search on top of the main VM's stack: replaces it by the function `name`
    /// followed by the table again (as `this`). False, with a trace line, when there is no such slot.
    static bool prepareCall(Lookup lookup, const char* name);
    /// Calls the prepared function with `paramCount` values (`this` included) above it, keeping the
    /// result on top when asked. On failure prints the call stack and logs the error line.
    static bool invoke(const char* name, SQInteger paramCount, bool keepResult);

    template <typename... TArgs>
    static bool callOnTop(Lookup lookup, const char* name, TArgs... args)
    {
        if (!prepareCall(lookup, name))
            return false;
        (push(m_vm, args), ...);
        return invoke(name, static_cast<SQInteger>(sizeof...(TArgs)) + 1, false);
    }

    template <typename TResult, typename... TArgs>
    static bool callOnTopWithResult(TResult& result, Lookup lookup, const char* name, TArgs... args)
    {
        result = TResult{};
        if (!prepareCall(lookup, name))
            return false;
        (push(m_vm, args), ...);
        if (!invoke(name, static_cast<SQInteger>(sizeof...(TArgs)) + 1, true))
            return false;
        get(-1, result);
        return true;
    }

    /// The parameter count of the closure found under `name` in the table on top of the main VM.
    static int parameterCountOnTop(const char* name);

    /// Compiles `size` bytes of source under `sourceName` and runs them with the root table as `this`.
    static void runScriptBuffer(const char* text, std::size_t size, const std::string& sourceName);

    static inline BnutTable m_bnutTable;
    static inline VerbExecuteFactory m_verbExecuteFactory;

    std::vector<std::unique_ptr<Pack>> m_packs;
};

// ---- push ---------------------------------------------------------------------------------------

template <typename T>
void ScriptEngine::push(HSQUIRRELVM, T)
{
    static_assert(!std::is_same_v<T, T>, "no script value for this engine type");
}

template <>
inline void ScriptEngine::push<bool>(HSQUIRRELVM v, bool value)
{
    sq_pushbool(v, value ? SQTrue : SQFalse);
}

template <>
inline void ScriptEngine::push<int>(HSQUIRRELVM v, int value)
{
    sq_pushinteger(v, static_cast<SQInteger>(value));
}

template <>
inline void ScriptEngine::push<float>(HSQUIRRELVM v, float value)
{
    sq_pushfloat(v, value);
}

template <>
inline void ScriptEngine::push<const char*>(HSQUIRRELVM v, const char* value)
{
    if (value)
        sq_pushstring(v, value, -1);
    else
        sq_pushnull(v);
}

template <>
inline void ScriptEngine::push<char*>(HSQUIRRELVM v, char* value)
{
    push<const char*>(v, value);
}

template <>
inline void ScriptEngine::push<std::string>(HSQUIRRELVM v, std::string value)
{
    if (value.empty())
        sq_pushnull(v);
    else
        sq_pushstring(v, value.c_str(), static_cast<SQInteger>(value.size()));
}

template <>
inline void ScriptEngine::push<std::nullptr_t>(HSQUIRRELVM v, std::nullptr_t)
{
    sq_pushnull(v);
}

template <>
inline void ScriptEngine::push<HSQOBJECT>(HSQUIRRELVM v, HSQOBJECT value)
{
    sq_pushobject(v, value);
}

template <>
void ScriptEngine::push<glm::ivec2>(HSQUIRRELVM v, glm::ivec2 value);
template <>
void ScriptEngine::push<glm::vec2>(HSQUIRRELVM v, glm::vec2 value);
template <>
void ScriptEngine::push<bkf::Rect<int>>(HSQUIRRELVM v, bkf::Rect<int> value);
template <>
void ScriptEngine::push<Entity*>(HSQUIRRELVM v, Entity* value);
template <>
void ScriptEngine::push<const Entity*>(HSQUIRRELVM v, const Entity* value);
template <>
void ScriptEngine::push<Actor*>(HSQUIRRELVM v, Actor* value);
template <>
void ScriptEngine::push<Object*>(HSQUIRRELVM v, Object* value);
template <>
void ScriptEngine::push<Room*>(HSQUIRRELVM v, Room* value);
template <>
void ScriptEngine::push<ScriptObject*>(HSQUIRRELVM v, ScriptObject* value);

// ---- get ----------------------------------------------------------------------------------------

template <typename T>
bool ScriptEngine::get(SQInteger, T&)
{
    static_assert(!std::is_same_v<T, T>, "no engine value for this script type");
    return false;
}

template <>
inline bool ScriptEngine::get<bool>(SQInteger index, bool& result)
{
    if (ScriptArgs::get(m_vm, index, result))
        return true;
    result = false;
    return false;
}

template <>
inline bool ScriptEngine::get<int>(SQInteger index, int& result)
{
    if (ScriptArgs::get(m_vm, index, result))
        return true;
    result = 0;
    return false;
}

template <>
inline bool ScriptEngine::get<float>(SQInteger index, float& result)
{
    if (ScriptArgs::get(m_vm, index, result))
        return true;
    result = 0.0f;
    return false;
}

template <>
inline bool ScriptEngine::get<const char*>(SQInteger index, const char*& result)
{
    if (ScriptArgs::isNull(m_vm, index))
        return true;
    if (ScriptArgs::get(m_vm, index, result))
        return true;
    result = nullptr;
    return false;
}

template <>
bool ScriptEngine::get<Entity*>(SQInteger index, Entity*& result);

// ---- set ----------------------------------------------------------------------------------------

template <typename TOwner, typename TValue>
void ScriptEngine::set(TOwner owner, const char* name, TValue value)
{
    ScriptStackGuard guard(m_vm);
    push(m_vm, owner);
    sq_pushstring(m_vm, name, -1);
    push(m_vm, std::move(value));
    sq_newslot(m_vm, -3, SQFalse);
}

// ---- calls --------------------------------------------------------------------------------------

template <typename... TArgs>
bool ScriptEngine::call(const char* name, TArgs... args)
{
    ScriptStackGuard guard(m_vm);
    sq_pushroottable(m_vm);
    return callOnTop(Lookup::Normal, name, args...);
}

template <typename... TArgs>
bool ScriptEngine::rawCall(const char* name, TArgs... args)
{
    ScriptStackGuard guard(m_vm);
    sq_pushroottable(m_vm);
    return callOnTop(Lookup::Raw, name, args...);
}

template <typename... TArgs>
bool ScriptEngine::rawCall(Room* room, const char* name, TArgs... args)
{
    ScriptStackGuard guard(m_vm);
    push(m_vm, room);
    return callOnTop(Lookup::Raw, name, args...);
}

template <typename TThis, typename... TArgs>
bool ScriptEngine::objCall(TThis owner, const char* name, TArgs... args)
{
    ScriptStackGuard guard(m_vm);
    push(m_vm, owner);
    return callOnTop(Lookup::Normal, name, args...);
}

template <typename TResult, typename TThis, typename... TArgs>
bool ScriptEngine::callFunc(TResult& result, TThis owner, const char* name, TArgs... args)
{
    ScriptStackGuard guard(m_vm);
    push(m_vm, owner);
    return callOnTopWithResult(result, Lookup::Normal, name, args...);
}

template <typename TResult, typename TThis, typename... TArgs>
bool ScriptEngine::rawCallFunc(TResult& result, TThis owner, const char* name, TArgs... args)
{
    ScriptStackGuard guard(m_vm);
    push(m_vm, owner);
    return callOnTopWithResult(result, Lookup::Raw, name, args...);
}

template <typename TThis>
int ScriptEngine::getParameterCount(TThis owner, const char* name)
{
    ScriptStackGuard guard(m_vm);
    push(m_vm, owner);
    return parameterCountOnTop(name);
}

// ---- packs --------------------------------------------------------------------------------------

template <typename T>
void ScriptEngine::registerPack()
{
    auto pack = std::make_unique<T>();
    T::g_pEngine = g_pEngine;
    pack->registerPack();
    m_packs.push_back(std::move(pack));
}

} // namespace bk
