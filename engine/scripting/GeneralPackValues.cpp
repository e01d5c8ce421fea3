// The general pack's functions on arrays and value kinds.

#include "scripting/GeneralPack.h"

#include "scripting/ScriptArgs.h"
#include "scripting/ScriptStackGuard.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace bk {

namespace {

/// Pushes a new array of the values of an array (in order) or a table (in table order); any other
/// value gives an empty array.
void pushValuesOf(HSQUIRRELVM v, SQInteger container)
{
    sq_newarray(v, 0);
    const SQObjectType type = ScriptArgs::getType(v, container);
    if (type != OT_ARRAY && type != OT_TABLE)
        return;
    const SQInteger values = sq_gettop(v);
    sq_push(v, container);
    sq_pushnull(v); // the iterator
    while (SQ_SUCCEEDED(sq_next(v, -2)))
    {
        sq_arrayappend(v, values); // takes the value
        sq_pop(v, 1);              // the key
    }
    sq_pop(v, 2); // the iterator and the container
}

/// Whether the two values on top of the stack compare equal by the language's comparison. Values that
/// cannot be compared are unequal, and their comparison leaves no error behind.
bool compareEqual(HSQUIRRELVM v)
{
    sq_reseterror(v);
    const SQInteger result = sq_cmp(v);
    sq_getlasterror(v);
    const bool failed = sq_gettype(v, -1) != OT_NULL;
    sq_poptop(v);
    if (failed)
        sq_reseterror(v);
    return !failed && result == 0;
}

} // namespace

SQInteger GeneralPack::in_array(HSQUIRRELVM v)
{
    HSQOBJECT value;
    if (!ScriptArgs::get(v, 2, value))
        return sq_throwerror(v, "Failed to get object");
    HSQOBJECT container;
    if (!ScriptArgs::get(v, 3, container))
        return sq_throwerror(v, "Failed to get array");
    bool found = false;
    {
        ScriptStackGuard guard(v);
        pushValuesOf(v, 3);
        const SQInteger values = sq_gettop(v);
        const SQInteger count = sq_getsize(v, values);
        for (SQInteger i = 0; i < count && !found; ++i)
        {
            ScriptStackGuard each(v);
            sq_push(v, 2);
            sq_pushinteger(v, i);
            sq_rawget(v, values);
            found = compareEqual(v);
        }
    }
    sq_pushinteger(v, found ? 1 : 0);
    return 1;
}

SQInteger GeneralPack::int_(HSQUIRRELVM v)
{
    float number = 0.0f;
    if (!ScriptArgs::get(v, 2, number))
        return sq_throwerror(v, "Failed to get float value");
    // truncated toward zero; beyond the integer range the nearest bound, and NaN gives 0
    SQInteger result = 0;
    if (std::isnan(number))
        result = 0;
    else if (number >= 9.2233720368547758e18f)
        result = std::numeric_limits<SQInteger>::max();
    else if (number <= -9.2233720368547758e18f)
        result = std::numeric_limits<SQInteger>::min();
    else
        result = static_cast<SQInteger>(number);
    sq_pushinteger(v, result);
    return 1;
}

SQInteger GeneralPack::is_array(HSQUIRRELVM v)
{
    sq_pushbool(v, ScriptArgs::getType(v, 2) == OT_ARRAY ? SQTrue : SQFalse);
    return 1;
}

SQInteger GeneralPack::is_function(HSQUIRRELVM v)
{
    const SQObjectType type = ScriptArgs::getType(v, 2);
    sq_pushbool(v, type == OT_CLOSURE || type == OT_NATIVECLOSURE ? SQTrue : SQFalse);
    return 1;
}

} // namespace bk
