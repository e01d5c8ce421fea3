// The embedding API: plain sq_* functions over a VM's value stack.
#include "sqpcheader.h"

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

// Points *o at the stack slot before checking, so the caller gets the slot even on a type
// mismatch; the offending value is printed into the message and cut to at most 50 characters.
bool sq_aux_gettypedarg(HSQUIRRELVM v, SQInteger idx, SQObjectType type, SQObjectPtr** o)
{
    *o = &stack_get(v, idx);
    if (sq_type(**o) != type) {
        SQObjectPtr printed(v->PrintObjVal(**o));
        v->Raise_Error("wrong argument type, expected '%s' got '%.50s'", IdType2Name(type), _stringval(printed));
        return false;
    }
    return true;
}

// Raises an error naming the type and always returns SQ_ERROR, so callers can return its result
// directly; a type with no name prints as an empty string.
SQRESULT sq_aux_invalidtype(HSQUIRRELVM v, SQObjectType type)
{
    const SQChar* name = IdType2Name(type);
    v->Raise_Error("unexpected type %s", name ? name : "");
    return SQ_ERROR;
}

// Drops one strong count and destroys the object through Release when the count reaches zero; a
// null pointer is ignored.
inline void ReleaseRef(SQRefCounted* r)
{
    if (r && --r->_uiRef == 0)
        r->Release();
}

// Replaces a closure's environment weak reference, keeping the reference counts right.
template <typename C>
void SetEnvironment(C* c, SQWeakRef* env)
{
    // The new reference is counted before the old one is released, so reassigning the same weak
    // reference never drops its count to zero in between.
    if (env)
        env->_uiRef++;
    SQWeakRef* old = c->_env;
    c->_env = env;
    ReleaseRef(old);
}

// Reader state for compiling from a memory buffer: the characters, the next read position and the
// total character count.
struct BufState {
    const SQChar* buf;
    SQInteger ptr;
    SQInteger size;
};

// Feeds the lexer one character at a time and returns 0 once ptr reaches size. For example, with
// size 3 the fourth call sees 3 < 4 and ends the input. A zero character inside the buffer also
// comes back as 0.
SQInteger buf_lexfeed(SQUserPointer file)
{
    BufState* buf = static_cast<BufState*>(file);
    if (buf->size < (buf->ptr + 1))
        return 0;
    return static_cast<SQInteger>(buf->buf[buf->ptr++]);
}

} // namespace

// Fetches the stack value at idx with a type check and returns SQ_ERROR from the enclosing
// function on a mismatch; only usable inside functions that return SQRESULT.
#define _GETSAFE_OBJ(v, idx, type, o)                                                              \
    {                                                                                              \
        if (!sq_aux_gettypedarg(v, idx, type, &o))                                                 \
            return SQ_ERROR;                                                                       \
    }

// Requires at least count values above the current stack base and otherwise raises an error and
// returns SQ_ERROR from the enclosing function.
#define sq_aux_paramscheck(v, count)                                                               \
    {                                                                                              \
        if (sq_gettop(v) < count) {                                                                \
            v->Raise_Error("not enough params in the stack");                                      \
            return SQ_ERROR;                                                                       \
        }                                                                                          \
    }

// The compile entry of the compiler: the prototype of the main function of what reader delivers.
bool Compile(SQVM* vm, SQLEXREADFUNC reader, SQUserPointer readerData, const SQChar* sourceName, SQObjectPtr& out,
             bool raiseError, bool lineInfo);

// ---- VM lifecycle and host data -----------------------------------------------------------------

// Defined with the API because the root VM installs the base library through it.
bool SQVM::Init(SQVM* friendVm, SQInteger stackSize)
{
    // Stack slots are allocated up front; the call-frame array starts with room for four frames.
    stack.resize(static_cast<SQUnsignedInteger>(stackSize));
    callStackCapacity = 4;
    callStackData.resize(static_cast<SQUnsignedInteger>(callStackCapacity));
    // callStack is a raw pointer into callStackData, so any later resize of that vector must
    // refresh it.
    callStack = &callStackData[0];
    callStackSize = 0;
    currentFrame = nullptr;
    stackBase = 0;
    top = 0;
    // Only a VM without a friend creates its own root table and installs the base library; a
    // friend thread instead shares the friend's root table, error handler and debug-hook settings
    // as they are at this moment.
    if (!friendVm) {
        rootTable = SQTable::Create(_ss(this), 0);
        sq_base_register(this);
    }
    else {
        rootTable = friendVm->rootTable;
        errorHandler = friendVm->errorHandler;
        debugHookEnabled = friendVm->debugHookEnabled;
        nativeDebugHook = friendVm->nativeDebugHook;
        debugHookClosure = friendVm->debugHookClosure;
    }
    // Init reports success on every path shown here.
    return true;
}


HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    // The shared state holds everything VMs on it have in common (registry, constants, default
    // delegates, print functions); this first VM becomes its root VM.
    SQSharedState* ss = sq_new<SQSharedState>();
    ss->Init();
    // The VM is built in SQ_MALLOC memory with placement new, so it is not freed with delete.
    SQVM* v = static_cast<SQVM*>(SQ_MALLOC(sizeof(SQVM)));
    new (v) SQVM(ss);
    // The root VM is recorded in the shared state before Init runs.
    ss->_root_vm = v;
    v->Init(nullptr, initialstacksize);
    return v;
}

HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
{
    SQSharedState* ss = _ss(friendvm);
    SQVM* v = static_cast<SQVM*>(SQ_MALLOC(sizeof(SQVM)));
    new (v) SQVM(ss);
    // holder keeps a reference to the new VM while Init runs; pushing it onto the friend's stack
    // leaves that stack slot as the reference that keeps the thread alive once the function
    // returns.
    SQObjectPtr holder(v);
    v->Init(friendvm, initialstacksize);
    friendvm->Push(holder);
    return v;
}

SQInteger sq_getvmstate(HSQUIRRELVM v)
{
    // Suspension is tested first because a suspended VM still has frames on its call stack and
    // would otherwise report running.
    if (v->suspended)
        return SQ_VMSTATE_SUSPENDED;
    return v->callStackSize != 0 ? SQ_VMSTATE_RUNNING : SQ_VMSTATE_IDLE;
}

void sq_seterrorhandler(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    // Only closures, native closures or null are taken and popped; any other value is left on the
    // stack and the handler is unchanged.
    if (sq_isclosure(o) || sq_isnativeclosure(o) || sq_isnull(o)) {
        v->errorHandler = o;
        v->Pop();
    }
}

void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook)
{
    // A native hook and a script hook are exclusive: setting one clears the other, and a null
    // native hook switches hooks off.
    v->nativeDebugHook = hook;
    v->debugHookClosure.Null();
    v->debugHookEnabled = hook != nullptr;
}

void sq_setdebughook(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    // Same type rule as sq_seterrorhandler; a null value clears the script hook and disables
    // hooks, and a rejected value stays on the stack.
    if (sq_isclosure(o) || sq_isnativeclosure(o) || sq_isnull(o)) {
        v->debugHookClosure = o;
        v->nativeDebugHook = nullptr;
        v->debugHookEnabled = !sq_isnull(o);
        v->Pop();
    }
}

void sq_close(HSQUIRRELVM v)
{
    // Whatever VM is passed, the root VM of its shared state is finalized and the shared state
    // deleted, so every VM handle on that state becomes unusable.
    SQSharedState* ss = _ss(v);
    _thread(ss->_root_vm)->Finalize();
    sq_delete(ss);
}

