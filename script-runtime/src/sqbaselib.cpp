// The base library (global functions and constants of every runtime) and the default delegates:
// the built-in methods of tables, arrays, strings, numbers, closures, generators, threads, classes,
// instances and weak references.
#include "sqpcheader.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstdregister.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Minimum stack of a coroutine: the VM's overhead per frame plus the function and its `this`.
constexpr SQInteger kMinThreadStack = MIN_STACK_OVERHEAD + 2;

inline SQObjectPtr& slot(HSQUIRRELVM v, SQInteger idx) { return stack_get(v, idx); }

// True when the VM's last error is a string.
bool lastErrorIsString(HSQUIRRELVM v)
{
    // Pushes the last error so its type can be read, then pops it, leaving the stack as it was on
    // entry.
    sq_getlasterror(v);
    const bool isString = sq_gettype(v, -1) == OT_STRING;
    sq_pop(v, 1);
    return isString;
}

// Makes the last error of `from` the last error of `to`.
void copyLastError(HSQUIRRELVM to, HSQUIRRELVM from)
{
    // The error travels as a stack value: it is pushed on `from`, copied onto `to`, popped from
    // `from`, and then sq_throwobject pops it from `to` and makes it the error there. Both stacks
    // end balanced.
    sq_getlasterror(from);
    sq_move(to, from, -1);
    sq_pop(from, 1);
    sq_throwobject(to);
}

// ---- base functions -----------------------------------------------------------------------------

SQInteger base_dummy(HSQUIRRELVM) { return 0; }

SQInteger base_collectgarbage(HSQUIRRELVM v)
{
    // Returns the count that sq_collectgarbage answers as the script's result.
    sq_pushinteger(v, sq_collectgarbage(v));
    return 1;
}

SQInteger base_resurectureachable(HSQUIRRELVM v)
{
    sq_resurrectunreachable(v);
    return 1;
}

SQInteger base_getroottable(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    return 1;
}

SQInteger base_getconsttable(HSQUIRRELVM v)
{
    sq_pushconsttable(v);
    return 1;
}

SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
    // The handler is the single argument at slot 2, which is also the top, because the
    // registration asks for exactly two values.
    sq_seterrorhandler(v);
    return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v)
{
    sq_setdebughook(v);
    return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
    SQBool b = SQFalse;
    // Uses sq_tobool, so any value works as the flag and follows the VM's truthiness rather than
    // needing a bool.
    sq_tobool(v, 2, &b);
    sq_enabledebuginfo(v, b);
    return 0;
}

// Pushes the information table of call-stack level `level`; returns 0 (nothing pushed) when the level
// does not exist.
SQInteger getCallStackInfos(HSQUIRRELVM v, SQInteger level)
{
    // A level past the bottom of the stack fails here, and the script then gets null because
    // nothing was pushed.
    SQStackInfos si;
    if (SQ_FAILED(sq_stackinfos(v, level, &si))) return 0;
    const SQChar* fn = si.funcname ? si.funcname : "unknown";
    const SQChar* src = si.source ? si.source : "unknown";
    // While each field is added, the result table sits at -3, under the pushed key and value that
    // sq_newslot pops.
    sq_newtable(v);
    sq_pushstring(v, "func", -1);
    sq_pushstring(v, fn, -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "src", -1);
    sq_pushstring(v, src, -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "line", -1);
    sq_pushinteger(v, si.line);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "locals", -1);
    sq_newtable(v);
    const SQChar* name = nullptr;
    // sq_getlocal pushes the value of local number seq and returns its name, or null when there
    // are no more locals, which ends the loop.
    for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, static_cast<SQUnsignedInteger>(level), seq)); ++seq) {
        sq_pushstring(v, name, -1);
        // The stack now holds the locals table, the value and the name. The value is pushed again
        // above the name, so the locals table is at -4 for sq_newslot. The original value copy is
        // popped afterwards.
        sq_push(v, -2);
        sq_newslot(v, -4, SQFalse);
        sq_pop(v, 1);
    }
    sq_newslot(v, -3, SQFalse);
    return 1;
}

SQInteger base_getstackinfos(HSQUIRRELVM v)
{
    SQInteger level = 0;
    // The level is the top value. The ".n" check allows a float, which sq_getinteger truncates.
    sq_getinteger(v, -1, &level);
    return getCallStackInfos(v, level);
}

SQInteger base_setroottable(HSQUIRRELVM v)
{
    // The old root is pushed first, so it is still there after sq_setroottable pops the new one
    // (the argument at slot 2). It becomes the result.
    sq_pushroottable(v);
    sq_push(v, 2);
    if (SQ_FAILED(sq_setroottable(v))) return SQ_ERROR;
    return 1; // the previous root table
}

SQInteger base_setconsttable(HSQUIRRELVM v)
{
    // Works like base_setroottable: the old constant table stays under the new one and is
    // returned.
    sq_pushconsttable(v);
    sq_push(v, 2);
    if (SQ_FAILED(sq_setconsttable(v))) return SQ_ERROR;
    return 1; // the previous constant table
}

SQInteger base_assert(HSQUIRRELVM v)
{
    SQBool b = SQFalse;
    sq_tobool(v, 2, &b);
    if (b) return 0;
    // The optional message can be any value. It is stringified with sq_tostring and read from the
    // top. If that fails, the generic message is used.
    if (sq_gettop(v) > 2 && SQ_SUCCEEDED(sq_tostring(v, 3))) {
        const SQChar* str = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &str))) return sq_throwerror(v, str);
    }
    return sq_throwerror(v, "assertion failed");
}

SQInteger printWith(HSQUIRRELVM v, SQPRINTFUNCTION pf)
{
    const SQChar* str = nullptr;
    // The argument is stringified first, so any value prints. It is passed through "%s" so that
    // '%' characters in it are not treated as format directives. With no print function set,
    // nothing is printed, but the call still succeeds.
    if (SQ_SUCCEEDED(sq_tostring(v, 2)) && SQ_SUCCEEDED(sq_getstring(v, -1, &str))) {
        if (pf) pf(v, "%s", str);
        return 0;
    }
    return SQ_ERROR;
}

SQInteger base_print(HSQUIRRELVM v) { return printWith(v, sq_getprintfunc(v)); }
SQInteger base_error(HSQUIRRELVM v) { return printWith(v, sq_geterrorfunc(v)); }

SQInteger base_compilestring(HSQUIRRELVM v)
{
    const SQChar* src = nullptr;
    const SQChar* name = "unnamedbuffer";
    SQInteger size = 0;
    // The size is taken from the string object and passed on, so the compiler gets the whole
    // buffer instead of stopping at a terminator.
    sq_getstringandsize(v, 2, &src, &size);
    if (sq_gettop(v) > 2) sq_getstring(v, 3, &name);
    // The last argument (raise error) is SQFalse, so a compile error fails without calling the
    // error handler. On success the compiled closure is on top and is returned.
    if (SQ_SUCCEEDED(sq_compilebuffer(v, src, size, name, SQFalse))) return 1;
    return SQ_ERROR;
}

SQInteger base_newthread(HSQUIRRELVM v)
{
    SQObjectPtr& func = slot(v, 2);
    // Example for a script closure: a prototype with _stacksize 10 gives (10 << 1) + 2 = 22 slots,
    // unless that is below the minimum.
    SQInteger stksize = kMinThreadStack;
    if (sq_type(func) == OT_CLOSURE) {
        // a native closure has no prototype to size the stack from: it gets the minimum
        stksize = (_closure(func)->_function->_stacksize << 1) + 2;
        if (stksize < kMinThreadStack) stksize = kMinThreadStack;
    }
    // sq_newthread pushes the new thread, so the function that was at slot 2 is now at -2. sq_move
    // copies it onto the new thread's stack, where it waits for thread_call.
    HSQUIRRELVM newv = sq_newthread(v, stksize);
    sq_move(newv, v, -2);
    return 1;
}

