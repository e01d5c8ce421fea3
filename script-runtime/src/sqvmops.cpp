// The script virtual machine's value operations, shared by the interpreter and the embedding
// interface: truth, equality, ordering, arithmetic, conversion to string, indexing with delegates
// and metamethods, slots, cloning, classes, closures and one step of iteration.
#include "sqpcheader.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "squserdata.h"
#include "sqvm.h"

namespace {

// The outcome of a fallback lookup or store. OK means dest was filled or the store was done.
// NO_MATCH lets the caller go on to its next source (default delegate, root table, index error).
// ERROR means a metamethod failed, and the caller must return false at once.
enum FallbackResult { FALLBACK_OK = 0, FALLBACK_NO_MATCH = 1, FALLBACK_ERROR = 2 };

// Maps an arithmetic operator character to the metamethod that implements it, e.g. '%' to
// MT_MODULO; any other character maps to MT_ADD.
inline SQMetaMethod ArithMetaMethodFor(SQInteger op)
{
    switch (op) {
    case '+': return MT_ADD;
    case '-': return MT_SUB;
    case '/': return MT_DIV;
    case '*': return MT_MUL;
    case '%': return MT_MODULO;
    default: return MT_ADD;
    }
}

// Delegable types carry the SQOBJECT_DELEGABLE bit in their type value, so one mask test covers
// every such type.
inline bool IsDelegableType(SQObjectType t) { return (t & SQOBJECT_DELEGABLE) != 0; }

// The decimal text of an integer as printf's "%lld" writes it, with a terminating NUL (buf holds
// 21 characters at least); returns its length.
SQInteger FormatInteger(SQInteger value, SQChar* buf)
{
    // Digits come out least significant first and are copied back reversed; twenty places cover
    // any 64-bit magnitude.
    SQChar digits[20];
    int n = 0;
    // Negating in unsigned arithmetic keeps INT64_MIN defined, since its magnitude does not fit a
    // signed value. Example: -42 gives u = 42, digits '2','4', buf "-42", length 3.
    SQUnsignedInteger u = value < 0 ? 0 - static_cast<SQUnsignedInteger>(value) : static_cast<SQUnsignedInteger>(value);
    // A do-while, so that zero still yields the single digit "0".
    do {
        digits[n++] = static_cast<SQChar>('0' + u % 10);
        u /= 10;
    } while (u);
    SQInteger len = 0;
    if (value < 0)
        buf[len++] = '-';
    while (n)
        buf[len++] = digits[--n];
    buf[len] = 0;
    return len;
}

// The text of a value as ToString makes it. Numbers and bools are written into buf (64
// characters) without making a string; anything else is converted through ToString into holder.
bool TextOf(SQVM& v, const SQObjectPtr& o, SQChar* buf, SQObjectPtr& holder, const SQChar*& text, SQInteger& len)
{
    switch (sq_type(o)) {
    case OT_STRING:
        text = _stringval(o);
        len = _string(o)->_len;
        return true;
    case OT_INTEGER:
        len = FormatInteger(_integer(o), buf);
        text = buf;
        return true;
    case OT_FLOAT: {
        // snprintf returns the length it would have written. It is clamped to 63 because only 63
        // characters plus the NUL fit, and a negative return counts as empty.
        const int n = snprintf(buf, 64, "%g", static_cast<double>(_float(o)));
        len = n < 0 ? 0 : (n > 63 ? 63 : n);
        text = buf;
        return true;
    }
    case OT_BOOL:
        text = _integer(o) ? "true" : "false";
        len = _integer(o) ? 4 : 5;
        return true;
    // Other types go through ToString and its _tostring metamethod; holder keeps the resulting
    // string alive so text stays valid while the caller uses it.
    default:
        if (!v.ToString(o, holder))
            return false;
        text = _stringval(holder);
        len = _string(holder)->_len;
        return true;
    }
}

} // namespace

// STK(a) is register a of the current frame: the slot a places above stackBase.
#define STK(a) stack[static_cast<SQUnsignedInteger>(stackBase + (a))]

// ---- truth, equality, ordering ------------------------------------------------------------------

bool SQVM::IsFalse(const SQObjectPtr& o)
{
    // Floats compare by value, so both 0.0 and -0.0 are false; any other value is false only when
    // its raw payload is zero.
    if (sq_type(o) == OT_FLOAT)
        return _float(o) == SQFloat(0.0);
    return _rawval(o) == 0;
}

bool SQVM::IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2, bool& res)
{
    // Same types compare raw payloads (the object pointer for reference types). Mixed
    // integer/float pairs compare as floats, so 1 == 1.0 is true; any other mix is unequal.
    // Nothing here can fail, so it always returns true.
    if (sq_type(o1) == sq_type(o2)) {
        res = _rawval(o1) == _rawval(o2);
    }
    else if (sq_isnumeric(o1) && sq_isnumeric(o2)) {
        res = tofloat(o1) == tofloat(o2);
    }
    else {
        res = false;
    }
    return true;
}

