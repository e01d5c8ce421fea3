// The interpreter loop. Every instruction is defined once, as a handler with an inline path for
// the common case that hands the rest to its out-of-line function (sqexec.h). Dispatch is direct
// threading: each function prototype keeps, beside its code, the address of the handler of each
// of its instructions, chosen when the prototype first runs: by operands where that picks a
// simpler handler (a jump backward, a comparison kind), or one handler for a common pair of
// instructions (an integer load and the operation that uses it, an increment and the jump back,
// a move and the return of the moved value). The second instruction of a pair keeps its own
// handler, so a jump to it runs it alone.
//
// In registers the loop keeps the instruction pointer, the stack base, the literals and the
// handler offset of the running frame. Before anything that can call out of the VM (metamethods,
// natives, release hooks, errors) a handler saves the instruction pointer in the frame; after it
// the stack pointer is reloaded (the stack may have moved) and, when the frame may have changed,
// everything else. Values are released directly, in place: a release that destroys an object may
// run a release hook, so it counts as calling out.
#include "sqpcheader.h"

#include <cstddef>
#include <cstdint>

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqexec.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

namespace {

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
    switch (sq_type(self)) {
    case OT_TABLE: {
        SQTable* t = _table(self);
        SQHash h;
        if (sq_type(key) == OT_STRING)
            h = _string(key)->_hash & static_cast<SQHash>(t->NodeCount() - 1);
        else if (sq_type(key) == OT_NULL)
            return nullptr;
        else
            h = t->MainPosition(key);
        auto* n = t->_Get(key, h);
        writable = true;
        return n ? &n->val : nullptr;
    }
    case OT_INSTANCE: {
        if (sq_type(key) == OT_NULL)
            return nullptr;
        SQInstance* inst = _instance(self);
        SQTable* members = inst->_class->_members;
        auto* n = members->_Get(key, SlotHash(members, key));
        if (!n)
            return nullptr;
        writable = _isfield(n->val) != 0;
        return writable ? &inst->_values[_member_idx(n->val)] : &inst->_class->_methods[_member_idx(n->val)].val;
    }
    case OT_CLASS: {
        if (sq_type(key) == OT_NULL)
            return nullptr;
        SQClass* cls = _class(self);
        auto* n = cls->_members->_Get(key, SlotHash(cls->_members, key));
        if (!n)
            return nullptr;
        writable = false;
        return _isfield(n->val) ? &cls->_defaultvalues[_member_idx(n->val)].val : &cls->_methods[_member_idx(n->val)].val;
    }
    case OT_ARRAY: {
        if (sq_type(key) != OT_INTEGER)
            return nullptr;
        SQArray* a = _array(self);
        const SQUnsignedInteger idx = static_cast<SQUnsignedInteger>(_integer(key));
        writable = true;
        return idx < a->_values.size() ? &a->_values[idx] : nullptr;
    }
    default:
        return nullptr;
    }
}

// The three-way order of two floats as the VM orders them (a NaN is greater).
inline SQInteger FloatOrder(const SQObjectPtr& a, const SQObjectPtr& b)
{
    return _rawval(a) == _rawval(b) ? 0 : (_float(a) < _float(b) ? -1 : 1);
}

inline bool Falsy(const SQObjectPtr& o)
{
    return sq_type(o) == OT_FLOAT ? _float(o) == SQFloat(0.0) : _rawval(o) == 0;
}

// The equality rule: same tag and the same payload, or two numbers equal as floats.
inline bool Equal(const SQObjectPtr& a, const SQObjectPtr& b)
{
    if (sq_type(a) == sq_type(b))
        return _rawval(a) == _rawval(b);
    return sq_isnumeric(a) && sq_isnumeric(b) && tofloat(a) == tofloat(b);
}

} // namespace