SQInteger base_suspend(HSQUIRRELVM v) { return sq_suspendvm(v); }

SQInteger base_array(HSQUIRRELVM v)
{
    SQInteger size = 0;
    // The ".n" check allows a float size, which is truncated here. The negative check comes before
    // any allocation.
    sq_getinteger(v, 2, &size);
    if (size < 0) return sq_throwerror(v, "resizing to negative length");
    if (sq_gettop(v) > 2) {
        // The fill value is copied before sq_newarray pushes, because the push can move the stack
        // that the slot reference points into. Each of the size elements then receives this value
        // through Resize.
        SQObjectPtr fill = slot(v, 3);
        sq_newarray(v, 0);
        _array(slot(v, -1))->Resize(size, fill);
    } else {
        // Without a fill value, every element starts as null.
        sq_newarray(v, size);
    }
    return 1;
}

SQInteger base_type(HSQUIRRELVM v)
{
    // Answers the VM's name for the argument's type, for any value.
    sq_pushstring(v, IdType2Name(sq_gettype(v, 2)), -1);
    return 1;
}

SQInteger base_callee(HSQUIRRELVM v)
{
    // Pushes the closure that is running this call.
    if (SQ_FAILED(sq_getcallee(v))) return SQ_ERROR;
    return 1;
}

