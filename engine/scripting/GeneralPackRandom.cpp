// The general pack's random functions, all drawing from the process's random number generator.

#include "scripting/GeneralPack.h"

#include "scripting/PackServices.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ScriptStackGuard.h"
#include "services/RandomNumberGenerator.h"

#include <cstdint>
#include <ctime>
#include <utility>

namespace bk {

namespace {

RandomNumberGenerator& generator()
{
    return requireService<RandomNumberGenerator>("random number generator");
}

/// A number from min to max. A range one below empty (max = min - 1) gives min without a draw, since
/// it would take a number modulo 0; ranges given the wrong way round otherwise draw between the two.
SQInteger drawInteger(SQInteger min, SQInteger max)
{
    if (max < min && static_cast<std::uint64_t>(min) - static_cast<std::uint64_t>(max) == 1u)
        return min;
    return static_cast<SQInteger>(generator().generateLong(static_cast<long>(min), static_cast<long>(max)));
}

} // namespace

SQInteger GeneralPack::random(HSQUIRRELVM v)
{
    if (ScriptArgs::getType(v, 2) == OT_INTEGER)
    {
        // a bound that cannot be read counts as 0
        SQInteger min = 0;
        SQInteger max = 0;
        ScriptArgs::get(v, 2, min);
        ScriptArgs::get(v, 3, max);
        sq_pushinteger(v, drawInteger(min, max));
        return 1;
    }
    float min = 0.0f;
    float max = 0.0f;
    ScriptArgs::get(v, 2, min);
    ScriptArgs::get(v, 3, max);
    sq_pushfloat(v, generator().generateFloat(min, max));
    return 1;
}

SQInteger GeneralPack::randomfrom(HSQUIRRELVM v)
{
    if (ScriptArgs::getType(v, 2) == OT_ARRAY)
    {
        const SQInteger size = sq_getsize(v, 2);
        if (size <= 0)
            return 0; // nothing to choose from
        const SQInteger index = drawInteger(0, size - 1);
        sq_pushinteger(v, index);
        if (SQ_FAILED(sq_rawget(v, 2)))
            sq_pushnull(v);
        return 1;
    }
    const SQInteger count = ScriptArgs::top(v) - 1;
    if (count <= 0)
        return 0;
    sq_push(v, 2 + drawInteger(0, count - 1));
    return 1;
}

SQInteger GeneralPack::randomOdds(HSQUIRRELVM v)
{
    float probability = 0.0f;
    if (!ScriptArgs::get(v, 2, probability))
        return ScriptArgs::fail(v, "value");
    sq_pushbool(v, generator().generateFloat(0.0f, 1.0f) <= probability ? SQTrue : SQFalse);
    return 1;
}

SQInteger GeneralPack::randomseed(HSQUIRRELVM v)
{
    auto& random = generator();
    if (ScriptArgs::top(v) < 2)
    {
        sq_pushinteger(v, static_cast<SQInteger>(random.getSeed()));
        return 1;
    }
    switch (ScriptArgs::getType(v, 2))
    {
    case OT_NULL:
        random.setSeed(static_cast<long>(std::time(nullptr)));
        return 0;
    case OT_INTEGER:
    {
        SQInteger seed = 0;
        ScriptArgs::get(v, 2, seed);
        random.setSeed(static_cast<long>(seed));
        return 0;
    }
    default:
        return ScriptArgs::fail(v, "seed");
    }
}

SQInteger GeneralPack::arrayShuffle(HSQUIRRELVM v)
{
    if (ScriptArgs::getType(v, 2) != OT_ARRAY)
        return sq_throwerror(v, "An array is expected");
    HSQOBJECT array;
    if (!ScriptArgs::getArray(v, 2, array))
        return sq_throwerror(v, "Failed to get array");
    for (SQInteger i = sq_getsize(v, 2) - 1; i >= 1; --i)
    {
        const SQInteger j = drawInteger(0, i);
        ScriptStackGuard guard(v);
        sq_pushinteger(v, i);
        sq_rawget(v, 2); // element i
        sq_pushinteger(v, j);
        sq_rawget(v, 2); // element j
        sq_pushinteger(v, i);
        sq_push(v, -2);
        sq_rawset(v, 2); // i = old j
        sq_pushinteger(v, j);
        sq_push(v, -3);
        sq_rawset(v, 2); // j = old i
    }
    sq_pushobject(v, array);
    return 1;
}

} // namespace bk