bool SQVM::ObjCmp(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& result)
{
    SQObjectType t1 = sq_type(o1), t2 = sq_type(o2);
    if (t1 == t2) {
        // Equal payloads give 0 before any type-specific rule or metamethod runs.
        if (_rawval(o1) == _rawval(o2)) {
            result = 0;
            return true;
        }
        switch (t1) {
        case OT_STRING: {
            // strcmp compares bytes up to the first NUL; its sign is folded to -1, 0 or 1.
            int c = strcmp(_stringval(o1), _stringval(o2));
            result = c < 0 ? -1 : (c > 0 ? 1 : 0);
            return true;
        }
        case OT_INTEGER:
            // Equal payloads were already ruled out, so not less means greater.
            result = (_integer(o1) < _integer(o2)) ? -1 : 1;
            return true;
        case OT_FLOAT:
            result = (_float(o1) < _float(o2)) ? -1 : 1;
            return true;
        case OT_TABLE:
        case OT_USERDATA:
        // A table, userdata or instance with _cmp gets o1 and o2 as arguments, and its integer
        // result is returned unchanged, not folded to -1/0/1. Without _cmp, control falls through
        // to the raw payload order below.
        case OT_INSTANCE: {
            SQObjectPtr mm;
            if (_delegable(o1)->GetMetaMethod(this, MT_CMP, mm)) {
                Push(o1);
                Push(o2);
                SQObjectPtr res;
                if (CallMetaMethod(mm, MT_CMP, 2, res)) {
                    if (sq_type(res) != OT_INTEGER) {
                        Raise_Error("_cmp must return an integer");
                        return false;
                    }
                    result = _integer(res);
                    return true;
                }
                return false;
            }
        }
            /* fallthrough */
        default:
            // Raw payload order: for reference types an order by address, stable while the objects
            // live but with no further meaning.
            result = (_rawval(o1) < _rawval(o2)) ? -1 : 1;
            return true;
        }
    }
    // Mixed integer and float compare as floats: 2 against 2.5 gives -1.
    if (sq_isnumeric(o1) && sq_isnumeric(o2)) {
        SQFloat f1 = tofloat(o1), f2 = tofloat(o2);
        result = (f1 == f2) ? 0 : (f1 < f2 ? -1 : 1);
        return true;
    }
    // null sorts below any value of another type: null vs 5 gives -1, 5 vs null gives 1. Any other
    // mix of types is a compare error.
    if (t1 == OT_NULL) {
        result = -1;
        return true;
    }
    if (t2 == OT_NULL) {
        result = 1;
        return true;
    }
    Raise_CompareError(o1, o2);
    return false;
}

bool SQVM::CMP_OP(CmpOP op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& res)
{
    SQInteger r;
    if (!ObjCmp(o1, o2, r))
        return false;
    // The four relations store a bool; the three-way form stores the raw result, which from _cmp
    // may be any integer.
    switch (op) {
    case CMP_GREATER: res = (r > 0); return true;
    case CMP_GREATER_EQUAL: res = (r >= 0); return true;
    case CMP_LESS: res = (r < 0); return true;
    case CMP_LESS_EQUAL: res = (r <= 0); return true;
    case CMP_THREE_WAY: res = r; return true;
    default: return false;
    }
}

// ---- arithmetic ---------------------------------------------------------------------------------

bool SQVM::ARITH_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    // The two type codes ORed together; the mask equals OT_INTEGER when both operands are
    // integers.
    SQInteger tmask = sq_type(o1) | sq_type(o2);
    if (tmask == OT_INTEGER) {
        SQInteger a = _integer(o1), b = _integer(o2);
        // Sums, differences and products are done on unsigned copies so overflow wraps instead of
        // being undefined: INT64_MAX + 1 gives INT64_MIN.
        SQUnsignedInteger ua = static_cast<SQUnsignedInteger>(a), ub = static_cast<SQUnsignedInteger>(b);
        SQInteger res;
        switch (op) {
        case '+': res = static_cast<SQInteger>(ua + ub); break;
        case '-': res = static_cast<SQInteger>(ua - ub); break;
        case '*': res = static_cast<SQInteger>(ua * ub); break;
        case '/':
            if (b == 0) {
                Raise_Error("division by zero");
                return false;
            }
            // INT64_MIN / -1 has no representable result and is undefined in C++, so it is raised
            // as an error.
            if (b == -1 && a == INT64_MIN) {
                Raise_Error("integer overflow");
                return false;
            }
            res = a / b;
            break;
        case '%':
            if (b == 0) {
                Raise_Error("modulo by zero");
                return false;
            }
            // x % -1 is always 0; answering it directly keeps INT64_MIN % -1, equally undefined,
            // from running. The remainder keeps the dividend's sign: -7 % 3 is -1.
            res = (b == -1) ? 0 : a % b;
            break;
        default: res = 0xDEADBEEF;
        }
        trg = res;
        return true;
    }
    // With the integer bit cleared, the mask equals OT_FLOAT when one operand is a float and the
    // other a float or integer: 1 + 2.5 gives 3.5. Float division by zero yields an IEEE infinity
    // or NaN, not an error.
    if ((tmask & ~static_cast<SQInteger>(_RT_INTEGER)) == OT_FLOAT) {
        SQFloat a = tofloat(o1), b = tofloat(o2);
        SQFloat res;
        switch (op) {
        case '+': res = a + b; break;
        case '-': res = a - b; break;
        case '*': res = a * b; break;
        case '/': res = a / b; break;
        // fmod also keeps the dividend's sign: -7.5 % 2 gives -1.5.
        case '%': res = static_cast<SQFloat>(fmod(static_cast<double>(a), static_cast<double>(b))); break;
        default: res = 0x0f;
        }
        trg = res;
        return true;
    }
    // '+' with a string on either side concatenates, converting the other side as ToString would:
    // "n=" + 3 gives "n=3", 3 + "x" gives "3x".
    if (op == '+' && (sq_type(o1) == OT_STRING || sq_type(o2) == OT_STRING))
        return StringCat(o1, o2, trg);
    // Any other combination goes to the left operand's metamethod.
    return ArithMetaMethod(static_cast<SQInteger>(op), o1, o2, trg);
}