// Each entry gives the script name, the native function, the parameter check and a type mask. A
// positive check is the exact count of values including `this`, a negative one is the minimum
// count, and 0 means no check. In the mask, '.' is any type, 'n' a number, 's' a string and 'c' a
// closure, one character per position starting with `this`.
const SQRegFunction base_funcs[] = {
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"assert", base_assert, -2, nullptr},
    {"print", base_print, 2, nullptr},
    {"error", base_error, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"array", base_array, -2, ".n"},
    {"type", base_type, 2, nullptr},
    {"callee", base_callee, 0, nullptr},
    {"dummy", base_dummy, 0, nullptr},
    {"collectgarbage", base_collectgarbage, 0, nullptr},
    {"resurrectunreachable", base_resurectureachable, 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- shared delegate methods --------------------------------------------------------------------

SQInteger default_delegate_len(HSQUIRRELVM v)
{
    // Slot 1 is the receiver. Its size comes from sq_getsize for whatever container type the
    // delegate serves.
    sq_pushinteger(v, sq_getsize(v, 1));
    return 1;
}

// Parses a number: a float text (with '.', or 'e'/'E' below base 14) by strtod, else an integer by
// strtoll in the base. False when nothing could be converted.
bool str2num(const SQChar* s, SQObjectPtr& res, SQInteger base)
{
    // From base 14 upward, 'e' is treated as a possible digit and not as an exponent. Example:
    // "1e" in base 16 is read by strtoll as 30, while "1e5" in base 10 has an exponent and becomes
    // the float 100000.0.
    const bool eIsDigit = base > 13;
    bool isfloat = false;
    // A '.' anywhere chooses strtod whatever the base, so "ff.8" in base 16 goes to strtod,
    // converts nothing, and fails.
    for (const SQChar* e = s; *e; ++e) {
        if (*e == '.' || (!eIsDigit && (*e == 'E' || *e == 'e'))) {
            isfloat = true;
            break;
        }
    }
    SQChar* end = nullptr;
    if (isfloat) {
        const SQFloat r = static_cast<SQFloat>(std::strtod(s, &end));
        // Only a conversion of zero characters fails. Trailing text is ignored, so "12abc" gives
        // 12 and "3.5kg" gives 3.5.
        if (s == end) return false;
        res = r;
    } else {
        // Base 0 passes this check and lets strtoll detect a "0x" or leading-zero prefix. Negative
        // bases, base 1 and bases above 36 are refused before strtoll sees them.
        if (base < 0 || base == 1 || base > 36) return false;
        const SQInteger r = static_cast<SQInteger>(std::strtoll(s, &end, static_cast<int>(base)));
        if (s == end) return false;
        res = r;
    }
    return true;
}

SQInteger default_delegate_tofloat(HSQUIRRELVM v)
{
    SQObjectPtr& o = slot(v, 1);
    switch (sq_type(o)) {
    case OT_STRING: {
        SQObjectPtr res;
        // Strings are always parsed in base 10, and an integer text is widened afterwards: "12"
        // gives 12.0.
        if (!str2num(_stringval(o), res, 10)) return sq_throwerror(v, "cannot convert the string");
        sq_pushfloat(v, tofloat(res));
        return 1;
    }
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
        // A bool converts to 0.0 or 1.0 through tofloat.
        sq_pushfloat(v, tofloat(o));
        return 1;
    default:
        sq_pushnull(v);
        return 1;
    }
}

SQInteger default_delegate_tointeger(HSQUIRRELVM v)
{
    SQObjectPtr& o = slot(v, 1);
    SQInteger base = 10;
    // The optional base applies only to strings. The number delegate registers this function with
    // a check of exactly 1, so it never receives a base.
    if (sq_gettop(v) > 1) sq_getinteger(v, 2, &base);
    switch (sq_type(o)) {
    case OT_STRING: {
        SQObjectPtr res;
        if (!str2num(_stringval(o), res, base)) return sq_throwerror(v, "cannot convert the string");
        // A float text is truncated toward zero: "3.7".tointeger() gives 3, and "ff".tointeger(16)
        // gives 255.
        sq_pushinteger(v, tointeger(res));
        return 1;
    }
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
        sq_pushinteger(v, tointeger(o));
        return 1;
    default:
        sq_pushnull(v);
        return 1;
    }
}

SQInteger default_delegate_tostring(HSQUIRRELVM v)
{
    // sq_tostring pushes the string form of the receiver, which becomes the result.
    if (SQ_FAILED(sq_tostring(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger obj_delegate_weakref(HSQUIRRELVM v)
{
    sq_weakref(v, 1);
    return 1;
}

SQInteger obj_clear(HSQUIRRELVM v)
{
    // The receiver is the only value, so it is at -1. After clearing, the top value, the receiver,
    // is what gets returned.
    return SQ_SUCCEEDED(sq_clear(v, -1)) ? 1 : SQ_ERROR;
}

SQInteger number_delegate_tochar(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sq_getinteger(v, 1, &i);
    // Only the value cast to SQChar is kept: 65 gives "A". The length of 1 is given explicitly, so
    // no terminator is needed.
    const SQChar c = static_cast<SQChar>(i);
    sq_pushstring(v, &c, 1);
    return 1;
}

// ---- table ------------------------------------------------------------------------------------

SQInteger table_rawdelete(HSQUIRRELVM v)
{
    // Slot 1 is the table and the key is above it. The pushval flag makes the removed value the
    // result.
    if (SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue))) return SQ_ERROR;
    return 1;
}

SQInteger container_rawexists(HSQUIRRELVM v)
{
    // Receiver at -2, key at -1. A successful lookup leaves the value on the stack, but the bool
    // pushed above it is what gets returned.
    sq_pushbool(v, SQ_SUCCEEDED(sq_rawget(v, -2)) ? SQTrue : SQFalse);
    return 1;
}

SQInteger container_rawset(HSQUIRRELVM v)
{
    // Receiver at -3, key at -2, value at -1. sq_rawset consumes the key and value, so the
    // returned top is the receiver, which allows chaining.
    return SQ_SUCCEEDED(sq_rawset(v, -3)) ? 1 : SQ_ERROR;
}

SQInteger container_rawget(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_rawget(v, -2)) ? 1 : SQ_ERROR;
}

// A raw lookup that answers the integer 0 for a missing key instead of raising.
SQInteger container_rawsafeget(HSQUIRRELVM v)
{
    // Only success keeps the looked-up value. Any failure of sq_rawget answers 0, so a stored 0
    // and a missing key look the same to the script.
    if (SQ_SUCCEEDED(sq_rawget(v, -2))) return 1;
    sq_pushinteger(v, 0);
    return 1;
}

SQInteger table_setdelegate(HSQUIRRELVM v)
{
    // The receiver is at -2 and the new delegate at -1 (a table, or null per ".t|o"). Once the
    // delegate is consumed, the receiver is on top and is returned.
    if (SQ_FAILED(sq_setdelegate(v, -2))) return SQ_ERROR;
    return 1; // the receiver
}

SQInteger table_getdelegate(HSQUIRRELVM v)
{
    // Pushes the receiver's delegate, which becomes the result.
    return SQ_SUCCEEDED(sq_getdelegate(v, -1)) ? 1 : SQ_ERROR;
}

SQInteger table_filter(HSQUIRRELVM v)
{
    sq_newtable(v);  // 3: the result
    sq_pushnull(v);  // 4: the iterator
    // sq_next pushes the key and value at slots 5 and 6 and advances the iterator at slot 4 in
    // place. The loop ends when there are no entries left.
    while (SQ_SUCCEEDED(sq_next(v, 1))) { // 5: key, 6: value
        // The callback at slot 2 is pushed, then the table as `this`, then the key and value. That
        // makes three parameters for sq_call.
        sq_push(v, 2);
        sq_push(v, 1);
        sq_push(v, 5);
        sq_push(v, 6);
        if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) return SQ_ERROR;
        SQBool keep = SQFalse;
        sq_tobool(v, -1, &keep);
        // sq_call leaves the function and its result on the stack. Both have to go so that slots 5
        // and 6 are on top again before the entry is copied into the result table at slot 3.
        sq_pop(v, 2); // result and function
        if (keep) {
            sq_push(v, 5);
            sq_push(v, 6);
            sq_newslot(v, 3, SQFalse);
        }
        // Popping the key and value puts the iterator back on top, where the next sq_next expects
        // it.
        sq_pop(v, 2); // key and value
    }
    // With the iterator gone, the result table at slot 3 is the top and is returned. An error
    // inside the callback returns early with the stack unbalanced, which the failed call discards.
    sq_pop(v, 1); // the iterator
    return 1;
}

// ---- array --------------------------------------------------------------------------------------

SQInteger array_append(HSQUIRRELVM v)
{
    // The value above the receiver is consumed and appended. The receiver is returned.
    return SQ_SUCCEEDED(sq_arrayappend(v, 1)) ? 1 : SQ_ERROR;
}

SQInteger array_extend(HSQUIRRELVM v)
{
    // Every element of the argument array is appended to the receiver. The pop then leaves the
    // receiver on top as the result.
    _array(slot(v, 1))->Extend(_array(slot(v, 2)));
    sq_pop(v, 1);
    return 1;
}

SQInteger array_reverse(HSQUIRRELVM v)
{
    // Reverses in place. The receiver is the only value, so it is at -1, and it is returned.
    return SQ_SUCCEEDED(sq_arrayreverse(v, -1)) ? 1 : SQ_ERROR;
}

SQInteger array_pop(HSQUIRRELVM v)
{
    // The pushval flag pushes the removed last element as the result. An empty array makes this
    // fail.
    return SQ_SUCCEEDED(sq_arraypop(v, 1, SQTrue)) ? 1 : SQ_ERROR;
}

SQInteger array_top(HSQUIRRELVM v)
{
    SQArray* a = _array(slot(v, 1));
    SQObjectPtr val;
    // On an empty array the index is Size() - 1 = -1, which Get refuses, and that produces the
    // error.
    if (!a->Get(a->Size() - 1, val)) return sq_throwerror(v, "top() on a empty array");
    v->Push(val);
    return 1;
}

SQInteger array_insert(HSQUIRRELVM v)
{
    // The value is copied out of the stack before Insert, and the index is truncated from any
    // number. When Insert refuses the index, the error is raised and the array is left unchanged.
    SQObjectPtr val = slot(v, 3);
    if (!_array(slot(v, 1))->Insert(tointeger(slot(v, 2)), val)) return sq_throwerror(v, "index out of range");
    // Popping the index and value leaves the receiver as the result.
    sq_pop(v, 2);
    return 1;
}

SQInteger array_remove(HSQUIRRELVM v)
{
    SQArray* a = _array(slot(v, 1));
    const SQInteger idx = tointeger(slot(v, 2));
    SQObjectPtr val;
    // The element is fetched first, both to check the index and to keep it alive after Remove so
    // it can be returned.
    if (!a->Get(idx, val)) return sq_throwerror(v, "idx out of range");
    a->Remove(idx);
    v->Push(val);
    return 1;
}

SQInteger array_resize(HSQUIRRELVM v)
{
    SQObjectPtr& nsize = slot(v, 2);
    // Any number is accepted and truncated: 2.9 gives 2. The negative check runs after truncation.
    if (!sq_isnumeric(nsize)) return sq_throwerror(v, "size must be a number");
    const SQInteger sz = tointeger(nsize);
    if (sz < 0) return sq_throwerror(v, "resizing to negative length");
    SQObjectPtr fill;
    // New elements get the optional fill value, and null when none is given. Shrinking drops
    // elements from the end.
    if (sq_gettop(v) > 2) fill = slot(v, 3);
    _array(slot(v, 1))->Resize(sz, fill);
    // Trimming to slot 1 returns the receiver.
    sq_settop(v, 1);
    return 1;
}

// Compares two elements for sort: by the VM's ordering, or by the compare function at stack index
// func (>= 0) called with the root table as `this`.
bool sortCompare(HSQUIRRELVM v, const SQObjectPtr& a, const SQObjectPtr& b, SQInteger func, SQInteger& ret)
{
    // Without a compare function, ObjCmp's result is used directly. Its false return also reports
    // the VM's own error for values it cannot order.
    if (func < 0) return v->ObjCmp(a, b, ret);
    const SQInteger top = sq_gettop(v);
    sq_push(v, func);
    sq_pushroottable(v);
    v->Push(a);
    v->Push(b);
    // Three parameters: the root table as `this`, then a and b. The function wants a negative,
    // zero or positive answer for a < b, a == b or a > b.
    if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) {
        // A string error raised by the compare function is kept as it is. Any other error object
        // is replaced by the generic message.
        if (!lastErrorIsString(v)) sq_throwerror(v, "compare func failed");
        return false;
    }
    if (SQ_FAILED(sq_getinteger(v, -1, &ret))) {
        sq_throwerror(v, "numeric value expected as return value of the compare function");
        return false;
    }
    // The stack goes back to its height on entry, removing the function and its result. Failure
    // paths skip this because the whole sort is abandoned.
    sq_settop(v, top);
    return true;
}

// Exchanges two values without touching reference counts.
inline void swapValues(SQObjectPtr& a, SQObjectPtr& b)
{
    // The raw SQObject parts are copied, so each slot still holds exactly one reference
    // afterwards. Assigning through SQObjectPtr would add and release references for nothing.
    SQObject& ra = a;
    SQObject& rb = b;
    const SQObject t = ra;
    ra = rb;
    rb = t;
}

