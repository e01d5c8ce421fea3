/*
 * Implements the VM side of ScriptEngine. The constructor opens the VM, installs the compiler
 * error handler, the runtime error handler and the print functions, registers the math and string
 * libraries, PLATFORM and every named constant, and loads the bnut table. setEngine must come
 * later: it binds the engine, installs the executors and registers the six packs. Each native
 * added through registerGlobalFunction runs inside nativeAdapter, which gets the native's address
 * back from a free variable. Printed and error text flows through printfunc, errorfunc and
 * errorHandler to the static listener vectors and to the log.
 */
#include "scripting/ScriptEngine.h"

#include "core/Engine.h"
#include "core/VerbExecute.h"
#include "world/DefaultVerbExecute.h"
#include "world/ScriptKeyCache.h"
#include "scripting/ActorPack.h"
#include "scripting/DefaultScriptExecute.h"
#include "scripting/GeneralPack.h"
#include "scripting/ObjectPack.h"
#include "scripting/Pack.h"
#include "scripting/RoomPack.h"
#include "scripting/SoundPack.h"
#include "scripting/SystemPack.h"
#include "scripting/ScriptConstants.h"
#include "services/Logger.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"

#include <sqstdaux.h>
#include <sqstdmath.h>
#include <sqstdstring.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace bk {

namespace {

constexpr SQInteger InitialStackSize = 2048;
constexpr std::size_t PrintBufferSize = 1024 * 1024;
constexpr std::size_t ErrorBufferSize = 1024;

// registerGlobalFunction and nativeAdapter memcpy a function pointer into and out of an
// SQUserPointer; equal sizes make that round trip exact.
static_assert(sizeof(SQFUNCTION) == sizeof(SQUserPointer), "a native's address travels as a user pointer");

/// The one adapter every registered native runs in. The native's address is the adapter's free
/// variable, which the VM places above the arguments; it is taken off again so that the native sees
/// exactly the arguments and count it was called with. Any C++ exception becomes a script error.
SQInteger nativeAdapter(HSQUIRRELVM v)
{
    SQUserPointer address = nullptr;
    // The free variable sits on top of the stack. Popping it makes sq_gettop equal the script's
    // own argument count again.
    sq_getuserpointer(v, -1, &address);
    sq_poptop(v);
    SQFUNCTION function = nullptr;
    std::memcpy(&function, &address, sizeof function);
    try
    {
        return function(v);
    }
    catch (const std::exception& e)
    {
        // sq_throwerror makes the VM raise a script error carrying the exception's text instead of
        // letting the exception unwind.
        return sq_throwerror(v, e.what());
    }
    catch (...)
    {
        return sq_throwerror(v, "unknown exception");
    }
}

/// Formats into a buffer of at most `capacity` bytes (the text cut to capacity - 1 bytes).
std::string formatBounded(std::size_t capacity, const SQChar* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    // The measuring pass uses a copy because args can be read only once. Example: a 10-character
    // result gives needed 10 and size 11; with capacity 5 the buffer is 5 bytes and the text is
    // cut to 4 characters.
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0)
        return std::string();
    const std::size_t size = std::min(static_cast<std::size_t>(needed) + 1, capacity);
    std::vector<char> buffer(size, '\0');
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data());
}

/// Calls every listener present when the call began (a listener may add listeners).
void tellListeners(const std::vector<ScriptEngine::Callback>& listeners, HSQUIRRELVM v, const char* text)
{
    const std::size_t count = listeners.size();
    // count is fixed at entry, so listeners added during the loop are not called this time.
    for (std::size_t i = 0; i < count && i < listeners.size(); ++i)
        listeners[i](v, text);
}

} // namespace

ScriptEngine::ScriptEngine()
{
    m_vm = sq_open(InitialStackSize);
    sq_setcompilererrorhandler(m_vm, errorHandler);
    // sq_seterrorhandler pops this closure and makes aux_printerror the handler for every uncaught
    // runtime error.
    sq_newclosure(m_vm, aux_printerror, 0);
    sq_seterrorhandler(m_vm);
    sq_setprintfunc(m_vm, printfunc, errorfunc);

    // The sqstd libraries register into the table on top of the stack; the pop that follows
    // restores the stack.
    sq_pushroottable(m_vm);
    sqstd_register_mathlib(m_vm);
    sqstd_register_stringlib(m_vm);
    sq_pop(m_vm, 1);

    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, "PLATFORM", -1);
    sq_pushinteger(m_vm, ScriptPlatform);
    // PLATFORM is a plain root-table slot, unlike the constants below, which go into the const
    // table.
    sq_newslot(m_vm, -3, SQFalse);
    sq_pop(m_vm, 1);

    for (std::size_t i = 0; i < ScriptConstantCount; ++i)
    {
        const auto& constant = ScriptConstantTable[i];
        sq_pushconsttable(m_vm);
        sq_pushstring(m_vm, constant.name, -1);
        sq_pushinteger(m_vm, static_cast<SQInteger>(constant.value));
        sq_newslot(m_vm, -3, SQTrue);
        sq_pop(m_vm, 1);
    }

    const auto* settings = Locator<EngineSettings>::get();
    // Without settings the table stays default-constructed.
    m_bnutTable = settings ? BnutTable::fromKeyFile(settings->getPath()) : BnutTable();
}