bool SQVM::ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest)
{
    // Only the left operand is consulted, so instance + 1 can reach a metamethod while 1 +
    // instance raises the error below. Both operands are pushed as the call's arguments, left
    // first.
    SQMetaMethod mm = ArithMetaMethodFor(op);
    if (IsDelegableType(sq_type(o1))) {
        SQObjectPtr closure;
        if (_delegable(o1)->GetMetaMethod(this, mm, closure)) {
            Push(o1);
            Push(o2);
            return CallMetaMethod(closure, mm, 2, dest);
        }
    }
    Raise_Error("arith op %c on between '%s' and '%s'", static_cast<int>(op), GetTypeName(o1), GetTypeName(o2));
    return false;
}

bool SQVM::BW_OP(SQUnsignedInteger op, SQObjectPtr& trg, const SQObjectPtr& o1, const SQObjectPtr& o2)
{
    // Bitwise operators accept integers only; floats are not converted.
    if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
        SQInteger i1 = _integer(o1), i2 = _integer(o2);
        SQInteger res;
        switch (op) {
        case BITWISE_AND: res = i1 & i2; break;
        case BITWISE_OR: res = i1 | i2; break;
        case BITWISE_XOR: res = i1 ^ i2; break;
        case BITWISE_SHL:
            // The count is masked to 0..63, so 1 << 64 gives 1 and 1 << 65 gives 2. The shift is
            // done unsigned, so bits pushed past the top are dropped without undefined behaviour.
            res = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(i1) << (i2 & 63));
            break;
        // Arithmetic shift keeps the sign: -8 >> 1 gives -4.
        case BITWISE_SHR: res = i1 >> (i2 & 63); break;
        case BITWISE_USHR:
            // Logical shift fills with zeros: -1 >>> 60 gives 15.
            res = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(i1) >> (i2 & 63));
            break;
        default:
            Raise_Error("internal vm error bitwise op failed");
            return false;
        }
        trg = res;
        return true;
    }
    Raise_Error("bitwise op between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
    return false;
}

bool SQVM::NEG_OP(SQObjectPtr& trg, const SQObjectPtr& o)
{
    switch (sq_type(o)) {
    case OT_INTEGER:
        // Negation through unsigned wraps, so negating INT64_MIN yields INT64_MIN instead of
        // undefined behaviour.
        trg = static_cast<SQInteger>(0 - static_cast<SQUnsignedInteger>(_integer(o)));
        return true;
    case OT_FLOAT:
        trg = -_float(o);
        return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
        SQObjectPtr closure;
        // A table, userdata or instance negates through _unm with itself as the only argument;
        // without one it falls to the error below.
        if (_delegable(o)->GetMetaMethod(this, MT_UNM, closure)) {
            Push(o);
            return CallMetaMethod(closure, MT_UNM, 1, trg);
        }
        break;
    }
    default:
        break;
    }
    Raise_Error("attempt to negate a %s", GetTypeName(o));
    return false;
}

bool SQVM::PLOCAL_INC(SQInteger op, SQObjectPtr& target, SQObjectPtr& a, SQObjectPtr& incr)
{
    SQObjectPtr trg;
    // old is a copy because target may be the same slot as a. target gets the value before the
    // operation and a the new one, in that order, so an aliased slot ends with the new value.
    SQObjectPtr old = a;
    if (!ARITH_OP(static_cast<SQUnsignedInteger>(op), trg, old, incr))
        return false;
    target = old;
    a = trg;
    return true;
}

bool SQVM::DerefInc(SQInteger op, SQObjectPtr& target, SQObjectPtr& self, SQObjectPtr& key, SQObjectPtr& incr,
                    bool postfix, SQInteger selfidx)
{
    // The arguments may be stack slots, and Get, ARITH_OP and Set can run metamethods whose calls
    // may grow or overwrite the stack; working on copies keeps the values valid.
    SQObjectPtr tself = self;
    SQObjectPtr tkey = key;
    SQObjectPtr tincr = incr;
    SQObjectPtr tmp;
    SQObjectPtr res;
    if (!Get(tself, tkey, tmp, 0, selfidx))
        return false;
    if (!ARITH_OP(static_cast<SQUnsignedInteger>(op), res, tmp, tincr))
        return false;
    if (!Set(tself, tkey, res, selfidx))
        return false;
    // Postfix yields the value read before the update (x++ on 5 gives 5), prefix the stored one
    // (6).
    target = postfix ? tmp : res;
    return true;
}

// ---- strings ------------------------------------------------------------------------------------

