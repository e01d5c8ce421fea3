/*
 * Reads and writes single slots of script tables on the main VM. Every access goes through
 * pushSlot or setSlot: each pushes the table, pushes the key through ScriptKeyCache, then gets the
 * value (raw or through delegates) or stores one with sq_newslot. A ScriptStackGuard in each
 * caller trims the stack back afterwards. Handles that are read are not referenced, while newTable
 * and clone add one reference that the caller must release.
 */
#include "world/ScriptTable.h"

#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStackGuard.h"
#include "world/ScriptKeyCache.h"

namespace bk {

namespace {

/// Pushes the slot's value; false (stack unchanged) when the table has none or is no table.
bool pushSlot(HSQUIRRELVM vm, const HSQOBJECT& table, const char* key, bool raw)
{
    // On success the table stays under the value, two entries above the start, so every caller
    // holds a ScriptStackGuard to drop both.
    if (!vm || sq_type(table) != OT_TABLE)
        return false;
    sq_pushobject(vm, table);
    ScriptKeyCache::push(vm, key);
    // A failed get has already removed the key, so popping one entry removes the table and leaves
    // the stack as it was.
    if (SQ_FAILED(raw ? sq_rawget(vm, -2) : sq_get(vm, -2))) {
        sq_pop(vm, 1);
        return false;
    }
    return true;
}

template <typename Push>
void setSlot(const HSQOBJECT& table, const char* key, Push push)
{
    HSQUIRRELVM vm = ScriptTable::vm();
    if (!vm || sq_type(table) != OT_TABLE)
        return;
    // Table at -3, key at -2, value at -1 once push has run; sq_newslot consumes key and value,
    // and the guard then removes the table.
    ScriptStackGuard guard(vm);
    sq_pushobject(vm, table);
    ScriptKeyCache::push(vm, key);
    push(vm);
    sq_newslot(vm, -3, SQFalse);
}

} // namespace

HSQUIRRELVM ScriptTable::vm()
{
    return ScriptEngine::m_vm;
}

bool ScriptTable::isDefinedRaw(const HSQOBJECT& table, const char* key)
{
    // Unlike hasRaw, a slot that exists but holds null counts as undefined here.
    return sq_type(getRaw(table, key)) != OT_NULL;
}

bool ScriptTable::hasRaw(const HSQOBJECT& table, const char* key)
{
    HSQUIRRELVM v = vm();
    if (!v)
        return false;
    ScriptStackGuard guard(v);
    // True for any own slot that exists, including one holding null.
    return pushSlot(v, table, key, true);
}

std::optional<int> ScriptTable::getRawInt(const HSQOBJECT& table, const char* key)
{
    HSQUIRRELVM v = vm();
    if (!v)
        return std::nullopt;
    ScriptStackGuard guard(v);
    SQInteger value = 0;
    // A slot of another kind, such as a string, fails the conversion and reads as nothing, the
    // same as a missing slot.
    if (!pushSlot(v, table, key, true) || SQ_FAILED(sq_getinteger(v, -1, &value)))
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> ScriptTable::getRawFloat(const HSQOBJECT& table, const char* key)
{
    HSQUIRRELVM v = vm();
    if (!v)
        return std::nullopt;
    ScriptStackGuard guard(v);
    SQFloat value = 0;
    if (!pushSlot(v, table, key, true) || SQ_FAILED(sq_getfloat(v, -1, &value)))
        return std::nullopt;
    return static_cast<float>(value);
}

namespace {

std::optional<std::string> getStringSlot(const HSQOBJECT& table, const char* key, bool raw)
{
    HSQUIRRELVM v = ScriptTable::vm();
    if (!v)
        return std::nullopt;
    ScriptStackGuard guard(v);
    if (!pushSlot(v, table, key, raw))
        return std::nullopt;
    // A null slot reads as the empty string, not as nothing, so a caller cannot tell it from a
    // slot holding "".
    if (sq_gettype(v, -1) == OT_NULL)
        return std::string();
    const SQChar* text = nullptr;
    SQInteger size = 0;
    // Any other kind, such as an integer 5, reads as nothing and is not converted to text.
    if (SQ_FAILED(sq_getstringandsize(v, -1, &text, &size)))
        return std::nullopt;
    return std::string(text, static_cast<std::size_t>(size));
}

} // namespace

std::optional<std::string> ScriptTable::getRawString(const HSQOBJECT& table, const char* key)
{
    return getStringSlot(table, key, true);
}

std::optional<std::string> ScriptTable::getString(const HSQOBJECT& table, const char* key)
{
    return getStringSlot(table, key, false);
}

HSQOBJECT ScriptTable::getRaw(const HSQOBJECT& table, const char* key)
{
    HSQOBJECT result;
    sq_resetobject(&result);
    HSQUIRRELVM v = vm();
    if (!v)
        return result;
    ScriptStackGuard guard(v);
    // Only the handle is copied, with no reference taken, so it stays valid only while the table
    // or something else keeps the value alive.
    if (pushSlot(v, table, key, true))
        sq_getstackobj(v, -1, &result);
    return result;
}

std::optional<int> ScriptTable::getInt(const HSQOBJECT& table, const char* key)
{
    HSQUIRRELVM v = vm();
    if (!v)
        return std::nullopt;
    ScriptStackGuard guard(v);
    SQInteger value = 0;
    if (!pushSlot(v, table, key, false) || SQ_FAILED(sq_getinteger(v, -1, &value)))
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> ScriptTable::getBool(const HSQOBJECT& table, const char* key)
{
    HSQUIRRELVM v = vm();
    if (!v)
        return std::nullopt;
    ScriptStackGuard guard(v);
    if (!pushSlot(v, table, key, false))
        return std::nullopt;
    // Numbers count as true when non-zero: 2 and 0.5 give true, 0 and 0.0 give false, and a string
    // or table gives nothing.
    switch (sq_gettype(v, -1)) {
    case OT_BOOL: {
        SQBool value = SQFalse;
        sq_getbool(v, -1, &value);
        return value != SQFalse;
    }
    case OT_INTEGER: {
        SQInteger value = 0;
        sq_getinteger(v, -1, &value);
        return value != 0;
    }
    case OT_FLOAT: {
        SQFloat value = 0;
        sq_getfloat(v, -1, &value);
        return value != 0;
    }
    default:
        return std::nullopt;
    }
}

std::vector<std::pair<std::string, HSQOBJECT>> ScriptTable::getSlots(const HSQOBJECT& table)
{
    std::vector<std::pair<std::string, HSQOBJECT>> slots;
    HSQUIRRELVM v = vm();
    if (!v || sq_type(table) != OT_TABLE)
        return slots;
    ScriptStackGuard guard(v);
    sq_pushobject(v, table);
    sq_pushnull(v);
    // sq_next starts from the null iterator pushed above and, on each step, pushes the key and the
    // value above the iterator.
    while (SQ_SUCCEEDED(sq_next(v, -2))) {
        const SQChar* key = nullptr;
        SQInteger size = 0;
        // Keys that are not strings, such as integer keys, are skipped.
        if (sq_gettype(v, -2) == OT_STRING && SQ_SUCCEEDED(sq_getstringandsize(v, -2, &key, &size))) {
            HSQOBJECT value;
            sq_getstackobj(v, -1, &value);
            slots.emplace_back(std::string(key, static_cast<std::size_t>(size)), value);
        }
        // Popping key and value leaves the iterator on top for the next sq_next.
        sq_pop(v, 2);
    }
    return slots;
}

void ScriptTable::setInt(const HSQOBJECT& table, const char* key, int value)
{
    setSlot(table, key, [value](HSQUIRRELVM v) { sq_pushinteger(v, value); });
}

void ScriptTable::setBool(const HSQOBJECT& table, const char* key, bool value)
{
    setSlot(table, key, [value](HSQUIRRELVM v) { sq_pushbool(v, value ? SQTrue : SQFalse); });
}

void ScriptTable::setFloat(const HSQOBJECT& table, const char* key, float value)
{
    setSlot(table, key, [value](HSQUIRRELVM v) { sq_pushfloat(v, value); });
}

void ScriptTable::setString(const HSQOBJECT& table, const char* key, const std::string& value)
{
    setSlot(table, key, [&value](HSQUIRRELVM v) {
        sq_pushstring(v, value.c_str(), static_cast<SQInteger>(value.size()));
    });
}

void ScriptTable::setObject(const HSQOBJECT& table, const char* key, const HSQOBJECT& value)
{
    setSlot(table, key, [&value](HSQUIRRELVM v) { sq_pushobject(v, value); });
}

void ScriptTable::setNull(const HSQOBJECT& table, const char* key)
{
    setSlot(table, key, [](HSQUIRRELVM v) { sq_pushnull(v); });
}

void ScriptTable::setDelegate(const HSQOBJECT& table, const HSQOBJECT& delegate)
{
    HSQUIRRELVM v = vm();
    if (!v || sq_type(table) != OT_TABLE)
        return;
    ScriptStackGuard guard(v);
    sq_pushobject(v, table);
    sq_pushobject(v, delegate);
    sq_setdelegate(v, -2);
}

HSQOBJECT ScriptTable::clone(const HSQOBJECT& table)
{
    HSQOBJECT copy;
    sq_resetobject(&copy);
    HSQUIRRELVM v = vm();
    if (!v || sq_type(table) != OT_TABLE)
        return copy;
    ScriptStackGuard guard(v);
    sq_pushobject(v, table);
    // On failure nothing more is pushed, and the null handle is returned.
    if (SQ_FAILED(sq_clone(v, -1)))
        return copy;
    sq_getstackobj(v, -1, &copy);
    // The reference keeps the copy alive after the guard pops it from the stack; the caller owns
    // that reference.
    sq_addref(v, &copy);
    return copy;
}

HSQOBJECT ScriptTable::newTable()
{
    HSQOBJECT table;
    sq_resetobject(&table);
    HSQUIRRELVM v = vm();
    if (!v)
        return table;
    ScriptStackGuard guard(v);
    sq_newtable(v);
    sq_getstackobj(v, -1, &table);
    // Without this reference the new table would be freed when the guard pops it.
    sq_addref(v, &table);
    return table;
}

void ScriptTable::addRef(HSQOBJECT& object)
{
    // A null handle holds no reference to take or drop, so it is skipped.
    if (HSQUIRRELVM v = vm(); v && sq_type(object) != OT_NULL)
        sq_addref(v, &object);
}

void ScriptTable::release(HSQOBJECT& object)
{
    if (HSQUIRRELVM v = vm(); v && sq_type(object) != OT_NULL)
        sq_release(v, &object);
}

} // namespace bk