bool SQVM::Execute(SQObjectPtr& closureIn, SQInteger nArgs, SQInteger newBase, SQObjectPtr& outres,
                   SQBool raiseError, ExecutionType et)
{
    static const void* const kLabels[sqexec::H_COUNT] = {
#define SQ_HANDLER_LABEL(name, ...) &&L_##name,
        SQ_OPCODES(SQ_HANDLER_LABEL) SQ_EXTRA_HANDLERS(SQ_HANDLER_LABEL)
#undef SQ_HANDLER_LABEL
    };

    if (nativeCallDepth >= MAX_NATIVE_CALLS) {
        Raise_Error("Native stack overflow");
        return false;
    }
    SQDepthGuard depth(nativeCallDepth);
    SQObjectPtr closure = closureIn;
    SQSharedState* const ss = _ss(this);
    sqexec::Activation act;
    act.result = &outres;
    act.raiseError = raiseError;

    // what the loop keeps in registers (see the top of this file)
    SQInstruction* ip;         // the next instruction
    const SQInstruction* cur;  // the running instruction
    SQObjectPtr* base;         // register 0 of the running frame
    const SQObjectPtr* lits;   // the running function's literals
    std::intptr_t handlerOffset; // from an instruction to its handler address, in bytes
    SQObject returned;           // the value a quick return hands to its caller (one reference)

    switch (et) {
    case EXEC_CALL: {
        const SQInteger framesBefore = callStackSize;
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
        act.traps += currentFrame->trapCount;
        break;
    case EXEC_RESUME_VM:
    case EXEC_RESUME_THROW_VM:
        act.traps = suspendedTraps;
        currentFrame->isRoot = suspendedRoot ? SQTrue : SQFalse;
        suspended = false;
        if (et == EXEC_RESUME_THROW_VM)
            goto exception_trap;
        break;
    }

#define SAVEPC() (currentFrame->ip = ip)
#define RELOAD_BASE() (base = stack._vals + stackBase)
#define LOAD_FRAME()                                                                               \
    do {                                                                                           \
        SQFunctionProto* fp_ = _closure(currentFrame->closure)->_function;                         \
        if (!fp_->_handlers)                                                                       \
            sqexec::PrepareHandlers(fp_, kLabels);                                                       \
        ip = currentFrame->ip;                                                                     \
        lits = currentFrame->literals;                                                             \
        handlerOffset = reinterpret_cast<std::intptr_t>(fp_->_handlers) -                          \
                        reinterpret_cast<std::intptr_t>(fp_->_instructions);                       \
        currentFrame->handlerOffset = handlerOffset;                                               \
        RELOAD_BASE();                                                                             \
    } while (0)
    // The same for a frame that has run in this loop before (a caller that a call returns to).
#define LOAD_CALLER()                                                                              \
    do {                                                                                           \
        ip = currentFrame->ip;                                                                     \
        lits = currentFrame->literals;                                                             \
        handlerOffset = currentFrame->handlerOffset;                                               \
        RELOAD_BASE();                                                                             \
    } while (0)
#define HANDLER_OF(p) (*reinterpret_cast<const void* const*>(reinterpret_cast<std::intptr_t>(p) + handlerOffset))
#define NEXT()                                                                                     \
    do {                                                                                           \
        cur = ip++;                                                                                \
        goto* HANDLER_OF(cur);                                                                     \
    } while (0)
#define R(n) base[(n)]
#define OPA (cur->opA)
#define OPB (cur->opB)
#define OPC (cur->opC)
#define OPW (cur->opW)
    // Drops the reference of a value taken out of a register. Destroying the value may run a
    // release hook: that counts as calling out (the frame's instruction pointer is saved first).
#define RELEASE_VALUE(t, val)                                                                      \
    do {                                                                                           \
        if (ISREFCOUNTED(t) && __builtin_expect(--(val).pRefCounted->_uiRef == 0, 0)) {            \
            SAVEPC();                                                                              \
            (val).pRefCounted->Release();                                                          \
            RELOAD_BASE();                                                                         \
        }                                                                                          \
    } while (0)
    // The same where the running frame has already been left (its caller saved its own pointer).
#define RELEASE_LEFT(t, val)                                                                       \
    do {                                                                                           \
        if (ISREFCOUNTED(t) && __builtin_expect(--(val).pRefCounted->_uiRef == 0, 0))              \
            (val).pRefCounted->Release();                                                          \
    } while (0)
    // Register stores: the new value goes in first, the old one is released last.
#define SET_SCALAR(reg, tag, member, value)                                                        \
    do {                                                                                           \
        SQObjectValue nv_;                                                                         \
        nv_.raw = 0;                                                                               \
        nv_.member = (value); /* first: the value may be read from the register itself */         \
        SQObjectPtr& d_ = (reg);                                                                   \
        const SQObjectType ot_ = d_._type;                                                         \
        if (__builtin_expect(!ISREFCOUNTED(ot_), 1)) {                                             \
            d_._type = (tag);                                                                      \
            d_._unVal = nv_;                                                                       \
        }                                                                                          \
        else {                                                                                     \
            const SQObjectValue ov_ = d_._unVal;                                                   \
            d_._type = (tag);                                                                      \
            d_._unVal = nv_;                                                                       \
            RELEASE_VALUE(ot_, ov_);                                                               \
        }                                                                                          \
    } while (0)
#define SET_INT(reg, value) SET_SCALAR(reg, OT_INTEGER, nInteger, static_cast<SQInteger>(value))
#define SET_FLOAT(reg, value) SET_SCALAR(reg, OT_FLOAT, fFloat, static_cast<SQFloat>(value))
#define SET_BOOL(reg, value) SET_SCALAR(reg, OT_BOOL, nInteger, (value) ? 1 : 0)
    // Stores a value whose reference the caller owns already.
#define SET_OWNED(reg, src)                                                                        \
    do {                                                                                           \
        SQObjectPtr& d_ = (reg);                                                                   \
        const SQObjectType ot_ = d_._type;                                                         \
        const SQObjectValue ov_ = d_._unVal;                                                       \
        d_._type = (src)._type;                                                                    \
        d_._unVal = (src)._unVal;                                                                  \
        RELEASE_VALUE(ot_, ov_);                                                                   \
    } while (0)
#define SET_OBJ(reg, srcExpr)                                                                      \
    do {                                                                                           \
        const SQObject s_ = (srcExpr);                                                             \
        SQ_VALUE_ADDREF(s_._type, s_._unVal);                                                      \
        SET_OWNED(reg, s_);                                                                        \
    } while (0)
    // The rest of an instruction by the general rules; see sqexec.h for what each step means.
#define SLOW(fn)                                                                                   \
    do {                                                                                           \
        SAVEPC();                                                                                  \
        if (!sqexec::fn(*this, *cur))                                                              \
            goto exception_trap;                                                                   \
        RELOAD_BASE();                                                                             \
        NEXT();                                                                                    \
    } while (0)
#define SLOW_STEP(fn)                                                                              \
    do {                                                                                           \
        SAVEPC();                                                                                  \
        switch (sqexec::fn(*this, *cur, act)) {                                                    \
        case sqexec::Step::Next: RELOAD_BASE(); NEXT();                                            \
        case sqexec::Step::Reload: LOAD_FRAME(); NEXT();                                           \
        case sqexec::Step::Error: goto exception_trap;                                             \
        case sqexec::Step::Leave: return true;                                                     \
        }                                                                                          \
    } while (0)
    // A jump; backward it takes a step of an armed step budget.
#define JUMP_BY(offset)                                                                            \
    do {                                                                                           \
        const SQInteger by_ = (offset);                                                            \
        if (by_ < 0 && ss->_stepBudgetArmed) {                                                     \
            SAVEPC();                                                                              \
            if (!SpendStep())                                                                      \
                goto exception_trap;                                                               \
        }                                                                                          \
        ip += by_;                                                                                 \
    } while (0)

    LOAD_FRAME();
    NEXT();

    // ---- loads and moves ----
L_LINE:
    if (debugHookEnabled) {
        SAVEPC();
        CallDebugHook('l', OPW);
        RELOAD_BASE();
    }
    NEXT();
L_LOAD_LITERAL:
    SET_OBJ(R(OPA), lits[OPW]);
    NEXT();
L_LOAD_INT:
    SET_INT(R(OPA), OPW);
    NEXT();
L_LOAD_FLOAT:
    SET_FLOAT(R(OPA), cur->FloatOperand());
    NEXT();
L_LOAD_LITERAL2:
    SET_OBJ(R(OPA), lits[OPW]);
    SET_OBJ(R(OPB), lits[OPC]);
    NEXT();
L_LOAD_BOOL:
    SET_BOOL(R(OPA), OPW != 0);
    NEXT();
L_LOAD_NULLS:
    SAVEPC();
    for (SQInteger n = 0; n < OPW; n++)
        stack[static_cast<SQUnsignedInteger>(stackBase + OPA + n)].Null();
    RELOAD_BASE();
    NEXT();
L_LOAD_ROOT: {
    const SQWeakRef* w = _closure(currentFrame->closure)->_root;
    SET_OBJ(R(OPA), (w && sq_type(w->_obj) != OT_NULL) ? w->_obj : static_cast<const SQObject&>(rootTable));
    NEXT();
}
L_MOVE:
    SET_OBJ(R(OPA), R(OPW));
    NEXT();
L_MOVE2:
    SET_OBJ(R(OPA), R(OPW));
    SET_OBJ(R(OPB), R(OPC));
    NEXT();
L_GET_OUTER:
    SET_OBJ(R(OPA), *_outer(_closure(currentFrame->closure)->_outervalues[OPW])->_valptr);
    NEXT();
L_SET_OUTER: {
    SQObjectPtr* slot = _outer(_closure(currentFrame->closure)->_outervalues[OPW])->_valptr;
    SET_OBJ(*slot, R(OPB));
    if (OPA != 0xFF)
        SET_OBJ(R(OPA), R(OPB));
    NEXT();
}
L_GET_BASE: {
    SQClass* cls = _closure(currentFrame->closure)->_base;
    if (cls) {
        SQObject c;
        c._type = OT_CLASS;
        c._unVal.raw = 0;
        c._unVal.pClass = cls;
        SET_OBJ(R(OPA), c);
    }
    else {
        SET_SCALAR(R(OPA), OT_NULL, raw, 0);
    }
    NEXT();
}

    // ---- calls and returns ----
L_CALL: {
    const SQObjectPtr& fn = R(OPW);
    if (sq_type(fn) == OT_CLOSURE) {
        SQClosure* callee = _closure(fn);
        SQFunctionProto* func = callee->_function;
        const SQInteger calleeBase = stackBase + OPB;
        const SQInteger calleeTop = calleeBase + func->_stacksize;
        // the common call: exact arguments into a frame that needs no room made (StartCall and
        // EnterFrame do the rest)
        if (func->_quickcallargs == OPC && !callee->_env && !debugHookEnabled && !ss->_stepBudgetArmed &&
            calleeTop + MIN_STACK_OVERHEAD <= static_cast<SQInteger>(stack.size()) &&
            callStackSize < callStackCapacity) {
            SAVEPC();
            // (the new frame's ip is saved when it first calls out or calls)
            CallInfo* frame = &callStack[callStackSize++];
            frame->literals = func->_literals;
            frame->closure._type = OT_CLOSURE; // the slot of a frame not in use is null
            frame->closure._unVal.pClosure = callee;
            callee->_uiRef++;
            frame->generator = nullptr;
            frame->trapCount = 0;
            frame->prevStackBase = static_cast<SQInt32>(OPB);
            frame->prevTop = static_cast<SQInt32>(top - stackBase);
            frame->target = static_cast<SQInt32>(static_cast<signed char>(OPA));
            frame->callCount = 1;
            frame->isRoot = SQFalse;
            currentFrame = frame;
            stackBase = calleeBase;
            top = calleeTop;
            ip = func->_instructions;
            lits = func->_literals;
            handlerOffset = reinterpret_cast<std::intptr_t>(func->_handlers) -
                            reinterpret_cast<std::intptr_t>(func->_instructions);
            frame->handlerOffset = handlerOffset;
            base += OPB; // nothing has called out since base was loaded
            NEXT();
        }
    }
    SLOW_STEP(Call);
}
L_TAIL_CALL:
    SLOW_STEP(TailCall);
    // A return into a script frame of this activation, with nothing to close or report.
#define QUICK_RETURN_POSSIBLE()                                                                    \
    (!currentFrame->isRoot && !currentFrame->generator && !debugHookEnabled &&                      \
     !(openOuters && openOuters->_idx >= stackBase))
L_MOVE_RETURN:
    // a move and the return of the moved value: the value is returned from where it was moved
    if (QUICK_RETURN_POSSIBLE()) {
        returned = R(OPW);
        SQ_VALUE_ADDREF(returned._type, returned._unVal);
        cur = ip++;
        goto quick_return;
    }
    SET_OBJ(R(OPA), R(OPW));
    NEXT();
L_RETURN:
    if (!QUICK_RETURN_POSSIBLE())
        SLOW_STEP(Return);
    if (OPA != 0xFF) {
        returned = R(OPW);
        SQ_VALUE_ADDREF(returned._type, returned._unVal);
    }
    else {
        returned._type = OT_NULL;
        returned._unVal.raw = 0;
    }
quick_return: {
        // what Return and LeaveFrame do, in one pass: leave the frame, then release its values
        CallInfo* frame = currentFrame;
        const SQInteger callerBase = stackBase - frame->prevStackBase;
        const SQInteger callerTop = callerBase + frame->prevTop;
        const SQInteger lastTop = top;
        const SQInteger target = frame->target;
        const SQObject callee = frame->closure;
        frame->closure._type = OT_NULL;
        frame->closure._unVal.raw = 0;
        callStackSize--;
        currentFrame = frame - 1; // the frames are one array
        stackBase = callerBase;
        top = callerTop;
        // every slot from the top up is null already (pushes and pops keep them so); the slots
        // above the caller's top are walked by pointer, found again after a release (a release hook
        // may move the stack)
        for (SQObjectPtr *slot = stack._vals + lastTop, *end = stack._vals + callerTop; slot > end;) {
            --slot;
            const SQObjectType t = slot->_type;
            const SQObjectValue val = slot->_unVal;
            slot->_type = OT_NULL;
            slot->_unVal.raw = 0;
            if (ISREFCOUNTED(t) && __builtin_expect(--val.pRefCounted->_uiRef == 0, 0)) {
                const std::ptrdiff_t at = slot - stack._vals;
                val.pRefCounted->Release();
                slot = stack._vals + at;
                end = stack._vals + callerTop;
            }
        }
        if (target != -1) {
            SQObjectPtr& dest = stack._vals[callerBase + target];
            const SQObjectType t = dest._type;
            const SQObjectValue val = dest._unVal;
            dest._type = returned._type;
            dest._unVal = returned._unVal;
            RELEASE_LEFT(t, val);
        }
        else {
            RELEASE_LEFT(returned._type, returned._unVal);
        }
        RELEASE_LEFT(callee._type, callee._unVal);
        LOAD_CALLER();
        NEXT();
}
#undef QUICK_RETURN_POSSIBLE
L_YIELD:
    SLOW_STEP(Yield);
L_RESUME:
    SLOW_STEP(Resume);

    // ---- slots ----
    // the callee (the slot key of object B) into A and the object into C
#define PREP_CALL_HANDLER(label, key)                                                              \
    label : {                                                                                      \
        bool writable;                                                                             \
        if (const SQObjectPtr* slot = FindSlot(R(OPB), (key), writable)) {                         \
            const SQObject found = _realval(*slot);                                                \
            SQ_VALUE_ADDREF(found._type, found._unVal);                                            \
            if (!sq_israwequal(R(OPC), R(OPB))) /* a loop calls on the same object again */        \
                SET_OBJ(R(OPC), R(OPB));                                                           \
            SET_OWNED(R(OPA), found);                                                              \
            NEXT();                                                                                \
        }                                                                                          \
        SLOW(PrepCall);                                                                            \
    }
    PREP_CALL_HANDLER(L_PREP_CALL, R(OPW))
    PREP_CALL_HANDLER(L_PREP_CALL_LITERAL, lits[OPW])
#undef PREP_CALL_HANDLER
L_GET_LITERAL: {
    bool writable;
    if (const SQObjectPtr* slot = FindSlot(R(OPB), lits[OPW], writable)) {
        SET_OBJ(R(OPA), _realval(*slot));
        NEXT();
    }
    SLOW(GetLiteral);
}
L_GET: {
    bool writable;
    if (const SQObjectPtr* slot = FindSlot(R(OPW), R(OPB), writable)) {
        SET_OBJ(R(OPA), _realval(*slot));
        NEXT();
    }
    SLOW(Get);
}
L_SET: {
    bool writable = false;
    SQObjectPtr* slot = FindSlot(R(OPW), R(OPB), writable);
    if (slot && writable) {
        SET_OBJ(*slot, R(OPC));
        if (OPA != 0xFF)
            SET_OBJ(R(OPA), R(OPC));
        NEXT();
    }
    SLOW(Set);
}
L_NEW_SLOT:
    SLOW(NewSlot);
L_DELETE_SLOT:
    SLOW(DeleteSlot);
L_EXISTS:
    SLOW(Exists);
L_NEW_SLOT_ATTRS:
    SLOW(NewSlotAttrs);
L_COMPOUND_ARITH: {
    // an integer slot of a table, an array or an instance field, changed in place
    const SQUnsignedInteger w = static_cast<SQUnsignedInteger32>(OPW);
    const SQObjectPtr& incr = R(w & 0xFFFFu);
    const SQInteger op = OPC;
    if (sq_type(incr) == OT_INTEGER && (op == '+' || op == '-' || op == '*')) {
        bool writable = false;
        SQObjectPtr* slot = FindSlot(R(w >> 16), R(OPB), writable);
        if (slot && writable && sq_type(*slot) == OT_INTEGER) {
            const SQUnsignedInteger a = static_cast<SQUnsignedInteger>(_integer(*slot));
            const SQUnsignedInteger b = static_cast<SQUnsignedInteger>(_integer(incr));
            const SQInteger res = static_cast<SQInteger>(op == '+' ? a + b : (op == '-' ? a - b : a * b));
            _integer(*slot) = res;
            SET_INT(R(OPA), res);
            NEXT();
        }
    }
    SLOW(CompoundArith);
}
L_INC:
L_POST_INC:
    SLOW(Inc);

    // ---- arithmetic ----
    // Two integers wrap around in 64 bits; a float with a float or an integer gives a float.
#define ARITH_HANDLER(label, op, slowFn)                                                           \
    label : {                                                                                      \
        const SQObjectPtr& o1 = R(OPB);                                                            \
        const SQObjectPtr& o2 = R(OPW);                                                            \
        const SQInteger tmask = sq_type(o1) | sq_type(o2);                                         \
        if (tmask == OT_INTEGER) {                                                                 \
            SET_INT(R(OPA), static_cast<SQUnsignedInteger>(_integer(o1)) op                        \
                                static_cast<SQUnsignedInteger>(_integer(o2)));                     \
            NEXT();                                                                                \
        }                                                                                          \
        if ((tmask & ~static_cast<SQInteger>(_RT_INTEGER)) == OT_FLOAT) {                          \
            SET_FLOAT(R(OPA), tofloat(o1) op tofloat(o2));                                         \
            NEXT();                                                                                \
        }                                                                                          \
        SLOW(slowFn);                                                                              \
    }
    ARITH_HANDLER(L_ADD, +, Arith)
    ARITH_HANDLER(L_SUB, -, Arith)
    ARITH_HANDLER(L_MUL, *, Arith)
#undef ARITH_HANDLER
L_DIV: {
    const SQObjectPtr& o1 = R(OPB);
    const SQObjectPtr& o2 = R(OPW);
    const SQInteger tmask = sq_type(o1) | sq_type(o2);
    if (tmask == OT_INTEGER) {
        const SQInteger a = _integer(o1), b = _integer(o2);
        if (b != 0 && !(b == -1 && a == INT64_MIN)) {
            SET_INT(R(OPA), a / b);
            NEXT();
        }
    }
    else if ((tmask & ~static_cast<SQInteger>(_RT_INTEGER)) == OT_FLOAT) {
        SET_FLOAT(R(OPA), tofloat(o1) / tofloat(o2));
        NEXT();
    }
    SLOW(Arith);
}
L_MOD: {
    const SQObjectPtr& o1 = R(OPB);
    const SQObjectPtr& o2 = R(OPW);
    if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER && _integer(o2) != 0) {
        const SQInteger b = _integer(o2);
        SET_INT(R(OPA), b == -1 ? SQInteger(0) : _integer(o1) % b);
        NEXT();
    }
    SLOW(Arith);
}
L_BITWISE:
    SLOW(Bitwise);
#define BITWISE_HANDLER(label, expr)                                                               \
    label : {                                                                                      \
        const SQObjectPtr& o1 = R(OPB);                                                            \
        const SQObjectPtr& o2 = R(OPW);                                                            \
        if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {                              \
            const SQInteger i1 = _integer(o1), i2 = _integer(o2);                                  \
            SET_INT(R(OPA), (expr));                                                               \
            NEXT();                                                                                \
        }                                                                                          \
        SLOW(Bitwise);                                                                             \
    }
    BITWISE_HANDLER(L_BIT_AND, i1 & i2)
    BITWISE_HANDLER(L_BIT_OR, i1 | i2)
    BITWISE_HANDLER(L_BIT_XOR, i1 ^ i2)
    BITWISE_HANDLER(L_BIT_SHL, static_cast<SQUnsignedInteger>(i1) << (i2 & 63))
    BITWISE_HANDLER(L_BIT_SHR, i1 >> (i2 & 63))
    BITWISE_HANDLER(L_BIT_USHR, static_cast<SQUnsignedInteger>(i1) >> (i2 & 63))
#undef BITWISE_HANDLER
L_NEG: {
    const SQObjectPtr& o = R(OPW);
    if (sq_type(o) == OT_INTEGER) {
        SET_INT(R(OPA), 0 - static_cast<SQUnsignedInteger>(_integer(o)));
        NEXT();
    }
    if (sq_type(o) == OT_FLOAT) {
        SET_FLOAT(R(OPA), -_float(o));
        NEXT();
    }
    SLOW(Neg);
}
L_BIT_NOT:
    if (sq_type(R(OPW)) == OT_INTEGER) {
        SET_INT(R(OPA), ~_integer(R(OPW)));
        NEXT();
    }
    SLOW(BitNot);
L_INC_LOCAL: {
    SQObjectPtr& a = R(OPW);
    if (sq_type(a) == OT_INTEGER) {
        _integer(a) = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(_integer(a)) +
                                             static_cast<SQUnsignedInteger>(static_cast<signed char>(OPC)));
        NEXT();
    }
    SLOW(IncLocal);
}
L_POST_INC_LOCAL:
    if (sq_type(R(OPW)) == OT_INTEGER) {
        const SQInteger old = _integer(R(OPW));
        SET_INT(R(OPA), old);
        SET_INT(R(OPW), static_cast<SQUnsignedInteger>(old) +
                            static_cast<SQUnsignedInteger>(static_cast<signed char>(OPC)));
        NEXT();
    }
    SLOW(PostIncLocal);

    // ---- comparisons and jumps ----