// The compare function may change the array under the sort: every access is checked.
bool sortElement(HSQUIRRELVM v, SQArray* arr, SQInteger i, SQObjectPtr& out)
{
    if (i < arr->Size()) {
        // The element is copied out, not referenced in place, because the compare call that
        // follows may move or drop the array's storage.
        out = arr->_values[static_cast<SQUnsignedInteger>(i)];
        out = SQObjectPtr(_realval(out));
        return true;
    }
    sq_throwerror(v, "array resized during sort");
    return false;
}

// Numbers of the same type compare without copies or calls (the VM's ordering for them).
inline bool compareNumbers(const SQObject& a, const SQObject& b, SQInteger& ret)
{
    if (sq_type(a) != sq_type(b)) return false;
    if (sq_type(a) == OT_INTEGER) {
        // Example: integers 3 and 7 give -1 without going through ObjCmp. An integer compared with
        // a float is not handled here and falls back to the VM.
        ret = _integer(a) == _integer(b) ? 0 : (_integer(a) < _integer(b) ? -1 : 1);
        return true;
    }
    if (sq_type(a) == OT_FLOAT) {
        ret = _rawval(a) == _rawval(b) ? 0 : (_float(a) < _float(b) ? -1 : 1);
        return true;
    }
    return false;
}

// Compares elements i and j of the array.
bool compareElements(HSQUIRRELVM v, SQArray* arr, SQInteger i, SQInteger j, SQInteger func, SQInteger& ret,
                     SQObjectPtr& a, SQObjectPtr& b)
{
    // The fast path runs only with no compare function and with both indices still in range.
    // Otherwise both elements are copied into a and b, which the caller passes in so the copies
    // are reused across the loop.
    if (func < 0 && i < arr->Size() && j < arr->Size() &&
        compareNumbers(arr->_values[static_cast<SQUnsignedInteger>(i)], arr->_values[static_cast<SQUnsignedInteger>(j)], ret))
        return true;
    if (!sortElement(v, arr, i, a) || !sortElement(v, arr, j, b)) return false;
    return sortCompare(v, a, b, func, ret);
}

bool siftDown(HSQUIRRELVM v, SQArray* arr, SQInteger root, SQInteger bottom, SQInteger func)
{
    SQInteger ret = 0;
    SQObjectPtr a, b;
    // This is a max-heap over indices 0..bottom, where the children of root are 2*root and
    // 2*root+1. Example: with bottom 4, root 1 has children 2 and 3, and root 2 has child 4.
    while (root * 2 <= bottom) {
        const SQInteger root2 = root * 2;
        SQInteger maxChild = root2;
        if (root2 < bottom) {
            if (!compareElements(v, arr, root2, root2 + 1, func, ret, a, b)) return false;
            // When ret <= 0, the left child is not greater, so the right child is chosen. The
            // parent is then compared with the larger child.
            if (ret <= 0) maxChild = root2 + 1;
        }
        if (!compareElements(v, arr, root, maxChild, func, ret, a, b)) return false;
        // A parent that is not smaller than its larger child ends the sift.
        if (ret >= 0) break;
        // Root 0 counts itself as its own first child. Reaching this point means an element
        // compared as less than itself, which no consistent ordering can do.
        if (root == maxChild) {
            sq_throwerror(v, "inconsistent compare function");
            return false;
        }
        // The compare calls may have shrunk the array, so both indices are checked again just
        // before the raw swap.
        if (maxChild >= arr->Size() || root >= arr->Size()) {
            sq_throwerror(v, "array resized during sort");
            return false;
        }
        swapValues(arr->_values[static_cast<SQUnsignedInteger>(root)],
                   arr->_values[static_cast<SQUnsignedInteger>(maxChild)]);
        root = maxChild;
    }
    return true;
}

bool heapSort(HSQUIRRELVM v, SQArray* a, SQInteger func)
{
    const SQInteger n = a->Size();
    // Building the heap: every index from n/2 down to 0 is sifted over the whole array. Example: n
    // = 5 sifts 2, 1, 0.
    for (SQInteger i = n / 2; i >= 0; i--) {
        if (!siftDown(v, a, i, n - 1, func)) return false;
    }
    // Each pass moves the current maximum at index 0 to index i and restores the heap on 0..i-1,
    // so the array ends in ascending order.
    for (SQInteger i = n - 1; i >= 1; i--) {
        if (i >= a->Size()) {
            sq_throwerror(v, "array resized during sort");
            return false;
        }
        swapValues(a->_values[0], a->_values[static_cast<SQUnsignedInteger>(i)]);
        if (!siftDown(v, a, 0, i - 1, func)) return false;
    }
    return true;
}

SQInteger array_sort(HSQUIRRELVM v)
{
    SQObjectPtr o = slot(v, 1); // held: the compare function could drop every other reference
    if (_array(o)->Size() > 1) {
        // The optional compare function sits at slot 2. An index of -1 tells the compare helpers
        // to use the VM's ordering.
        const SQInteger func = sq_gettop(v) >= 2 ? 2 : -1;
        if (!heapSort(v, _array(o), func)) return SQ_ERROR;
    }
    // The sort is done in place, and trimming the stack to slot 1 returns the receiver.
    sq_settop(v, 1);
    return 1;
}

// Slice parameters of array and string methods: start (default 0) and end (default the length).
void getSliceParams(HSQUIRRELVM v, SQInteger& sidx, SQInteger& eidx)
{
    const SQInteger top = sq_gettop(v);
    sidx = 0;
    eidx = 0;
    if (top > 1) {
        SQObjectPtr& start = slot(v, 2);
        // A null start is treated like a missing one and gives 0.
        if (sq_type(start) != OT_NULL && sq_isnumeric(start)) sidx = tointeger(start);
    }
    if (top > 2) {
        SQObjectPtr& end = slot(v, 3);
        if (sq_isnumeric(end)) eidx = tointeger(end);
    } else {
        // The end defaults to the receiver's length only when it is not passed at all. A
        // non-numeric end that is passed stays 0.
        eidx = sq_getsize(v, 1);
    }
}

// Applies the slice rules to a length; false with the error raised when the range is invalid.
bool resolveSlice(HSQUIRRELVM v, SQInteger len, SQInteger& sidx, SQInteger& eidx)
{
    // Negative indices count from the end. Example: a length of 5 with (-3, -1) gives (2, 4), and
    // (3, 1) fails as wrong indexes.
    if (sidx < 0) sidx = len + sidx;
    if (eidx < 0) eidx = len + eidx;
    if (eidx < sidx) {
        sq_throwerror(v, "wrong indexes");
        return false;
    }
    // The order check comes first. Example: a length of 5 with (-7, 2) becomes (-2, 2), which
    // passes the order check and fails here as out of range, as does (0, 6).
    if (eidx > len || sidx < 0) {
        sq_throwerror(v, "slice out of range");
        return false;
    }
    return true;
}

SQInteger array_slice(HSQUIRRELVM v)
{
    SQInteger sidx, eidx;
    getSliceParams(v, sidx, eidx);
    SQArray* src = _array(slot(v, 1));
    if (!resolveSlice(v, src->Size(), sidx, eidx)) return SQ_ERROR;
    sq_newarray(v, eidx - sidx);
    SQArray* arr = _array(slot(v, -1));
    SQObjectPtr t;
    SQInteger count = 0;
    for (SQInteger i = sidx; i < eidx; i++) {
        // resolveSlice keeps every index inside 0..Size(), so each Get succeeds, and the new array
        // already has eidx - sidx slots to Set.
        src->Get(i, t);
        arr->Set(count++, t);
    }
    return 1;
}

