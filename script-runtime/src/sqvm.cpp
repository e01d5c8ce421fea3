// The script virtual machine: life, stack and frames, calls of closures, natives and classes,
// errors, generators, suspension and the debug hook. The interpreter loop is in sqexecute.cpp,
// operators and indexing in sqvmops.cpp.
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

// The hook is cleared before it is called, so it runs at most once, since the destructor runs
// Finalize again.
void SQVM::Finalize()
{
    if (releaseHook) {
        SQRELEASEHOOK hook = releaseHook;
        releaseHook = nullptr;
        hook(foreignPointer, 0);
    }
    // Open outers copy their stack values before the loop below nulls the stack; closing them
    // afterwards would leave them holding null.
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

void SQVM::Destroy()
{
    this->~SQVM();
    SQ_FREE(this, sizeof(SQVM));
}

#ifndef NO_GARBAGE_COLLECTOR
void SQVM::Mark(SQCollectable** chain)
{
    SQSharedState::MarkObject(lastError, chain);
    SQSharedState::MarkObject(errorHandler, chain);
    SQSharedState::MarkObject(debugHookClosure, chain);
    SQSharedState::MarkObject(rootTable, chain);
    SQSharedState::MarkObject(tempRegister, chain);
    for (SQUnsignedInteger i = 0; i < stack.size(); i++)
        SQSharedState::MarkObject(stack[i], chain);
    for (SQInteger k = 0; k < callStackSize; k++)
        SQSharedState::MarkObject(callStack[k].closure, chain);
}
#endif

// ---- stack accessors ----------------------------------------------------------------------------

void SQVM::ThrowStackAccess(SQInteger n) const
{
    throw std::out_of_range("Stack of the VM accessed with n=" + std::to_string(n) +
                            " and stacksize=" + std::to_string(static_cast<SQInteger>(stack.size())));
}

// Non-negative n counts from 1 at stackBase and negative n from top: with stackBase 10, n = 1
// names slot 10 and n = -1 names slot top - 1. The later slots shift down one and the last is
// nulled.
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
    // Example: a 20-character format gets a 120-character buffer, a 300-character result is stored
    // as its first 119 characters, and an encoding failure is stored as an empty string.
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
        // The local copies keep the handler and the error alive even if the handler replaces
        // errorHandler or the slot that error refers to.
        SQObjectPtr handler = errorHandler;
        SQObjectPtr err = error;
        SQObjectPtr out;
        // a stack overflow is reported from the deepest frame: the handler gets a few more
        struct LimitGuard {
            SQInteger& limit;
            SQInteger saved;
            ~LimitGuard() { limit = saved; }
        } frames{callFrameLimit, callFrameLimit}, slots{stackSlotLimit, stackSlotLimit};
        // The raised limits hold only inside this block: the guards restore both on every way out,
        // exceptions included.
        callFrameLimit = MAX_CALL_FRAMES + ERROR_HANDLER_FRAMES;
        stackSlotLimit = MAX_STACK_SLOTS + ERROR_HANDLER_SLOTS;
        // The handler runs with the root table as this and the error as its one argument; its
        // result and any failure are ignored, and both pushed values are popped.
        Push(rootTable);
        Push(err);
        Call(handler, 2, top - 2, out, SQFalse);
        Pop(2);
    }
}

// ---- frames -------------------------------------------------------------------------------------