ScriptEngine::~ScriptEngine()
{
    // The key cache is cleared while the VM is still open; sq_close comes after.
    ScriptKeyCache::clear(m_vm);
    sq_close(m_vm);
    m_vm = nullptr;
    // The static pointers are reset to null, so a later ScriptEngine starts clean; the packs are
    // destroyed after the VM is closed.
    g_pEngine = nullptr;
    m_packs.clear();
}

void ScriptEngine::setEngine(Engine& engine)
{
    // Set first, because registerPack copies it into each pack before the pack registers.
    g_pEngine = &engine;
    // A factory set through setVerbExecuteFactory takes precedence; otherwise DefaultVerbExecute
    // is used.
    engine.setVerbExecute(m_verbExecuteFactory ? m_verbExecuteFactory(engine)
                                               : std::make_unique<DefaultVerbExecute>(engine));
    engine.setScriptExecute(std::make_unique<DefaultScriptExecute>(m_vm));
    registerPack<ActorPack>();
    registerPack<GeneralPack>();
    registerPack<ObjectPack>();
    registerPack<RoomPack>();
    registerPack<SoundPack>();
    registerPack<SystemPack>();
}

void ScriptEngine::registerGlobalFunction(SQFUNCTION function, const SQChar* name, SQInteger paramCount,
                                          const SQChar* typeMask)
{
    SQUserPointer address = nullptr;
    std::memcpy(&address, &function, sizeof address);
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, name, -1);
    sq_pushuserpointer(m_vm, address);
    // The address becomes the closure's single free variable (the 1), and nativeAdapter reads it
    // back.
    sq_newclosure(m_vm, nativeAdapter, 1);
    sq_setparamscheck(m_vm, paramCount, typeMask);
    sq_setnativeclosurename(m_vm, -1, name);
    sq_newslot(m_vm, -3, SQFalse);
    sq_pop(m_vm, 1);
}

HSQOBJECT ScriptEngine::toSquirrel(const std::string& text)
{
    // The guard drops the pushed string on return; the added reference keeps the object alive
    // after that.
    ScriptStackGuard guard(m_vm);
    sq_pushstring(m_vm, text.c_str(), -1);
    HSQOBJECT object;
    sq_resetobject(&object);
    sq_getstackobj(m_vm, -1, &object);
    sq_addref(m_vm, &object);
    return object;
}

// ---- routing ------------------------------------------------------------------------------------

void ScriptEngine::printfunc(HSQUIRRELVM v, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatBounded(PrintBufferSize, format, args);
    va_end(args);
    tellListeners(m_printCallbacks, v, text.c_str());
    logTrace("{}", text);
}

void ScriptEngine::errorfunc(HSQUIRRELVM v, const SQChar* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[ErrorBufferSize] = {};
    // Longer messages are cut to 1023 bytes and always end in a zero byte.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    tellListeners(m_errorCallbacks, v, buffer);
    logError("{}", buffer);
}

void ScriptEngine::errorHandler(HSQUIRRELVM v, const SQChar* description, const SQChar* source, SQInteger line,
                                SQInteger column)
{
    const std::string text = std::string(description ? description : "") + " " + (source ? source : "") + "(" +
                             std::to_string(line) + "," + std::to_string(column) + ")";
    tellListeners(m_errorCallbacks, v, text.c_str());
    logError("{}", text);
}

SQInteger ScriptEngine::aux_printerror(HSQUIRRELVM v)
{
    const SQPRINTFUNCTION print = sq_geterrorfunc(v);
    // Returns without printing when no error function is set or the stack is empty.
    if (!print || sq_gettop(v) < 1)
        return 0;
    const SQChar* text = nullptr;
    // The error value sits at index 2, above this; a value that cannot be read as text is reported
    // as "unknown".
    if (!ScriptArgs::get(v, 2, text))
        text = "unknown";
    print(v, "\nAn error occured in the script: %s\n", text);
    sqstd_printcallstack(v);
    return 0;
}

} // namespace bk