SQInteger sq_getversion(void)
{
    // Currently 310, the value of SQUIRREL_VERSION_NUMBER.
    return SQUIRREL_VERSION_NUMBER;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p)
{
    // The per-VM foreign pointer belongs to this VM only; the shared one below is seen by every VM
    // on the same shared state.
    v->foreignPointer = p;
}

SQUserPointer sq_getforeignptr(HSQUIRRELVM v)
{
    return v->foreignPointer;
}

void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p)
{
    _ss(v)->_foreignptr = p;
}

SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v)
{
    return _ss(v)->_foreignptr;
}

void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook)
{
    // The per-VM hook is stored on this VM only, while the shared hook below is stored once for
    // all VMs on the shared state.
    v->releaseHook = hook;
}

SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v)
{
    return v->releaseHook;
}

void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook)
{
    _ss(v)->_releasehook = hook;
}

SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v)
{
    return _ss(v)->_releasehook;
}

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc)
{
    // Both functions are stored in the shared state, so every VM on it prints through them.
    _ss(v)->_printfunc = printfunc;
    _ss(v)->_errorfunc = errfunc;
}

SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v)
{
    return _ss(v)->_printfunc;
}

SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v)
{
    return _ss(v)->_errorfunc;
}

// ---- compilation --------------------------------------------------------------------------------

SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename,
                    SQBool raiseerror)
{
    SQObjectPtr o;
    // Line information is added only when debug info was enabled on the shared state before this
    // compile.
    if (Compile(v, read, p, sourcename, o, raiseerror ? true : false, _ss(v)->_debuginfo)) {
        // A VM's root table may have been set to null through sq_setroottable; in that case the
        // closure gets no root weak reference.
        SQWeakRef* root = sq_type(v->rootTable) == OT_TABLE ? _table(v->rootTable)->GetWeakRef(OT_TABLE) : nullptr;
        // On success the new closure is pushed; on failure nothing is pushed and the error is
        // reported through the compiler's error path.
        v->Push(SQObjectPtr(SQClosure::Create(_ss(v), _funcproto(o), root)));
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename,
                          SQBool raiseerror)
{
    // size is a character count, and the reader stops there, so the buffer needs no terminating
    // zero.
    BufState buf;
    buf.buf = s;
    buf.size = size;
    buf.ptr = 0;
    return sq_compile(v, buf_lexfeed, &buf, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable)
{
    // Takes effect for compilations started afterwards; closures already compiled keep what they
    // were built with.
    _ss(v)->_debuginfo = enable ? true : false;
}

void sq_setstepbudget(HSQUIRRELVM v, SQInteger steps)
{
    SQSharedState* ss = _ss(v);
    // A negative value disarms the budget and stores 0; zero or more arms it with that many steps
    // left. For example, -1 gives armed false and 0 left, and 5000 gives armed true and 5000 left.
    ss->_stepBudgetArmed = steps >= 0;
    ss->_stepsLeft = steps >= 0 ? steps : 0;
}

void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable)
{
    _ss(v)->_notifyallexceptions = enable ? true : false;
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f)
{
    _ss(v)->_compilererrorhandler = f;
}

// ---- references outside the stack ---------------------------------------------------------------

void sq_addref(HSQUIRRELVM v, HSQOBJECT* po)
{
    // Values that carry no reference count (numbers, bools, null, user pointers) are ignored by
    // the reference table.
    if (!ISREFCOUNTED(sq_type(*po)))
        return;
    _ss(v)->_refs_table.AddRef(*po);
}

SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT* po)
{
    if (!ISREFCOUNTED(sq_type(*po)))
        return 0;
    return _ss(v)->_refs_table.GetRefCount(*po);
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po)
{
    // Non-counted values report SQTrue, the same result the table gives when the last external
    // reference goes away.
    if (!ISREFCOUNTED(sq_type(*po)))
        return SQTrue;
    return _ss(v)->_refs_table.Release(*po);
}

// Reads the object's own reference counter, which counts every holder, unlike sq_getrefcount,
// which counts only references taken with sq_addref.
SQUnsignedInteger sq_getvmrefcount(HSQUIRRELVM, const HSQOBJECT* po)
{
    if (!ISREFCOUNTED(sq_type(*po)))
        return 0;
    return po->_unVal.pRefCounted->_uiRef;
}

const SQChar* sq_objtostring(const HSQOBJECT* o)
{
    if (sq_type(*o) == OT_STRING)
        return _stringval(*o);
    return nullptr;
}

SQInteger sq_objtointeger(const HSQOBJECT* o)
{
    // Null and bool carry the numeric flag, so they convert too: null gives 0, a bool gives 0 or
    // 1.
    if (sq_isnumeric(*o))
        return tointeger(*o);
    return 0;
}

SQFloat sq_objtofloat(const HSQOBJECT* o)
{
    if (sq_isnumeric(*o))
        return tofloat(*o);
    return 0;
}

SQBool sq_objtobool(const HSQOBJECT* o)
{
    // Only a real bool converts; an integer 1 still gives SQFalse here.
    if (sq_isbool(*o))
        return _integer(*o) ? SQTrue : SQFalse;
    return SQFalse;
}

SQUserPointer sq_objtouserpointer(const HSQOBJECT* o)
{
    if (sq_isuserpointer(*o))
        return _userpointer(*o);
    return nullptr;
}

// ---- pushing values -----------------------------------------------------------------------------

void sq_pushnull(HSQUIRRELVM v)
{
    v->PushNull();
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    // A null character pointer pushes null instead of a string; len is handed unchanged to
    // SQString::Create.
    if (s)
        v->Push(SQObjectPtr(SQString::Create(_ss(v), s, len)));
    else
        v->PushNull();
}

void sq_pushinteger(HSQUIRRELVM v, SQInteger n)
{
    v->Push(SQObjectPtr(n));
}

void sq_pushbool(HSQUIRRELVM v, SQBool b)
{
    // Any nonzero SQBool becomes true.
    v->Push(SQObjectPtr(b ? true : false));
}

void sq_pushfloat(HSQUIRRELVM v, SQFloat n)
{
    v->Push(SQObjectPtr(n));
}

void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p)
{
    v->Push(SQObjectPtr(p));
}

void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread)
{
    v->Push(SQObjectPtr(thread));
}

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
    // the stored size counts the alignment slack of the data area
    SQUserData* ud = SQUserData::Create(_ss(v), static_cast<SQInteger>(size + 8));
    // The userdata is pushed before its data pointer is returned; the pointer stays useful only
    // while that value is referenced somewhere.
    v->Push(SQObjectPtr(ud));
    return ud->UserPointer();
}

void sq_newtable(HSQUIRRELVM v)
{
    v->Push(SQObjectPtr(SQTable::Create(_ss(v), 0)));
}

void sq_newtableex(HSQUIRRELVM v, SQInteger initialcapacity)
{
    v->Push(SQObjectPtr(SQTable::Create(_ss(v), initialcapacity)));
}

