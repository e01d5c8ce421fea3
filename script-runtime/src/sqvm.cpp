// The script virtual machine: stack and frames, calls, the interpreter loop, operators,
// metamethods, indexing, slots, iteration, errors, generators and suspension.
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

enum FallbackResult { FALLBACK_OK = 0, FALLBACK_NO_MATCH = 1, FALLBACK_ERROR = 2 };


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

inline bool IsDelegableType(SQObjectType t) { return (t & SQOBJECT_DELEGABLE) != 0; }

// The ordering of two integers or of two floats, without the general routine; false for any other
// pair of types (the general rule applies then).
inline bool FastCompare(const SQObjectPtr& o1, const SQObjectPtr& o2, SQInteger& c)
{
    if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
        SQInteger a = _integer(o1), b = _integer(o2);
        c = (a == b) ? 0 : (a < b ? -1 : 1);
        return true;
    }
    if (sq_type(o1) == OT_FLOAT && sq_type(o2) == OT_FLOAT) {
        c = (_rawval(o1) == _rawval(o2)) ? 0 : (_float(o1) < _float(o2) ? -1 : 1);
        return true;
    }
    return false;
}

// Maps a three-way value to a comparison's truth; false for a kind without a name.
inline bool CompareResult(SQInteger op, SQInteger c, bool& res)
{
    switch (op) {
    case CMP_GREATER: res = c > 0; return true;
    case CMP_GREATER_EQUAL: res = c >= 0; return true;
    case CMP_LESS: res = c < 0; return true;
    case CMP_LESS_EQUAL: res = c <= 0; return true;
    default: return false;
    }
}

} // namespace

// ---- life ---------------------------------------------------------------------------------------

SQVM::SQVM(SQSharedState* ss)
{
    _sharedstate = ss;
    ADD_TO_CHAIN(&_ss(this)->_gc_chain, this);
}

SQVM::~SQVM()
{
    Finalize();
}

void SQVM::Finalize()
{
    if (releaseHook) {
        SQRELEASEHOOK hook = releaseHook;
        releaseHook = nullptr;
        hook(foreignPointer, 0);
    }
    if (openOuters)
        CloseOuters(0);
    rootTable.Null();
    lastError.Null();
    errorHandler.Null();
    debugHookEnabled = false;
    debugHookClosure.Null();
    nativeDebugHook = nullptr;
    tempRegister.Null();
    for (SQInteger i = 0; i < callStackSize; i++)
        callStack[i].closure.Null();
    SQInteger size = static_cast<SQInteger>(stack.size());
    for (SQInteger j = 0; j < size; j++)
        stack[static_cast<SQUnsignedInteger>(j)].Null();
}

void SQVM::Release()
{
    this->~SQVM();
    SQ_FREE(this, sizeof(SQVM));
}

#ifndef NO_GARBAGE_COLLECTOR
void SQVM::Mark(SQCollectable** chain)
{
    START_MARK()
    SQSharedState::MarkObject(lastError, chain);
    SQSharedState::MarkObject(errorHandler, chain);
    SQSharedState::MarkObject(debugHookClosure, chain);
    SQSharedState::MarkObject(rootTable, chain);
    SQSharedState::MarkObject(tempRegister, chain);
    for (SQUnsignedInteger i = 0; i < stack.size(); i++)
        SQSharedState::MarkObject(stack[i], chain);
    for (SQInteger k = 0; k < callStackSize; k++)
        SQSharedState::MarkObject(callStack[k].closure, chain);
    END_MARK()
}
#endif

// ---- stack accessors ----------------------------------------------------------------------------

void SQVM::ThrowStackAccess(SQInteger n) const
{
    throw std::out_of_range("Stack of the VM accessed with n=" + std::to_string(n) +
                            " and stacksize=" + std::to_string(static_cast<SQInteger>(stack.size())));
}

void SQVM::Remove(SQInteger n)
{
    n = (n >= 0) ? n + stackBase - 1 : top + n;
    CheckStackAccess(n);
    CheckStackAccess(top);
    for (SQInteger i = n; i < top; i++)
        stack[static_cast<SQUnsignedInteger>(i)] = stack[static_cast<SQUnsignedInteger>(i + 1)];
    stack[static_cast<SQUnsignedInteger>(top)].Null();
    top--;
}

// ---- errors -------------------------------------------------------------------------------------

void SQVM::Raise_Error(const SQChar* format, ...)
{
    // The message never grows beyond the format's length plus 100 characters; longer results
    // (script strings can reach a %s) are cut.
    SQInteger buffersize = static_cast<SQInteger>(strlen(format)) + 100;
    SQChar* buf = _ss(this)->GetScratchPad(buffersize);
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buf, static_cast<size_t>(buffersize), format, args);
    va_end(args);
    SQInteger len = n < 0 ? 0 : (n >= buffersize ? buffersize - 1 : n);
    lastError = SQString::Create(_ss(this), buf, len);
}

void SQVM::Raise_Error(const SQObjectPtr& desc)
{
    lastError = desc;
}

void SQVM::CallErrorHandler(SQObjectPtr& error)
{
    if (sq_type(errorHandler) != OT_NULL) {
        SQObjectPtr handler = errorHandler;
        SQObjectPtr err = error;
        SQObjectPtr out;
        // a stack overflow is reported from the deepest frame: the handler gets a few more
        struct LimitGuard {
            SQInteger& limit;
            SQInteger saved;
            ~LimitGuard() { limit = saved; }
        } guard{callFrameLimit, callFrameLimit};
        callFrameLimit = MAX_CALL_FRAMES + ERROR_HANDLER_FRAMES;
        Push(rootTable);
        Push(err);
        Call(handler, 2, top - 2, out, SQFalse);
        Pop(2);
    }
}

// ---- frames -------------------------------------------------------------------------------------

bool SQVM::EnterFrame(SQInteger newBase, SQInteger newTop, bool tailCall)
{
    if (newTop + MIN_STACK_OVERHEAD > static_cast<SQInteger>(stack.size())) {
        if (metamethodCallDepth) {
            Raise_Error("stack overflow, cannot resize stack while in a metamethod");
            return false;
        }
        stack.resize(static_cast<SQUnsignedInteger>(newTop + (MIN_STACK_OVERHEAD << 2)));
        RelocateOuters();
    }
    if (!tailCall) {
        if (callStackSize >= callFrameLimit) {
            Raise_Error("stack overflow");
            return false;
        }
        if (callStackSize == callStackCapacity) {
            callStackCapacity *= 2;
            callStackData.resize(static_cast<SQUnsignedInteger>(callStackCapacity));
            callStack = &callStackData[0];
        }
        currentFrame = &callStack[callStackSize++];
        currentFrame->prevStackBase = static_cast<SQInt32>(newBase - stackBase);
        currentFrame->prevTop = static_cast<SQInt32>(top - stackBase);
        currentFrame->trapCount = 0;
        currentFrame->callCount = 1;
        currentFrame->generator = nullptr;
        currentFrame->isRoot = SQFalse;
        currentFrame->target = -1;
        currentFrame->ip = nullptr;
        currentFrame->literals = nullptr;
    }
    else {
        currentFrame->callCount++;
    }
    stackBase = newBase;
    top = newTop;
    return true;
}

void SQVM::LeaveFrame()
{
    SQInteger lastTop = top;
    SQInteger lastStackBase = stackBase;
    SQInteger css = --callStackSize;

    currentFrame->closure.Null();
    stackBase -= currentFrame->prevStackBase;
    top = stackBase + currentFrame->prevTop;
    currentFrame = css ? &callStack[css - 1] : nullptr;

    if (openOuters)
        CloseOuters(lastStackBase);
    while (lastTop >= top) {
        stack[static_cast<SQUnsignedInteger>(lastTop)].Null();
        lastTop--;
    }
}

void SQVM::FindOuter(SQObjectPtr& target, SQInteger stackIndex)
{
    SQOuter** pp = &openOuters;
    SQOuter* p;
    while ((p = *pp) != nullptr && p->_idx >= stackIndex) {
        if (p->_idx == stackIndex) {
            target = SQObjectPtr(p);
            return;
        }
        pp = &p->_next;
    }
    SQOuter* otr = SQOuter::Create(_ss(this), &stack[static_cast<SQUnsignedInteger>(stackIndex)]);
    otr->_next = *pp;
    otr->_idx = stackIndex;
    otr->_uiRef++; // the open list's reference
    *pp = otr;
    target = SQObjectPtr(otr);
}

void SQVM::RelocateOuters()
{
    for (SQOuter* p = openOuters; p; p = p->_next)
        p->_valptr = &stack[static_cast<SQUnsignedInteger>(p->_idx)];
}

void SQVM::CloseOuters(SQInteger fromIndex)
{
    SQOuter* p;
    while ((p = openOuters) != nullptr && p->_idx >= fromIndex) {
        p->_value = *(p->_valptr);
        p->_valptr = &p->_value;
        openOuters = p->_next;
        p->_next = nullptr;
        if (--p->_uiRef == 0)
            p->Release();
    }
}

// ---- calls --------------------------------------------------------------------------------------

bool SQVM::StartCall(SQClosure* closure, SQInteger target, SQInteger nArgs, SQInteger newBase,
                     bool tailCall)
{
    SQFunctionProto* func = closure->_function;
    SQInteger paramsSize = func->_nparameters;
    const SQInteger newTop = newBase + func->_stacksize;
    SQInteger nvargs = 0;
    SQInteger ndefaults = 0;

    if (func->_varparams) {
        paramsSize--;
        if (nArgs < paramsSize) {
            Raise_Error("wrong number of parameters (%d passed, at least %d required)",
                        static_cast<int>(nArgs), static_cast<int>(paramsSize));
            return false;
        }
        nvargs = nArgs - paramsSize;
    }
    else if (paramsSize != nArgs) {
        SQInteger ndef = func->_ndefaultparams;
        if (ndef && nArgs < paramsSize && (paramsSize - nArgs) <= ndef) {
            ndefaults = paramsSize - nArgs;
        }
        else {
            Raise_Error("wrong number of parameters (%d passed, %d required)", static_cast<int>(nArgs),
                        static_cast<int>(paramsSize));
            return false;
        }
    }

    if (!EnterFrame(newBase, newTop, tailCall))
        return false;
    // The frame holds the closure before anything below can release the caller's references.
    currentFrame->closure = closure;

    if (func->_varparams) {
        SQArray* arr = SQArray::Create(_ss(this), nvargs);
        SQObjectPtr arrp(arr);
        SQInteger pbase = newBase + paramsSize;
        for (SQInteger n = 0; n < nvargs; n++) {
            arr->_values[static_cast<SQUnsignedInteger>(n)] = stack[static_cast<SQUnsignedInteger>(pbase)];
            stack[static_cast<SQUnsignedInteger>(pbase)].Null();
            pbase++;
        }
        stack[static_cast<SQUnsignedInteger>(newBase + paramsSize)] = arrp;
    }
    else if (ndefaults) {
        SQInteger ndef = func->_ndefaultparams;
        SQInteger slot = nArgs;
        for (SQInteger n = ndef - ndefaults; n < ndef; n++)
            stack[static_cast<SQUnsignedInteger>(newBase + slot++)] = closure->_defaultparams[n];
    }

    if (closure->_env)
        stack[static_cast<SQUnsignedInteger>(newBase)] = closure->_env->_obj;

    currentFrame->literals = func->_literals;
    currentFrame->ip = func->_instructions;
    currentFrame->target = static_cast<SQInt32>(target);

    if (debugHookEnabled)
        CallDebugHook('c');

    if (func->_bgenerator) {
        SQObjectPtr gen(SQGenerator::Create(_ss(this), closure));
        if (!_generator(gen)->Yield(this, func->_stacksize))
            return false;
        LeaveFrame();
        if (target >= 0)
            stack[static_cast<SQUnsignedInteger>(stackBase + target)] = gen;
        tempRegister = gen;
    }
    return true;
}