bool SQVM::ToString(const SQObjectPtr& o, SQObjectPtr& res)
{
    switch (sq_type(o)) {
    case OT_STRING:
        res = o;
        return true;
    case OT_FLOAT: {
        SQChar buf[64];
        // "%g" keeps six significant digits: 0.1 gives "0.1", 1e20 gives "1e+20", 1234567.0 gives
        // "1.23457e+06".
        snprintf(buf, sizeof(buf), "%g", static_cast<double>(_float(o)));
        res = SQString::Create(_ss(this), buf);
        return true;
    }
    case OT_INTEGER: {
        SQChar buf[32];
        // 32 characters hold the 21 that FormatInteger may write.
        const SQInteger len = FormatInteger(_integer(o), buf);
        res = SQString::Create(_ss(this), buf, len);
        return true;
    }
    case OT_BOOL:
        res = SQString::Create(_ss(this), _integer(o) ? "true" : "false");
        return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
        SQObjectPtr closure;
        // A _tostring result that is not a string is ignored, and the generic form below is used;
        // a failed call returns false.
        if (_delegable(o)->GetMetaMethod(this, MT_TOSTRING, closure)) {
            Push(o);
            SQObjectPtr out;
            if (!CallMetaMethod(closure, MT_TOSTRING, 1, out))
                return false;
            if (sq_type(out) == OT_STRING) {
                res = out;
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    SQChar buf[128];
    // The generic form names the type and shows the raw payload as a pointer.
    snprintf(buf, sizeof(buf), "(%s : 0x%p)", GetTypeName(o), reinterpret_cast<void*>(_rawval(o)));
    res = SQString::Create(_ss(this), buf);
    return true;
}

bool SQVM::StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest)
{
    // numbers and bools go into the joined text directly, without a string of their own
    SQChar bufA[64], bufB[64];
    SQObjectPtr a, b;
    const SQChar* ta;
    const SQChar* tb;
    SQInteger l, ol;
    // Each side's text comes from its own buffer or from a string held in a or b, which stay alive
    // until the copy is made. Example: "x=" and 12 give l = 2, ol = 2 and the string "x=12" of
    // length 4.
    if (!TextOf(*this, str, bufA, a, ta, l))
        return false;
    if (!TextOf(*this, obj, bufB, b, tb, ol))
        return false;
    // Sized for both parts plus one; the string is then created with the explicit length l + ol.
    SQChar* s = _ss(this)->GetScratchPad(l + ol + 1);
    memcpy(s, ta, static_cast<size_t>(l));
    memcpy(s + l, tb, static_cast<size_t>(ol));
    dest = SQString::Create(_ss(this), s, l + ol);
    return true;
}

bool SQVM::TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest)
{
    // A delegable value's _typeof metamethod decides the name, whatever it returns; other values
    // get their built-in type name.
    if (IsDelegableType(sq_type(obj1))) {
        SQObjectPtr closure;
        if (_delegable(obj1)->GetMetaMethod(this, MT_TYPEOF, closure)) {
            Push(obj1);
            return CallMetaMethod(closure, MT_TYPEOF, 1, dest);
        }
    }
    dest = SQString::Create(_ss(this), GetTypeName(obj1));
    return true;
}

// ---- indexing -----------------------------------------------------------------------------------

bool SQVM::Get(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest, SQUnsignedInteger getflags,
               SQInteger selfidx)
{
    // Lookup order: own slots; then, unless GET_FLAG_RAW, delegates and _get via FallBackGet; then
    // the type's default delegate; then the running closure's root table.
    // GET_FLAG_DO_NOT_RAISE_ERROR only suppresses the index error, not errors raised by
    // metamethods.
    const bool silent = (getflags & GET_FLAG_DO_NOT_RAISE_ERROR) != 0;
    switch (sq_type(self)) {
    case OT_TABLE:
        if (_table(self)->Get(key, dest))
            return true;
        break;
    case OT_ARRAY:
        // A numeric key indexes the array, with floats truncated by tointeger; a miss is final and
        // never reaches the delegates. A non-numeric key, such as a method name, goes on to the
        // default delegate.
        if (sq_isnumeric(key)) {
            if (_array(self)->Get(tointeger(key), dest))
                return true;
            if (!silent)
                Raise_IdxError(key);
            return false;
        }
        break;
    case OT_INSTANCE:
        if (_instance(self)->Get(key, dest))
            return true;
        break;
    case OT_CLASS:
        if (_class(self)->Get(key, dest))
            return true;
        break;
    case OT_STRING:
        if (sq_isnumeric(key)) {
            SQInteger n = tointeger(key);
            SQInteger len = _string(self)->_len;
            // Negative indices count from the end: "abc"[-1] gives n = -1 + 3 = 2, the character
            // 'c', 99.
            if (n < 0)
                n += len;
            if (n >= 0 && n < len) {
                // The byte is read as signed char, so bytes above 127 give negative integers.
                dest = static_cast<SQInteger>(static_cast<signed char>(_stringval(self)[n]));
                return true;
            }
            if (!silent)
                Raise_IdxError(key);
            return false;
        }
        break;
    default:
        break;
    }
    // Raw lookups skip delegates, metamethods and default delegates, but still reach the
    // root-table step below.
    if (!(getflags & GET_FLAG_RAW)) {
        switch (FallBackGet(self, key, dest)) {
        case FALLBACK_OK: return true;
        case FALLBACK_NO_MATCH: break;
        default: return false;
        }
        if (InvokeDefaultDelegate(self, key, dest))
            return true;
    }
    // Only with selfidx 0 and a script closure running is the key looked up in that closure's
    // weakly held root table. NO_FALLBACK_INDEX keeps that lookup from repeating this step, and
    // the silent flag leaves the error to the final raise.
    if (selfidx == 0 && currentFrame && sq_type(currentFrame->closure) == OT_CLOSURE) {
        SQWeakRef* w = _closure(currentFrame->closure)->_root;
        if (w && sq_type(w->_obj) == OT_TABLE) {
            SQObjectPtr root(w->_obj);
            if (Get(root, key, dest, GET_FLAG_DO_NOT_RAISE_ERROR, NO_FALLBACK_INDEX))
                return true;
        }
    }
    if (!silent)
        Raise_IdxError(key);
    return false;
}

bool SQVM::InvokeDefaultDelegate(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    // Each type's built-in methods live in a shared default delegate table; integers, floats and
    // bools share one. Types not listed here, and a missing table, give no match.
    SQTable* ddel = nullptr;
    switch (sq_type(self)) {
    case OT_CLASS: ddel = _class_ddel; break;
    case OT_TABLE: ddel = _table_ddel; break;
    case OT_ARRAY: ddel = _array_ddel; break;
    case OT_STRING: ddel = _string_ddel; break;
    case OT_INSTANCE: ddel = _instance_ddel; break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: ddel = _number_ddel; break;
    case OT_GENERATOR: ddel = _generator_ddel; break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: ddel = _closure_ddel; break;
    case OT_THREAD: ddel = _thread_ddel; break;
    case OT_WEAKREF: ddel = _weakref_ddel; break;
    default: return false;
    }
    if (!ddel)
        return false;
    return ddel->Get(key, dest);
}

namespace {

// Whether a delegate after the first one of a chain holds the metamethod (a delegate's own
// metamethods sit in the delegate after it).
bool MetaMethodInChain(SQSharedState* ss, SQTable* first, SQMetaMethod mm)
{
    SQObjectPtr found;
    // The key is the metamethod's name string from the shared state's list.
    for (SQTable* d = first->_delegate; d; d = d->_delegate) {
        if (d->Get((*ss->_metamethods)[mm], found))
            return true;
    }
    return false;
}

// The delegates of a chain but its last one, nearest first, each held.
void ChainBeforeLast(SQTable* first, sqvector<SQObjectPtr>& chain)
{
    // Stops before the delegate that has no delegate of its own: A -> B -> C gives [A, B]. Holding
    // each one keeps the delegates alive while metamethods run.
    for (SQTable* d = first; d->_delegate; d = d->_delegate)
        chain.push_back(SQObjectPtr(d));
}

} // namespace

SQInteger SQVM::MetaGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    SQObjectPtr closure;
    // The metamethod gets self and key; its result becomes the value.
    if (_delegable(self)->GetMetaMethod(this, MT_GET, closure)) {
        Push(self);
        Push(key);
        SQObjectPtr out;
        if (CallMetaMethod(closure, MT_GET, 2, out)) {
            dest = out;
            return FALLBACK_OK;
        }
        // A failed call counts as an error only if it left a last error; otherwise the lookup goes
        // on as if there were no _get.
        if (sq_type(lastError) != OT_NULL)
            return FALLBACK_ERROR;
    }
    return FALLBACK_NO_MATCH;
}