void sq_newarray(HSQUIRRELVM v, SQInteger size)
{
    v->Push(SQObjectPtr(SQArray::Create(_ss(v), size)));
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
    SQClass* baseclass = nullptr;
    // With a base, the class on top of the stack is consumed: it is popped only after the new
    // class exists, so the base stays referenced while Create runs.
    if (hasbase) {
        SQObjectPtr& base = stack_get(v, -1);
        // On a wrong base type the top value is left in place and nothing is pushed.
        if (sq_type(base) != OT_CLASS)
            return sq_throwerror(v, "invalid base type");
        baseclass = _class(base);
    }
    SQObjectPtr newclass(SQClass::Create(_ss(v), baseclass));
    if (baseclass)
        v->Pop();
    v->Push(newclass);
    return SQ_OK;
}

SQBool sq_instanceof(HSQUIRRELVM v)
{
    SQObjectPtr& inst = stack_get(v, -1);
    SQObjectPtr& cl = stack_get(v, -2);
    // Expects the instance on top and the class just below it; neither is popped. A type error
    // leaves SQFalse indistinguishable from a real "not an instance" except through the last
    // error.
    if (sq_type(inst) != OT_INSTANCE || sq_type(cl) != OT_CLASS) {
        sq_throwerror(v, "invalid param type");
        return SQFalse;
    }
    return _instance(inst)->InstanceOf(_class(cl)) ? SQTrue : SQFalse;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
    // Two values are needed: the array at idx and the value on top, which is appended and then
    // popped.
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    _array(*arr)->Append(v->GetUp(-1));
    v->Pop();
    return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    if (_array(*arr)->Size() > 0) {
        // The last element is copied into a local before Pop so the value pushed for the caller
        // survives the removal.
        SQObjectPtr last = _array(*arr)->Top();
        if (pushval)
            v->Push(last);
        _array(*arr)->Pop();
        return SQ_OK;
    }
    // An empty array raises an error and pushes nothing.
    return sq_throwerror(v, "empty array");
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    // Negative sizes are refused; zero empties the array.
    if (newsize >= 0) {
        _array(*arr)->Resize(newsize);
        return SQ_OK;
    }
    return sq_throwerror(v, "negative size");
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* o;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, o);
    SQArray* arr = _array(*o);
    SQInteger size = arr->Size();
    if (size > 0) {
        SQObjectPtr t;
        // Swaps element i with its mirror size-1-i for the first half only. For example, with size
        // 5 the pairs are 0 with 4 and 1 with 3, and index 2 stays in place.
        for (SQInteger i = 0; i < size / 2; i++) {
            SQUnsignedInteger a = static_cast<SQUnsignedInteger>(i);
            SQUnsignedInteger b = static_cast<SQUnsignedInteger>(size - 1 - i);
            t = arr->_values[a];
            arr->_values[a] = arr->_values[b];
            arr->_values[b] = t;
        }
    }
    return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    return _array(*arr)->Remove(itemidx) ? SQ_OK : sq_throwerror(v, "index out of range");
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos)
{
    sq_aux_paramscheck(v, 1);
    SQObjectPtr* arr;
    _GETSAFE_OBJ(v, idx, OT_ARRAY, arr);
    // The value on top is popped whether the insert succeeded or not, so the stack shrinks by one
    // in both cases.
    SQRESULT ret = _array(*arr)->Insert(destpos, v->GetUp(-1)) ? SQ_OK : sq_throwerror(v, "index out of range");
    v->Pop();
    return ret;
}

// ---- closures -----------------------------------------------------------------------------------

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars)
{
    // The free variables are taken from the stack top downward, so they must be pushed in reverse:
    // pushing a then b with nfreevars 2 gives outer value 0 = b and outer value 1 = a.
    SQObjectPtr nc(SQNativeClosure::Create(_ss(v), func, static_cast<SQInteger>(nfreevars)));
    for (SQUnsignedInteger i = 0; i < nfreevars; i++) {
        _nativeclosure(nc)->_outervalues[i] = v->Top();
        v->Pop();
    }
    v->Push(nc);
}

SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars)
{
    SQObject o = stack_get(v, idx);
    if (sq_type(o) == OT_CLOSURE) {
        SQClosure* c = _closure(o);
        SQFunctionProto* proto = c->_function;
        *nparams = static_cast<SQUnsignedInteger>(proto->_nparameters);
        *nfreevars = static_cast<SQUnsignedInteger>(proto->_noutervalues);
        return SQ_OK;
    }
    if (sq_type(o) == OT_NATIVECLOSURE) {
        SQNativeClosure* c = _nativeclosure(o);
        *nparams = static_cast<SQUnsignedInteger>(c->_nparamscheck);
        *nfreevars = c->_noutervalues;
        return SQ_OK;
    }
    return sq_throwerror(v, "the object is not a closure");
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
{
    SQObject o = stack_get(v, idx);
    if (sq_isnativeclosure(o)) {
        SQNativeClosure* nc = _nativeclosure(o);
        // A null name clears any name the native already had.
        if (name)
            nc->_name = SQString::Create(_ss(v), name);
        else
            nc->_name.Null();
        return SQ_OK;
    }
    return sq_throwerror(v, "the object is not a nativeclosure");
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
{
    SQObject o = stack_get(v, -1);
    if (!sq_isnativeclosure(o))
        return sq_throwerror(v, "native closure expected");
    SQNativeClosure* nc = _nativeclosure(o);
    // the mask is checked before anything is stored, so a bad mask changes nothing
    if (typemask) {
        SQIntVec res;
        // The parsed mask replaces the old one only after it compiled, so a rejected mask leaves
        // the native unchanged.
        if (!CompileTypemask(res, typemask))
            return sq_throwerror(v, "invalid typemask");
        nc->_typecheck.copy(res);
    }
    else {
        nc->_typecheck.resize(0);
    }
    nc->_nparamscheck = nparamscheck;
    // SQ_MATCHTYPEMASKSTRING stands for "as many parameters as the mask has entries". For example,
    // a mask compiled into 3 entries makes the check count 3.
    if (nparamscheck == SQ_MATCHTYPEMASKSTRING)
        nc->_nparamscheck = static_cast<SQInteger>(nc->_typecheck.size());
    return SQ_OK;
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
{
    // The target at idx is left untouched: a clone receives the environment, and the original
    // closure keeps its own.
    SQObjectPtr o = stack_get(v, idx);
    if (!sq_isnativeclosure(o) && !sq_isclosure(o))
        return sq_throwerror(v, "the target is not a closure");
    SQObjectPtr env = stack_get(v, -1);
    if (!sq_istable(env) && !sq_isarray(env) && !sq_isclass(env) && !sq_isinstance(env))
        return sq_throwerror(v, "invalid environment");
    // The environment is held as a weak reference, so binding does not keep the table, array,
    // class or instance alive.
    SQObjectPtr weak(_refcounted(env)->GetWeakRef(sq_type(env)));
    SQObjectPtr ret;
    if (sq_isclosure(o)) {
        SQClosure* c = _closure(o)->Clone();
        ret = c;
        SetEnvironment(c, _weakref(weak));
        // The base of the source closure is copied when the clone did not bring one along.
        if (_closure(o)->_base && !c->_base)
            c->SetBase(_closure(o)->_base);
    }
    else {
        SQNativeClosure* c = _nativeclosure(o)->Clone();
        ret = c;
        SetEnvironment(c, _weakref(weak));
    }
    // The environment on top is replaced by the new closure, so the stack size is unchanged.
    v->Pop();
    v->Push(ret);
    return SQ_OK;
}

SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx)
{
    SQObject o = stack_get(v, idx);
    if (sq_isnativeclosure(o)) {
        v->Push(_nativeclosure(o)->_name);
        return SQ_OK;
    }
    if (sq_isclosure(o)) {
        // A script closure reports its prototype's name, so every closure made from the same
        // prototype reports the same name.
        v->Push(_closure(o)->_function->_name);
        return SQ_OK;
    }
    return sq_throwerror(v, "the target is not a closure");
}

SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx)
{
    SQObject c = stack_get(v, idx);
    SQObject o = stack_get(v, -1);
    if (!sq_isclosure(c))
        return sq_throwerror(v, "closure expected");
    // Only a table can become a closure's root; the table is popped on success and left on the
    // stack on failure.
    if (sq_istable(o)) {
        _closure(c)->SetRoot(_table(o)->GetWeakRef(OT_TABLE));
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "invalid type");
}

SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx)
{
    SQObject c = stack_get(v, idx);
    if (!sq_isclosure(c))
        return sq_throwerror(v, "closure expected");
    SQWeakRef* root = _closure(c)->_root;
    // A closure without a root pushes null.
    if (root)
        v->Push(SQObjectPtr(root->_obj));
    else
        v->PushNull();
    return SQ_OK;
}