bool SQVM::TailCall(SQClosure* closure, SQInteger paramBase, SQInteger nParams)
{
    if (currentFrame->isRoot) {
        Raise_Error("root calls cannot invoke tailcalls");
        return false;
    }
    SQObjectPtr keep(closure);
    SQInteger lastTop = top;
    for (SQInteger i = 0; i < nParams; i++)
        stack[static_cast<SQUnsignedInteger>(stackBase + i)] =
            stack[static_cast<SQUnsignedInteger>(stackBase + paramBase + i)];
    if (!StartCall(closure, currentFrame->target, nParams, stackBase, true))
        return false;
    if (lastTop >= top)
        top = lastTop;
    return true;
}

bool SQVM::CallNative(SQNativeClosure* nclosure, SQInteger nArgs, SQInteger newBase,
                      SQObjectPtr& retval, SQInt32 target, bool& suspend, bool& tailCall,
                      bool mayTailCall)
{
    suspend = false;
    tailCall = false;
    SQInteger nparamscheck = nclosure->_nparamscheck;
    SQInteger newTop = newBase + nArgs + static_cast<SQInteger>(nclosure->_noutervalues);

    if (nativeCallDepth >= MAX_NATIVE_CALLS) {
        Raise_Error("Native stack overflow");
        return false;
    }

    if (nparamscheck && ((nparamscheck > 0 && nparamscheck != nArgs) ||
                         (nparamscheck < 0 && nArgs < (-nparamscheck)))) {
        Raise_Error("wrong number of parameters");
        return false;
    }

    SQInteger tcs = static_cast<SQInteger>(nclosure->_typecheck.size());
    if (tcs) {
        for (SQInteger i = 0; i < nArgs && i < tcs; i++) {
            SQInteger mask = nclosure->_typecheck[static_cast<SQUnsignedInteger>(i)];
            SQObjectType argType = sq_type(stack[static_cast<SQUnsignedInteger>(newBase + i)]);
            if (mask != -1 && !(argType & mask)) {
                Raise_ParamTypeError(i, mask, argType);
                return false;
            }
        }
    }

    SQObjectPtr keep(nclosure);
    if (!EnterFrame(newBase, newTop, false))
        return false;
    currentFrame->closure = keep;
    currentFrame->target = target;

    SQInteger outers = static_cast<SQInteger>(nclosure->_noutervalues);
    for (SQInteger i = 0; i < outers; i++)
        stack[static_cast<SQUnsignedInteger>(newBase + nArgs + i)] = nclosure->_outervalues[i];
    if (nclosure->_env)
        stack[static_cast<SQUnsignedInteger>(newBase)] = nclosure->_env->_obj;

    SQInteger ret;
    {
        SQDepthGuard depth(nativeCallDepth);
        bool savedMayTailCall = nativeMayTailCall;
        nativeMayTailCall = mayTailCall;
        struct Restore {
            bool& flag;
            bool value;
            ~Restore() { flag = value; }
        } restore{nativeMayTailCall, savedMayTailCall};
        ret = (nclosure->_function)(this);
    }

    if (ret == SQ_TAILCALL_FLAG) {
        tailCall = true;
        return true;
    }
    if (ret == SQ_SUSPEND_FLAG) {
        suspend = true;
        retval = (top > 0) ? stack[static_cast<SQUnsignedInteger>(top - 1)] : SQObjectPtr();
    }
    else if (ret < 0) {
        LeaveFrame();
        Raise_Error(lastError);
        return false;
    }
    else if (ret) {
        retval = (top > 0) ? stack[static_cast<SQUnsignedInteger>(top - 1)] : SQObjectPtr();
    }
    else {
        retval.Null();
    }
    LeaveFrame();
    return true;
}

bool SQVM::CreateClassInstance(SQClass* theclass, SQObjectPtr& inst, SQObjectPtr& constructor)
{
    inst = theclass->CreateInstance();
    if (!theclass->GetConstructor(constructor))
        constructor.Null();
    return true;
}

bool SQVM::Call(SQObjectPtr& closure, SQInteger nParams, SQInteger newBase, SQObjectPtr& outres,
                SQBool raiseError)
{
    SQObjectPtr callee = closure;
    switch (sq_type(callee)) {
    case OT_CLOSURE:
        return Execute(callee, nParams, newBase, outres, raiseError);
    case OT_NATIVECLOSURE: {
        bool suspend, tailCall;
        return CallNative(_nativeclosure(callee), nParams, newBase, outres, -1, suspend, tailCall, false);
    }
    case OT_CLASS: {
        SQObjectPtr constr;
        SQObjectPtr temp;
        CreateClassInstance(_class(callee), outres, constr);
        SQObjectType ctype = sq_type(constr);
        if (ctype == OT_NATIVECLOSURE || ctype == OT_CLOSURE) {
            stack[static_cast<SQUnsignedInteger>(newBase)] = outres;
            return Call(constr, nParams, newBase, temp, raiseError);
        }
        return true;
    }
    default:
        return false;
    }
}

bool SQVM::CallMetaMethod(SQObjectPtr& closure, SQMetaMethod, SQInteger nParams, SQObjectPtr& outres)
{
    SQObjectPtr callee = closure;
    bool ok;
    {
        SQDepthGuard depth(metamethodCallDepth);
        ok = Call(callee, nParams, top - nParams, outres, SQFalse);
    }
    Pop(nParams);
    return ok;
}

bool SQVM::Return(SQInteger arg0, SQInteger arg1, SQObjectPtr& retval)
{
    bool root = currentFrame->isRoot != 0;
    SQInteger cc = currentFrame->callCount;
    if (debugHookEnabled) {
        for (SQInteger i = 0; i < cc; i++)
            CallDebugHook('r');
    }

    SQObjectPtr* dest;
    if (root)
        dest = &retval;
    else if (currentFrame->target == -1)
        dest = nullptr;
    else
        dest = &stack[static_cast<SQUnsignedInteger>(stackBase - currentFrame->prevStackBase + currentFrame->target)];

    if (dest) {
        if (arg0 != 0xFF)
            *dest = stack[static_cast<SQUnsignedInteger>(stackBase + arg1)];
        else
            dest->Null();
    }
    LeaveFrame();
    return root;
}

bool SQVM::SpendStep()
{
    SQSharedState* ss = _ss(this);
    if (!ss->_stepBudgetArmed || ss->_stepsLeft > 0) {
        if (ss->_stepBudgetArmed)
            ss->_stepsLeft--;
        return true;
    }
    Raise_Error(SQ_STEPBUDGET_MESSAGE);
    return false;
}

SQInteger SQVM::Suspend()
{
    if (suspended) {
        Raise_Error("cannot suspend an already suspended vm");
        return SQ_ERROR;
    }
    if (nativeCallDepth != 2) {
        Raise_Error("cannot suspend through native calls/metamethods");
        return SQ_ERROR;
    }
    return SQ_SUSPEND_FLAG;
}

void SQVM::CallDebugHook(SQInteger type, SQInteger forcedline)
{
    if (!currentFrame || sq_type(currentFrame->closure) != OT_CLOSURE)
        return;
    debugHookEnabled = false;
    struct Restore {
        SQVM* vm;
        ~Restore()
        {
            vm->debugHookEnabled = vm->nativeDebugHook != nullptr || sq_type(vm->debugHookClosure) != OT_NULL;
        }
    } restore{this};

    SQFunctionProto* func = _closure(currentFrame->closure)->_function;
    SQInteger line = forcedline ? forcedline : func->GetLine(currentFrame->ip);
    if (nativeDebugHook) {
        const SQChar* src = sq_type(func->_sourcename) == OT_STRING ? _stringval(func->_sourcename) : nullptr;
        const SQChar* fname = sq_type(func->_name) == OT_STRING ? _stringval(func->_name) : nullptr;
        nativeDebugHook(this, type, src, line, fname);
    }
    else if (sq_type(debugHookClosure) != OT_NULL) {
        SQObjectPtr hook = debugHookClosure;
        SQObjectPtr src = func->_sourcename;
        SQObjectPtr name = func->_name;
        SQObjectPtr out;
        const SQInteger nparams = 5;
        Push(rootTable);
        Push(SQObjectPtr(type));
        Push(src);
        Push(SQObjectPtr(line));
        Push(name);
        Call(hook, nparams, top - nparams, out, SQFalse);
        Pop(nparams);
    }
}

// ---- generators ---------------------------------------------------------------------------------

bool SQGenerator::Yield(SQVM* v, SQInteger target)
{
    if (_state == eSuspended) {
        v->Raise_Error("internal vm error, yielding dead generator");
        return false;
    }
    if (_state == eDead) {
        v->Raise_Error("internal vm error, yielding a dead generator");
        return false;
    }
    SQInteger size = v->top - v->stackBase;
    _stack.resize(static_cast<SQUnsignedInteger>(size));
    SQObjectPtr& self = v->stack[static_cast<SQUnsignedInteger>(v->stackBase)];
    if (ISREFCOUNTED(sq_type(self)))
        _stack[0] = SQObjectPtr(_refcounted(self)->GetWeakRef(sq_type(self)));
    else
        _stack[0] = self;
    for (SQInteger n = 1; n < target && n < size; n++)
        _stack[static_cast<SQUnsignedInteger>(n)] = v->stack[static_cast<SQUnsignedInteger>(v->stackBase + n)];
    for (SQInteger j = 0; j < size; j++)
        v->stack[static_cast<SQUnsignedInteger>(v->stackBase + j)].Null();

    _ci = *v->currentFrame;
    _ci.generator = nullptr;
    for (SQInteger i = 0; i < _ci.trapCount; i++) {
        _etraps.push_back(v->exceptionTraps.top());
        v->exceptionTraps.pop_back();
        SQExceptionTrap& et = _etraps.back();
        et.stackBase -= v->stackBase;
        et.top -= v->stackBase;
    }
    _state = eSuspended;
    return true;
}