L_EQ:
    SET_BOOL(R(OPA), Equal(R(OPB), R(OPW)));
    NEXT();
L_NE:
    SET_BOOL(R(OPA), !Equal(R(OPB), R(OPW)));
    NEXT();
L_EQ_LITERAL:
    SET_BOOL(R(OPA), Equal(R(OPB), lits[OPW]));
    NEXT();
L_NE_LITERAL:
    SET_BOOL(R(OPA), !Equal(R(OPB), lits[OPW]));
    NEXT();
L_CMP: {
    const SQObjectPtr& o1 = R(OPB);
    const SQObjectPtr& o2 = R(OPW);
    SQInteger c = 0;
    if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER)
        c = _integer(o1) == _integer(o2) ? 0 : (_integer(o1) < _integer(o2) ? -1 : 1);
    else if (sq_type(o1) == OT_FLOAT && sq_type(o2) == OT_FLOAT)
        c = FloatOrder(o1, o2);
    else
        SLOW(Compare);
    switch (OPC) {
    case CMP_LESS: SET_BOOL(R(OPA), c < 0); NEXT();
    case CMP_LESS_EQUAL: SET_BOOL(R(OPA), c <= 0); NEXT();
    case CMP_GREATER: SET_BOOL(R(OPA), c > 0); NEXT();
    case CMP_GREATER_EQUAL: SET_BOOL(R(OPA), c >= 0); NEXT();
    default: SLOW(Compare);
    }
}
L_JUMP:
    ip += OPW;
    NEXT();