const SQChar* sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
    SQObjectPtr self = stack_get(v, idx);
    switch (sq_type(self)) {
    case OT_CLOSURE: {
        SQClosure* clo = _closure(self);
        SQFunctionProto* fp = clo->_function;
        // Free variables are indexed from 0 up to the prototype's outer-value count; an index past
        // the end pushes nothing and returns nullptr.
        if (static_cast<SQUnsignedInteger>(fp->_noutervalues) > nval) {
            SQObjectPtr& ov = clo->_outervalues[nval];
            // A captured variable may still live in an enclosing frame as an outer; its current
            // value is read through that pointer.
            if (sq_type(ov) == OT_OUTER)
                v->Push(*_outer(ov)->_valptr);
            else
                v->Push(ov);
            const SQObjectPtr& name = fp->_outervalues[nval]._name;
            // A free variable without a string name returns an empty name.
            return sq_type(name) == OT_STRING ? _stringval(name) : "";
        }
        break;
    }
    case OT_NATIVECLOSURE: {
        SQNativeClosure* clo = _nativeclosure(self);
        if (clo->_noutervalues > nval) {
            v->Push(clo->_outervalues[nval]);
            // Natives have no names for their free variables, so a fixed marker string is returned
            // instead.
            return "@NATIVE";
        }
        break;
    }
    default:
        break;
    }
    return nullptr;
}

SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval)
{
    SQObjectPtr self = stack_get(v, idx);
    switch (sq_type(self)) {
    case OT_CLOSURE: {
        SQFunctionProto* fp = _closure(self)->_function;
        if (static_cast<SQUnsignedInteger>(fp->_noutervalues) > nval) {
            SQObjectPtr& ov = _closure(self)->_outervalues[nval];
            // Writing through the outer pointer changes the variable in the enclosing frame as
            // well, not just the closure's copy.
            if (sq_type(ov) == OT_OUTER)
                *(_outer(ov)->_valptr) = stack_get(v, -1);
            else
                ov = stack_get(v, -1);
        }
        else {
            return sq_throwerror(v, "invalid free var index");
        }
        break;
    }
    case OT_NATIVECLOSURE:
        if (_nativeclosure(self)->_noutervalues > nval)
            _nativeclosure(self)->_outervalues[nval] = stack_get(v, -1);
        else
            return sq_throwerror(v, "invalid free var index");
        break;
    default:
        // Any other value raises an error, and the new value stays on the stack.
        return sq_aux_invalidtype(v, sq_type(self));
    }
    // The new value is popped only after a successful store.
    v->Pop();
    return SQ_OK;
}

// ---- reading values -----------------------------------------------------------------------------

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
{
    return sq_type(stack_get(v, idx));
}

SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr res;
    // On failure nothing is pushed; on success the result is pushed and the value at idx stays
    // where it is.
    if (!v->TypeOf(self, res))
        return SQ_ERROR;
    v->Push(res);
    return SQ_OK;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr res;
    if (!v->ToString(self, res))
        return SQ_ERROR;
    v->Push(res);
    return SQ_OK;
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    SQObjectPtr& o = stack_get(v, idx);
    *b = v->IsFalse(o) ? SQFalse : SQTrue;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    SQObjectPtr& o = stack_get(v, idx);
    // Null and bool count as numeric: null yields 0, bools yield 0 or 1; other types leave *i
    // untouched.
    if (sq_isnumeric(o)) {
        *i = tointeger(o);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_isnumeric(o)) {
        *f = tofloat(o);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    SQObjectPtr& o = stack_get(v, idx);
    // Only a real bool is accepted; integers and null fail.
    if (sq_isbool(o)) {
        *b = _integer(o) ? SQTrue : SQFalse;
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_getstringandsize(HSQUIRRELVM v, SQInteger idx, const SQChar** c, SQInteger* size)
{
    SQObjectPtr* o = nullptr;
    // The length comes from the string object rather than a scan, so embedded zeros are counted.
    _GETSAFE_OBJ(v, idx, OT_STRING, o);
    *c = _stringval(*o);
    *size = _string(*o)->_len;
    return SQ_OK;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_STRING, o);
    *c = _stringval(*o);
    return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_THREAD, o);
    *thread = _thread(*o);
    return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stack_get(v, idx);
    SQObjectPtr copy;
    // A null slot is pushed first and filled with the copy afterwards; on failure that slot is
    // popped again, so the stack is left as it was.
    v->PushNull();
    if (!v->Clone(o, copy)) {
        v->Pop();
        return SQ_ERROR;
    }
    v->GetUp(-1) = copy;
    return SQ_OK;
}

SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    SQObjectType type = sq_type(o);
    switch (type) {
    case OT_STRING: return _string(o)->_len;
    case OT_TABLE: return _table(o)->CountUsed();
    case OT_ARRAY: return _array(o)->Size();
    case OT_USERDATA: return _userdata(o)->_size;
    // Instances and classes report their class's userdata size, not a member count.
    case OT_INSTANCE: return _instance(o)->_class->_udsize;
    case OT_CLASS: return _class(o)->_udsize;
    // Unsupported types raise an error and return SQ_ERROR, so a result of -1 means the size could
    // not be taken.
    default: return sq_aux_invalidtype(v, type);
    }
}

SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    return HashObj(o);
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_USERDATA, o);
    *p = _userdataval(*o);
    // The type tag is optional: pass nullptr to skip it.
    if (typetag)
        *typetag = _userdata(*o)->_typetag;
    return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    switch (sq_type(o)) {
    // Only userdata and classes store a tag; an instance answers with its class's tag in
    // sq_getobjtypetag.
    case OT_USERDATA: _userdata(o)->_typetag = typetag; break;
    case OT_CLASS: _class(o)->_typetag = typetag; break;
    default: return sq_throwerror(v, "invalid object type");
    }
    return SQ_OK;
}