// The loop of map and apply: f(element[, index[, array]]) with `this` = the source array.
SQInteger mapArray(HSQUIRRELVM v, const SQObjectPtr& destObj)
{
    SQObjectPtr srcObj = slot(v, 1);
    SQObjectPtr closure = slot(v, 2);
    SQArray* src = _array(srcObj);
    SQArray* dest = _array(destObj);
    const SQInteger size = src->Size();
    SQInteger nArgs = 0;
    if (sq_type(closure) == OT_CLOSURE) {
        // The declared parameter count includes `this`: function(x) gives 2, function(x, i) gives
        // 3 and function(x, i, a) gives 4.
        nArgs = _closure(closure)->_function->_nparameters;
    } else if (sq_type(closure) == OT_NATIVECLOSURE) {
        const SQInteger check = _nativeclosure(closure)->_nparamscheck;
        // A native closure with no exact count (0 or negative) receives all four values. Callables
        // of other types keep nArgs 0 and get only `this` and the element.
        nArgs = check > 0 ? check : 4;
    }
    // The values pushed: `this` and the element, then the index and the array when the callback
    // asks for them. A callback declaring another count gets what was pushed and objects itself.
    const SQInteger pushed = 2 + (nArgs >= 3 ? 1 : 0) + (nArgs >= 4 ? 1 : 0);
    // The callable is pushed once, below each call's arguments. sq_call leaves it there, so only
    // the result has to be popped on each pass.
    v->Push(closure);
    SQObjectPtr temp;
    for (SQInteger n = 0; n < size; n++) {
        // A failed Get pushes null for that element.
        if (!src->Get(n, temp)) temp.Null();
        v->Push(srcObj);
        v->Push(temp);
        if (pushed >= 3) v->Push(SQObjectPtr(n));
        if (pushed >= 4) v->Push(srcObj);
        if (SQ_FAILED(sq_call(v, pushed, SQTrue, SQFalse))) return SQ_ERROR;
        // The result is stored at the same index in dest. For apply, dest is the source array, so
        // each element is replaced right after it has been read.
        dest->Set(n, v->GetUp(-1));
        v->Pop();
    }
    // This pops the callable. The result is returned through dest, not the stack.
    v->Pop();
    return 0;
}

SQInteger array_map(HSQUIRRELVM v)
{
    // The destination is kept in ret and popped at once, so the stack looks to mapArray as it did
    // on entry.
    sq_newarray(v, _array(slot(v, 1))->Size());
    SQObjectPtr ret = slot(v, -1);
    sq_pop(v, 1);
    if (SQ_FAILED(mapArray(v, ret))) return SQ_ERROR;
    v->Push(ret);
    return 1;
}

SQInteger array_apply(HSQUIRRELVM v)
{
    SQObjectPtr self = slot(v, 1);
    if (SQ_FAILED(mapArray(v, self))) return SQ_ERROR;
    // After mapArray the stack holds the array and the function. Popping the function returns the
    // modified receiver.
    sq_pop(v, 1);
    return 1;
}

SQInteger array_reduce(HSQUIRRELVM v)
{
    SQObjectPtr o = slot(v, 1);
    SQArray* a = _array(o);
    const SQInteger size = a->Size();
    SQObjectPtr res;
    SQInteger iterStart;
    // With an initial value (slot 3), every element is folded. Without one, element 0 is the
    // start. Example: [1,2,3] with f(a, b) = a + b computes f(1,2) = 3, then f(3,3) = 6.
    if (sq_gettop(v) > 2) {
        res = slot(v, 3);
        iterStart = 0;
    } else if (size == 0) {
        // An empty array with no initial value returns null. With an initial value, an empty array
        // returns that value unchanged.
        return 0;
    } else {
        a->Get(0, res);
        iterStart = 1;
    }
    if (size > iterStart) {
        SQObjectPtr other;
        v->Push(slot(v, 2));
        for (SQInteger n = iterStart; n < size; n++) {
            if (!a->Get(n, other)) other.Null();
            // Each call gets the array as `this`, then the accumulator, then the element. Its
            // result becomes the new accumulator.
            v->Push(o);
            v->Push(res);
            v->Push(other);
            if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) return SQ_ERROR;
            res = v->GetUp(-1);
            v->Pop();
        }
        v->Pop();
    }
    v->Push(res);
    return 1;
}

SQInteger array_filter(HSQUIRRELVM v)
{
    SQObjectPtr o = slot(v, 1);
    SQArray* a = _array(o);
    sq_newarray(v, 0);
    SQObjectPtr ret = slot(v, -1);
    sq_pop(v, 1);
    const SQInteger size = a->Size();
    SQObjectPtr val;
    for (SQInteger n = 0; n < size; n++) {
        if (!a->Get(n, val)) val.Null();
        // The callback receives the index before the value, with the array as `this`. This order
        // differs from map's element-then-index.
        v->Push(o);
        v->Push(SQObjectPtr(n));
        v->Push(val);
        if (SQ_FAILED(sq_call(v, 3, SQTrue, SQFalse))) return SQ_ERROR;
        // The element is kept unless the result counts as false to the VM.
        if (!v->IsFalse(v->GetUp(-1))) _array(ret)->Append(val);
        v->Pop();
    }
    v->Push(ret);
    return 1;
}

SQInteger array_find(HSQUIRRELVM v)
{
    SQArray* a = _array(slot(v, 1));
    SQObjectPtr val = slot(v, 2);
    const SQInteger size = a->Size();
    SQObjectPtr temp;
    for (SQInteger n = 0; n < size; n++) {
        bool res = false;
        a->Get(n, temp);
        // IsEqual reports through res, and only a comparison that succeeds and answers equal stops
        // the search. With no match, null is returned.
        if (SQVM::IsEqual(temp, val, res) && res) {
            sq_pushinteger(v, n);
            return 1;
        }
    }
    return 0;
}

// ---- string -------------------------------------------------------------------------------------

SQInteger string_slice(HSQUIRRELVM v)
{
    SQInteger sidx, eidx;
    getSliceParams(v, sidx, eidx);
    const SQChar* str = nullptr;
    SQInteger len = 0;
    sq_getstringandsize(v, 1, &str, &len);
    if (!resolveSlice(v, len, sidx, eidx)) return SQ_ERROR;
    // The substring is copied with an explicit length. Example: "hello".slice(1, 3) gives "el",
    // and "hello".slice(-3) gives "llo".
    sq_pushstring(v, str + sidx, eidx - sidx);
    return 1;
}

SQInteger string_find(HSQUIRRELVM v)
{
    const SQChar *str = nullptr, *substr = nullptr;
    SQInteger len = 0;
    SQInteger start = 0;
    sq_getstringandsize(v, 1, &str, &len);
    sq_getstring(v, 2, &substr);
    if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
    // A start outside 0..len-1 returns null, so searching an empty string never finds anything,
    // not even an empty needle.
    if (start < 0 || start >= len) return 0;
    // strstr stops at an embedded terminator. The position is measured from the start of the whole
    // string: "abcabc".find("c", 3) gives 5.
    const SQChar* ret = std::strstr(str + start, substr);
    if (!ret) return 0;
    sq_pushinteger(v, ret - str);
    return 1;
}