// A lookup in a delegate falls back on the delegate's own delegate, and so on down the chain. The
// steps are taken level by level rather than by recursion, so that a chain of any length needs no
// native stack: first the plain lookups down the chain, then, from the last delegate back up,
// each delegate's default delegate and `_get`, as each level's lookup would do once the deeper
// ones have failed.
SQInteger SQVM::FallBackGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    switch (sq_type(self)) {
    case OT_TABLE:
    case OT_USERDATA: {
        // Example with self's delegates A -> B -> C: plain lookups try A, B and C, then C's
        // default delegate. If B or C holds _get: B's _get (in C), B's default delegate, A's _get
        // (in B), A's default delegate. Last comes self's own _get (in A).
        SQTable* first = _delegable(self)->_delegate;
        if (!first)
            return FALLBACK_NO_MATCH;
        SQTable* last = first;
        for (SQTable* d = first; d; d = d->_delegate) {
            if (d->Get(key, dest))
                return FALLBACK_OK;
            last = d;
        }
        if (InvokeDefaultDelegate(SQObjectPtr(last), key, dest))
            return FALLBACK_OK;
        // every delegate is a table: their default delegates are the one just asked, so only
        // their `_get` metamethods can answer now
        if (MetaMethodInChain(_ss(this), first, MT_GET)) {
            sqvector<SQObjectPtr> chain;
            ChainBeforeLast(first, chain);
            for (SQUnsignedInteger n = chain.size(); n-- > 0;) {
                const SQInteger r = MetaGet(chain[n], key, dest);
                if (r == FALLBACK_OK || (r == FALLBACK_NO_MATCH && InvokeDefaultDelegate(chain[n], key, dest)))
                    return FALLBACK_OK;
            }
        }
        return MetaGet(self, key, dest);
    }
    case OT_INSTANCE:
        // An instance's only fallback is its _get; a userdata takes the delegate path above.
        return MetaGet(self, key, dest);
    default:
        return FALLBACK_NO_MATCH;
    }
}

bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, SQInteger selfidx)
{
    switch (sq_type(self)) {
    case OT_TABLE:
        // A table or instance store succeeds only for a key it already has; otherwise the
        // fallbacks below decide.
        if (_table(self)->Set(key, val))
            return true;
        break;
    case OT_INSTANCE:
        if (_instance(self)->Set(key, val))
            return true;
        break;
    case OT_ARRAY:
        // Arrays take numeric keys only and never fall back: a wrong key type or an out-of-range
        // index is an error at once.
        if (!sq_isnumeric(key)) {
            Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
            return false;
        }
        if (!_array(self)->Set(tointeger(key), val)) {
            Raise_IdxError(key);
            return false;
        }
        return true;
    // Userdata has no slots of its own here, so a store goes straight to the fallback and its
    // _set.
    case OT_USERDATA:
        break;
    default:
        Raise_Error("trying to set '%s'", GetTypeName(self));
        return false;
    }

    switch (FallBackSet(self, key, val)) {
    case FALLBACK_OK: return true;
    case FALLBACK_NO_MATCH: break;
    default: return false;
    }
    // Last, with selfidx 0, an existing key of the VM's rootTable is overwritten. Get, by
    // contrast, searches the running closure's own root.
    if (selfidx == 0 && sq_type(rootTable) == OT_TABLE) {
        if (_table(rootTable)->Set(key, val))
            return true;
    }
    Raise_IdxError(key);
    return false;
}

SQInteger SQVM::MetaSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val)
{
    SQObjectPtr closure;
    // _set gets self, key and value; its return value is dropped.
    if (_delegable(self)->GetMetaMethod(this, MT_SET, closure)) {
        Push(self);
        Push(key);
        Push(val);
        SQObjectPtr t;
        if (CallMetaMethod(closure, MT_SET, 3, t))
            return FALLBACK_OK;
        if (sq_type(lastError) != OT_NULL)
            return FALLBACK_ERROR;
    }
    return FALLBACK_NO_MATCH;
}

// A store through a table's delegates, level by level like FallBackGet: first the stores of an
// existing key down the chain, then, from the last delegate back up, each delegate's `_set`, a
// delegate without one failing with the index error as its own store would.
SQInteger SQVM::FallBackSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val)
{
    switch (sq_type(self)) {
    case OT_TABLE: {
        // Example with delegates A -> B -> C: an existing key in A, B or C is overwritten. Then,
        // if B or C holds _set, B's _set (in C) and A's _set (in B) are tried. Last comes self's
        // own _set (in A).
        SQTable* first = _table(self)->_delegate;
        if (first) {
            for (SQTable* d = first; d; d = d->_delegate) {
                if (d->Set(key, val))
                    return FALLBACK_OK;
            }
            // Raised before the metamethods run, the index error stays the last error if none of
            // them takes the store.
            Raise_IdxError(key); // the last delegate has no `_set`
            if (MetaMethodInChain(_ss(this), first, MT_SET)) {
                sqvector<SQObjectPtr> chain;
                ChainBeforeLast(first, chain);
                for (SQUnsignedInteger n = chain.size(); n-- > 0;) {
                    const SQInteger r = MetaSet(chain[n], key, val);
                    if (r == FALLBACK_OK)
                        return FALLBACK_OK;
                    if (r == FALLBACK_NO_MATCH)
                        Raise_IdxError(key);
                }
            }
        }
        return MetaSet(self, key, val);
    }
    case OT_INSTANCE:
    case OT_USERDATA:
        return MetaSet(self, key, val);
    default:
        return FALLBACK_NO_MATCH;
    }
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    // A null key is refused for every kind of object before anything else.
    if (sq_type(key) == OT_NULL) {
        Raise_Error("null cannot be used as index");
        return false;
    }
    switch (sq_type(self)) {
    case OT_TABLE: {
        // A table consults _newslot only when it has a delegate and lacks the key; otherwise, or
        // when there is no _newslot, the slot is written directly.
        bool rawcall = true;
        if (_table(self)->_delegate) {
            SQObjectPtr res;
            if (!_table(self)->Get(key, res)) {
                SQObjectPtr closure;
                if (_delegable(self)->GetMetaMethod(this, MT_NEWSLOT, closure)) {
                    Push(self);
                    Push(key);
                    Push(val);
                    // A failing _newslot returns false with its error; a successful one replaces
                    // the direct write.
                    if (!CallMetaMethod(closure, MT_NEWSLOT, 3, res))
                        return false;
                    rawcall = false;
                }
            }
        }
        if (rawcall)
            _table(self)->NewSlot(key, val);
        break;
    }
    case OT_INSTANCE: {
        SQObjectPtr res;
        SQObjectPtr closure;
        // Instances accept new slots only through _newslot.
        if (_delegable(self)->GetMetaMethod(this, MT_NEWSLOT, closure)) {
            Push(self);
            Push(key);
            Push(val);
            if (!CallMetaMethod(closure, MT_NEWSLOT, 3, res))
                return false;
            break;
        }
        Raise_Error("class instances do not support the new slot operator");
        return false;
    }
    case OT_CLASS:
        // A class refuses a new slot either because it is locked after being instantiated or
        // because the key exists; _locked tells the two apart for the message.
        if (!_class(self)->NewSlot(_ss(this), key, val, bstatic)) {
            if (_class(self)->_locked) {
                Raise_Error("trying to modify a class that has already been instantiated");
                return false;
            }
            // PrintObjVal's string is held in printed so its text stays valid while the error is
            // formatted.
            SQObjectPtr printed(PrintObjVal(key));
            Raise_Error("the property '%s' already exists", _stringval(printed));
            return false;
        }
        break;
    default:
        Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
        return false;
    }
    return true;
}