SQRESULT sq_getobjtypetag(const HSQOBJECT* o, SQUserPointer* typetag)
{
    // Works without a VM, so a failure only returns SQ_ERROR and sets no error message.
    switch (sq_type(*o)) {
    case OT_INSTANCE: *typetag = _instance(*o)->_class->_typetag; break;
    case OT_USERDATA: *typetag = _userdata(*o)->_typetag; break;
    case OT_CLASS: *typetag = _class(*o)->_typetag; break;
    default: return SQ_ERROR;
    }
    return SQ_OK;
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    return sq_getobjtypetag(&o, typetag);
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_USERPOINTER, o);
    *p = _userpointer(*o);
    return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    _instance(o)->_userpointer = p;
    return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_CLASS)
        return sq_throwerror(v, "the object is not a class");
    // A locked class can no longer change its userdata size.
    if (_class(o)->_locked)
        return sq_throwerror(v, "the class is locked");
    _class(o)->_udsize = udsize;
    return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_INSTANCE)
        return sq_throwerror(v, "the object is not a class instance");
    *p = _instance(o)->_userpointer;
    if (typetag != nullptr) {
        SQClass* cl = _instance(o)->_class;
        // The tag is searched along the base chain. For example, an instance of C derived from B,
        // where only B carries the tag, fails at C, moves to B and succeeds.
        while (cl) {
            if (cl->_typetag == typetag)
                return SQ_OK;
            cl = cl->_base;
        }
        return sq_throwerror(v, "invalid type tag");
    }
    return SQ_OK;
}

// ---- stack --------------------------------------------------------------------------------------

SQInteger sq_gettop(HSQUIRRELVM v)
{
    // Counts only the slots of the current frame, above stackBase, not the whole stack.
    return v->top - v->stackBase;
}

void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    SQInteger top = sq_gettop(v);
    // Shrinks by popping or grows by pushing nulls. For example, top 5 and newtop 3 pops 2; top 2
    // and newtop 4 pushes 2 nulls.
    if (top > newtop)
        sq_pop(v, top - newtop);
    else
        while (top++ < newtop)
            sq_pushnull(v);
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
{
    v->Pop(nelemstopop);
}

void sq_poptop(HSQUIRRELVM v)
{
    v->Pop();
}

void sq_remove(HSQUIRRELVM v, SQInteger idx)
{
    v->Remove(idx);
}

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
    // The value is copied into a local first, so pushing cannot invalidate what is being copied.
    SQObjectPtr o = stack_get(v, idx);
    v->Push(o);
}

SQInteger sq_cmp(HSQUIRRELVM v)
{
    SQInteger res = 0;
    // Compares the top value against the one below it and pops neither; the sign of the result
    // describes top relative to below.
    SQObjectPtr a = v->GetUp(-1);
    SQObjectPtr b = v->GetUp(-2);
    v->ObjCmp(a, b, res);
    return res;
}

void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx)
{
    // Reads from src and pushes onto dest; the src stack is not changed.
    SQObjectPtr o = stack_get(src, idx);
    dest->Push(o);
}

SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize)
{
    // Grows only when top plus nsize exceeds the slots already allocated; a request that fits does
    // nothing.
    if (static_cast<SQUnsignedInteger>(v->top + nsize) > v->stack.size()) {
        // Growth is refused inside a metamethod call.
        if (v->metamethodCallDepth)
            return sq_throwerror(v, "cannot resize stack while in a metamethod");
        v->stack.resize(static_cast<SQUnsignedInteger>(v->top + nsize));
        // Resizing can move the stack storage, so outers that point at stack slots must be
        // re-pointed.
        v->RelocateOuters();
    }
    return SQ_OK;
}

// ---- special tables -----------------------------------------------------------------------------

void sq_pushroottable(HSQUIRRELVM v)
{
    v->Push(v->rootTable);
}

void sq_pushregistrytable(HSQUIRRELVM v)
{
    // The registry and the constant table belong to the shared state and are the same for every VM
    // on it; the root table is per VM.
    v->Push(_ss(v)->_registry);
}

void sq_pushconsttable(HSQUIRRELVM v)
{
    v->Push(_ss(v)->_consts);
}

SQRESULT sq_setroottable(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    // Null is accepted and leaves the VM without a root table; other types stay on the stack and
    // raise an error.
    if (sq_istable(o) || sq_isnull(o)) {
        v->rootTable = o;
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "invalid type");
}

SQRESULT sq_setconsttable(HSQUIRRELVM v)
{
    SQObject o = stack_get(v, -1);
    // Unlike the root table, the constant table cannot be set to null.
    if (sq_istable(o)) {
        _ss(v)->_consts = o;
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "invalid type, expected table");
}

// ---- slots --------------------------------------------------------------------------------------

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    // Expects the target at idx, then the key and the value on top.
    sq_aux_paramscheck(v, 3);
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-2);
    // Only tables and classes take new slots; on this and the null-key check, key and value stay
    // on the stack.
    if (sq_type(self) != OT_TABLE && sq_type(self) != OT_CLASS) {
        v->Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
        return SQ_ERROR;
    }
    if (sq_type(key) == OT_NULL)
        return sq_throwerror(v, "null is not a valid key");
    SQObjectPtr val = v->GetUp(-1);
    bool ok = v->NewSlot(self, key, val, bstatic ? true : false);
    // Key and value are popped whether NewSlot succeeded or not.
    v->Pop(2);
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* self;
    _GETSAFE_OBJ(v, idx, OT_TABLE, self);
    SQObjectPtr key = v->GetUp(-1);
    if (sq_type(key) == OT_NULL)
        return sq_throwerror(v, "null is not a valid key");
    SQObjectPtr s = *self;
    SQObjectPtr res;
    // On failure the key is popped and the error raised by DeleteSlot stands.
    if (!v->DeleteSlot(s, key, res)) {
        v->Pop();
        return SQ_ERROR;
    }
    // With pushval the removed value takes the key's slot; otherwise the key is popped, so the
    // stack shrinks by one in both cases.
    if (pushval)
        v->GetUp(-1) = res;
    else
        v->Pop();
    return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-2);
    SQObjectPtr val = v->GetUp(-1);
    // Goes through the normal set path, including metamethods; on failure key and value are left
    // on the stack.
    if (v->Set(self, key, val, NO_FALLBACK_INDEX)) {
        v->Pop(2);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-2);
    // A null key pops key and value before raising.
    if (sq_type(key) == OT_NULL) {
        v->Pop(2);
        return sq_throwerror(v, "null key");
    }
    SQObjectPtr val = v->GetUp(-1);
    switch (sq_type(self)) {
    case OT_TABLE:
        // Table slots are created or overwritten without any metamethod.
        _table(self)->NewSlot(key, val);
        v->Pop(2);
        return SQ_OK;
    case OT_CLASS:
        // A class refuses new slots once it has been instantiated.
        if (!_class(self)->NewSlot(_ss(v), key, val, false)) {
            v->Pop(2);
            return sq_throwerror(v, "trying to modify a class that has already been instantiated");
        }
        v->Pop(2);
        return SQ_OK;
    case OT_INSTANCE:
        if (_instance(self)->Set(key, val)) {
            v->Pop(2);
            return SQ_OK;
        }
        // Instance and array failures keep key and value on the stack and raise an index error for
        // the key.
        break;
    case OT_ARRAY:
        if (v->Set(self, key, val, NO_FALLBACK_INDEX)) {
            v->Pop(2);
            return SQ_OK;
        }
        break;
    default:
        v->Pop(2);
        return sq_throwerror(v, "rawset works only on array/table/class and instance");
    }
    v->Raise_IdxError(key);
    return SQ_ERROR;
}