L_JUMP_BACK:
    JUMP_BY(OPW);
    NEXT();
L_JUMP_CMP: {
    // R[B] compared with R[A]; jumps when the comparison is false
    const SQObjectPtr& o1 = R(OPB);
    const SQObjectPtr& o2 = R(OPA);
    SQInteger c = 0;
    bool known = true;
    if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER)
        c = _integer(o1) == _integer(o2) ? 0 : (_integer(o1) < _integer(o2) ? -1 : 1);
    else if (sq_type(o1) == OT_FLOAT && sq_type(o2) == OT_FLOAT)
        c = FloatOrder(o1, o2);
    else
        known = false;
    bool truth = false;
    switch (known ? OPC : 0xFF) {
    case CMP_LESS: truth = c < 0; break;
    case CMP_LESS_EQUAL: truth = c <= 0; break;
    case CMP_GREATER: truth = c > 0; break;
    case CMP_GREATER_EQUAL: truth = c >= 0; break;
    default:
        SAVEPC();
        if (!sqexec::CompareForJump(*this, *cur, truth))
            goto exception_trap;
        RELOAD_BASE();
        break;
    }
    if (!truth)
        JUMP_BY(OPW);
    NEXT();
}
    // the comparison kinds of JUMP_CMP with a forward jump, two integers inline