bool SQVM::NewSlotA(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val,
                    const SQObjectPtr& attrs, bool bstatic, bool raw)
{
    if (sq_type(self) != OT_CLASS) {
        Raise_Error("object must be a class");
        return false;
    }
    SQClass* c = _class(self);
    if (!raw) {
        // Unless raw, a class's _newmember takes over the whole insertion, attributes included,
        // receiving the class, key, value, attributes and static flag; the plain path below then
        // does not run.
        SQObjectPtr mm = c->_metamethods[MT_NEWMEMBER];
        if (sq_type(mm) != OT_NULL) {
            Push(self);
            Push(key);
            Push(val);
            Push(attrs);
            Push(SQObjectPtr(bstatic));
            SQObjectPtr out;
            return CallMetaMethod(mm, MT_NEWMEMBER, 5, out);
        }
    }
    if (!NewSlot(self, key, val, bstatic))
        return false;
    // Attributes are set only after the slot exists; null attributes are left unset.
    if (sq_type(attrs) != OT_NULL)
        c->SetAttributes(key, attrs);
    return true;
}

bool SQVM::DeleteSlot(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& res)
{
    switch (sq_type(self)) {
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
        SQObjectPtr t;
        SQObjectPtr closure;
        // _delslot decides for a table, instance or userdata that has one; res is whatever it
        // returns.
        if (_delegable(self)->GetMetaMethod(this, MT_DELSLOT, closure)) {
            Push(self);
            Push(key);
            return CallMetaMethod(closure, MT_DELSLOT, 2, res);
        }
        if (sq_type(self) == OT_TABLE) {
            // Without _delslot, a table removes an existing key and returns its old value in res;
            // a missing key is an index error. Instances and userdata cannot delete without the
            // metamethod.
            if (_table(self)->Get(key, t)) {
                _table(self)->Remove(key);
            }
            else {
                Raise_IdxError(key);
                return false;
            }
        }
        else {
            Raise_Error("cannot delete a slot from %s", GetTypeName(self));
            return false;
        }
        res = t;
        return true;
    }
    default:
        Raise_Error("attempt to delete a slot from a %s", GetTypeName(self));
        return false;
    }
}

bool SQVM::Clone(const SQObjectPtr& self, SQObjectPtr& target)
{
    SQObjectPtr newobj;
    switch (sq_type(self)) {
    case OT_TABLE:
        newobj = _table(self)->Clone();
        break;
    case OT_INSTANCE:
        newobj = _instance(self)->Clone(_ss(this));
        break;
    case OT_ARRAY:
        // Arrays are cloned without any metamethod.
        target = _array(self)->Clone();
        return true;
    default:
        Raise_Error("cloning a %s", GetTypeName(self));
        return false;
    }
    SQObjectPtr closure;
    // The new table or instance gets _cloned, with the original as its argument; if that call
    // fails, false is returned and target is left as it was.
    if (_delegable(newobj)->GetMetaMethod(this, MT_CLONED, closure)) {
        Push(newobj);
        Push(self);
        SQObjectPtr out;
        if (!CallMetaMethod(closure, MT_CLONED, 2, out))
            return false;
    }
    target = newobj;
    return true;
}

bool SQVM::CLOSURE_OP(SQObjectPtr& target, SQFunctionProto* func)
{
    // The new closure records the VM's root table by weak reference when it is a table; Get
    // searches it later for missing keys.
    SQWeakRef* root = sq_type(rootTable) == OT_TABLE ? _table(rootTable)->GetWeakRef(OT_TABLE) : nullptr;
    SQObjectPtr cptr(SQClosure::Create(_ss(this), func, root));
    SQClosure* closure = _closure(cptr);
    SQInteger nouters = func->_noutervalues;
    for (SQInteger i = 0; i < nouters; i++) {
        SQOuterVar& v = func->_outervalues[i];
        // otLOCAL captures register _src of the running frame as an outer through FindOuter;
        // otOUTER reuses the enclosing closure's outer number _src.
        switch (v._type) {
        case otLOCAL:
            FindOuter(closure->_outervalues[i], stackBase + _integer(v._src));
            break;
        case otOUTER:
            closure->_outervalues[i] = _closure(currentFrame->closure)->_outervalues[_integer(v._src)];
            break;
        }
    }
    SQInteger ndefparams = func->_ndefaultparams;
    for (SQInteger i = 0; i < ndefparams; i++) {
        // Default parameter values already sit in registers of the running frame and are taken
        // into the closure now, so later reassignment of those registers does not affect it.
        // Example: spos 3 with stackBase 10 reads stack[13].
        SQInteger spos = func->_defaultparams[i];
        closure->_defaultparams[i] = stack[static_cast<SQUnsignedInteger>(stackBase + spos)];
    }
    target = cptr;
    return true;
}