static SQRESULT NewMember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic, bool raw)
{
    SQObjectPtr self = stack_get(v, idx);
    if (sq_type(self) != OT_CLASS)
        return sq_throwerror(v, "new member only works with classes");
    // Expects key, value and attributes on the stack, with the attributes on top; a null key or
    // wrong target leaves all three in place.
    SQObjectPtr key = v->GetUp(-3);
    if (sq_type(key) == OT_NULL)
        return sq_throwerror(v, "null key");
    SQObjectPtr val = v->GetUp(-2);
    SQObjectPtr attrs = v->GetUp(-1);
    bool ok = v->NewSlotA(self, key, val, attrs, bstatic ? true : false, raw);
    // All three values are popped whatever NewSlotA returned.
    v->Pop(3);
    return ok ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    return NewMember(v, idx, bstatic, false);
}

SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    return NewMember(v, idx, bstatic, true);
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& self = stack_get(v, idx);
    SQObjectPtr& mt = v->GetUp(-1);
    SQObjectType type = sq_type(self);
    switch (type) {
    case OT_TABLE:
        if (sq_type(mt) == OT_TABLE) {
            // SetDelegate refuses a delegate that would form a cycle; the refused table stays on
            // the stack.
            if (!_table(self)->SetDelegate(_table(mt)))
                return sq_throwerror(v, "delagate cycle");
            v->Pop();
        }
        else if (sq_type(mt) == OT_NULL) {
            // A null delegate clears the current one.
            _table(self)->SetDelegate(nullptr);
            v->Pop();
        }
        else {
            // The error names the type of the target at idx.
            return sq_aux_invalidtype(v, type);
        }
        break;
    case OT_USERDATA:
        if (sq_type(mt) == OT_TABLE) {
            _userdata(self)->SetDelegate(_table(mt));
            v->Pop();
        }
        else if (sq_type(mt) == OT_NULL) {
            _userdata(self)->SetDelegate(nullptr);
            v->Pop();
        }
        else {
            return sq_aux_invalidtype(v, type);
        }
        break;
    default:
        return sq_aux_invalidtype(v, type);
    }
    return SQ_OK;
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    sq_aux_paramscheck(v, 2);
    SQObjectPtr* self;
    _GETSAFE_OBJ(v, idx, OT_TABLE, self);
    SQObjectPtr key = v->GetUp(-1);
    SQObjectPtr t;
    // The key is removed only when present, and no metamethod runs.
    if (_table(*self)->Get(key, t))
        _table(*self)->Remove(key);
    // With pushval the key's slot receives the removed value, which stays at its default when the
    // key was absent.
    if (pushval)
        v->GetUp(-1) = t;
    else
        v->Pop();
    return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& self = stack_get(v, idx);
    switch (sq_type(self)) {
    case OT_TABLE:
    case OT_USERDATA:
        // Tables and userdata without a delegate push null.
        if (!_delegable(self)->_delegate) {
            v->PushNull();
            break;
        }
        v->Push(SQObjectPtr(_delegable(self)->_delegate));
        break;
    default:
        return sq_throwerror(v, "wrong type");
    }
    return SQ_OK;
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-1);
    SQObjectPtr res;
    // Goes through the normal get path, including delegates and metamethods; on success the key is
    // replaced by the value, on failure the key is popped.
    if (v->Get(self, key, res, 0, NO_FALLBACK_INDEX)) {
        v->GetUp(-1) = res;
        return SQ_OK;
    }
    v->Pop();
    return SQ_ERROR;
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr key = v->GetUp(-1);
    SQObjectPtr res;
    bool found = false;
    switch (sq_type(self)) {
    case OT_TABLE: found = _table(self)->Get(key, res); break;
    case OT_CLASS: found = _class(self)->Get(key, res); break;
    case OT_INSTANCE: found = _instance(self)->Get(key, res); break;
    case OT_ARRAY:
        // Array keys must be numeric and are converted to integers; other key types pop the key
        // and raise.
        if (!sq_isnumeric(key)) {
            v->Pop();
            return sq_throwerror(v, "invalid index type for an array");
        }
        found = _array(self)->Get(tointeger(key), res);
        break;
    default:
        v->Pop();
        return sq_throwerror(v, "rawget works only on array/table/instance and class");
    }
    if (found) {
        v->GetUp(-1) = res;
        return SQ_OK;
    }
    // A missing key pops the key and raises, so the stack always ends one value shorter on
    // failure.
    v->Pop();
    return sq_throwerror(v, "the index doesn't exist");
}

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po)
{
    *po = stack_get(v, idx);
    return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
    SQUnsignedInteger cstksize = static_cast<SQUnsignedInteger>(v->callStackSize);
    // Level 0 is the newest frame; a level past the call stack returns nullptr and pushes nothing.
    if (level >= cstksize)
        return nullptr;
    // Converts the level into an index from the bottom of the call stack. For example, with 3
    // frames, level 1 gives index 1.
    SQUnsignedInteger lvl = (cstksize - level) - 1;
    SQInteger stackbase = v->stackBase;
    // Walks stackbase back one frame at a time by each newer frame's saved offset to reach the
    // base of the frame asked for.
    for (SQUnsignedInteger i = 0; i < level; i++) {
        SQVM::CallInfo& ci = v->callStack[(cstksize - i) - 1];
        stackbase -= ci.prevStackBase;
    }
    SQVM::CallInfo& ci = v->callStack[lvl];
    // Native frames have no local information and return nullptr.
    if (sq_type(ci.closure) != OT_CLOSURE)
        return nullptr;
    SQClosure* c = _closure(ci.closure);
    SQFunctionProto* func = c->_function;
    // Indexes below the free-variable count name free variables; larger indexes continue with the
    // locals.
    if (static_cast<SQUnsignedInteger>(func->_noutervalues) > idx) {
        SQObjectPtr& ov = c->_outervalues[idx];
        v->Push(sq_type(ov) == OT_OUTER ? *_outer(ov)->_valptr : ov);
        const SQObjectPtr& name = func->_outervalues[idx]._name;
        return sq_type(name) == OT_STRING ? _stringval(name) : "";
    }
    // For example, with 2 free variables, index 3 asks for local 1.
    idx -= static_cast<SQUnsignedInteger>(func->_noutervalues);
    // The instruction position is taken one before ip and clamped to 0 when the frame has not yet
    // executed anything, so only locals live at that point are found.
    SQInteger nop = (ci.ip - func->_instructions) - 1;
    if (nop < 0)
        nop = 0;
    return func->GetLocal(v, static_cast<SQUnsignedInteger>(stackbase), idx, static_cast<SQUnsignedInteger>(nop));
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj)
{
    v->Push(SQObjectPtr(obj));
}

void sq_resetobject(HSQOBJECT* po)
{
    // The whole 64-bit payload is cleared first, so no bits remain beyond the pointer member.
    po->_unVal.raw = 0;
    po->_unVal.pUserPointer = nullptr;
    po->_type = OT_NULL;
}

// ---- errors -------------------------------------------------------------------------------------

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
{
    // A null message leaves a null last error; the function always returns SQ_ERROR so natives can
    // return its result directly.
    if (err)
        v->lastError = SQString::Create(_ss(v), err, -1);
    else
        v->lastError.Null();
    return SQ_ERROR;
}