bool SQGenerator::Resume(SQVM* v, SQObjectPtr& dest)
{
    if (_state == eDead) {
        v->Raise_Error("resuming dead generator");
        return false;
    }
    if (_state == eRunning) {
        v->Raise_Error("resuming active generator");
        return false;
    }
    SQInteger size = static_cast<SQInteger>(_stack.size());
    SQInteger target = -1;
    if (v->stack.size() > 0 && &dest >= &v->stack[0] && &dest < &v->stack[0] + v->stack.size())
        target = (&dest - &v->stack[0]) - v->stackBase;
    SQInteger newBase = v->top;
    SQObjectPtr keep(this);
    if (!v->EnterFrame(newBase, newBase + size, false))
        return false;
    SQVM::CallInfo* ci = v->currentFrame;
    ci->generator = this;
    ci->target = static_cast<SQInt32>(target);
    ci->closure = _ci.closure;
    ci->ip = _ci.ip;
    ci->literals = _ci.literals;
    ci->callCount = _ci.callCount;
    ci->trapCount = _ci.trapCount;
    // A resumed frame is the root of an activation only when the activation says so.
    ci->isRoot = SQFalse;

    for (SQInteger i = 0; i < _ci.trapCount; i++) {
        v->exceptionTraps.push_back(_etraps.top());
        _etraps.pop_back();
        SQExceptionTrap& et = v->exceptionTraps.back();
        et.stackBase += newBase;
        et.top += newBase;
    }
    SQObjectPtr& self = _stack[0];
    v->stack[static_cast<SQUnsignedInteger>(newBase)] =
        (sq_type(self) == OT_WEAKREF) ? SQObjectPtr(_weakref(self)->_obj) : self;
    for (SQInteger n = 1; n < size; n++) {
        v->stack[static_cast<SQUnsignedInteger>(newBase + n)] = _stack[static_cast<SQUnsignedInteger>(n)];
        _stack[static_cast<SQUnsignedInteger>(n)].Null();
    }
    _state = eRunning;
    if (v->debugHookEnabled)
        v->CallDebugHook('c');
    return true;
}

// ---- the interpreter ----------------------------------------------------------------------------

#define _GUARD(exp)                                                                                \
    {                                                                                              \
        if (!(exp)) {                                                                              \
            goto exception_trap;                                                                   \
        }                                                                                          \
    }

#define STK(a) stack[static_cast<SQUnsignedInteger>(stackBase + (a))]
// A call or a backward jump: one step of the step budget when it is armed.
#define STEP_GUARD()                                                                               \
    {                                                                                              \
        if (_ss(this)->_stepBudgetArmed)                                                           \
            _GUARD(SpendStep());                                                                   \
    }
#define JUMP_BY(offset)                                                                            \
    {                                                                                              \
        const SQInteger by = (offset);                                                             \
        if (by < 0)                                                                                \
            STEP_GUARD();                                                                          \
        currentFrame->ip += by;                                                                    \
    }
#define TARGET STK(arg0)