template <bool Upper>
SQInteger changeCase(HSQUIRRELVM v)
{
    SQInteger sidx, eidx;
    getSliceParams(v, sidx, eidx);
    const SQChar* str = nullptr;
    SQInteger len = 0;
    sq_getstringandsize(v, 1, &str, &len);
    if (!resolveSlice(v, len, sidx, eidx)) return SQ_ERROR;
    // An empty string is answered early, before any scratch buffer is requested.
    if (len == 0) {
        sq_pushstring(v, "", 0);
        return 1;
    }
    // The scratch buffer gets a copy of the whole string, and only the sliced range is converted.
    // Example: "hello".toupper(0, 1) gives "Hello". The conversion covers ASCII letters only, and
    // sq_pushstring copies the buffer out.
    SQChar* snew = sq_getscratchpad(v, len);
    std::memcpy(snew, str, static_cast<size_t>(len));
    for (SQInteger i = sidx; i < eidx; i++) {
        const SQChar c = str[i];
        if (Upper && c >= 'a' && c <= 'z') snew[i] = static_cast<SQChar>(c - 'a' + 'A');
        else if (!Upper && c >= 'A' && c <= 'Z') snew[i] = static_cast<SQChar>(c - 'A' + 'a');
    }
    sq_pushstring(v, snew, len);
    return 1;
}

SQInteger string_tolower(HSQUIRRELVM v) { return changeCase<false>(v); }
SQInteger string_toupper(HSQUIRRELVM v) { return changeCase<true>(v); }

// ---- closure ------------------------------------------------------------------------------------

SQInteger closure_call(HSQUIRRELVM v)
{
    SQObjectPtr& c = slot(v, 1);
    // The closure is at slot 1 and the values above it, starting with `this`, are its parameters.
    // A script closure that is not a generator is tail-called, so its frame replaces this native
    // one.
    if (sq_type(c) == OT_CLOSURE && !_closure(c)->_function->_bgenerator)
        return sq_tailcall(v, sq_gettop(v) - 1);
    // Generators and native closures go through an ordinary sq_call with raiseerror set.
    return SQ_SUCCEEDED(sq_call(v, sq_gettop(v) - 1, SQTrue, SQTrue)) ? 1 : SQ_ERROR;
}

SQInteger closure_pcall(HSQUIRRELVM v)
{
    // raiseerror is SQFalse: a failure still returns an error to the script, but without calling
    // the error handler.
    return SQ_SUCCEEDED(sq_call(v, sq_gettop(v) - 1, SQTrue, SQFalse)) ? 1 : SQ_ERROR;
}

SQInteger closureACall(HSQUIRRELVM v, SQBool raiseerror)
{
    // The array is held in its own reference while its elements are pushed. Its first element is
    // passed as `this`, so an array of n elements makes n parameters: [env, 1, 2] calls f with env
    // as `this` and the values 1 and 2.
    SQObjectPtr params = slot(v, 2);
    SQArray* aparams = _array(params);
    const SQInteger nparams = aparams->Size();
    // One slot is for the closure and nparams are for the elements. The reservation comes before
    // pushing so the loop cannot overflow.
    if (SQ_FAILED(sq_reservestack(v, nparams + 1))) return SQ_ERROR;
    v->Push(slot(v, 1));
    SQObjectPtr e;
    for (SQInteger i = 0; i < nparams; i++) {
        aparams->Get(i, e);
        v->Push(e);
    }
    return SQ_SUCCEEDED(sq_call(v, nparams, SQTrue, raiseerror)) ? 1 : SQ_ERROR;
}

SQInteger closure_acall(HSQUIRRELVM v) { return closureACall(v, SQTrue); }
SQInteger closure_pacall(HSQUIRRELVM v) { return closureACall(v, SQFalse); }

SQInteger closure_bindenv(HSQUIRRELVM v)
{
    // The environment above the closure is consumed. sq_bindenv pushes a copy of the closure bound
    // to it, and that copy is returned while the original is left unbound.
    if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
    return 1;
}

void setSlot(HSQUIRRELVM v, const SQChar* key, const SQObjectPtr& value)
{
    // The table is at -1 on entry and at -3 once the key and value are pushed, which is where
    // sq_newslot adds them.
    sq_pushstring(v, key, -1);
    v->Push(value);
    sq_newslot(v, -3, SQFalse);
}

SQInteger closure_getinfos(HSQUIRRELVM v)
{
    SQObjectPtr o = slot(v, 1);
    sq_newtableex(v, 4);
    if (sq_type(o) == OT_CLOSURE) {
        SQFunctionProto* f = _closure(o)->_function;
        // The names array gets one extra trailing slot for "..." when the function takes variable
        // arguments.
        const SQInteger nparams = f->_nparameters + (f->_varparams ? 1 : 0);
        sq_newarray(v, nparams);
        SQObjectPtr params = slot(v, -1);
        sq_newarray(v, f->_ndefaultparams);
        SQObjectPtr defparams = slot(v, -1);
        // Both arrays stay alive through params and defparams, so they can leave the stack, and
        // the info table is back on top for setSlot.
        sq_pop(v, 2);
        for (SQInteger n = 0; n < f->_nparameters; n++) _array(params)->Set(n, f->_parameters[n]);
        for (SQInteger j = 0; j < f->_ndefaultparams; j++) _array(defparams)->Set(j, _closure(o)->_defaultparams[j]);
        if (f->_varparams) {
            sq_pushstring(v, "...", -1);
            _array(params)->Set(nparams - 1, slot(v, -1));
            sq_pop(v, 1);
        }
        setSlot(v, "native", SQObjectPtr(false));
        setSlot(v, "name", f->_name);
        setSlot(v, "src", f->_sourcename);
        setSlot(v, "parameters", params);
        setSlot(v, "varargs", SQObjectPtr(static_cast<SQInteger>(f->_varparams ? 1 : 0)));
        setSlot(v, "defparams", defparams);
    } else {
        SQNativeClosure* nc = _nativeclosure(o);
        setSlot(v, "native", SQObjectPtr(true));
        setSlot(v, "name", nc->_name);
        setSlot(v, "paramscheck", SQObjectPtr(nc->_nparamscheck));
        SQObjectPtr typecheck;
        // The type masks are copied as integers. A native closure with no masks reports null for
        // typecheck.
        if (nc->_typecheck.size() > 0) {
            sq_newarray(v, static_cast<SQInteger>(nc->_typecheck.size()));
            typecheck = slot(v, -1);
            sq_pop(v, 1);
            for (SQUnsignedInteger n = 0; n < nc->_typecheck.size(); n++)
                _array(typecheck)->Set(static_cast<SQInteger>(n), SQObjectPtr(static_cast<SQInteger>(nc->_typecheck[n])));
        }
        setSlot(v, "typecheck", typecheck);
    }
    return 1;
}

SQInteger closure_getroot(HSQUIRRELVM v)
{
    // The closure is at -1. Its root table is pushed as the result.
    if (SQ_FAILED(sq_getclosureroot(v, -1))) return SQ_ERROR;
    return 1;
}

SQInteger closure_setroot(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_setclosureroot(v, -2))) return SQ_ERROR;
    return 1;
}

// ---- generator ----------------------------------------------------------------------------------

SQInteger generator_getstatus(HSQUIRRELVM v)
{
    // The generator's three states map to fixed strings. No other value is pushed.
    switch (_generator(slot(v, 1))->_state) {
    case SQGenerator::eSuspended: sq_pushstring(v, "suspended", -1); break;
    case SQGenerator::eRunning: sq_pushstring(v, "running", -1); break;
    case SQGenerator::eDead: sq_pushstring(v, "dead", -1); break;
    }
    return 1;
}

// ---- thread -------------------------------------------------------------------------------------