SQRESULT sq_throwobject(HSQUIRRELVM v)
{
    // Any value can be thrown: the top value becomes the last error and is popped.
    v->lastError = v->GetUp(-1);
    v->Pop();
    return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v)
{
    v->lastError.Null();
}

void sq_getlasterror(HSQUIRRELVM v)
{
    v->Push(v->lastError);
}

// ---- calls --------------------------------------------------------------------------------------

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror)
{
    // The generator stays on the stack; a null slot is pushed to receive the value it yields.
    if (sq_type(v->GetUp(-1)) == OT_GENERATOR) {
        SQObjectPtr gen = v->GetUp(-1);
        v->PushNull();
        SQObjectPtr received;
        if (!v->Execute(gen, 0, v->top, received, raiseerror, SQVM::EXEC_RESUME_GENERATOR)) {
            v->Raise_Error(v->lastError);
            return SQ_ERROR;
        }
        // The yielded value fills the slot pushed above, and is popped again when retval is false.
        v->GetUp(-1) = received;
        if (!retval)
            v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "only generators can be resumed");
}

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    SQObjectPtr res;
    // The callee sits below its params values, which include the implicit this value pushed first.
    SQObjectPtr callee = v->GetUp(-(params + 1));
    if (v->Call(callee, params, v->top - params, res, raiseerror ? SQTrue : SQFalse)) {
        // When the call suspended the VM, the parameters stay on the stack for the resumption; the
        // callee itself is never popped here.
        if (!v->suspended)
            v->Pop(params);
        if (retval)
            v->Push(res);
        return SQ_OK;
    }
    v->Pop(params);
    return SQ_ERROR;
}

SQRESULT sq_tailcall(HSQUIRRELVM v, SQInteger nparams)
{
    SQObjectPtr res = v->GetUp(-(nparams + 1));
    if (sq_type(res) != OT_CLOSURE)
        return sq_throwerror(v, "only closure can be tail called");
    SQClosure* clo = _closure(res);
    if (clo->_function->_bgenerator)
        return sq_throwerror(v, "generators cannot be tail called");
    // nativeCalledByScript tells whether this native was entered from script code, which decides
    // between a real tail call and a plain call.
    if (!v->nativeCalledByScript) {
        // The native was not entered by a script call instruction, so there is no script frame
        // to hand over: call the closure and give its result back as the native's result.
        SQObjectPtr out;
        if (!v->Call(res, nparams, v->top - nparams, out, SQTrue)) {
            v->Pop(nparams);
            return SQ_ERROR;
        }
        v->Pop(nparams);
        v->Push(out);
        // Returning 1 tells the caller of the native that one value was pushed as its result.
        return 1;
    }
    // The callee's stack position is made relative to the current frame base before the frame is
    // handed over.
    SQInteger stackbase = (v->top - nparams) - v->stackBase;
    if (!v->TailCall(clo, stackbase, nparams))
        return SQ_ERROR;
    // SQ_TAILCALL_FLAG must be returned by the native unchanged so the VM continues with the
    // replaced frame.
    return SQ_TAILCALL_FLAG;
}

SQRESULT sq_suspendvm(HSQUIRRELVM v)
{
    return v->Suspend();
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool wakeupret, SQBool retval, SQBool raiseerror, SQBool throwerror)
{
    SQObjectPtr ret;
    if (!v->suspended)
        return sq_throwerror(v, "cannot resume a vm that is not running any code");
    // suspendedTarget is -1 when the suspended call has no target slot for its result.
    SQInteger target = v->suspendedTarget;
    if (wakeupret) {
        // With wakeupret the value on top becomes the result of the suspended call and is popped
        // even when there is no target slot.
        if (target != -1)
            v->GetAt(v->stackBase + target) = v->GetUp(-1);
        v->Pop();
    }
    else if (target != -1) {
        // Without wakeupret the target slot is set to null.
        v->GetAt(v->stackBase + target).Null();
    }
    SQObjectPtr dummy;
    // The dummy closure and the -1 arguments resume the suspended frames instead of starting a new
    // call.
    if (!v->Execute(dummy, -1, -1, ret, raiseerror,
                    throwerror ? SQVM::EXEC_RESUME_THROW_VM : SQVM::EXEC_RESUME_VM)) {
        return SQ_ERROR;
    }
    if (retval)
        v->Push(ret);
    return SQ_OK;
}

SQRESULT sq_getcallee(HSQUIRRELVM v)
{
    // At least two frames are needed; the frame just below the newest one is the one whose closure
    // is pushed.
    if (v->callStackSize > 1) {
        v->Push(v->callStack[v->callStackSize - 2].closure);
        return SQ_OK;
    }
    return sq_throwerror(v, "no closure in the calls stack");
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
{
    SQObjectPtr& ud = stack_get(v, idx);
    switch (sq_type(ud)) {
    case OT_USERDATA: _userdata(ud)->_hook = hook; break;
    case OT_INSTANCE: _instance(ud)->_hook = hook; break;
    case OT_CLASS: _class(ud)->_hook = hook; break;
    // Other types are ignored silently.
    default: break;
    }
}

SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& ud = stack_get(v, idx);
    switch (sq_type(ud)) {
    case OT_USERDATA: return _userdata(ud)->_hook;
    case OT_INSTANCE: return _instance(ud)->_hook;
    case OT_CLASS: return _class(ud)->_hook;
    default: return nullptr;
    }
}

// ---- collector and serialisation ----------------------------------------------------------------

SQInteger sq_collectgarbage(HSQUIRRELVM v)
{
    return _ss(v)->CollectGarbage(v);
}

SQRESULT sq_resurrectunreachable(HSQUIRRELVM v)
{
    _ss(v)->ResurrectUnreachable(v);
    return SQ_OK;
}

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC w, SQUserPointer up)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, -1, OT_CLOSURE, o);
    // Closures with free variables are refused, since their bound values are not part of the
    // stream.
    if (_closure(*o)->_function->_noutervalues)
        return sq_throwerror(v, "a closure with free variables bound cannot be serialized");
    // The two FA bytes match SQ_BYTECODE_STREAM_TAG and are checked back by sq_readclosure.
    unsigned char tag[2] = {0xFA, 0xFA};
    if (w(up, tag, 2) != 2)
        return sq_throwerror(v, "io error");
    // A local reference keeps the closure alive while Save runs.
    SQObjectPtr clo = *o;
    if (!_closure(clo)->Save(v, up, w))
        return SQ_ERROR;
    return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC r, SQUserPointer up)
{
    SQObjectPtr closure;
    unsigned char tag[2] = {0, 0};
    if (r(up, tag, 2) != 2)
        return sq_throwerror(v, "io error");
    // The stream must start with the same two marker bytes; otherwise nothing is loaded or pushed.
    if (tag[0] != 0xFA || tag[1] != 0xFA)
        return sq_throwerror(v, "invalid stream");
    if (!SQClosure::Load(v, up, r, closure))
        return SQ_ERROR;
    v->Push(closure);
    return SQ_OK;
}

SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize)
{
    return _ss(v)->GetScratchPad(minsize);
}