bool SQVM::EnterFrame(SQInteger newBase, SQInteger newTop, bool tailCall)
{
    // The stack must keep MIN_STACK_OVERHEAD slots above the new top; when it is short, it grows
    // to newTop plus four times that overhead, within stackSlotLimit.
    if (newTop + MIN_STACK_OVERHEAD > static_cast<SQInteger>(stack.size())) {
        if (metamethodCallDepth) {
            Raise_Error("stack overflow, cannot resize stack while in a metamethod");
            return false;
        }
        const SQUnsignedInteger size = static_cast<SQUnsignedInteger>(newTop + (MIN_STACK_OVERHEAD << 2));
        if (size > static_cast<SQUnsignedInteger>(stackSlotLimit)) {
            Raise_Error("stack overflow");
            return false;
        }
        // the storage doubles (up to the limit), so that a deep recursion moves the stack a few times only
        if (size > stack.capacity()) {
            // Example: with capacity 1000 and a need of 1100, 2000 slots are reserved; the amount
            // is capped at MAX_STACK_SLOTS + ERROR_HANDLER_SLOTS but never falls below the need.
            SQUnsignedInteger room = stack.capacity() * 2;
            const SQUnsignedInteger most = static_cast<SQUnsignedInteger>(MAX_STACK_SLOTS + ERROR_HANDLER_SLOTS);
            if (room > most)
                room = most;
            stack.reserve(room > size ? room : size);
        }
        // Growth can move the stack storage, so pointers into it taken earlier no longer hold;
        // RelocateOuters repoints the open outers.
        stack.resize(size);
        RelocateOuters();
    }
    // A tail call reuses the current record and only counts the merged call, so Return fires one
    // 'r' hook for each call.
    if (!tailCall) {
        if (callStackSize >= callFrameLimit) {
            Raise_Error("stack overflow");
            return false;
        }
        // The frame array doubles when it is full, and callStack and currentFrame are re-pointed
        // into the new storage.
        if (callStackSize == callStackCapacity) {
            callStackCapacity *= 2;
            callStackData.resize(static_cast<SQUnsignedInteger>(callStackCapacity));
            callStack = &callStackData[0];
        }
        currentFrame = &callStack[callStackSize++];
        // Offsets are stored relative to the caller's base: base 10, top 25 and new base 20 store
        // 10 and 15, which LeaveFrame turns back into 10 and 25.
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

// Outers at or above the leaving frame's base are closed before every slot from the old top down
// to the restored top is nulled, so closures keep the values they captured.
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

// The open list is ordered by descending stack index, so the walk stops at the first lower index,
// and one outer per slot lets all closures share the variable. Example: with 12, 7 and 3 open,
// index 7 reuses its outer and index 9 is inserted between 12 and 7.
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
    // CloseOuters drops the list's reference and releases the outer when no closure holds it.
    otr->_uiRef++; // the open list's reference
    *pp = otr;
    target = SQObjectPtr(otr);
}

void SQVM::RelocateOuters()
{
    for (SQOuter* p = openOuters; p; p = p->_next)
        p->_valptr = &stack[static_cast<SQUnsignedInteger>(p->_idx)];
}

// Because the list runs in descending index order, closing from its head stops at the first outer
// below fromIndex; each closed outer copies its value and then points at its own storage.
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
    // Examples: a vararg function with _nparameters 4 needs 3 fixed arguments, and with 5 passed
    // it gathers 2 into an array; without varargs, 4 parameters with 2 defaults accept 2 to 4
    // arguments.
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
        // Each extra argument is moved into the array and its slot nulled; the array then takes
        // the slot after the fixed parameters.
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
        // Missing parameters take the last defaults: with 2 defaults and 3 of 4 arguments passed,
        // slot 3 gets _defaultparams[1].
        for (SQInteger n = ndef - ndefaults; n < ndef; n++)
            stack[static_cast<SQUnsignedInteger>(newBase + slot++)] = closure->_defaultparams[n];
    }

    // A bound environment replaces the value in the frame's first slot.
    if (closure->_env)
        stack[static_cast<SQUnsignedInteger>(newBase)] = closure->_env->_obj;

    currentFrame->literals = func->_literals;
    currentFrame->ip = func->_instructions;
    currentFrame->target = static_cast<SQInt32>(target);

    if (debugHookEnabled)
        CallDebugHook('c');

    // Calling a generator function runs none of its code: Yield saves the whole frame into the
    // generator, the frame is left, and the generator becomes the result in the caller's target
    // slot and in tempRegister.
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
    // Copying the parameters down over the current frame may drop the last other reference to the
    // closure.
    SQObjectPtr keep(closure);
    SQInteger lastTop = top;
    for (SQInteger i = 0; i < nParams; i++)
        stack[static_cast<SQUnsignedInteger>(stackBase + i)] =
            stack[static_cast<SQUnsignedInteger>(stackBase + paramBase + i)];
    // The new call reuses the current frame record and its target, so its result goes where the
    // replaced call's result would have gone.
    if (!StartCall(closure, currentFrame->target, nParams, stackBase, true))
        return false;
    // Keeping the larger top makes the later LeaveFrame also null the slots the replaced frame
    // used.
    if (lastTop >= top)
        top = lastTop;
    return true;
}