bool getThread(HSQUIRRELVM v, HSQUIRRELVM& thread)
{
    // Slot 1 must hold a thread, and its VM handle is written to thread.
    if (sq_gettype(v, 1) != OT_THREAD || SQ_FAILED(sq_getthread(v, 1, &thread))) {
        sq_throwerror(v, "wrong parameter");
        return false;
    }
    return true;
}

SQInteger thread_call(HSQUIRRELVM v)
{
    HSQUIRRELVM thread = nullptr;
    if (!getThread(v, thread)) return SQ_ERROR;
    // only an idle coroutine has its function alone on its stack, ready to be started
    switch (sq_getvmstate(thread)) {
    case SQ_VMSTATE_RUNNING: return sq_throwerror(v, "cannot call a running thread");
    case SQ_VMSTATE_SUSPENDED: return sq_throwerror(v, "cannot call a suspended thread");
    default: break;
    }
    // The thread object is held so the coroutine stays alive for the whole call, even if the
    // script drops every other reference.
    SQObjectPtr hold = slot(v, 1);
    // The arguments are at slots 2..top of v. With the root table as `this`, the thread gets top
    // parameters. Example: t.call(1, 2) has top 3, and the thread gets root, 1 and 2.
    const SQInteger nparams = sq_gettop(v);
    if (SQ_FAILED(sq_reservestack(thread, nparams + 1))) {
        copyLastError(v, thread);
        return SQ_ERROR;
    }
    sq_pushroottable(thread);
    // Each sq_move copies an argument onto the thread's stack above the function that
    // base_newthread placed there.
    for (SQInteger i = 2; i < nparams + 1; i++) sq_move(thread, v, i);
    if (SQ_SUCCEEDED(sq_call(thread, nparams, SQTrue, SQTrue))) {
        // The result is copied to the caller and popped from the thread, leaving only the function
        // on the thread's stack.
        sq_move(v, thread, -1);
        sq_pop(thread, 1);
        return 1;
    }
    copyLastError(v, thread);
    return SQ_ERROR;
}

bool checkSuspended(HSQUIRRELVM v, HSQUIRRELVM thread)
{
    switch (sq_getvmstate(thread)) {
    // Only a suspended thread can be woken. Idle and running threads are refused with their own
    // messages.
    case SQ_VMSTATE_IDLE: sq_throwerror(v, "cannot wakeup a idle thread"); return false;
    case SQ_VMSTATE_RUNNING: sq_throwerror(v, "cannot wakeup a running thread"); return false;
    default: return true;
    }
}

// After a successful wake-up: hands the result over and tidies an idle coroutine's stack.
SQInteger finishWakeup(HSQUIRRELVM v, HSQUIRRELVM thread)
{
    sq_move(v, thread, -1);
    sq_pop(thread, 1);
    // Once the coroutine has finished, its stack is cut back to the function alone, as thread_call
    // expects.
    if (sq_getvmstate(thread) == SQ_VMSTATE_IDLE) sq_settop(thread, 1);
    return 1;
}

SQInteger thread_wakeup(HSQUIRRELVM v)
{
    HSQUIRRELVM thread = nullptr;
    if (!getThread(v, thread)) return SQ_ERROR;
    if (!checkSuspended(v, thread)) return SQ_ERROR;
    SQObjectPtr hold = slot(v, 1);
    // An optional value at slot 2 is moved onto the thread, and the wakeup flag tells the VM to
    // deliver it as the result of the suspend that paused it.
    const SQBool wakeupret = sq_gettop(v) > 1 ? SQTrue : SQFalse;
    if (wakeupret) sq_move(thread, v, 2);
    if (SQ_SUCCEEDED(sq_wakeupvm(thread, wakeupret, SQTrue, SQTrue, SQFalse))) return finishWakeup(v, thread);
    // After a failure, the thread's stack is also cut back to slot 1 before its error is copied to
    // the caller.
    sq_settop(thread, 1);
    copyLastError(v, thread);
    return SQ_ERROR;
}

SQInteger thread_wakeupthrow(HSQUIRRELVM v)
{
    HSQUIRRELVM thread = nullptr;
    if (!getThread(v, thread)) return SQ_ERROR;
    if (!checkSuspended(v, thread)) return SQ_ERROR;
    SQObjectPtr hold = slot(v, 1);
    // The error object at slot 2 is moved to the thread and set as its error. The final flag of
    // sq_wakeupvm then raises it inside the coroutine at the point where it paused.
    sq_move(thread, v, 2);
    sq_throwobject(thread);
    SQBool rethrow = SQTrue;
    if (sq_gettop(v) > 2) sq_getbool(v, 3, &rethrow);
    if (SQ_SUCCEEDED(sq_wakeupvm(thread, SQFalse, SQTrue, SQTrue, SQTrue))) return finishWakeup(v, thread);
    sq_settop(thread, 1);
    // With rethrow false, an error that escapes the coroutine is dropped and the call returns
    // null.
    if (rethrow) {
        copyLastError(v, thread);
        return SQ_ERROR;
    }
    return 0;
}

SQInteger thread_getstatus(HSQUIRRELVM v)
{
    HSQUIRRELVM thread = nullptr;
    if (!getThread(v, thread)) return SQ_ERROR;
    switch (sq_getvmstate(thread)) {
    case SQ_VMSTATE_IDLE: sq_pushstring(v, "idle", -1); break;
    case SQ_VMSTATE_RUNNING: sq_pushstring(v, "running", -1); break;
    case SQ_VMSTATE_SUSPENDED: sq_pushstring(v, "suspended", -1); break;
    default: return sq_throwerror(v, "internal VM error");
    }
    return 1;
}

SQInteger thread_getstackinfos(HSQUIRRELVM v)
{
    HSQUIRRELVM thread = nullptr;
    if (!getThread(v, thread)) return SQ_ERROR;
    SQObjectPtr hold = slot(v, 1);
    // The thread's stack height is saved so the info table built there can be removed afterwards,
    // whatever happens.
    const SQInteger threadtop = sq_gettop(thread);
    SQInteger level = 0;
    sq_getinteger(v, -1, &level);
    // The eight reserved slots cover the values that getCallStackInfos pushes at once on the
    // thread's stack.
    if (SQ_FAILED(sq_reservestack(thread, 8))) {
        copyLastError(v, thread);
        return SQ_ERROR;
    }
    const SQInteger res = getCallStackInfos(thread, level);
    // The table is built on the thread's stack, because the levels belong to it, and is then
    // copied to the caller. A missing level returns null.
    if (res > 0) sq_move(v, thread, -1);
    sq_settop(thread, threadtop);
    return res > 0 ? 1 : 0;
}

// ---- class, instance, weak reference ------------------------------------------------------------

SQInteger class_getattributes(HSQUIRRELVM v)
{
    // The class is at -2 and the member key at -1. The attributes found are pushed as the result.
    return SQ_SUCCEEDED(sq_getattributes(v, -2)) ? 1 : SQ_ERROR;
}

SQInteger class_setattributes(HSQUIRRELVM v)
{
    // The class is at -3, with the key and the new attributes above it.
    return SQ_SUCCEEDED(sq_setattributes(v, -3)) ? 1 : SQ_ERROR;
}

SQInteger class_instance(HSQUIRRELVM v)
{
    // The class is at -1. The new instance is pushed and returned.
    return SQ_SUCCEEDED(sq_createinstance(v, -1)) ? 1 : SQ_ERROR;
}

SQInteger class_getbase(HSQUIRRELVM v)
{
    // The class is at -1. Its base is pushed as the result.
    return SQ_SUCCEEDED(sq_getbase(v, -1)) ? 1 : SQ_ERROR;
}

