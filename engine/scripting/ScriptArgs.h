#pragma once

#include "services/InterpolationMethod.h"

#include <bkf/QZPackValue.h>
#include <bkf/TimeSpan.h>

#include <squirrel.h>

#include <memory>
#include <string>
#include <vector>

namespace bk {

class Actor;
class Entity;
class Object;
class Room;
class SoundDefinition;
class SoundId;

/// The one home of argument reading for script natives and the value bridge.
///
/// Stack value 1 is the caller's `this`; the script's arguments start at 2. A position beyond the
/// values on the stack reads as null (never as whatever an earlier call left in that slot), so an
/// omitted number reads as 0. Numbers are read leniently: integers, reals, null and bools are
/// numbers (null and false read as 0, true as 1, reals read as integers are truncated toward zero);
/// strings, tables, arrays, closures and other objects are not. Every reader returns whether the
/// value had the kind asked for; on failure the output is left as it was unless said otherwise.
class ScriptArgs
{
public:
    /// Number of values on the stack, `this` included: a call with two arguments has top 3.
    static SQInteger top(HSQUIRRELVM v) { return sq_gettop(v); }

    /// Whether the (positive or negative) index names a value on the stack.
    static bool isPassed(HSQUIRRELVM v, SQInteger index)
    {
        const SQInteger count = sq_gettop(v);
        return index > 0 ? index <= count : index < 0 && -index <= count;
    }

    /// The value's type; null beyond the stack.
    static SQObjectType getType(HSQUIRRELVM v, SQInteger index)
    {
        return isPassed(v, index) ? sq_gettype(v, index) : OT_NULL;
    }
    static bool isNull(HSQUIRRELVM v, SQInteger index) { return getType(v, index) == OT_NULL; }

    /// A number as an integer.
    static bool get(HSQUIRRELVM v, SQInteger index, SQInteger& value);
    /// A number as an integer, keeping the low 32 bits.
    static bool get(HSQUIRRELVM v, SQInteger index, int& value);
    /// A number as a real.
    static bool get(HSQUIRRELVM v, SQInteger index, float& value);
    /// A number as a flag: true when it is not zero.
    static bool get(HSQUIRRELVM v, SQInteger index, bool& value);
    /// Any value as the VM's conditions see it: false for null, false, 0 and 0.0 (and beyond the stack),
    /// true for everything else.
    static bool isTrue(HSQUIRRELVM v, SQInteger index)
    {
        SQBool result = SQFalse;
        if (isPassed(v, index))
            sq_tobool(v, index, &result);
        return result == SQTrue;
    }
    /// A string (only a string); the characters stay owned by the VM while the value is on the stack.
    static bool get(HSQUIRRELVM v, SQInteger index, const char*& value);
    /// A string, copied.
    static bool get(HSQUIRRELVM v, SQInteger index, std::string& value);
    /// Any value (null beyond the stack); always succeeds. No reference is taken.
    static bool get(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value);
    /// A number of seconds as a duration of whole milliseconds, halves away from zero. A NaN or a
    /// duration beyond the time span's range throws (the native adapter makes it a script error).
    static bool get(HSQUIRRELVM v, SQInteger index, bkf::TimeSpan& value);

    /// Engine objects: a script table whose own "_id" names an object of that kind (through the
    /// entity manager's lookups). False, and a null output, for anything else.
    static bool get(HSQUIRRELVM v, SQInteger index, Entity*& value);
    static bool get(HSQUIRRELVM v, SQInteger index, Actor*& value);
    static bool get(HSQUIRRELVM v, SQInteger index, Object*& value);
    static bool get(HSQUIRRELVM v, SQInteger index, Room*& value);
    /// A started sound that still holds its slot (not a sound definition).
    static bool get(HSQUIRRELVM v, SQInteger index, SoundId*& value);
    /// A sound definition of the sound manager.
    static bool get(HSQUIRRELVM v, SQInteger index, std::shared_ptr<SoundDefinition>& value);

    /// A plain value as a stored value (preferences): a string (up to its first zero byte), an integer (its low 32 bits), a bool
    /// (the integer 0 or 1) or a real (a double). Any other kind gives false and a null output.
    static bool get(HSQUIRRELVM v, SQInteger index, bkf::QZPackValue& value);

    /// An interpolation argument (LINEAR, EASE_IN... with LOOPING and SWING) as an interpolation method;
    /// a missing value or one that is not a number counts as LINEAR. Never fails.
    static InterpolationMethod getInterpolation(HSQUIRRELVM v, SQInteger index);
    /// The elements of an array from position `first` on, each of which must be a string. False for a
    /// value that is no array or an element that is no string; the output then holds what was read.
    static bool getStrings(HSQUIRRELVM v, SQInteger index, std::vector<std::string>& values, SQInteger first = 0);

    /// A table (no reference taken).
    static bool getTable(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value);
    /// An array (no reference taken).
    static bool getArray(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value);
    /// A script closure (not a native one; no reference taken).
    static bool getClosure(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value);

    /// The slot `key` of the table at `index`, found with the ordinary lookup (delegates included) and
    /// read as `get` reads an argument; false when there is no table, no such slot or a value of
    /// another kind. The stack is left as it was.
    template <typename T>
    static bool getField(HSQUIRRELVM v, SQInteger index, const char* key, T& value)
    {
        if (getType(v, index) != OT_TABLE)
            return false;
        const SQInteger table = index < 0 ? sq_gettop(v) + index + 1 : index;
        sq_pushstring(v, key, -1);
        if (SQ_FAILED(sq_get(v, table))) // pops the key
            return false;
        const bool read = get(v, -1, value);
        sq_pop(v, 1);
        return read;
    }

    /// The element at `position` of the array at `index`, read as `get` reads an argument; false when there
    /// is no array, no such element or a value of another kind. The stack is left as it was.
    template <typename T>
    static bool getElement(HSQUIRRELVM v, SQInteger index, SQInteger position, T& value)
    {
        if (getType(v, index) != OT_ARRAY)
            return false;
        const SQInteger array = index < 0 ? sq_gettop(v) + index + 1 : index;
        sq_pushinteger(v, position);
        if (SQ_FAILED(sq_rawget(v, array))) // pops the position
            return false;
        const bool read = get(v, -1, value);
        sq_pop(v, 1);
        return read;
    }

    /// Raises the script error "failed to get " + what; a native returns the result.
    static SQInteger fail(HSQUIRRELVM v, const char* what);
};

} // namespace bk
