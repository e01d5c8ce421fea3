// Values of the script runtime: the owning value handle, reference-counted objects, weak
// references, the collectable chain and the conversions shared by the whole runtime.
#ifndef SQOBJECT_H
#define SQOBJECT_H

#include <type_traits>

#include "squtils.h"

struct SQSharedState;

// Marker words of the compiled closure stream.
#define SQ_CLOSURESTREAM_HEAD (('S' << 24) | ('Q' << 16) | ('I' << 8) | ('R'))
#define SQ_CLOSURESTREAM_PART (('P' << 24) | ('A' << 16) | ('R' << 8) | ('T'))
#define SQ_CLOSURESTREAM_TAIL (('T' << 24) | ('A' << 16) | ('I' << 8) | ('L'))

// Metamethod numbers: the order in which the shared state creates their names.
enum SQMetaMethod {
    MT_ADD = 0,
    MT_SUB = 1,
    MT_MUL = 2,
    MT_DIV = 3,
    MT_UNM = 4,
    MT_MODULO = 5,
    MT_SET = 6,
    MT_GET = 7,
    MT_TYPEOF = 8,
    MT_NEXTI = 9,
    MT_CMP = 10,
    MT_CALL = 11,
    MT_CLONED = 12,
    MT_NEWSLOT = 13,
    MT_DELSLOT = 14,
    MT_TOSTRING = 15,
    MT_NEWMEMBER = 16,
    MT_INHERITED = 17,
    MT_LAST = 18
};

#define MM_ADD "_add"
#define MM_SUB "_sub"
#define MM_MUL "_mul"
#define MM_DIV "_div"
#define MM_UNM "_unm"
#define MM_MODULO "_modulo"
#define MM_SET "_set"
#define MM_GET "_get"
#define MM_TYPEOF "_typeof"
#define MM_NEXTI "_nexti"
#define MM_CMP "_cmp"
#define MM_CALL "_call"
#define MM_CLONED "_cloned"
#define MM_NEWSLOT "_newslot"
#define MM_DELSLOT "_delslot"
#define MM_TOSTRING "_tostring"
#define MM_NEWMEMBER "_newmember"
#define MM_INHERITED "_inherited"

// Bit 31 of the reference count word marks an object during a collection.
#define MARK_FLAG 0x80000000

// ---- payload accessors (lvalues) ----------------------------------------------------------------

#define _ss(obj) ((obj)->_sharedstate)

#define _integer(obj) ((obj)._unVal.nInteger)
#define _float(obj) ((obj)._unVal.fFloat)
#define _string(obj) ((obj)._unVal.pString)
#define _table(obj) ((obj)._unVal.pTable)
#define _array(obj) ((obj)._unVal.pArray)
#define _closure(obj) ((obj)._unVal.pClosure)
#define _generator(obj) ((obj)._unVal.pGenerator)
#define _nativeclosure(obj) ((obj)._unVal.pNativeClosure)
#define _userdata(obj) ((obj)._unVal.pUserData)
#define _userpointer(obj) ((obj)._unVal.pUserPointer)
#define _thread(obj) ((obj)._unVal.pThread)
#define _funcproto(obj) ((obj)._unVal.pFunctionProto)
#define _class(obj) ((obj)._unVal.pClass)
#define _instance(obj) ((obj)._unVal.pInstance)
#define _delegable(obj) ((obj)._unVal.pDelegable)
#define _weakref(obj) ((obj)._unVal.pWeakRef)
#define _outer(obj) ((obj)._unVal.pOuter)
#define _refcounted(obj) ((obj)._unVal.pRefCounted)
#define _rawval(obj) ((obj)._unVal.raw)

#define _stringval(obj) ((obj)._unVal.pString->_val)
#define _userdataval(obj) ((obj)._unVal.pUserData->UserPointer())

// A weak reference reads as its stored value (null once the target is gone); anything else as itself.
#define _realval(o) (sq_type((o)) != OT_WEAKREF ? (SQObject)(o) : _weakref(o)->_obj)