// newmember(key, value, attributes = null, static = false)
SQInteger classNewMember(HSQUIRRELVM v, bool raw)
{
    // Extra arguments past the static flag are dropped, so the stack holds at most class, key,
    // value, attributes and static.
    if (sq_gettop(v) > 5) sq_settop(v, 5);
    const SQInteger top = sq_gettop(v);
    SQBool bstatic = SQFalse;
    if (top == 5) {
        // The flag follows the VM's truthiness and is popped, leaving the attributes on top.
        sq_tobool(v, -1, &bstatic);
        sq_pop(v, 1);
    }
    // With only class, key and value, null is pushed as the attributes. Example: newmember("x", 1)
    // pushes null, while newmember("x", 1, null, true) pops true as the static flag.
    if (top < 4) sq_pushnull(v);
    const SQRESULT r = raw ? sq_rawnewmember(v, 1, bstatic) : sq_newmember(v, 1, bstatic);
    return SQ_SUCCEEDED(r) ? 1 : SQ_ERROR;
}

SQInteger class_newmember(HSQUIRRELVM v) { return classNewMember(v, false); }
SQInteger class_rawnewmember(HSQUIRRELVM v) { return classNewMember(v, true); }

SQInteger instance_getclass(HSQUIRRELVM v)
{
    return SQ_SUCCEEDED(sq_getclass(v, 1)) ? 1 : SQ_ERROR;
}

SQInteger weakref_ref(HSQUIRRELVM v)
{
    // The weak reference is at slot 1. The value it refers to is pushed as the result.
    return SQ_SUCCEEDED(sq_getweakrefval(v, 1)) ? 1 : SQ_ERROR;
}

} // namespace

// ---- registration lists of the default delegates ------------------------------------------------

const SQRegFunction SQSharedState::_table_default_delegate_funcz[] = {
    {"len", default_delegate_len, 1, "t"},
    {"rawget", container_rawget, 2, "t"},
    {"rawsafeget", container_rawsafeget, 2, "t"},
    {"rawset", container_rawset, 3, "t"},
    {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", container_rawexists, 2, "t"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {"clear", obj_clear, 1, "."},
    {"setdelegate", table_setdelegate, 2, ".t|o"},
    {"getdelegate", table_getdelegate, 1, "."},
    {"filter", table_filter, 2, "tc"},
    {nullptr, nullptr, 0, nullptr},
};

// Each delegate list uses the same entry layout as base_funcs, and its masks name the receiver
// type first ('a' array). "push" is another name for append, and the entry with null fields ends
// the list.
const SQRegFunction SQSharedState::_array_default_delegate_funcz[] = {
    {"len", default_delegate_len, 1, "a"},
    {"append", array_append, 2, "a"},
    {"extend", array_extend, 2, "aa"},
    {"push", array_append, 2, "a"},
    {"pop", array_pop, 1, "a"},
    {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"},
    {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"},
    {"reverse", array_reverse, 1, "a"},
    {"sort", array_sort, -1, "ac"},
    {"slice", array_slice, -1, "ann"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {"clear", obj_clear, 1, "."},
    {"map", array_map, 2, "ac"},
    {"apply", array_apply, 2, "ac"},
    {"reduce", array_reduce, -2, "ac."},
    {"filter", array_filter, 2, "ac"},
    {"find", array_find, 2, "a."},
    {nullptr, nullptr, 0, nullptr},
};

// On strings, tointeger takes an optional base (check -1 with "sn"), while tofloat takes only the
// receiver and always parses in base 10.
const SQRegFunction SQSharedState::_string_default_delegate_funcz[] = {
    {"len", default_delegate_len, 1, "s"},
    {"tointeger", default_delegate_tointeger, -1, "sn"},
    {"tofloat", default_delegate_tofloat, 1, "s"},
    {"tostring", default_delegate_tostring, 1, "."},
    {"slice", string_slice, -1, "s n  n"},
    {"find", string_find, -2, "s s n"},
    {"tolower", string_tolower, -1, "s n n"},
    {"toupper", string_toupper, -1, "s n n"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction SQSharedState::_number_default_delegate_funcz[] = {
    {"tointeger", default_delegate_tointeger, 1, "n|b"},
    {"tofloat", default_delegate_tofloat, 1, "n|b"},
    {"tostring", default_delegate_tostring, 1, "."},
    {"tochar", number_delegate_tochar, 1, "n|b"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction SQSharedState::_closure_default_delegate_funcz[] = {
    {"call", closure_call, -1, "c"},
    {"pcall", closure_pcall, -1, "c"},
    {"acall", closure_acall, 2, "ca"},
    {"pacall", closure_pacall, 2, "ca"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {"bindenv", closure_bindenv, 2, "c x|y|t"},
    {"getinfos", closure_getinfos, 1, "c"},
    {"getroot", closure_getroot, 1, "c"},
    {"setroot", closure_setroot, 2, "ct"},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction SQSharedState::_generator_default_delegate_funcz[] = {
    {"getstatus", generator_getstatus, 1, "g"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// Thread methods check for a thread ('v') in slot 1 through their masks, and getThread checks
// again inside each function.
const SQRegFunction SQSharedState::_thread_default_delegate_funcz[] = {
    {"call", thread_call, -1, "v"},
    {"wakeup", thread_wakeup, -1, "v"},
    {"wakeupthrow", thread_wakeupthrow, -2, "v.b"},
    {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"getstackinfos", thread_getstackinfos, 2, "vn"},
    {"tostring", default_delegate_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction SQSharedState::_class_default_delegate_funcz[] = {
    {"getattributes", class_getattributes, 2, "y."},
    {"setattributes", class_setattributes, 3, "y.."},
    {"rawget", container_rawget, 2, "y"},
    {"rawset", container_rawset, 3, "y"},
    {"rawin", container_rawexists, 2, "y"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {"instance", class_instance, 1, "y"},
    {"getbase", class_getbase, 1, "y"},
    {"newmember", class_newmember, -3, "y"},
    {"rawnewmember", class_rawnewmember, -3, "y"},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction SQSharedState::_instance_default_delegate_funcz[] = {
    {"getclass", instance_getclass, 1, "x"},
    {"rawget", container_rawget, 2, "x"},
    {"rawset", container_rawset, 3, "x"},
    {"rawin", container_rawexists, 2, "x"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

const SQRegFunction SQSharedState::_weakref_default_delegate_funcz[] = {
    {"ref", weakref_ref, 1, "r"},
    {"weakref", obj_delegate_weakref, 1, nullptr},
    {"tostring", default_delegate_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

void sq_base_register(HSQUIRRELVM v)
{
    // The base functions and the constants below are added to the root table, which is popped at
    // the end, so the stack is left as it was.
    sq_pushroottable(v);
    registerNativeFunctions(v, base_funcs);
    sq_pushstring(v, "_versionnumber_", -1);
    sq_pushinteger(v, SQUIRREL_VERSION_NUMBER);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_version_", -1);
    sq_pushstring(v, "Squirrel 3.1 stable", -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_charsize_", -1);
    // The three size constants are byte counts from sizeof, which let scripts check the character,
    // integer and float widths of this build.
    sq_pushinteger(v, static_cast<SQInteger>(sizeof(SQChar)));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_intsize_", -1);
    sq_pushinteger(v, static_cast<SQInteger>(sizeof(SQInteger)));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_floatsize_", -1);
    sq_pushinteger(v, static_cast<SQInteger>(sizeof(SQFloat)));
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}