#define JCMP_HANDLER(label, op)                                                                    \
    label : {                                                                                      \
        const SQObjectPtr& o1 = R(OPB);                                                            \
        const SQObjectPtr& o2 = R(OPA);                                                            \
        if (sq_type(o1) == OT_INTEGER && sq_type(o2) == OT_INTEGER) {                              \
            if (!(_integer(o1) op _integer(o2)))                                                   \
                ip += OPW;                                                                         \
            NEXT();                                                                                \
        }                                                                                          \
        goto L_JUMP_CMP;                                                                           \
    }
    JCMP_HANDLER(L_JCMP_LT, <)
    JCMP_HANDLER(L_JCMP_LE, <=)
    JCMP_HANDLER(L_JCMP_GT, >)
    JCMP_HANDLER(L_JCMP_GE, >=)
#undef JCMP_HANDLER
L_JUMP_IF_FALSE:
    if (Falsy(R(OPA)))
        JUMP_BY(OPW);
    NEXT();
L_AND:
    if (Falsy(R(OPB))) {
        SET_OBJ(R(OPA), R(OPB));
        JUMP_BY(OPW);
    }
    NEXT();
L_OR:
    if (!Falsy(R(OPB))) {
        SET_OBJ(R(OPA), R(OPB));
        JUMP_BY(OPW);
    }
    NEXT();