// ---- numeric conversions ------------------------------------------------------------------------

// Float to integer, truncating toward zero; NaN gives 0, values beyond the integer range saturate.
inline SQInteger sq_float2integer(SQFloat f)
{
    if (f != f)
        return 0;
    if (f >= 9223372036854775808.0f)
        return INT64_MAX;
    if (f < -9223372036854775808.0f)
        return INT64_MIN;
    return static_cast<SQInteger>(f);
}

#define tofloat(num) ((sq_type(num) == OT_FLOAT) ? _float(num) : (SQFloat)_integer(num))
#define tointeger(num) ((sq_type(num) == OT_FLOAT) ? sq_float2integer(_float(num)) : _integer(num))

// ---- reference-counted objects ------------------------------------------------------------------

struct SQWeakRef;

struct SQRefCounted {
    SQUnsignedInteger _uiRef = 0; // bit 31 is the collector's mark flag
    SQWeakRef* _weakref = nullptr;

    virtual ~SQRefCounted();
    virtual void Release() = 0;

    // The object's weak reference, created on first use; the caller takes the reference.
    SQWeakRef* GetWeakRef(SQObjectType type);
};

struct SQWeakRef : SQRefCounted {
    void Release() override;
    SQObject _obj; // the target, held without a reference; null once it died
};

#define SQ_VALUE_ADDREF(type, unval)                                                           \
    {                                                                                          \
        if (ISREFCOUNTED(type)) {                                                              \
            (unval).pRefCounted->_uiRef++;                                                     \
        }                                                                                      \
    }

#define SQ_VALUE_RELEASE(type, unval)                                                          \
    {                                                                                          \
        if (ISREFCOUNTED(type) && ((--(unval).pRefCounted->_uiRef) == 0)) {                    \
            (unval).pRefCounted->Release();                                                    \
        }                                                                                      \
    }

// ---- the owning value handle --------------------------------------------------------------------

// A value that owns one reference when its tag is reference counted.
struct SQObjectPtr : public SQObject {
    SQObjectPtr()
    {
        _type = OT_NULL;
        _unVal.raw = 0;
    }
    SQObjectPtr(const SQObjectPtr& o) : SQObjectPtr(static_cast<const SQObject&>(o)) {}
    SQObjectPtr(const SQObject& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        SQ_VALUE_ADDREF(_type, _unVal);
    }

#define SQ_OBJECTPTR_REFTYPE(tag, ctype, member)                                               \
    SQObjectPtr(ctype* x)                                                                      \
    {                                                                                          \
        _type = tag;                                                                           \
        _unVal.raw = 0;                                                                        \
        _unVal.member = x;                                                                     \
        _unVal.pRefCounted->_uiRef++;                                                          \
    }                                                                                          \
    SQObjectPtr& operator=(ctype* x)                                                           \
    {                                                                                          \
        SQObjectType oldtype = _type;                                                          \
        SQObjectValue oldval = _unVal;                                                         \
        _type = tag;                                                                           \
        _unVal.raw = 0;                                                                        \
        _unVal.member = x;                                                                     \
        _unVal.pRefCounted->_uiRef++;                                                          \
        SQ_VALUE_RELEASE(oldtype, oldval);                                                            \
        return *this;                                                                          \
    }

