/*
 * Implements the argument readers for natives. Numbers go through one helper that reads a position
 * past the stack as zero. The int, bool and duration readers build on the integer and real
 * readers. The string, table, array, closure and sound readers check the value's type before
 * asking the VM or the entity manager. fail turns a name into a raised script error whose result
 * the native returns.
 */
#include "scripting/ScriptArgs.h"

#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/Util.h"

#include <cstdint>
#include <string>

namespace bk {

namespace {

/// A number read by the VM's reader; 0 beyond the stack.
template <typename T>
bool readNumber(HSQUIRRELVM v, SQInteger index, T& value, SQRESULT (*read)(HSQUIRRELVM, SQInteger, T*))
{
    if (!ScriptArgs::isPassed(v, index))
    {
        // Beyond the stack the result is zero and success, not failure.
        value = T{};
        return true;
    }
    // Read into a local so that a failed read leaves the caller's value untouched.
    T result{};
    if (SQ_FAILED(read(v, index, &result)))
        return false;
    value = result;
    return true;
}

} // namespace

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, SQInteger& value)
{
    return readNumber(v, index, value, sq_getinteger);
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, int& value)
{
    SQInteger result = 0;
    if (!get(v, index, result))
        return false;
    // Going through unsigned types keeps the low 32 bits: 4294967301 reads as 5 and 4294967295 as
    // -1.
    value = static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(result)));
    return true;
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, float& value)
{
    return readNumber(v, index, value, sq_getfloat);
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, bool& value)
{
    SQInteger result = 0;
    if (!get(v, index, result))
        return false;
    // Reals are truncated first, so 0.5 gives false and -1.2 gives true.
    value = result != 0;
    return true;
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, const char*& value)
{
    // A position beyond the stack reads as null here and so fails.
    if (getType(v, index) != OT_STRING)
        return false;
    const SQChar* text = nullptr;
    if (SQ_FAILED(sq_getstring(v, index, &text)))
        return false;
    value = text;
    return true;
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, std::string& value)
{
    if (getType(v, index) != OT_STRING)
        return false;
    const SQChar* text = nullptr;
    SQInteger size = 0;
    if (SQ_FAILED(sq_getstringandsize(v, index, &text, &size)))
        return false;
    // The size is used, so zero bytes inside the string are kept, unlike with the const char*
    // reader.
    value.assign(text, static_cast<std::size_t>(size));
    return true;
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value)
{
    if (!isPassed(v, index))
    {
        sq_resetobject(&value);
        return true;
    }
    return SQ_SUCCEEDED(sq_getstackobj(v, index, &value));
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, bkf::TimeSpan& value)
{
    float seconds = 0.0f;
    if (!get(v, index, seconds))
        return false;
    // 0.25 seconds becomes 250 ms, and 0.0004 seconds rounds to 0.
    value = bkf::TimeSpan::interval(seconds, 1000);
    return true;
}

InterpolationMethod ScriptArgs::getInterpolation(HSQUIRRELVM v, SQInteger index)
{
    SQInteger interpolation = 0;
    // A value that is not a number falls back to 0, read as LINEAR.
    if (!get(v, index, interpolation))
        interpolation = 0;
    return toInterpolationMethod(interpolation);
}

bool ScriptArgs::getStrings(HSQUIRRELVM v, SQInteger index, std::vector<std::string>& values, SQInteger first)
{
    if (getType(v, index) != OT_ARRAY)
        return false;
    // Made absolute because getElement pushes values, which would shift a negative index: with top
    // 5, index -1 becomes 5.
    const SQInteger array = index < 0 ? sq_gettop(v) + index + 1 : index;
    const SQInteger count = sq_getsize(v, array);
    // A first at or past the size reads nothing and succeeds. Strings are appended to whatever
    // values already holds.
    for (SQInteger i = first; i < count; ++i)
    {
        std::string text;
        if (!getElement(v, array, i, text))
            return false;
        values.push_back(std::move(text));
    }
    return true;
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, bkf::QZPackValue& value)
{
    switch (getType(v, index))
    {
    case OT_STRING:
    {
        // like every script string crossing into stored values: up to its first zero byte
        const char* text = "";
        get(v, index, text);
        value = bkf::QZPackValue(text);
        return true;
    }
    case OT_INTEGER:
    case OT_BOOL:
    {
        int number = 0;
        get(v, index, number);
        value = bkf::QZPackValue(number);
        return true;
    }
    case OT_FLOAT:
    {
        float number = 0.0f;
        get(v, index, number);
        // Widened from float, so the stored double has only float precision: 0.1 is not stored as
        // the double 0.1.
        value = bkf::QZPackValue(static_cast<double>(number));
        return true;
    }
    default:
        value = bkf::QZPackValue();
        return false;
    }
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, SoundId*& value)
{
    value = nullptr;
    const auto* entities = Locator<EntityManager>::get();
    if (getType(v, index) != OT_TABLE || entities == nullptr)
        return false;
    // The id must be present and listed among the sound ids; the cast then rejects an entity of
    // another kind.
    const auto id = EntityManager::getScriptId(v, index);
    if (!id || !EntityManager::SoundIds.contains(*id))
        return false;
    value = dynamic_cast<SoundId*>(entities->getSoundFromId(static_cast<int>(*id)));
    return value != nullptr;
}

bool ScriptArgs::get(HSQUIRRELVM v, SQInteger index, std::shared_ptr<SoundDefinition>& value)
{
    value.reset();
    const auto* entities = Locator<EntityManager>::get();
    if (getType(v, index) != OT_TABLE || entities == nullptr)
        return false;
    value = entities->getSoundDefinition(v, index);
    return value != nullptr;
}

bool ScriptArgs::getTable(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value)
{
    if (getType(v, index) != OT_TABLE)
        return false;
    return SQ_SUCCEEDED(sq_getstackobj(v, index, &value));
}

bool ScriptArgs::getArray(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value)
{
    if (getType(v, index) != OT_ARRAY)
        return false;
    return SQ_SUCCEEDED(sq_getstackobj(v, index, &value));
}

bool ScriptArgs::getClosure(HSQUIRRELVM v, SQInteger index, HSQOBJECT& value)
{
    if (getType(v, index) != OT_CLOSURE)
        return false;
    return SQ_SUCCEEDED(sq_getstackobj(v, index, &value));
}

SQInteger ScriptArgs::fail(HSQUIRRELVM v, const char* what)
{
    // fail(v, "room") raises "failed to get room"; the negative result makes the VM treat the call
    // as an error.
    const std::string text = std::string("failed to get ") + what;
    return sq_throwerror(v, text.c_str());
}

} // namespace bk