L_NOT:
    SET_BOOL(R(OPA), Falsy(R(OPW)));
    NEXT();
L_INSTANCE_OF:
    SLOW(InstanceOf);

    // ---- fused pairs: an integer load, then the instruction that uses it as its right operand ----
    // The load's register is written too; the pair's second instruction runs by its own handler
    // when its left operand is not an integer.
#define LI_BEGIN()                                                                                 \
    const SQInteger k_ = OPW;                                                                      \
    SET_INT(R(OPA), k_);                                                                           \
    cur = ip++;                                                                                    \
    const SQObjectPtr& o1 = R(OPB)
#define LI_JCMP_HANDLER(label, op)                                                                 \
    label : {                                                                                      \
        LI_BEGIN();                                                                                \
        if (sq_type(o1) == OT_INTEGER) {                                                           \
            if (!(_integer(o1) op k_))                                                             \
                ip += OPW;                                                                         \
            NEXT();                                                                                \
        }                                                                                          \
        goto L_JUMP_CMP;                                                                           \
    }
    LI_JCMP_HANDLER(L_LI_JCMP_LT, <)
    LI_JCMP_HANDLER(L_LI_JCMP_LE, <=)
    LI_JCMP_HANDLER(L_LI_JCMP_GT, >)
    LI_JCMP_HANDLER(L_LI_JCMP_GE, >=)