namespace {

// Drops one reference of o when that cannot be the last one: nothing is destroyed, so no release
// hook (which may call back into the VM) runs. False, and o untouched, when it would be the last.
inline bool DropKeptRef(const SQObject& o)
{
    if (!ISREFCOUNTED(sq_type(o)))
        return true;
    SQRefCounted* r = o._unVal.pRefCounted;
    if (r->_uiRef <= 1)
        return false;
    r->_uiRef--;
    return true;
}

// Register stores of the quick loop. Each refuses (false, register untouched) when the value it
// replaces would be destroyed: that store is left to the general instruction switch.
inline bool StoreInteger(SQObjectPtr& r, SQInteger v)
{
    if (!DropKeptRef(r))
        return false;
    r._type = OT_INTEGER;
    r._unVal.nInteger = v;
    return true;
}

inline bool StoreFloat(SQObjectPtr& r, SQFloat v)
{
    if (!DropKeptRef(r))
        return false;
    r._type = OT_FLOAT;
    r._unVal.raw = 0;
    r._unVal.fFloat = v;
    return true;
}

inline bool StoreBool(SQObjectPtr& r, bool v)
{
    if (!DropKeptRef(r))
        return false;
    r._type = OT_BOOL;
    r._unVal.nInteger = v ? 1 : 0;
    return true;
}

// The new value's reference is taken before the old one is dropped, as in SQObjectPtr.
inline bool StoreCopy(SQObjectPtr& r, const SQObject& v)
{
    const SQObject value = v;
    SQ_VALUE_ADDREF(value._type, value._unVal);
    if (!DropKeptRef(r)) {
        DropKeptRef(value); // the one just taken: never the last
        return false;
    }
    r._type = value._type;
    r._unVal = value._unVal;
    return true;
}

// References dropped by one instruction of the quick loop, so that they can be taken back when a
// later one of the same instruction would be the last and the instruction is left undone.
class DropLog {
public:
    static constexpr int kCapacity = 64;
    bool drop(const SQObject& o)
    {
        if (!ISREFCOUNTED(sq_type(o)))
            return true;
        if (n_ == kCapacity || !DropKeptRef(o))
            return false;
        refs_[n_++] = o._unVal.pRefCounted;
        return true;
    }
    void undo()
    {
        while (n_ > 0)
            refs_[--n_]->_uiRef++;
    }

private:
    SQRefCounted* refs_[kCapacity];
    int n_ = 0;
};

// The slot holding key in a table or among an instance's or a class's members, found without
// delegates, metamethods, default delegates or the root table: null when the key is not stored
// there or self is of another kind (the general lookup decides then). Read it through _realval.
// The pointer is good until anything runs that can change self.
// Keys are mostly strings: their hash is stored, so that case skips the general hash.
inline SQHash SlotHash(const SQTable* t, const SQObjectPtr& key)
{
    return sq_type(key) == OT_STRING ? (_string(key)->_hash & static_cast<SQHash>(t->NodeCount() - 1))
                                     : t->MainPosition(key);
}

__attribute__((always_inline)) inline SQObjectPtr* FindSlot(const SQObjectPtr& self, const SQObjectPtr& key,
                                                            bool& writable)
{
    if (sq_type(key) == OT_NULL)
        return nullptr;
    switch (sq_type(self)) {
    case OT_TABLE: {
        SQTable* t = _table(self);
        auto* n = t->_Get(key, SlotHash(t, key));
        writable = true;
        return n ? &n->val : nullptr;
    }
    case OT_INSTANCE: {
        SQInstance* inst = _instance(self);
        SQTable* members = inst->_class->_members;
        auto* n = members->_Get(key, SlotHash(members, key));
        if (!n)
            return nullptr;
        writable = _isfield(n->val) != 0;
        return writable ? &inst->_values[_member_idx(n->val)] : &inst->_class->_methods[_member_idx(n->val)].val;
    }
    case OT_CLASS: {
        SQClass* cls = _class(self);
        auto* n = cls->_members->_Get(key, SlotHash(cls->_members, key));
        if (!n)
            return nullptr;
        writable = false;
        return _isfield(n->val) ? &cls->_defaultvalues[_member_idx(n->val)].val : &cls->_methods[_member_idx(n->val)].val;
    }
    default:
        return nullptr;
    }
}

// Puts src's value into dst and leaves src null, dropping dst's old value last.
inline void MoveInto(SQObjectPtr& dst, SQObjectPtr& src)
{
    const SQObjectType oldtype = dst._type;
    const SQObjectValue oldval = dst._unVal;
    dst._type = src._type;
    dst._unVal = src._unVal;
    src._type = OT_NULL;
    src._unVal.raw = 0;
    SQ_VALUE_RELEASE(oldtype, oldval);
}

// Runs instructions from the current frame's ip for as long as they need nothing but register
// work on numbers and bools, moves, jumps, slot reads that hit, and script calls and returns of
// the common kind, and no value they replace is destroyed: nothing here calls out of the VM, so
// the stack and the frames change only here, and the instruction pointer lives in a register.
// Returns the first instruction it does not run (the general switch runs that one from its start:
// nothing of it was done here), with the frame it belongs to current. Registers are in range as in
// the general switch: each frame was sized for its function at entry and every operand was
// checked against that size when the function was compiled or loaded.
__attribute__((noinline)) SQInstruction* RunQuick(SQVM* v, SQInstruction* ip)
{
    SQObjectPtr* base = &v->stack[static_cast<SQUnsignedInteger>(v->stackBase)];
    const SQObjectPtr* literals = v->currentFrame->literals;
    const bool hooked = v->debugHookEnabled;
    // steps of an armed step budget are taken by the general switch
    const bool budget = _ss(v)->_stepBudgetArmed;
#define R(a) base[(a)]
#define DISPATCH()                                                                                 \
    do {                                                                                           \
        cur = ip++;                                                                                \
        arg0 = cur->opA;                                                                           \
        arg1 = cur->opW;                                                                           \
        goto* kHandlers[cur->op];                                                                  \
    } while (0)
    // One entry for every byte value, in opcode order; instructions this loop does not run, and
    // bytes outside the set, leave it.
    static_assert(SQ_OPCODE_COUNT == 61, "the handler table lists every opcode");
    static const void* const kHandlers[256] = {
        &&L_OP_LINE, // OP_LINE
        &&L_OP_LOAD_LITERAL, // OP_LOAD_LITERAL
        &&L_OP_LOAD_INT, // OP_LOAD_INT
        &&L_BAIL, // OP_LOAD_FLOAT
        &&L_BAIL, // OP_LOAD_LITERAL2
        &&L_BAIL, // OP_TAIL_CALL
        &&L_OP_CALL, // OP_CALL
        &&L_OP_PREP_CALL, // OP_PREP_CALL
        &&L_OP_PREP_CALL_LITERAL, // OP_PREP_CALL_LITERAL
        &&L_OP_GET_LITERAL, // OP_GET_LITERAL
        &&L_OP_MOVE, // OP_MOVE
        &&L_BAIL, // OP_NEW_SLOT
        &&L_BAIL, // OP_DELETE_SLOT
        &&L_BAIL, // OP_SET
        &&L_BAIL, // OP_GET
        &&L_BAIL, // OP_EQ
        &&L_BAIL, // OP_NE
        &&L_OP_ADD, // OP_ADD
        &&L_OP_SUB, // OP_SUB
        &&L_OP_MUL, // OP_MUL
        &&L_OP_DIV, // OP_DIV
        &&L_OP_MOD, // OP_MOD
        &&L_OP_BITWISE, // OP_BITWISE
        &&L_OP_RETURN, // OP_RETURN
        &&L_BAIL, // OP_LOAD_NULLS
        &&L_BAIL, // OP_LOAD_ROOT
        &&L_OP_LOAD_BOOL, // OP_LOAD_BOOL
        &&L_BAIL, // OP_MOVE2
        &&L_OP_JUMP, // OP_JUMP
        &&L_OP_JUMP_CMP, // OP_JUMP_CMP
        &&L_OP_JUMP_IF_FALSE, // OP_JUMP_IF_FALSE
        &&L_BAIL, // OP_SET_OUTER
        &&L_OP_GET_OUTER, // OP_GET_OUTER
        &&L_BAIL, // OP_NEW_OBJECT
        &&L_BAIL, // OP_APPEND_ARRAY
        &&L_OP_COMPOUND_ARITH, // OP_COMPOUND_ARITH
        &&L_BAIL, // OP_INC
        &&L_OP_INC_LOCAL, // OP_INC_LOCAL
        &&L_BAIL, // OP_POST_INC
        &&L_OP_POST_INC_LOCAL, // OP_POST_INC_LOCAL
        &&L_OP_CMP, // OP_CMP
        &&L_BAIL, // OP_EXISTS
        &&L_BAIL, // OP_INSTANCE_OF
        &&L_BAIL, // OP_AND
        &&L_BAIL, // OP_OR
        &&L_BAIL, // OP_NEG
        &&L_BAIL, // OP_NOT
        &&L_BAIL, // OP_BIT_NOT
        &&L_BAIL, // OP_CLOSURE
        &&L_BAIL, // OP_YIELD
        &&L_BAIL, // OP_RESUME
        &&L_BAIL, // OP_FOREACH
        &&L_BAIL, // OP_POST_FOREACH
        &&L_BAIL, // OP_CLONE
        &&L_BAIL, // OP_TYPEOF
        &&L_BAIL, // OP_PUSH_TRAP
        &&L_BAIL, // OP_POP_TRAP
        &&L_BAIL, // OP_THROW
        &&L_BAIL, // OP_NEW_SLOT_ATTRS
        &&L_BAIL, // OP_GET_BASE
        &&L_BAIL, // OP_CLOSE_OUTERS
        // every byte above the set
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL, &&L_BAIL,
        &&L_BAIL, &&L_BAIL, &&L_BAIL,
    };
    const SQInstruction* cur;
    SQInteger arg0, arg1;
    DISPATCH();

        L_OP_LINE:
            if (hooked)
                return ip - 1;
            DISPATCH();
        L_OP_LOAD_LITERAL:
            if (!StoreCopy(R(arg0), literals[arg1]))
                return ip - 1;
            DISPATCH();
        L_OP_LOAD_INT:
            if (!StoreInteger(R(arg0), arg1))
                return ip - 1;
            DISPATCH();
        L_OP_LOAD_BOOL:
            if (!StoreBool(R(arg0), arg1 != 0))
                return ip - 1;
            DISPATCH();
        L_OP_MOVE:
            if (!StoreCopy(R(arg0), R(arg1)))
                return ip - 1;
            DISPATCH();
#define QUICK_ARITH(label, op)                                                                     \
    label : {                                                                                      \
        const SQObjectPtr& o1 = R(cur->opB);                                                       \
        const SQObjectPtr& o2 = R(arg1);                                                           \
        const SQInteger tmask = sq_type(o1) | sq_type(o2);                                         \
        if (tmask == OT_INTEGER) {                                                                 \
            const SQUnsignedInteger a = static_cast<SQUnsignedInteger>(_integer(o1));              \
            const SQUnsignedInteger b = static_cast<SQUnsignedInteger>(_integer(o2));              \
            if (!StoreInteger(R(arg0), static_cast<SQInteger>(a op b)))                            \
                return ip - 1;                                                                     \
            DISPATCH();                                                                            \
        }                                                                                          \
        if ((tmask & ~static_cast<SQInteger>(_RT_INTEGER)) == OT_FLOAT) {                          \
            if (!StoreFloat(R(arg0), tofloat(o1) op tofloat(o2)))                                  \
                return ip - 1;                                                                     \
            DISPATCH();                                                                            \
        }                                                                                          \
        return ip - 1;                                                                             \
    }
        QUICK_ARITH(L_OP_ADD, +)
        QUICK_ARITH(L_OP_SUB, -)
        QUICK_ARITH(L_OP_MUL, *)
#undef QUICK_ARITH
        L_OP_DIV: {
            const SQObjectPtr& o1 = R(cur->opB);
            const SQObjectPtr& o2 = R(arg1);
            if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
                const SQInteger a = _integer(o1), b = _integer(o2);
                if (b != 0 && !(b == -1 && a == INT64_MIN) && StoreInteger(R(arg0), a / b))
                    DISPATCH();
            }
            return ip - 1;
        }
        L_OP_MOD: {
            const SQObjectPtr& o1 = R(cur->opB);
            const SQObjectPtr& o2 = R(arg1);
            if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER && _integer(o2) != 0) {
                const SQInteger b = _integer(o2);
                if (StoreInteger(R(arg0), (b == -1) ? SQInteger(0) : _integer(o1) % b))
                    DISPATCH();
            }
            return ip - 1;
        }
        L_OP_BITWISE: {
            const SQObjectPtr& o1 = R(cur->opB);
            const SQObjectPtr& o2 = R(arg1);
            if (sq_type(o1) != OT_INTEGER || sq_type(o2) != OT_INTEGER)
                return ip - 1;
            const SQInteger i1 = _integer(o1), i2 = _integer(o2);
            const SQInteger kind = cur->opC;
            SQInteger res;
            if (kind == BITWISE_AND)
                res = i1 & i2;
            else if (kind == BITWISE_OR)
                res = i1 | i2;
            else if (kind == BITWISE_XOR)
                res = i1 ^ i2;
            else
                return ip - 1; // shifts
            if (!StoreInteger(R(arg0), res))
                return ip - 1;
            DISPATCH();
        }
        L_OP_JUMP:
            if (arg1 < 0 && budget)
                return ip - 1;
            ip += arg1;
            DISPATCH();
        L_OP_JUMP_CMP: {
            const SQObjectPtr& o1 = R(cur->opB);
            const SQObjectPtr& o2 = R(arg0);
            bool truth;
            if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
                const SQInteger a = _integer(o1), b = _integer(o2);
                switch (cur->opC) {
                case CMP_LESS: truth = a < b; break;
                case CMP_LESS_EQUAL: truth = a <= b; break;
                case CMP_GREATER: truth = a > b; break;
                case CMP_GREATER_EQUAL: truth = a >= b; break;
                default: return ip - 1;
                }
            }
            else {
                SQInteger c;
                if (!FastCompare(o1, o2, c) || !CompareResult(cur->opC, c, truth))
                    return ip - 1;
            }
            if (!truth) {
                if (arg1 < 0 && budget)
                    return ip - 1;
                ip += arg1;
            }
            DISPATCH();
        }
        L_OP_JUMP_IF_FALSE:
            if (v->IsFalse(R(arg0))) {
                if (arg1 < 0 && budget)
                    return ip - 1;
                ip += arg1;
            }
            DISPATCH();
        L_OP_CMP: {
            SQInteger c;
            bool truth;
            if (!FastCompare(R(cur->opB), R(arg1), c) || !CompareResult(cur->opC, c, truth) ||
                !StoreBool(R(arg0), truth))
                return ip - 1;
            DISPATCH();
        }
        L_OP_INC_LOCAL: {
            SQObjectPtr& a = R(arg1);
            if (sq_type(a) != OT_INTEGER)
                return ip - 1;
            _integer(a) = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(_integer(a)) +
                                                 static_cast<SQUnsignedInteger>(static_cast<signed char>(cur->opC)));
            DISPATCH();
        }
        L_OP_POST_INC_LOCAL: {
            if (sq_type(R(arg1)) != OT_INTEGER)
                return ip - 1;
            const SQInteger old = _integer(R(arg1));
            if (!StoreInteger(R(arg0), old))
                return ip - 1;
            _integer(R(arg1)) = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(old) +
                                                       static_cast<SQUnsignedInteger>(static_cast<signed char>(cur->opC)));
            DISPATCH();
        }
        L_OP_COMPOUND_ARITH: {
            // an integer slot of a table or an instance field, changed in place
            const SQUnsignedInteger w = static_cast<SQUnsignedInteger>(static_cast<SQUnsignedInteger32>(arg1));
            const SQInteger selfidx = static_cast<SQInteger>((w & 0xFFFF0000u) >> 16);
            const SQInteger validx = static_cast<SQInteger>(w & 0x0000FFFFu);
            const SQInteger op = cur->opC;
            const SQObjectPtr& incr = R(validx);
            if ((op != '+' && op != '-' && op != '*') || sq_type(incr) != OT_INTEGER)
                return ip - 1;
            bool writable = false;
            SQObjectPtr* slot = FindSlot(R(selfidx), R(cur->opB), writable);
            if (!slot || !writable || sq_type(*slot) != OT_INTEGER)
                return ip - 1;
            const SQUnsignedInteger a = static_cast<SQUnsignedInteger>(_integer(*slot));
            const SQUnsignedInteger b = static_cast<SQUnsignedInteger>(_integer(incr));
            const SQInteger res = static_cast<SQInteger>(op == '+' ? a + b : (op == '-' ? a - b : a * b));
            if (!DropKeptRef(R(arg0)))
                return ip - 1;
            _integer(*slot) = res;
            R(arg0)._type = OT_INTEGER;
            R(arg0)._unVal.nInteger = res;
            DISPATCH();
        }
        L_OP_GET_OUTER: {
            const SQOuter* o = _outer(_closure(v->currentFrame->closure)->_outervalues[arg1]);
            if (!StoreCopy(R(arg0), *(o->_valptr)))
                return ip - 1;
            DISPATCH();
        }
        L_OP_GET_LITERAL: {
            bool writable;
            const SQObjectPtr* slot = FindSlot(R(cur->opB), literals[arg1], writable);
            if (!slot || !StoreCopy(R(arg0), _realval(*slot)))
                return ip - 1;
            DISPATCH();
        }
        L_OP_PREP_CALL:
        L_OP_PREP_CALL_LITERAL: {
            // the callee into A and the object (B) into C
            const SQInteger arg2 = cur->opB, arg3 = cur->opC;
            if (arg0 == arg3)
                return ip - 1;
            bool writable;
            const SQObjectPtr& key = cur->op == OP_PREP_CALL_LITERAL ? literals[arg1] : R(arg1);
            const SQObjectPtr* slot = FindSlot(R(arg2), key, writable);
            if (!slot)
                return ip - 1;
            const SQObject found = _realval(*slot);
            const SQObject self = R(arg2);
            SQ_VALUE_ADDREF(found._type, found._unVal);
            SQ_VALUE_ADDREF(self._type, self._unVal);
            DropLog log;
            if (!log.drop(R(arg3)) || !log.drop(R(arg0))) {
                log.undo();
                DropKeptRef(found);
                DropKeptRef(self);
                return ip - 1;
            }
            R(arg3)._type = self._type;
            R(arg3)._unVal = self._unVal;
            R(arg0)._type = found._type;
            R(arg0)._unVal = found._unVal;
            DISPATCH();
        }
        L_OP_CALL: {
            const SQObjectPtr& fn = R(arg1);
            if (sq_type(fn) != OT_CLOSURE || budget)
                return ip - 1;
            SQClosure* callee = _closure(fn);
            SQFunctionProto* func = callee->_function;
            const SQInteger newBase = v->stackBase + cur->opB;
            const SQInteger newTop = newBase + func->_stacksize;
            if (func->_nparameters != cur->opC || func->_varparams || func->_bgenerator || callee->_env || hooked ||
                newTop + MIN_STACK_OVERHEAD > static_cast<SQInteger>(v->stack.size()) ||
                v->callStackSize >= v->callStackCapacity || v->callStackSize >= MAX_CALL_FRAMES)
                return ip - 1;
            SQVM::CallInfo* frame = &v->callStack[v->callStackSize];
            if (sq_type(frame->closure) != OT_NULL)
                return ip - 1;
            // the same frame StartCall makes for this call
            v->currentFrame->ip = ip;
            v->callStackSize++;
            frame->prevStackBase = static_cast<SQInt32>(cur->opB);
            frame->prevTop = static_cast<SQInt32>(v->top - v->stackBase);
            frame->trapCount = 0;
            frame->callCount = 1;
            frame->generator = nullptr;
            frame->isRoot = SQFalse;
            frame->target = static_cast<SQInt32>(static_cast<signed char>(cur->opA));
            frame->ip = func->_instructions;
            frame->literals = func->_literals;
            frame->closure._type = OT_CLOSURE;
            frame->closure._unVal.pClosure = callee;
            callee->_uiRef++;
            v->currentFrame = frame;
            v->stackBase = newBase;
            v->top = newTop;
            base = &v->stack[static_cast<SQUnsignedInteger>(newBase)];
            literals = func->_literals;
            ip = func->_instructions;
            DISPATCH();
        }
        L_OP_RETURN: {
            // what Return and LeaveFrame do for a frame that returns into a script caller
            SQVM::CallInfo* frame = v->currentFrame;
            // open outer values are kept in falling stack order: the first one tells whether any
            // of them lives in this frame (those are closed on the way out)
            if (frame->isRoot || frame->generator || hooked || v->callStackSize < 2 ||
                (v->openOuters && v->openOuters->_idx >= v->stackBase))
                return ip - 1;
            const SQInteger callerBase = v->stackBase - frame->prevStackBase;
            const SQInteger callerTop = callerBase + frame->prevTop;
            const SQInteger lastTop = v->top;
            SQObjectPtr* dest = frame->target == -1 ? nullptr : &v->stack[static_cast<SQUnsignedInteger>(callerBase + frame->target)];
            SQObject value;
            value._type = OT_NULL;
            value._unVal.raw = 0;
            if (dest && arg0 != 0xFF)
                value = R(arg1);
            SQ_VALUE_ADDREF(value._type, value._unVal);
            DropLog log;
            bool ok = !dest || log.drop(*dest);
            ok = ok && log.drop(frame->closure);
            SQObjectPtr* const destSlot = dest;
            for (SQInteger i = lastTop; ok && i >= callerTop; i--) {
                const SQObjectPtr* s = &v->stack[static_cast<SQUnsignedInteger>(i)];
                ok = log.drop(s == destSlot ? value : static_cast<const SQObject&>(*s));
            }
            if (!ok) {
                log.undo();
                DropKeptRef(value);
                return ip - 1;
            }
            if (dest) {
                dest->_type = value._type;
                dest->_unVal = value._unVal;
            }
            frame->closure._type = OT_NULL;
            frame->closure._unVal.raw = 0;
            for (SQInteger i = lastTop; i >= callerTop; i--) {
                SQObjectPtr& s = v->stack[static_cast<SQUnsignedInteger>(i)];
                s._type = OT_NULL;
                s._unVal.raw = 0;
            }
            v->callStackSize--;
            v->stackBase = callerBase;
            v->top = callerTop;
            v->currentFrame = &v->callStack[v->callStackSize - 1];
            base = &v->stack[static_cast<SQUnsignedInteger>(callerBase)];
            literals = v->currentFrame->literals;
            ip = v->currentFrame->ip;
            DISPATCH();
        }
        L_BAIL:
            return ip - 1;