bool SQVM::CallNative(SQNativeClosure* nclosure, SQInteger nArgs, SQInteger newBase,
                      SQObjectPtr& retval, SQInt32 target, bool& suspend, bool& tailCall,
                      bool calledByScript)
{
    suspend = false;
    tailCall = false;
    SQInteger nparamscheck = nclosure->_nparamscheck;
    // The frame also holds the closure's free variables, which are copied in after the arguments.
    SQInteger newTop = newBase + nArgs + static_cast<SQInteger>(nclosure->_noutervalues);

    if (nativeCallDepth >= MAX_NATIVE_CALLS) {
        Raise_Error("Native stack overflow");
        return false;
    }

    // nparamscheck 3 demands exactly 3 arguments, -2 at least 2, and 0 accepts any count; the type
    // masks apply in order to as many arguments as both lists cover, and -1 accepts any type.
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
    bool maySuspend;
    {
        // MaySuspend is sampled with nativeCalledByScript already set for this call; the flag's
        // old value is restored however the native function exits.
        SQDepthGuard depth(nativeCallDepth);
        bool savedCalledByScript = nativeCalledByScript;
        nativeCalledByScript = calledByScript;
        struct Restore {
            bool& flag;
            bool value;
            ~Restore() { flag = value; }
        } restore{nativeCalledByScript, savedCalledByScript};
        maySuspend = MaySuspend();
        ret = (nclosure->_function)(this);
    }

    // The frame is left in place for the caller to carry on the tail call.
    if (ret == SQ_TAILCALL_FLAG) {
        tailCall = true;
        return true;
    }
    if (ret == SQ_SUSPEND_FLAG && !maySuspend) {
        // returned without the VM's consent (sq_suspendvm refuses this call): nothing is suspended
        LeaveFrame();
        Raise_Error("cannot suspend through native calls/metamethods");
        return false;
    }
    // A consented suspension keeps the frame and reports the top value as the result.
    if (ret == SQ_SUSPEND_FLAG) {
        suspend = true;
        retval = (top > 0) ? stack[static_cast<SQUnsignedInteger>(top - 1)] : SQObjectPtr();
    }
    else if (ret < 0) {
        // On a negative result, the error already in lastError is kept.
        LeaveFrame();
        Raise_Error(lastError);
        return false;
    }
    else if (ret) {
        // A positive result returns the top value; zero returns null.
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
    // The callee is copied so the call survives the caller overwriting the object that closure
    // refers to.
    SQObjectPtr callee = closure;
    switch (sq_type(callee)) {
    case OT_CLOSURE:
        return Execute(callee, nParams, newBase, outres, raiseError);
    case OT_NATIVECLOSURE: {
        bool suspend, tailCall;
        return CallNative(_nativeclosure(callee), nParams, newBase, outres, -1, suspend, tailCall, false);
    }
    // A class call creates the instance into outres, places it in the base slot as this and runs
    // the constructor with the same arguments, discarding the constructor's own result. Other
    // types fail without raising an error.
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

// The arguments are the top nParams slots; they are popped whether or not the call succeeded.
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
    // A root frame returns into retval and a target of -1 discards the value; otherwise the value
    // goes to the caller's slot, since stackBase minus prevStackBase is the caller's base.
    if (root)
        dest = &retval;
    else if (currentFrame->target == -1)
        dest = nullptr;
    else
        dest = &stack[static_cast<SQUnsignedInteger>(stackBase - currentFrame->prevStackBase + currentFrame->target)];

    if (dest) {
        // An arg0 of 0xFF marks a return without a value, which yields null.
        if (arg0 != 0xFF)
            *dest = stack[static_cast<SQUnsignedInteger>(stackBase + arg1)];
        else
            dest->Null();
    }
    LeaveFrame();
    return root;
}

// Without an armed budget every step passes; with one, each step spends one and the step at zero
// fails, so a budget of 2 allows two steps and fails the third.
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

// The flag takes effect when a native function returns it to CallNative.
SQInteger SQVM::Suspend()
{
    if (suspended) {
        Raise_Error("cannot suspend an already suspended vm");
        return SQ_ERROR;
    }
    if (!MaySuspend()) {
        Raise_Error("cannot suspend through native calls/metamethods");
        return SQ_ERROR;
    }
    return SQ_SUSPEND_FLAG;
}

void SQVM::CallDebugHook(SQInteger type, SQInteger forcedline)
{
    // Only frames of script closures are reported. The hook is turned off during the call so that
    // its own code does not trigger it, and it is re-enabled afterwards only if a hook is still
    // set.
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
    // A native hook takes precedence over a script hook; a missing source or function name reaches
    // it as null.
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
        // The script hook gets the root table as this, followed by the event type, source, line
        // and function name.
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
    // A reference-counted this is stored as a weak reference, slots from target on are not saved,
    // and every frame slot is then nulled.
    SQObjectPtr& self = v->stack[static_cast<SQUnsignedInteger>(v->stackBase)];
    if (ISREFCOUNTED(sq_type(self)))
        _stack[0] = SQObjectPtr(_refcounted(self)->GetWeakRef(sq_type(self)));
    else
        _stack[0] = self;
    for (SQInteger n = 1; n < target && n < size; n++)
        _stack[static_cast<SQUnsignedInteger>(n)] = v->stack[static_cast<SQUnsignedInteger>(v->stackBase + n)];
    for (SQInteger j = 0; j < size; j++)
        v->stack[static_cast<SQUnsignedInteger>(v->stackBase + j)].Null();

    // The frame record and its exception traps move into the generator, with trap bases made
    // relative to the frame: a trap at 42 in a frame at 40 is saved as 2 and restored at base 100
    // as 102. Moving the traps one by one reverses their order, and Resume reverses them back.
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
    // The destination's slot is worked out before EnterFrame, which may move the stack; a
    // destination outside the stack gives target -1, so Return stores nothing.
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
    // A saved weak this is turned back into the object; the other slots are moved back and nulled
    // in the generator.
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