#undef LI_JCMP_HANDLER
    // (the result usually goes to the load's register: then that holds the result only)
#define LI_ARITH_HANDLER(label, expr, second)                                                      \
    label : {                                                                                      \
        const SQInteger k_ = OPW;                                                                  \
        const unsigned loaded_ = OPA;                                                              \
        cur = ip++;                                                                                \
        const SQObjectPtr& o1 = R(OPB);                                                            \
        if (sq_type(o1) == OT_INTEGER) {                                                           \
            const SQInteger i1 = _integer(o1);                                                     \
            if (loaded_ != OPA)                                                                    \
                SET_INT(R(loaded_), k_);                                                           \
            SET_INT(R(OPA), (expr));                                                               \
            NEXT();                                                                                \
        }                                                                                          \
        SET_INT(R(loaded_), k_);                                                                   \
        goto second;                                                                               \
    }
    LI_ARITH_HANDLER(L_LI_ADD, static_cast<SQUnsignedInteger>(i1) + static_cast<SQUnsignedInteger>(k_), L_ADD)
    LI_ARITH_HANDLER(L_LI_SUB, static_cast<SQUnsignedInteger>(i1) - static_cast<SQUnsignedInteger>(k_), L_SUB)
    LI_ARITH_HANDLER(L_LI_MUL, static_cast<SQUnsignedInteger>(i1) * static_cast<SQUnsignedInteger>(k_), L_MUL)
    LI_ARITH_HANDLER(L_LI_DIV, i1 / k_, L_DIV) // the constant is neither 0 nor -1
    LI_ARITH_HANDLER(L_LI_MOD, i1 % k_, L_MOD)
    LI_ARITH_HANDLER(L_LI_AND, i1 & k_, L_BITWISE)
    LI_ARITH_HANDLER(L_LI_OR, i1 | k_, L_BITWISE)
    LI_ARITH_HANDLER(L_LI_XOR, i1 ^ k_, L_BITWISE)
    LI_ARITH_HANDLER(L_LI_SHL, static_cast<SQUnsignedInteger>(i1) << (k_ & 63), L_BITWISE)
    LI_ARITH_HANDLER(L_LI_SHR, i1 >> (k_ & 63), L_BITWISE)
    LI_ARITH_HANDLER(L_LI_USHR, static_cast<SQUnsignedInteger>(i1) >> (k_ & 63), L_BITWISE)