#undef DISPATCH
#undef R
}

} // namespace

bool SQVM::Execute(SQObjectPtr& closureIn, SQInteger nArgs, SQInteger newBase, SQObjectPtr& outres,
                   SQBool raiseError, ExecutionType et)
{
    if (nativeCallDepth >= MAX_NATIVE_CALLS) {
        Raise_Error("Native stack overflow");
        return false;
    }
    SQDepthGuard depth(nativeCallDepth);
    SQObjectPtr closure = closureIn;

    SQInteger traps = 0;
    const SQInteger framesBefore = callStackSize;

    switch (et) {
    case EXEC_CALL: {
        tempRegister = closure;
        if (!StartCall(_closure(tempRegister), -1, nArgs, newBase, false)) {
            if (!currentFrame && raiseError)
                CallErrorHandler(lastError);
            return false;
        }
        if (callStackSize == framesBefore) {
            // a generator function: the call's value is the new generator
            outres = tempRegister;
            tempRegister.Null();
            return true;
        }
        currentFrame->isRoot = SQTrue;
        tempRegister.Null(); // the frame holds the closure now
        break;
    }
    case EXEC_RESUME_GENERATOR:
        if (!_generator(closure)->Resume(this, outres))
            return false;
        currentFrame->isRoot = SQTrue;
        traps += currentFrame->trapCount;
        break;
    case EXEC_RESUME_VM:
    case EXEC_RESUME_THROW_VM:
        traps = suspendedTraps;
        currentFrame->isRoot = suspendedRoot ? SQTrue : SQFalse;
        suspended = false;
        if (et == EXEC_RESUME_THROW_VM)
            goto exception_trap;
        break;
    }

exception_restore:
    for (;;) {
        SQInstruction* const next = RunQuick(this, currentFrame->ip);
        currentFrame->ip = next + 1;
        const SQInstruction& inst = *next;
        const SQInteger arg0 = inst.opA;
        const SQInteger arg1 = inst.opW;
        const SQInteger arg2 = inst.opB;
        const SQInteger arg3 = inst.opC;
        const SQInteger sarg0 = static_cast<signed char>(inst.opA);
        const SQInteger sarg3 = static_cast<signed char>(inst.opC);
        switch (inst.op) {
        case OP_LINE:
            if (debugHookEnabled)
                CallDebugHook('l', arg1);
            continue;
        case OP_LOAD_LITERAL:
            TARGET = currentFrame->literals[arg1];
            continue;
        case OP_LOAD_INT:
            TARGET = static_cast<SQInteger>(arg1);
            continue;
        case OP_LOAD_FLOAT:
            TARGET = static_cast<SQFloat>(inst.FloatOperand());
            continue;
        case OP_LOAD_LITERAL2:
            TARGET = currentFrame->literals[arg1];
            STK(arg2) = currentFrame->literals[arg3];
            continue;
        case OP_TAIL_CALL: {
            STEP_GUARD();
            SQObjectPtr t = STK(arg1);
            if (sq_type(t) == OT_CLOSURE && !_closure(t)->_function->_bgenerator) {
                SQInteger lastTop = top;
                if (openOuters)
                    CloseOuters(stackBase);
                for (SQInteger i = 0; i < arg3; i++)
                    STK(i) = STK(arg2 + i);
                _GUARD(StartCall(_closure(t), currentFrame->target, arg3, stackBase, true));
                if (lastTop >= top)
                    top = lastTop;
                continue;
            }
            goto call_step_taken;
        }
        case OP_CALL: {
            STEP_GUARD();
        call_step_taken:
            if (sq_type(STK(arg1)) == OT_CLOSURE) {
                SQClosure* callee = _closure(STK(arg1));
                SQFunctionProto* func = callee->_function;
                const SQInteger newBase = stackBase + arg2;
                const SQInteger newTop = newBase + func->_stacksize;
                if (func->_nparameters == arg3 && !func->_varparams && !func->_bgenerator && !callee->_env &&
                    !debugHookEnabled && newTop + MIN_STACK_OVERHEAD <= static_cast<SQInteger>(stack.size()) &&
                    callStackSize < callStackCapacity && callStackSize < MAX_CALL_FRAMES) {
                    // the common call: exact arguments into a frame that fits (StartCall does the rest)
                    CallInfo* frame = &callStack[callStackSize++];
                    frame->prevStackBase = static_cast<SQInt32>(arg2);
                    frame->prevTop = static_cast<SQInt32>(top - stackBase);
                    frame->trapCount = 0;
                    frame->callCount = 1;
                    frame->generator = nullptr;
                    frame->isRoot = SQFalse;
                    frame->target = static_cast<SQInt32>(sarg0);
                    frame->ip = func->_instructions;
                    frame->literals = func->_literals;
                    currentFrame = frame;
                    stackBase = newBase;
                    top = newTop;
                    frame->closure = callee;
                    continue;
                }
                // the callee register keeps the closure alive until the frame holds it
                _GUARD(StartCall(_closure(STK(arg1)), sarg0, arg3, stackBase + arg2, false));
                continue;
            }
            SQObjectPtr clo = STK(arg1);
            switch (sq_type(clo)) {
            case OT_NATIVECLOSURE: {
                bool suspend, tailCall;
                SQObjectPtr ret;
                _GUARD(CallNative(_nativeclosure(clo), arg3, stackBase + arg2, ret, static_cast<SQInt32>(sarg0),
                                  suspend, tailCall, true));
                if (suspend) {
                    suspended = true;
                    suspendedTarget = sarg0;
                    suspendedRoot = currentFrame->isRoot != 0;
                    suspendedTraps = traps;
                    // the resumer receives the suspension value
                    outres = ret;
                    return true;
                }
                if (sarg0 != -1 && !tailCall)
                    TARGET = ret;
                continue;
            }
            case OT_CLASS: {
                SQObjectPtr inst2;
                SQObjectPtr ctor;
                _GUARD(CreateClassInstance(_class(clo), inst2, ctor));
                if (sarg0 != -1)
                    TARGET = inst2;
                SQInteger stkbase = stackBase + arg2;
                switch (sq_type(ctor)) {
                case OT_CLOSURE:
                    stack[static_cast<SQUnsignedInteger>(stkbase)] = inst2;
                    _GUARD(StartCall(_closure(ctor), -1, arg3, stkbase, false));
                    break;
                case OT_NATIVECLOSURE: {
                    bool suspend, tailCall;
                    SQObjectPtr ignored;
                    stack[static_cast<SQUnsignedInteger>(stkbase)] = inst2;
                    _GUARD(CallNative(_nativeclosure(ctor), arg3, stkbase, ignored, -1, suspend, tailCall, false));
                    break;
                }
                default:
                    break;
                }
                continue;
            }
            case OT_TABLE:
            case OT_USERDATA:
            case OT_INSTANCE: {
                SQObjectPtr mm;
                if (_delegable(clo)->GetMetaMethod(this, MT_CALL, mm)) {
                    Push(clo);
                    for (SQInteger i = 0; i < arg3; i++)
                        Push(STK(arg2 + i));
                    SQObjectPtr ret;
                    _GUARD(CallMetaMethod(mm, MT_CALL, arg3 + 1, ret));
                    if (sarg0 != -1)
                        TARGET = ret;
                    continue;
                }
            }
                /* fallthrough */
            default:
                Raise_Error("attempt to call '%s'", GetTypeName(clo));
                goto exception_trap;
            }
        }
        case OP_PREP_CALL:
        case OP_PREP_CALL_LITERAL: {
            {
                const SQObjectPtr& key = (inst.op == OP_PREP_CALL_LITERAL) ? currentFrame->literals[arg1] : STK(arg1);
                bool writable;
                if (const SQObjectPtr* slot = FindSlot(STK(arg2), key, writable)) {
                    SQObjectPtr found = _realval(*slot);
                    STK(arg3) = STK(arg2);
                    MoveInto(TARGET, found);
                    continue;
                }
            }
            SQObjectPtr key = (inst.op == OP_PREP_CALL_LITERAL) ? currentFrame->literals[arg1] : STK(arg1);
            SQObjectPtr o = STK(arg2);
            SQObjectPtr found;
            _GUARD(Get(o, key, found, 0, arg2));
            STK(arg3) = o;
            TARGET = found;
            continue;
        }
        case OP_GET_LITERAL: {
            bool writable;
            if (const SQObjectPtr* slot = FindSlot(STK(arg2), currentFrame->literals[arg1], writable)) {
                TARGET = _realval(*slot);
                continue;
            }
            SQObjectPtr found;
            _GUARD(Get(STK(arg2), currentFrame->literals[arg1], found, 0, arg2));
            TARGET = found;
            continue;
        }
        case OP_MOVE:
            TARGET = STK(arg1);
            continue;
        case OP_NEW_SLOT:
            _GUARD(NewSlot(STK(arg1), STK(arg2), STK(arg3), false));
            if (arg0 != 0xFF)
                TARGET = STK(arg3);
            continue;
        case OP_DELETE_SLOT: {
            SQObjectPtr removed;
            _GUARD(DeleteSlot(STK(arg1), STK(arg2), removed));
            TARGET = removed;
            continue;
        }
        case OP_SET:
            _GUARD(Set(STK(arg1), STK(arg2), STK(arg3), arg1));
            if (arg0 != 0xFF)
                TARGET = STK(arg3);
            continue;
        case OP_GET: {
            bool writable;
            if (const SQObjectPtr* slot = FindSlot(STK(arg1), STK(arg2), writable)) {
                TARGET = _realval(*slot);
                continue;
            }
            SQObjectPtr found;
            _GUARD(Get(STK(arg1), STK(arg2), found, 0, arg1));
            TARGET = found;
            continue;
        }
        case OP_EQ:
        case OP_NE: {
            bool res;
            IsEqual(STK(arg2), arg3 ? currentFrame->literals[arg1] : STK(arg1), res);
            TARGET = (inst.op == OP_EQ) ? res : !res;
            continue;
        }
        case OP_ADD:
        case OP_SUB:
        case OP_MUL: {
            const SQObjectPtr& o1 = STK(arg2);
            const SQObjectPtr& o2 = STK(arg1);
            SQInteger tmask = sq_type(o1) | sq_type(o2);
            if (tmask == OT_INTEGER) {
                SQUnsignedInteger a = static_cast<SQUnsignedInteger>(_integer(o1));
                SQUnsignedInteger b = static_cast<SQUnsignedInteger>(_integer(o2));
                SQUnsignedInteger r = inst.op == OP_ADD ? a + b : (inst.op == OP_SUB ? a - b : a * b);
                TARGET = static_cast<SQInteger>(r);
            }
            else if ((tmask & ~static_cast<SQInteger>(_RT_INTEGER)) == OT_FLOAT) {
                SQFloat a = tofloat(o1);
                SQFloat b = tofloat(o2);
                TARGET = inst.op == OP_ADD ? a + b : (inst.op == OP_SUB ? a - b : a * b);
            }
            else {
                SQObjectPtr a = o1, b = o2;
                _GUARD(ARITH_OP(inst.op == OP_ADD ? '+' : (inst.op == OP_SUB ? '-' : '*'), TARGET, a, b));
            }
            continue;
        }
        case OP_DIV: {
            const SQObjectPtr& o1 = STK(arg2);
            const SQObjectPtr& o2 = STK(arg1);
            if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
                SQInteger a = _integer(o1), b = _integer(o2);
                if (b != 0 && !(b == -1 && a == INT64_MIN)) {
                    TARGET = a / b;
                    continue;
                }
            }
            SQObjectPtr a = o1, b = o2;
            _GUARD(ARITH_OP('/', TARGET, a, b));
            continue;
        }
        case OP_MOD: {
            const SQObjectPtr& o1 = STK(arg2);
            const SQObjectPtr& o2 = STK(arg1);
            if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER && _integer(o2) != 0) {
                SQInteger b = _integer(o2);
                TARGET = (b == -1) ? SQInteger(0) : _integer(o1) % b;
                continue;
            }
            SQObjectPtr a = o1, b = o2;
            _GUARD(ARITH_OP('%', TARGET, a, b));
            continue;
        }
        case OP_BITWISE: {
            const SQObjectPtr& o1 = STK(arg2);
            const SQObjectPtr& o2 = STK(arg1);
            if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
                SQInteger i1 = _integer(o1), i2 = _integer(o2);
                switch (arg3) {
                case BITWISE_AND: TARGET = i1 & i2; continue;
                case BITWISE_OR: TARGET = i1 | i2; continue;
                case BITWISE_XOR: TARGET = i1 ^ i2; continue;
                default: break;
                }
            }
            SQObjectPtr a = o1, b = o2;
            _GUARD(BW_OP(static_cast<SQUnsignedInteger>(arg3), TARGET, a, b));
            continue;
        }
        case OP_RETURN: {
            if (currentFrame->generator)
                currentFrame->generator->Kill();
            SQObjectPtr retval;
            if (Return(arg0, arg1, retval)) {
                outres = retval;
                return true;
            }
            continue;
        }
        case OP_LOAD_NULLS:
            for (SQInteger n = 0; n < arg1; n++)
                STK(arg0 + n).Null();
            continue;
        case OP_LOAD_ROOT: {
            SQWeakRef* w = _closure(currentFrame->closure)->_root;
            if (w && sq_type(w->_obj) != OT_NULL)
                TARGET = w->_obj;
            else
                TARGET = rootTable;
            continue;
        }
        case OP_LOAD_BOOL:
            TARGET = arg1 != 0;
            continue;
        case OP_MOVE2:
            TARGET = STK(arg1);
            STK(arg2) = STK(arg3);
            continue;
        case OP_JUMP:
            JUMP_BY(arg1);
            continue;
        case OP_JUMP_CMP: {
            SQInteger c;
            bool truth;
            if (FastCompare(STK(arg2), STK(arg0), c) && CompareResult(arg3, c, truth)) {
                if (!truth)
                    JUMP_BY(arg1);
                continue;
            }
            SQObjectPtr res;
            _GUARD(CMP_OP(static_cast<CmpOP>(arg3), STK(arg2), STK(arg0), res));
            if (IsFalse(res))
                JUMP_BY(arg1);
            continue;
        }
        case OP_JUMP_IF_FALSE:
            if (IsFalse(STK(arg0)))
                JUMP_BY(arg1);
            continue;
        case OP_SET_OUTER: {
            SQOuter* o = _outer(_closure(currentFrame->closure)->_outervalues[arg1]);
            *(o->_valptr) = STK(arg2);
            if (arg0 != 0xFF)
                TARGET = STK(arg2);
            continue;
        }
        case OP_GET_OUTER: {
            SQOuter* o = _outer(_closure(currentFrame->closure)->_outervalues[arg1]);
            TARGET = *(o->_valptr);
            continue;
        }
        case OP_NEW_OBJECT:
            switch (arg3) {
            case NEW_TABLE:
                TARGET = SQTable::Create(_ss(this), arg1);
                continue;
            case NEW_ARRAY: {
                SQArray* a = SQArray::Create(_ss(this), 0);
                TARGET = a;
                a->Reserve(arg1);
                continue;
            }
            case NEW_CLASS:
                _GUARD(CLASS_OP(TARGET, arg1, arg2));
                continue;
            default:
                continue;
            }
        case OP_APPEND_ARRAY: {
            SQObjectPtr val;
            switch (arg2) {
            case APPEND_FROM_STACK:
                val = STK(arg1);
                break;
            case APPEND_LITERAL:
                val = currentFrame->literals[arg1];
                break;
            case APPEND_INT:
                val = static_cast<SQInteger>(arg1);
                break;
            case APPEND_FLOAT:
                val = static_cast<SQFloat>(inst.FloatOperand());
                break;
            case APPEND_BOOL:
                val._type = OT_BOOL;
                val._unVal.raw = 0;
                val._unVal.nInteger = arg1;
                break;
            default:
                break;
            }
            // a closure's open outer value can overwrite the register before the append
            if (sq_type(STK(arg0)) != OT_ARRAY) {
                Raise_Error("attempt to append to a %s", GetTypeName(STK(arg0)));
                goto exception_trap;
            }
            _array(STK(arg0))->Append(val);
            continue;
        }
        case OP_COMPOUND_ARITH: {
            SQUnsignedInteger w = static_cast<SQUnsignedInteger>(static_cast<SQUnsignedInteger32>(inst.opW));
            SQInteger selfidx = static_cast<SQInteger>((w & 0xFFFF0000u) >> 16);
            SQInteger validx = static_cast<SQInteger>(w & 0x0000FFFFu);
            if (arg3 == '+' || arg3 == '-' || arg3 == '*') {
                // an integer slot of a table or an instance field, changed in place
                const SQObjectPtr& incr = STK(validx);
                bool writable = false;
                SQObjectPtr* slot = sq_type(incr) == OT_INTEGER ? FindSlot(STK(selfidx), STK(arg2), writable) : nullptr;
                if (slot && writable && sq_type(*slot) == OT_INTEGER) {
                    const SQUnsignedInteger a = static_cast<SQUnsignedInteger>(_integer(*slot));
                    const SQUnsignedInteger b = static_cast<SQUnsignedInteger>(_integer(incr));
                    const SQInteger res = static_cast<SQInteger>(arg3 == '+' ? a + b : (arg3 == '-' ? a - b : a * b));
                    _integer(*slot) = res;
                    TARGET = res;
                    continue;
                }
            }
            SQObjectPtr incr = STK(validx);
            _GUARD(DerefInc(arg3, TARGET, STK(selfidx), STK(arg2), incr, false, selfidx));
            continue;
        }
        case OP_INC:
        case OP_POST_INC: {
            SQObjectPtr incr(sarg3);
            _GUARD(DerefInc('+', TARGET, STK(arg1), STK(arg2), incr, inst.op == OP_POST_INC, arg1));
            continue;
        }
        case OP_INC_LOCAL: {
            SQObjectPtr& a = STK(arg1);
            if (sq_type(a) == OT_INTEGER) {
                _integer(a) = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(_integer(a)) +
                                                     static_cast<SQUnsignedInteger>(sarg3));
            }
            else {
                SQObjectPtr incr(sarg3);
                SQObjectPtr old = a;
                _GUARD(ARITH_OP('+', a, old, incr));
            }
            continue;
        }
        case OP_POST_INC_LOCAL: {
            SQObjectPtr& a = STK(arg1);
            if (sq_type(a) == OT_INTEGER) {
                SQInteger old = _integer(a);
                TARGET = old;
                _integer(STK(arg1)) = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(old) +
                                                             static_cast<SQUnsignedInteger>(sarg3));
            }
            else {
                SQObjectPtr incr(sarg3);
                _GUARD(PLOCAL_INC('+', TARGET, STK(arg1), incr));
            }
            continue;
        }
        case OP_CMP: {
            SQInteger c;
            bool truth;
            if (FastCompare(STK(arg2), STK(arg1), c) && CompareResult(arg3, c, truth)) {
                TARGET = truth;
                continue;
            }
            _GUARD(CMP_OP(static_cast<CmpOP>(arg3), STK(arg2), STK(arg1), TARGET));
            continue;
        }
        case OP_EXISTS: {
            SQObjectPtr found;
            bool res = Get(STK(arg1), STK(arg2), found, GET_FLAG_DO_NOT_RAISE_ERROR | GET_FLAG_RAW,
                           NO_FALLBACK_INDEX);
            TARGET = res;
            continue;
        }
        case OP_INSTANCE_OF: {
            if (sq_type(STK(arg1)) != OT_CLASS) {
                Raise_Error("cannot apply instanceof between a %s and a %s", GetTypeName(STK(arg1)),
                            GetTypeName(STK(arg2)));
                goto exception_trap;
            }
            bool res = sq_type(STK(arg2)) == OT_INSTANCE && _instance(STK(arg2))->InstanceOf(_class(STK(arg1)));
            TARGET = res;
            continue;
        }
        case OP_AND:
            if (IsFalse(STK(arg2))) {
                TARGET = STK(arg2);
                JUMP_BY(arg1);
            }
            continue;
        case OP_OR:
            if (!IsFalse(STK(arg2))) {
                TARGET = STK(arg2);
                JUMP_BY(arg1);
            }
            continue;
        case OP_NEG: {
            SQObjectPtr a = STK(arg1);
            _GUARD(NEG_OP(TARGET, a));
            continue;
        }
        case OP_NOT:
            TARGET = IsFalse(STK(arg1));
            continue;
        case OP_BIT_NOT:
            if (sq_type(STK(arg1)) == OT_INTEGER) {
                SQInteger t = _integer(STK(arg1));
                TARGET = SQInteger(~t);
                continue;
            }
            Raise_Error("attempt to perform a bitwise op on a %s", GetTypeName(STK(arg1)));
            goto exception_trap;
        case OP_CLOSURE: {
            SQClosure* c = _closure(currentFrame->closure);
            SQFunctionProto* fp = c->_function;
            _GUARD(CLOSURE_OP(TARGET, _funcproto(fp->_functions[arg1])));
            continue;
        }
        case OP_YIELD: {
            SQGenerator* gen = currentFrame->generator;
            if (!gen) {
                Raise_Error("trying to yield a '%s',only genenerator can be yielded", IdType2Name(OT_GENERATOR));
                goto exception_trap;
            }
            if (arg0 != 0xFF)
                tempRegister = STK(arg1);
            if (openOuters)
                CloseOuters(stackBase);
            _GUARD(gen->Yield(this, arg2));
            traps -= gen->_ci.trapCount;
            if (arg0 != 0xFF)
                STK(arg1) = tempRegister;
            tempRegister.Null();
            SQObjectPtr retval;
            if (Return(arg0, arg1, retval)) {
                outres = retval;
                return true;
            }
            continue;
        }
        case OP_RESUME: {
            if (sq_type(STK(arg1)) != OT_GENERATOR) {
                Raise_Error("trying to resume a '%s',only genenerator can be resumed", GetTypeName(STK(arg1)));
                goto exception_trap;
            }
            SQObjectPtr gen = STK(arg1);
            _GUARD(_generator(gen)->Resume(this, TARGET));
            traps += currentFrame->trapCount;
            continue;
        }
        case OP_FOREACH: {
            int tojump;
            SQInteger frames = callStackSize;
            SQObjectPtr container = STK(arg0);
            _GUARD(FOREACH_OP(container, STK(arg2), STK(arg2 + 1), STK(arg2 + 2), arg2, static_cast<int>(arg1),
                              tojump));
            if (callStackSize > frames) {
                // a generator was resumed in a new frame; the jump belongs to the caller's frame
                traps += currentFrame->trapCount;
                callStack[frames - 1].ip += tojump;
            }
            else {
                JUMP_BY(tojump);
            }
            continue;
        }
        case OP_POST_FOREACH:
            if (sq_type(STK(arg0)) == OT_GENERATOR && _generator(STK(arg0))->_state == SQGenerator::eDead)
                JUMP_BY(arg1 - 1);
            continue;
        case OP_CLONE: {
            SQObjectPtr copy;
            _GUARD(Clone(STK(arg1), copy));
            TARGET = copy;
            continue;
        }
        case OP_TYPEOF: {
            SQObjectPtr t;
            _GUARD(TypeOf(STK(arg1), t));
            TARGET = t;
            continue;
        }
        case OP_PUSH_TRAP: {
            SQInstruction* i = currentFrame->ip;
            exceptionTraps.push_back(ExceptionTrap(stackBase, top, &i[arg1], arg0));
            traps++;
            currentFrame->trapCount++;
            continue;
        }
        case OP_POP_TRAP:
            for (SQInteger i = 0; i < arg0; i++) {
                exceptionTraps.pop_back();
                traps--;
                currentFrame->trapCount--;
            }
            continue;
        case OP_THROW:
            Raise_Error(TARGET);
            goto exception_trap;
        case OP_NEW_SLOT_ATTRS: {
            bool bstatic = (arg0 & SLOT_IS_STATIC) != 0;
            SQObjectPtr attrs;
            if (arg0 & SLOT_HAS_ATTRIBUTES)
                attrs = STK(arg2 - 1);
            _GUARD(NewSlotA(STK(arg1), STK(arg2), STK(arg3), attrs, bstatic, false));
            continue;
        }
        case OP_GET_BASE: {
            SQClosure* clo = _closure(currentFrame->closure);
            if (clo->_base)
                TARGET = clo->_base;
            else
                TARGET.Null();
            continue;
        }
        case OP_CLOSE_OUTERS:
            if (openOuters)
                CloseOuters(stackBase + arg1);
            continue;
        default:
            continue;
        }
    }

