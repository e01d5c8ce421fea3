// The system pack's natives for character codes, type tests, logging, value dumps and script files.

#include "scripting/SystemPack.h"

#include "scripting/ScriptArgs.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "services/Logger.h"
#include "services/ScriptValueConverter.h"

#include <bkf/QZPackValue.h>

#include <sstream>
#include <string>

namespace bk {

namespace {

/// Prints the readable dump of a table (as a value tree) through the VM's print routing.
void printTableDump(HSQUIRRELVM v, HSQOBJECT table)
{
    // The table is converted to a value tree and dumped from indentation 0; the whole text goes
    // out in one print call.
    std::ostringstream dump;
    bkf::QZPackValue::_dumpValue(dump, toQZPackValue(v, table), 0);
    ScriptEngine::printfunc(v, "%s", dump.str().c_str());
}

/// Logs the argument at the level when it is a string; anything else is skipped.
void logText(HSQUIRRELVM v, SQInteger index, spdlog::level::level_enum level)
{
    // A non-string argument is skipped without an error.
    const char* text = nullptr;
    if (ScriptArgs::get(v, index, text))
        logAt(level, "{}", text);
}

} // namespace

// Accepts any arguments and does nothing.
SQInteger SystemPack::addFolder(HSQUIRRELVM)
{
    return 0;
}

SQInteger SystemPack::chr(HSQUIRRELVM v)
{
    SQInteger number = 0;
    if (!ScriptArgs::get(v, 2, number))
        return sq_throwerror(v, "Failed to get number");
    // Only the low byte is kept: 321 gives 65, the string "A"; 256 gives 0.
    const char byte = static_cast<char>(number & 0xff);
    // the byte 0 gives the empty string
    sq_pushstring(v, &byte, byte == '\0' ? 0 : 1);
    return 1;
}

SQInteger SystemPack::ord(HSQUIRRELVM v)
{
    const char* text = nullptr;
    if (!ScriptArgs::get(v, 2, text))
        return sq_throwerror(v, "Failed to get letter");
    // The first byte is read as signed: a byte 0xE9 answers -23, and an empty string answers 0
    // from its terminator.
    sq_pushinteger(v, static_cast<SQInteger>(static_cast<signed char>(text[0])));
    return 1;
}

SQInteger SystemPack::is_string(HSQUIRRELVM v)
{
    // Only the kind is tested; nothing is converted.
    sq_pushbool(v, ScriptArgs::getType(v, 2) == OT_STRING ? SQTrue : SQFalse);
    return 1;
}

SQInteger SystemPack::is_table(HSQUIRRELVM v)
{
    sq_pushbool(v, ScriptArgs::getType(v, 2) == OT_TABLE ? SQTrue : SQFalse);
    return 1;
}

SQInteger SystemPack::logEvent(HSQUIRRELVM v)
{
    logText(v, 2, spdlog::level::info);
    // A second text is logged only when exactly two arguments follow `this`.
    if (ScriptArgs::top(v) == 3)
        logText(v, 3, spdlog::level::info);
    return 0;
}

SQInteger SystemPack::logInfo(HSQUIRRELVM v)
{
    logText(v, 2, spdlog::level::info);
    return 0;
}

SQInteger SystemPack::logWarning(HSQUIRRELVM v)
{
    logText(v, 2, spdlog::level::warn);
    return 0;
}

SQInteger SystemPack::dumpvar(HSQUIRRELVM v)
{
    // Each kind is read back after the type test, so the reads are not checked; a float is read at
    // single precision and printed as a double.
    switch (ScriptArgs::getType(v, 2))
    {
    case OT_BOOL:
    {
        bool value = false;
        ScriptArgs::get(v, 2, value);
        ScriptEngine::printfunc(v, "%s", value ? "true" : "false");
        return 0;
    }
    case OT_INTEGER:
    {
        SQInteger value = 0;
        ScriptArgs::get(v, 2, value);
        ScriptEngine::printfunc(v, "%ld", static_cast<long>(value));
        return 0;
    }
    case OT_FLOAT:
    {
        float value = 0.0f;
        ScriptArgs::get(v, 2, value);
        ScriptEngine::printfunc(v, "%lf", static_cast<double>(value));
        return 0;
    }
    case OT_STRING:
    {
        const char* value = "";
        ScriptArgs::get(v, 2, value);
        ScriptEngine::printfunc(v, "%s", value);
        return 0;
    }
    // A table is dumped as a value tree; any kind not handled above raises the error below.
    case OT_TABLE:
    {
        HSQOBJECT table;
        if (!ScriptArgs::getTable(v, 2, table))
            return sq_throwerror(v, "Failed to get object");
        printTableDump(v, table);
        return 0;
    }
    default:
        return sq_throwerror(v, "A bool, int, float or table was expected");
    }
}

SQInteger SystemPack::dumprt(HSQUIRRELVM v)
{
    HSQOBJECT root;
    {
        // The guard pops the pushed root table at the end of the block; `root` still names it, as
        // the VM keeps its root table.
        ScriptStackGuard guard(v);
        sq_pushroottable(v);
        if (SQ_FAILED(sq_getstackobj(v, -1, &root)))
            return sq_throwerror(v, "Failed to get root table from stack");
    }
    printTableDump(v, root);
    return 0;
}

SQInteger SystemPack::include(HSQUIRRELVM v)
{
    std::string name;
    if (!ScriptArgs::get(v, 2, name))
        return ScriptArgs::fail(v, "filename");
    logTrace("include {}", name);
    // The script runs through the script engine before this native returns; nothing is returned to
    // the caller.
    ScriptEngine::executeNutScript(name);
    return 0;
}

} // namespace bk