#undef LI_ARITH_HANDLER
#undef LI_BEGIN
    // an increment of an integer local and the jump after it (a loop's step and its way back)
L_POST_INC_JUMP:
    if (sq_type(R(OPW)) == OT_INTEGER) {
        const SQInteger old = _integer(R(OPW));
        SET_INT(R(OPA), old);
        SET_INT(R(OPW), static_cast<SQUnsignedInteger>(old) +
                            static_cast<SQUnsignedInteger>(static_cast<signed char>(OPC)));
        cur = ip++;
        JUMP_BY(OPW);
        NEXT();
    }
    goto L_POST_INC_LOCAL;
L_INC_JUMP: {
    SQObjectPtr& a = R(OPW);
    if (sq_type(a) == OT_INTEGER) {
        _integer(a) = static_cast<SQInteger>(static_cast<SQUnsignedInteger>(_integer(a)) +
                                             static_cast<SQUnsignedInteger>(static_cast<signed char>(OPC)));
        cur = ip++;
        JUMP_BY(OPW);
        NEXT();
    }
    goto L_INC_LOCAL;
}

    // ---- objects ----
L_NEW_OBJECT:
    SLOW(NewObject);
L_APPEND_ARRAY:
    SLOW(AppendArray);
L_CLOSURE:
    SLOW(Closure);
L_CLONE:
    SLOW(Clone);
L_TYPEOF:
    SLOW(TypeOf);

    // ---- iteration, traps, outer values ----
L_FOREACH:
    SLOW_STEP(Foreach);
L_POST_FOREACH:
    if (sq_type(R(OPA)) == OT_GENERATOR && _generator(R(OPA))->_state == SQGenerator::eDead)
        JUMP_BY(OPW - 1);
    NEXT();
L_PUSH_TRAP:
    SAVEPC();
    sqexec::PushTrap(*this, *cur, act);
    RELOAD_BASE();
    NEXT();
L_POP_TRAP:
    sqexec::PopTrap(*this, *cur, act);
    NEXT();
L_THROW:
    SAVEPC();
    Raise_Error(R(OPA));
    goto exception_trap;
L_CLOSE_OUTERS:
    if (openOuters) {
        SAVEPC();
        CloseOuters(stackBase + OPW);
        RELOAD_BASE();
    }
    NEXT();
L_UNKNOWN:
    NEXT(); // a byte outside the instruction set does nothing

exception_trap:
    if (sqexec::Unwind(*this, act)) {
        LOAD_FRAME();
        NEXT();
    }
    return false;

#undef SAVEPC
#undef RELOAD_BASE
#undef LOAD_FRAME
#undef HANDLER_OF
#undef NEXT
#undef R
#undef OPA
#undef OPB
#undef OPC
#undef OPW
#undef RELEASE_VALUE
#undef RELEASE_LEFT
#undef SET_SCALAR
#undef SET_INT
#undef SET_FLOAT
#undef SET_BOOL
#undef SET_OWNED
#undef SET_OBJ
#undef SLOW
#undef SLOW_STEP
#undef JUMP_BY
}