    SQ_OBJECTPTR_REFTYPE(OT_TABLE, SQTable, pTable)
    SQ_OBJECTPTR_REFTYPE(OT_CLASS, SQClass, pClass)
    SQ_OBJECTPTR_REFTYPE(OT_INSTANCE, SQInstance, pInstance)
    SQ_OBJECTPTR_REFTYPE(OT_ARRAY, SQArray, pArray)
    SQ_OBJECTPTR_REFTYPE(OT_CLOSURE, SQClosure, pClosure)
    SQ_OBJECTPTR_REFTYPE(OT_NATIVECLOSURE, SQNativeClosure, pNativeClosure)
    SQ_OBJECTPTR_REFTYPE(OT_OUTER, SQOuter, pOuter)
    SQ_OBJECTPTR_REFTYPE(OT_GENERATOR, SQGenerator, pGenerator)
    SQ_OBJECTPTR_REFTYPE(OT_STRING, SQString, pString)
    SQ_OBJECTPTR_REFTYPE(OT_USERDATA, SQUserData, pUserData)
    SQ_OBJECTPTR_REFTYPE(OT_WEAKREF, SQWeakRef, pWeakRef)
    SQ_OBJECTPTR_REFTYPE(OT_THREAD, SQVM, pThread)
    SQ_OBJECTPTR_REFTYPE(OT_FUNCPROTO, SQFunctionProto, pFunctionProto)
#undef SQ_OBJECTPTR_REFTYPE

#define SQ_OBJECTPTR_SCALAR(tag, ctype, member)                                                \
    SQObjectPtr(ctype x)                                                                       \
    {                                                                                          \
        _type = tag;                                                                           \
        _unVal.raw = 0;                                                                        \
        _unVal.member = x;                                                                     \
    }                                                                                          \
    SQObjectPtr& operator=(ctype x)                                                            \
    {                                                                                          \
        SQObjectType oldtype = _type;                                                          \
        SQObjectValue oldval = _unVal;                                                         \
        _type = tag;                                                                           \
        _unVal.raw = 0;                                                                        \
        _unVal.member = x;                                                                     \
        SQ_VALUE_RELEASE(oldtype, oldval);                                                            \
        return *this;                                                                          \
    }

    SQ_OBJECTPTR_SCALAR(OT_INTEGER, SQInteger, nInteger)
    SQ_OBJECTPTR_SCALAR(OT_FLOAT, SQFloat, fFloat)
#undef SQ_OBJECTPTR_SCALAR

    // Only an untyped pointer makes a user pointer (object pointers must not convert silently).
    template <typename P, typename std::enable_if<std::is_same<P, void*>::value, int>::type = 0>
    SQObjectPtr(P x)
    {
        _type = OT_USERPOINTER;
        _unVal.raw = 0;
        _unVal.pUserPointer = x;
    }
    template <typename P, typename std::enable_if<std::is_same<P, void*>::value, int>::type = 0>
    SQObjectPtr& operator=(P x)
    {
        SQObjectType oldtype = _type;
        SQObjectValue oldval = _unVal;
        _type = OT_USERPOINTER;
        _unVal.raw = 0;
        _unVal.pUserPointer = x;
        SQ_VALUE_RELEASE(oldtype, oldval);
        return *this;
    }

    // A plain int literal is an integer value.
    SQObjectPtr(int x) : SQObjectPtr(static_cast<SQInteger>(x)) {}
    SQObjectPtr& operator=(int x) { return *this = static_cast<SQInteger>(x); }

    // Only a real bool makes a bool value (pointers must not convert silently).
    template <typename B, typename std::enable_if<std::is_same<B, bool>::value, int>::type = 0>
    SQObjectPtr(B b)
    {
        _type = OT_BOOL;
        _unVal.raw = 0;
        _unVal.nInteger = b ? 1 : 0;
    }
    template <typename B, typename std::enable_if<std::is_same<B, bool>::value, int>::type = 0>
    SQObjectPtr& operator=(B b)
    {
        SQObjectType oldtype = _type;
        SQObjectValue oldval = _unVal;
        _type = OT_BOOL;
        _unVal.raw = 0;
        _unVal.nInteger = b ? 1 : 0;
        SQ_VALUE_RELEASE(oldtype, oldval);
        return *this;
    }

    ~SQObjectPtr() { SQ_VALUE_RELEASE(_type, _unVal); }