exception_trap : {
    SQObjectPtr currerror = lastError;
    SQInteger lastTop = top;
    if (_ss(this)->_notifyallexceptions || (!traps && raiseError))
        CallErrorHandler(currerror);

    while (currentFrame) {
        if (currentFrame->trapCount > 0) {
            SQExceptionTrap& trap = exceptionTraps.top();
            currentFrame->ip = trap.handlerIp;
            stackBase = trap.stackBase;
            top = trap.top;
            SQInteger reg = trap.errorRegister;
            exceptionTraps.pop_back();
            traps--;
            currentFrame->trapCount--;
            // the try's locals start at the error register: closures made inside keep their
            // values instead of aliasing the registers that the handler reuses
            if (openOuters)
                CloseOuters(stackBase + reg);
            stack[static_cast<SQUnsignedInteger>(stackBase + reg)] = currerror;
            while (lastTop >= top) {
                if (lastTop != stackBase + reg)
                    stack[static_cast<SQUnsignedInteger>(lastTop)].Null();
                lastTop--;
            }
            goto exception_restore;
        }
        if (debugHookEnabled) {
            SQInteger cc = currentFrame->callCount;
            for (SQInteger i = 0; i < cc; i++)
                CallDebugHook('r');
        }
        if (currentFrame->generator)
            currentFrame->generator->Kill();
        bool mustBreak = currentFrame->isRoot != 0;
        LeaveFrame();
        if (mustBreak)
            break;
    }
    lastError = currerror;
    return false;
}
}