// ---- classes and instances ----------------------------------------------------------------------

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr key = stack_get(v, -2);
    SQObjectPtr val = stack_get(v, -1);
    SQObjectPtr attrs;
    SQClass* cls = _class(*o);
    // A null key addresses the class's own attributes; any other key addresses the attributes of
    // that member.
    if (sq_type(key) == OT_NULL) {
        attrs = cls->_attributes;
        cls->_attributes = val;
        // Key and value are replaced by the previous attributes, so the stack shrinks by one.
        v->Pop(2);
        v->Push(attrs);
        return SQ_OK;
    }
    if (cls->GetAttributes(key, attrs)) {
        cls->SetAttributes(key, val);
        v->Pop(2);
        v->Push(attrs);
        return SQ_OK;
    }
    // An unknown member leaves key and value on the stack.
    return sq_throwerror(v, "wrong index");
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr key = stack_get(v, -1);
    SQObjectPtr attrs;
    SQClass* cls = _class(*o);
    // A null key reads the class's attributes; the key is replaced by the attributes found.
    if (sq_type(key) == OT_NULL) {
        attrs = cls->_attributes;
        v->Pop();
        v->Push(attrs);
        return SQ_OK;
    }
    if (cls->GetAttributes(key, attrs)) {
        v->Pop();
        v->Push(attrs);
        return SQ_OK;
    }
    return sq_throwerror(v, "wrong index");
}

SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE* handle)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    SQObjectPtr& key = stack_get(v, -1);
    SQTable* m = _class(*o)->_members;
    SQObjectPtr val;
    if (m->Get(key, val)) {
        // Fields become non-static handles indexing the default values; anything else becomes a
        // static handle indexing the methods.
        handle->_static = _isfield(val) ? SQFalse : SQTrue;
        handle->_index = _member_idx(val);
        v->Pop();
        return SQ_OK;
    }
    return sq_throwerror(v, "wrong index");
}

static SQRESULT MemberByHandle(HSQUIRRELVM v, SQObjectPtr& self, const HSQMEMBERHANDLE* handle, SQObjectPtr*& val)
{
    SQClass* cls;
    switch (sq_type(self)) {
    case OT_INSTANCE: cls = _instance(self)->_class; break;
    case OT_CLASS: cls = _class(self); break;
    default: return sq_throwerror(v, "wrong type(expected class or instance)");
    }
    // A handle is only as good as the class it came from: check its index before using it.
    SQInteger index = handle->_index;
    // The same handle works on a class or on any of its instances, provided the index fits this
    // class's tables.
    if (handle->_static) {
        if (index < 0 || static_cast<SQUnsignedInteger>(index) >= cls->_methods.size())
            return sq_throwerror(v, "wrong index");
        val = &cls->_methods[static_cast<SQUnsignedInteger>(index)].val;
    }
    else {
        if (index < 0 || static_cast<SQUnsignedInteger>(index) >= cls->_defaultvalues.size())
            return sq_throwerror(v, "wrong index");
        // A field on an instance reads the instance's own value; on a class it reads the default
        // value.
        if (sq_type(self) == OT_INSTANCE)
            val = &_instance(self)->_values[index];
        else
            val = &cls->_defaultvalues[static_cast<SQUnsignedInteger>(index)].val;
    }
    return SQ_OK;
}

SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE* handle)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr* val = nullptr;
    if (SQ_FAILED(MemberByHandle(v, self, handle, val)))
        return SQ_ERROR;
    // The stored member is unwrapped with _realval before it is pushed.
    v->Push(SQObjectPtr(_realval(*val)));
    return SQ_OK;
}

SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE* handle)
{
    SQObjectPtr self = stack_get(v, idx);
    SQObjectPtr newval = stack_get(v, -1);
    SQObjectPtr* val = nullptr;
    if (SQ_FAILED(MemberByHandle(v, self, handle, val)))
        return SQ_ERROR;
    *val = newval;
    v->Pop();
    return SQ_OK;
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    // A class without a base pushes null.
    if (_class(*o)->_base)
        v->Push(SQObjectPtr(_class(*o)->_base));
    else
        v->PushNull();
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_INSTANCE, o);
    v->Push(SQObjectPtr(_instance(*o)->_class));
    return SQ_OK;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr* o = nullptr;
    _GETSAFE_OBJ(v, idx, OT_CLASS, o);
    // CreateInstance makes the instance but runs no constructor here.
    v->Push(SQObjectPtr(_class(*o)->CreateInstance()));
    return SQ_OK;
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
    SQObject o = stack_get(v, idx);
    // Values without a reference count cannot have weak references and are pushed as they are.
    if (ISREFCOUNTED(sq_type(o))) {
        v->Push(SQObjectPtr(_refcounted(o)->GetWeakRef(sq_type(o))));
        return;
    }
    v->Push(SQObjectPtr(o));
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    if (sq_type(o) != OT_WEAKREF)
        return sq_throwerror(v, "the object must be a weakref");
    // Pushes the object the weak reference currently points to.
    v->Push(SQObjectPtr(_weakref(o)->_obj));
    return SQ_OK;
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t)
{
    SQSharedState* ss = _ss(v);
    switch (t) {
    case OT_TABLE: v->Push(ss->_table_default_delegate); break;
    case OT_ARRAY: v->Push(ss->_array_default_delegate); break;
    case OT_STRING: v->Push(ss->_string_default_delegate); break;
    // Integers and floats share one delegate, as do script and native closures.
    case OT_INTEGER:
    case OT_FLOAT: v->Push(ss->_number_default_delegate); break;
    case OT_GENERATOR: v->Push(ss->_generator_default_delegate); break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: v->Push(ss->_closure_default_delegate); break;
    case OT_THREAD: v->Push(ss->_thread_default_delegate); break;
    case OT_CLASS: v->Push(ss->_class_default_delegate); break;
    case OT_INSTANCE: v->Push(ss->_instance_default_delegate); break;
    case OT_WEAKREF: v->Push(ss->_weakref_default_delegate); break;
    default: return sq_throwerror(v, "the type doesn't have a default delegate");
    }
    return SQ_OK;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr o = stack_get(v, idx);
    if (sq_type(o) == OT_GENERATOR)
        return sq_throwerror(v, "cannot iterate a generator");
    SQObjectPtr& refpos = stack_get(v, -1);
    SQObjectPtr realkey, val;
    // faketojump receives the jump target; 666 is passed as the end marker, and seeing it again
    // means iteration has finished.
    int faketojump;
    // The iterator position on top is updated in place, so the same slot is passed again on the
    // next call.
    if (!v->FOREACH_OP(o, realkey, val, refpos, 0, 666, faketojump))
        return SQ_ERROR;
    // Each step pushes key and value above the iterator; at the end nothing is pushed and SQ_ERROR
    // is returned.
    if (faketojump != 666) {
        v->Push(realkey);
        v->Push(val);
        return SQ_OK;
    }
    return SQ_ERROR;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
{
    SQObjectPtr& o = stack_get(v, idx);
    switch (sq_type(o)) {
    case OT_TABLE: _table(o)->Clear(); break;
    // Arrays are emptied by resizing their storage to zero elements.
    case OT_ARRAY: _array(o)->_values.resize(0); break;
    default: return sq_throwerror(v, "clear only works on table and array");
    }
    return SQ_OK;
}

// ---- memory -------------------------------------------------------------------------------------

void* sq_malloc(SQUnsignedInteger size)
{
    // These pass straight through to the runtime's allocator macros; the sizes given must match
    // between allocation and free.
    return SQ_MALLOC(size);
}

void* sq_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger newsize)
{
    return SQ_REALLOC(p, oldsize, newsize);
}

void sq_free(void* p, SQUnsignedInteger size)
{
    SQ_FREE(p, size);
}