    // The new value and its reference come first, then the old reference is dropped.
    SQObjectPtr& operator=(const SQObjectPtr& obj) { return *this = static_cast<const SQObject&>(obj); }
    SQObjectPtr& operator=(const SQObject& obj)
    {
        SQObjectType oldtype = _type;
        SQObjectValue oldval = _unVal;
        _unVal = obj._unVal;
        _type = obj._type;
        SQ_VALUE_ADDREF(_type, _unVal);
        SQ_VALUE_RELEASE(oldtype, oldval);
        return *this;
    }

    // The slot becomes null first, then the old reference is dropped.
    void Null()
    {
        SQObjectType oldtype = _type;
        SQObjectValue oldval = _unVal;
        _type = OT_NULL;
        _unVal.raw = 0;
        SQ_VALUE_RELEASE(oldtype, oldval);
    }
};

// Storage-level equality: same tag and the same 64 payload bits.
inline bool sq_israwequal(const SQObject& a, const SQObject& b)
{
    return a._type == b._type && a._unVal.raw == b._unVal.raw;
}

// ---- collectable objects ------------------------------------------------------------------------

struct SQCollectable : public SQRefCounted {
    SQCollectable* _next = nullptr;
    SQCollectable* _prev = nullptr;
    SQSharedState* _sharedstate = nullptr;

    // Unlinks the object from its shared state's chain unless it is marked (a marked object sits
    // on a collector's temporary chain, which the collector rebuilds itself).
    ~SQCollectable() override;

    // The object's count reached zero (or a final sweep frees it): it is destroyed at once, unless
    // destructions are already nested deep on this thread; then it waits, held by a queue, until
    // the outermost destruction has finished and takes it. So the values of a chain of any length
    // are freed one after the other, without recursion in native code.
    void Release() final;

    virtual SQObjectType GetType() = 0;
    // Marks what the object references (SQSharedState::MarkObject and MarkCollectable put each
    // on the collector's work list). The collector calls it once per marked object.
    virtual void Mark(SQCollectable** chain) = 0;
    // Drops every reference the object holds, leaving it empty but valid.
    virtual void Finalize() = 0;

    void UnMark() { _uiRef &= ~static_cast<SQUnsignedInteger>(MARK_FLAG); }

    static void AddToChain(SQCollectable** chain, SQCollectable* c);
    static void RemoveFromChain(SQCollectable** chain, SQCollectable* c);

protected:
    // Frees the object: called by Release when it is the object's turn.
    virtual void Destroy() = 0;
};

// Every collectable links itself into its shared state's chain in its constructor:
//     _sharedstate = ss; ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
#define ADD_TO_CHAIN(chain, obj) SQCollectable::AddToChain(chain, obj)


// ---- delegable objects --------------------------------------------------------------------------

struct SQDelegable : public SQCollectable {
    // Refuses itself and any table whose delegate chain reaches this object; null always works.
    bool SetDelegate(SQTable* m);
    virtual bool GetMetaMethod(SQVM* v, SQMetaMethod mm, SQObjectPtr& res);
    SQTable* _delegate = nullptr; // holds one reference
};

// ---- shared helpers -----------------------------------------------------------------------------

// HashObj (the hash of a value used by tables and the reference table) is in sqstring.h.

// An iteration position: the payload of an integer, anything else 0.
SQUnsignedInteger TranslateIndex(const SQObjectPtr& idx);

// The printed name of a tag ("function" for all three function kinds), null for an unknown tag.
const SQChar* IdType2Name(SQObjectType type);
const SQChar* GetTypeName(const SQObjectPtr& obj1);

// Scalars shared by the runtime.
extern const SQObjectPtr _null_;
extern const SQObjectPtr _true_;
extern const SQObjectPtr _false_;
extern const SQObjectPtr _one_;
extern const SQObjectPtr _minusone_;

typedef sqvector<SQObjectPtr> SQObjectPtrVec;
typedef sqvector<SQInteger> SQIntVec;

#endif // SQOBJECT_H