bool SQVM::CLASS_OP(SQObjectPtr& target, SQInteger baseclass, SQInteger attributes)
{
    SQClass* base = nullptr;
    SQObjectPtr attrs;
    // baseclass -1 means no base class; any other register must hold a class.
    if (baseclass != -1) {
        if (sq_type(STK(baseclass)) != OT_CLASS) {
            Raise_Error("trying to inherit from a %s", GetTypeName(STK(baseclass)));
            return false;
        }
        base = _class(STK(baseclass));
    }
    // attributes 0xFF means no attribute register; attrs then stays null.
    if (attributes != 0xFF)
        attrs = STK(attributes);
    SQObjectPtr cls(SQClass::Create(_ss(this), base));
    // An _inherited metamethod of the new class runs with the class and the attributes before the
    // attributes are stored; if it fails, false is returned and target is unchanged.
    SQObjectPtr inherited = _class(cls)->_metamethods[MT_INHERITED];
    if (sq_type(inherited) != OT_NULL) {
        Push(cls);
        Push(attrs);
        SQObjectPtr ret;
        if (!CallMetaMethod(inherited, MT_INHERITED, 2, ret))
            return false;
    }
    _class(cls)->_attributes = attrs;
    target = cls;
    return true;
}

// Sets the jump offset the caller applies and ends FOREACH_OP successfully.
#define FOREACH_FINISH(n)                                                                          \
    {                                                                                              \
        jump = (n);                                                                                \
        return true;                                                                               \
    }

bool SQVM::FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger,
                      int exitpos, int& jump)
{
    // o2 receives the key, o3 the value, and o4 holds the position between steps. jump is exitpos
    // when iteration ends, 1 after a key and value were produced, and 0 after a generator was
    // resumed.
    SQInteger nrefidx;
    switch (sq_type(o1)) {
    case OT_TABLE:
        // Next returns the position to continue from, or -1 when nothing is left.
        if ((nrefidx = _table(o1)->Next(false, o4, o2, o3)) == -1)
            FOREACH_FINISH(exitpos);
        o4 = nrefidx;
        FOREACH_FINISH(1);
    case OT_ARRAY:
        if ((nrefidx = _array(o1)->Next(o4, o2, o3)) == -1)
            FOREACH_FINISH(exitpos);
        o4 = nrefidx;
        FOREACH_FINISH(1);
    case OT_STRING:
        if ((nrefidx = _string(o1)->Next(o4, o2, o3)) == -1)
            FOREACH_FINISH(exitpos);
        o4 = nrefidx;
        FOREACH_FINISH(1);
    case OT_CLASS:
        if ((nrefidx = _class(o1)->Next(o4, o2, o3)) == -1)
            FOREACH_FINISH(exitpos);
        o4 = nrefidx;
        FOREACH_FINISH(1);
    case OT_USERDATA:
    case OT_INSTANCE:
        // Userdata and instances iterate only through _nexti, which needs a delegate. Given the
        // object and the previous index, it returns the next index, or null to stop.
        if (_delegable(o1)->_delegate) {
            SQObjectPtr itr;
            SQObjectPtr closure;
            if (_delegable(o1)->GetMetaMethod(this, MT_NEXTI, closure)) {
                Push(o1);
                Push(o4);
                if (CallMetaMethod(closure, MT_NEXTI, 2, itr)) {
                    o4 = o2 = itr;
                    if (sq_type(itr) == OT_NULL)
                        FOREACH_FINISH(exitpos);
                    SQObjectPtr val;
                    // Each index's value is read with Get; NO_FALLBACK_INDEX keeps it off the root
                    // table, and a miss is reported as a bad index.
                    if (!Get(o1, itr, val, 0, NO_FALLBACK_INDEX)) {
                        Raise_Error("_nexti returned an invalid idx");
                        return false;
                    }
                    o3 = val;
                    FOREACH_FINISH(1);
                }
                return false;
            }
            Raise_Error("_nexti failed");
            return false;
        }
        break;
    case OT_GENERATOR: {
        // A dead generator ends the loop; a suspended one is resumed with o3 as the destination of
        // its value; any other state is an error.
        SQGenerator* gen = _generator(o1);
        if (gen->_state == SQGenerator::eDead)
            FOREACH_FINISH(exitpos);
        if (gen->_state == SQGenerator::eSuspended) {
            SQInteger idx = 0;
            // The key counts resumptions: 0 on the first step (o4 not yet an integer), then 1, 2
            // and so on.
            if (sq_type(o4) == OT_INTEGER)
                idx = _integer(o4) + 1;
            o2 = idx;
            o4 = idx;
            // keep holds the generator while it runs, since o1 is a stack slot the resumed code
            // may change.
            SQObjectPtr keep(o1);
            if (!gen->Resume(this, o3))
                return false;
            FOREACH_FINISH(0);
        }
        break;
    }
    default:
        break;
    }
    // Iterating anything else, including a userdata or instance without a delegate, is an error.
    Raise_Error("cannot iterate %s", GetTypeName(o1));
    return false;
}

#undef STK