// ---- truth, equality, ordering ------------------------------------------------------------------

bool SQVM::IsFalse(const SQObjectPtr& o)
{
    if (sq_type(o) == OT_FLOAT)
        return _float(o) == SQFloat(0.0);
    return _rawval(o) == 0;
}

bool SQVM::IsEqual(const SQObjectPtr& o1, const SQObjectPtr& o2, bool& res)
{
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
        if (_rawval(o1) == _rawval(o2)) {
            result = 0;
            return true;
        }
        switch (t1) {
        case OT_STRING: {
            int c = strcmp(_stringval(o1), _stringval(o2));
            result = c < 0 ? -1 : (c > 0 ? 1 : 0);
            return true;
        }
        case OT_INTEGER:
            result = (_integer(o1) < _integer(o2)) ? -1 : 1;
            return true;
        case OT_FLOAT:
            result = (_float(o1) < _float(o2)) ? -1 : 1;
            return true;
        case OT_TABLE:
        case OT_USERDATA:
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
            result = (_rawval(o1) < _rawval(o2)) ? -1 : 1;
            return true;
        }
    }
    if (sq_isnumeric(o1) && sq_isnumeric(o2)) {
        SQFloat f1 = tofloat(o1), f2 = tofloat(o2);
        result = (f1 == f2) ? 0 : (f1 < f2 ? -1 : 1);
        return true;
    }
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
    SQInteger tmask = sq_type(o1) | sq_type(o2);
    if (tmask == OT_INTEGER) {
        SQInteger a = _integer(o1), b = _integer(o2);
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
            res = (b == -1) ? 0 : a % b;
            break;
        default: res = 0xDEADBEEF;
        }
        trg = res;
        return true;
    }
    if ((tmask & ~static_cast<SQInteger>(_RT_INTEGER)) == OT_FLOAT) {
        SQFloat a = tofloat(o1), b = tofloat(o2);
        SQFloat res;
        switch (op) {
        case '+': res = a + b; break;
        case '-': res = a - b; break;
        case '*': res = a * b; break;
        case '/': res = a / b; break;
        case '%': res = static_cast<SQFloat>(fmod(static_cast<double>(a), static_cast<double>(b))); break;
        default: res = 0x0f;
        }
        trg = res;
        return true;
    }
    if (op == '+' && (sq_type(o1) == OT_STRING || sq_type(o2) == OT_STRING))
        return StringCat(o1, o2, trg);
    return ArithMetaMethod(static_cast<SQInteger>(op), o1, o2, trg);
}

bool SQVM::ArithMetaMethod(SQInteger op, const SQObjectPtr& o1, const SQObjectPtr& o2, SQObjectPtr& dest)
{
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
    if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {
        SQInteger i1 = _integer(o1), i2 = _integer(o2);
        SQInteger res;
        switch (op) {
        case BITWISE_AND: res = i1 & i2; break;
        case BITWISE_OR: res = i1 | i2; break;
        case BITWISE_XOR: res = i1 ^ i2; break;
        case BITWISE_SHL:
            res = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(i1) << (i2 & 63));
            break;
        case BITWISE_SHR: res = i1 >> (i2 & 63); break;
        case BITWISE_USHR:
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
        trg = static_cast<SQInteger>(0 - static_cast<SQUnsignedInteger>(_integer(o)));
        return true;
    case OT_FLOAT:
        trg = -_float(o);
        return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
        SQObjectPtr closure;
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
        snprintf(buf, sizeof(buf), "%g", static_cast<double>(_float(o)));
        res = SQString::Create(_ss(this), buf);
        return true;
    }
    case OT_INTEGER: {
        SQChar buf[32];
        snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(_integer(o)));
        res = SQString::Create(_ss(this), buf);
        return true;
    }
    case OT_BOOL:
        res = SQString::Create(_ss(this), _integer(o) ? "true" : "false");
        return true;
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
        SQObjectPtr closure;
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
    snprintf(buf, sizeof(buf), "(%s : 0x%p)", GetTypeName(o), reinterpret_cast<void*>(_rawval(o)));
    res = SQString::Create(_ss(this), buf);
    return true;
}

bool SQVM::StringCat(const SQObjectPtr& str, const SQObjectPtr& obj, SQObjectPtr& dest)
{
    SQObjectPtr a, b;
    if (!ToString(str, a))
        return false;
    if (!ToString(obj, b))
        return false;
    SQInteger l = _string(a)->_len, ol = _string(b)->_len;
    SQChar* s = _ss(this)->GetScratchPad(l + ol + 1);
    memcpy(s, _stringval(a), static_cast<size_t>(l));
    memcpy(s + l, _stringval(b), static_cast<size_t>(ol));
    dest = SQString::Create(_ss(this), s, l + ol);
    return true;
}

bool SQVM::TypeOf(const SQObjectPtr& obj1, SQObjectPtr& dest)
{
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
    const bool silent = (getflags & GET_FLAG_DO_NOT_RAISE_ERROR) != 0;
    switch (sq_type(self)) {
    case OT_TABLE:
        if (_table(self)->Get(key, dest))
            return true;
        break;
    case OT_ARRAY:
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
            if (n < 0)
                n += len;
            if (n >= 0 && n < len) {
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
    if (!(getflags & GET_FLAG_RAW)) {
        switch (FallBackGet(self, key, dest)) {
        case FALLBACK_OK: return true;
        case FALLBACK_NO_MATCH: break;
        default: return false;
        }
        if (InvokeDefaultDelegate(self, key, dest))
            return true;
    }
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

SQInteger SQVM::FallBackGet(const SQObjectPtr& self, const SQObjectPtr& key, SQObjectPtr& dest)
{
    switch (sq_type(self)) {
    case OT_TABLE:
    case OT_USERDATA:
        if (_delegable(self)->_delegate) {
            SQObjectPtr del(_delegable(self)->_delegate);
            if (Get(del, key, dest, GET_FLAG_DO_NOT_RAISE_ERROR, NO_FALLBACK_INDEX))
                return FALLBACK_OK;
        }
        else {
            return FALLBACK_NO_MATCH;
        }
        /* fallthrough */
    case OT_INSTANCE: {
        SQObjectPtr closure;
        if (_delegable(self)->GetMetaMethod(this, MT_GET, closure)) {
            Push(self);
            Push(key);
            SQObjectPtr out;
            if (CallMetaMethod(closure, MT_GET, 2, out)) {
                dest = out;
                return FALLBACK_OK;
            }
            if (sq_type(lastError) != OT_NULL)
                return FALLBACK_ERROR;
        }
        break;
    }
    default:
        break;
    }
    return FALLBACK_NO_MATCH;
}

bool SQVM::Set(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, SQInteger selfidx)
{
    switch (sq_type(self)) {
    case OT_TABLE:
        if (_table(self)->Set(key, val))
            return true;
        break;
    case OT_INSTANCE:
        if (_instance(self)->Set(key, val))
            return true;
        break;
    case OT_ARRAY:
        if (!sq_isnumeric(key)) {
            Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
            return false;
        }
        if (!_array(self)->Set(tointeger(key), val)) {
            Raise_IdxError(key);
            return false;
        }
        return true;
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
    if (selfidx == 0 && sq_type(rootTable) == OT_TABLE) {
        if (_table(rootTable)->Set(key, val))
            return true;
    }
    Raise_IdxError(key);
    return false;
}

SQInteger SQVM::FallBackSet(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val)
{
    switch (sq_type(self)) {
    case OT_TABLE:
        if (_table(self)->_delegate) {
            SQObjectPtr del(_table(self)->_delegate);
            if (Set(del, key, val, NO_FALLBACK_INDEX))
                return FALLBACK_OK;
        }
        /* fallthrough */
    case OT_INSTANCE:
    case OT_USERDATA: {
        SQObjectPtr closure;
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
        break;
    }
    default:
        break;
    }
    return FALLBACK_NO_MATCH;
}

bool SQVM::NewSlot(const SQObjectPtr& self, const SQObjectPtr& key, const SQObjectPtr& val, bool bstatic)
{
    if (sq_type(key) == OT_NULL) {
        Raise_Error("null cannot be used as index");
        return false;
    }
    switch (sq_type(self)) {
    case OT_TABLE: {
        bool rawcall = true;
        if (_table(self)->_delegate) {
            SQObjectPtr res;
            if (!_table(self)->Get(key, res)) {
                SQObjectPtr closure;
                if (_delegable(self)->GetMetaMethod(this, MT_NEWSLOT, closure)) {
                    Push(self);
                    Push(key);
                    Push(val);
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
        if (!_class(self)->NewSlot(_ss(this), key, val, bstatic)) {
            if (_class(self)->_locked) {
                Raise_Error("trying to modify a class that has already been instantiated");
                return false;
            }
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
        if (_delegable(self)->GetMetaMethod(this, MT_DELSLOT, closure)) {
            Push(self);
            Push(key);
            return CallMetaMethod(closure, MT_DELSLOT, 2, res);
        }
        if (sq_type(self) == OT_TABLE) {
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
        target = _array(self)->Clone();
        return true;
    default:
        Raise_Error("cloning a %s", GetTypeName(self));
        return false;
    }
    SQObjectPtr closure;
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
    SQWeakRef* root = sq_type(rootTable) == OT_TABLE ? _table(rootTable)->GetWeakRef(OT_TABLE) : nullptr;
    SQObjectPtr cptr(SQClosure::Create(_ss(this), func, root));
    SQClosure* closure = _closure(cptr);
    SQInteger nouters = func->_noutervalues;
    for (SQInteger i = 0; i < nouters; i++) {
        SQOuterVar& v = func->_outervalues[i];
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
    if (baseclass != -1) {
        if (sq_type(STK(baseclass)) != OT_CLASS) {
            Raise_Error("trying to inherit from a %s", GetTypeName(STK(baseclass)));
            return false;
        }
        base = _class(STK(baseclass));
    }
    if (attributes != 0xFF)
        attrs = STK(attributes);
    SQObjectPtr cls(SQClass::Create(_ss(this), base));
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

#define FOREACH_FINISH(n)                                                                          \
    {                                                                                              \
        jump = (n);                                                                                \
        return true;                                                                               \
    }

bool SQVM::FOREACH_OP(SQObjectPtr& o1, SQObjectPtr& o2, SQObjectPtr& o3, SQObjectPtr& o4, SQInteger,
                      int exitpos, int& jump)
{
    SQInteger nrefidx;
    switch (sq_type(o1)) {
    case OT_TABLE:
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
        SQGenerator* gen = _generator(o1);
        if (gen->_state == SQGenerator::eDead)
            FOREACH_FINISH(exitpos);
        if (gen->_state == SQGenerator::eSuspended) {
            SQInteger idx = 0;
            if (sq_type(o4) == OT_INTEGER)
                idx = _integer(o4) + 1;
            o2 = idx;
            o4 = idx;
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
    Raise_Error("cannot iterate %s", GetTypeName(o1));
    return false;
}
