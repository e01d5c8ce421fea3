// The interpreter's out-of-line half: each instruction run by the general rules (see sqexec.h).
// Registers are addressed from the VM's stack base at every access: anything these functions call
// may grow the stack.
#include "sqpcheader.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqexec.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

namespace sqexec {

namespace {

// Indexes from the current stackBase at every use, so a register is found again after anything
// that may move or grow the stack. A reference taken through it must not be held across such a
// call.
#define STK(a) v.stack[static_cast<SQUnsignedInteger>(v.stackBase + (a))]
#define TARGET STK(i.opA)

// Reads opA as a signed byte, so 0xFF becomes -1, the "no target" value of calls.
inline SQInteger SignedA(const SQInstruction& i)
{
    return static_cast<signed char>(i.opA);
}

// Increments are stored in opC as a signed byte: 0xFF is -1, which makes a decrement.
inline SQInteger SignedC(const SQInstruction& i)
{
    return static_cast<signed char>(i.opC);
}

const SQObjectPtr& Literal(SQVM& v, SQInteger n)
{
    return v.currentFrame->literals[n];
}

// The arithmetic character of ADD .. MOD.
SQUnsignedInteger ArithChar(SQInteger op)
{
    // Any opcode other than ADD, SUB, MUL or DIV gives '%', so MOD is the only other opcode
    // expected here.
    switch (op) {
    case OP_ADD: return '+';
    case OP_SUB: return '-';
    case OP_MUL: return '*';
    case OP_DIV: return '/';
    default: return '%';
    }
}

// A call or a backward jump takes a step of an armed step budget.
inline bool TakeStep(SQVM& v)
{
    // With no armed budget no step is spent. Otherwise a false result from SpendStep becomes
    // Step::Error in the callers.
    return !_ss(&v)->_stepBudgetArmed || v.SpendStep();
}

} // namespace

// ---- calls, returns, generators, traps ---------------------------------------------------------

Step TailCall(SQVM& v, const SQInstruction& i, Activation& act)
{
    // Copied, not referenced: moving the arguments down to register 0 can overwrite register W.
    const SQObjectPtr callee = STK(i.opW);
    // A generator function, or any callee that is not a script closure, is not tail-called.
    if (sq_type(callee) != OT_CLOSURE || _closure(callee)->_function->_bgenerator)
        return Call(v, i, act); // any other callee is called like OP_CALL does
    if (!TakeStep(v))
        return Step::Error;
    const SQInteger lastTop = v.top;
    // The frame's registers are about to be overwritten, so closures made in this frame first take
    // their values.
    if (v.openOuters)
        v.CloseOuters(v.stackBase);
    // Copying in increasing order works because each source index opB+n is never below its
    // destination n.
    for (SQInteger n = 0; n < i.opC; n++)
        STK(n) = STK(i.opB + n);
    // true reuses the running frame, and its target passes on, so the callee returns straight to
    // this frame's caller.
    if (!v.StartCall(_closure(callee), v.currentFrame->target, i.opC, v.stackBase, true))
        return Step::Error;
    // Keeps top at least at its old height, so the replaced frame's slots stay below top and are
    // cleared when the frame returns.
    if (lastTop >= v.top)
        v.top = lastTop;
    return Step::Reload;
}

Step Call(SQVM& v, const SQInstruction& i, Activation& act)
{
    if (!TakeStep(v))
        return Step::Error;
    const SQInteger target = SignedA(i);
    const SQObjectPtr callee = STK(i.opW);
    switch (sq_type(callee)) {
    case OT_CLOSURE:
        // Reload because a new frame now runs.
        return v.StartCall(_closure(callee), target, i.opC, v.stackBase + i.opB, false) ? Step::Reload
                                                                                       : Step::Error;
    case OT_NATIVECLOSURE: {
        bool suspend, tailCall;
        SQObjectPtr ret;
        if (!v.CallNative(_nativeclosure(callee), i.opC, v.stackBase + i.opB, ret, static_cast<SQInt32>(target),
                          suspend, tailCall, true))
            return Step::Error;
        // Saves what resuming needs: Execute's EXEC_RESUME_VM restores the trap count and the root
        // flag from these fields.
        if (suspend) {
            v.suspended = true;
            v.suspendedTarget = target;
            v.suspendedRoot = v.currentFrame->isRoot != 0;
            v.suspendedTraps = act.traps;
            *act.result = ret; // the host that resumes the VM receives the suspension value
            return Step::Leave;
        }
        if (tailCall)
            return Step::Reload; // the native handed its frame over to a script function
        // A target of -1 discards the call's value.
        if (target != -1)
            TARGET = ret;
        return Step::Next;
    }
    case OT_CLASS: {
        SQObjectPtr instance;
        SQObjectPtr constructor;
        if (!v.CreateClassInstance(_class(callee), instance, constructor))
            return Step::Error;
        // The call's value is the new instance, never the constructor's return value.
        if (target != -1)
            TARGET = instance;
        const SQInteger base = v.stackBase + i.opB;
        switch (sq_type(constructor)) {
        case OT_CLOSURE:
            // The instance becomes the constructor's first argument, and the target of -1 discards
            // what the constructor returns.
            v.stack[static_cast<SQUnsignedInteger>(base)] = instance;
            return v.StartCall(_closure(constructor), -1, i.opC, base, false) ? Step::Reload : Step::Error;
        case OT_NATIVECLOSURE: {
            bool suspend, tailCall;
            SQObjectPtr ignored;
            v.stack[static_cast<SQUnsignedInteger>(base)] = instance;
            // A native constructor runs to completion here: suspend and tailCall are not looked
            // at.
            return v.CallNative(_nativeclosure(constructor), i.opC, base, ignored, -1, suspend, tailCall, false)
                       ? Step::Next
                       : Step::Error;
        }
        // A class with no constructor yields only the instance.
        default:
            return Step::Next;
        }
    }
    case OT_TABLE:
    case OT_USERDATA:
    case OT_INSTANCE: {
        SQObjectPtr mm;
        // Pushes the callee and then the opC argument registers, so the _call metamethod receives
        // opC+1 values.
        if (_delegable(callee)->GetMetaMethod(&v, MT_CALL, mm)) {
            v.Push(callee);
            for (SQInteger n = 0; n < i.opC; n++)
                v.Push(STK(i.opB + n));
            SQObjectPtr ret;
            if (!v.CallMetaMethod(mm, MT_CALL, i.opC + 1, ret))
                return Step::Error;
            if (target != -1)
                TARGET = ret;
            return Step::Next;
        }
        break;
    }
    default:
        break;
    }
    // Reached for any other type, and for a table, userdata or instance without a _call
    // metamethod.
    v.Raise_Error("attempt to call '%s'", GetTypeName(callee));
    return Step::Error;
}

Step Return(SQVM& v, const SQInstruction& i, Activation& act)
{
    // A generator that returns is killed, so it cannot be resumed afterwards.
    if (v.currentFrame->generator)
        v.currentFrame->generator->Kill();
    SQObjectPtr retval;
    // True means the activation's root frame was left: the value goes to Execute's caller.
    // Otherwise execution continues in the caller's frame.
    if (v.Return(i.opA, i.opW, retval)) {
        *act.result = retval;
        return Step::Leave;
    }
    return Step::Reload;
}

Step Yield(SQVM& v, const SQInstruction& i, Activation& act)
{
    SQGenerator* gen = v.currentFrame->generator;
    if (!gen) {
        v.Raise_Error("trying to yield a '%s',only genenerator can be yielded", IdType2Name(OT_GENERATOR));
        return Step::Error;
    }
    // opA 0xFF marks a yield with no value.
    const bool hasValue = i.opA != 0xFF;
    // The value is kept in tempRegister across gen->Yield and put back afterwards, so it survives
    // whatever Yield does to the frame's registers.
    if (hasValue)
        v.tempRegister = STK(i.opW);
    if (v.openOuters)
        v.CloseOuters(v.stackBase);
    if (!gen->Yield(&v, i.opB))
        return Step::Error;
    act.traps -= gen->_ci.trapCount;
    if (hasValue)
        STK(i.opW) = v.tempRegister;
    v.tempRegister.Null();
    SQObjectPtr retval;
    if (v.Return(i.opA, i.opW, retval)) {
        *act.result = retval;
        return Step::Leave;
    }
    return Step::Reload;
}

Step Resume(SQVM& v, const SQInstruction& i, Activation& act)
{
    if (sq_type(STK(i.opW)) != OT_GENERATOR) {
        v.Raise_Error("trying to resume a '%s',only genenerator can be resumed", GetTypeName(STK(i.opW)));
        return Step::Error;
    }
    const SQObjectPtr gen = STK(i.opW);
    // Resumes the generator in a new frame whose value goes to TARGET.
    if (!_generator(gen)->Resume(&v, TARGET))
        return Step::Error;
    act.traps += v.currentFrame->trapCount;
    return Step::Reload;
}

Step Foreach(SQVM& v, const SQInstruction& i, Activation& act)
{
    int jump;
    // A call stack that grows during FOREACH_OP shows that a generator was resumed.
    const SQInteger frames = v.callStackSize;
    SQObjectPtr container = STK(i.opA);
    if (!v.FOREACH_OP(container, STK(i.opB), STK(i.opB + 1), STK(i.opB + 2), i.opB, static_cast<int>(i.opW), jump))
        return Step::Error;
    if (v.callStackSize > frames) {
        // a generator was resumed in a new frame; the jump belongs to the frame that iterates
        act.traps += v.currentFrame->trapCount;
        // frames - 1 is the index of the frame that runs the loop, which is now below the
        // generator's frame.
        v.callStack[frames - 1].ip += jump;
        return Step::Reload;
    }
    // A backward jump spends a step, just as JUMP_BACK does.
    if (jump < 0 && !TakeStep(v))
        return Step::Error;
    v.currentFrame->ip += jump;
    return Step::Reload;
}

bool PushTrap(SQVM& v, const SQInstruction& i, Activation& act)
{
    // ip already points past PUSH_TRAP, so the handler's offset opW counts from the next
    // instruction.
    SQInstruction* next = v.currentFrame->ip;
    // The trap records stackBase and top, which Unwind restores, and the error register opA.
    v.exceptionTraps.push_back(SQExceptionTrap(v.stackBase, v.top, &next[i.opW], i.opA));
    // Each trap is counted both in the activation and in its frame. PopTrap and Unwind decrement
    // both counts, and they must stay in step.
    act.traps++;
    v.currentFrame->trapCount++;
    return true;
}

bool PopTrap(SQVM& v, const SQInstruction& i, Activation& act)
{
    // Pops opA traps: for example, leaving two nested try blocks at once pops two.
    for (SQInteger n = 0; n < i.opA; n++) {
        v.exceptionTraps.pop_back();
        act.traps--;
        v.currentFrame->trapCount--;
    }
    return true;
}

// ---- lookups and stores -------------------------------------------------------------------------

bool PrepCall(SQVM& v, const SQInstruction& i)
{
    const SQObjectPtr key = (i.op == OP_PREP_CALL_LITERAL) ? Literal(v, i.opW) : STK(i.opW);
    const SQObjectPtr self = STK(i.opB);
    SQObjectPtr found;
    if (!v.Get(self, key, found, 0, i.opB))
        return false;
    // self goes to C before the callee goes to A.
    STK(i.opC) = self;
    TARGET = found;
    return true;
}

bool GetLiteral(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr found;
    if (!v.Get(STK(i.opB), Literal(v, i.opW), found, 0, i.opB))
        return false;
    TARGET = found;
    return true;
}

bool Get(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr found;
    if (!v.Get(STK(i.opW), STK(i.opB), found, 0, i.opW))
        return false;
    TARGET = found;
    return true;
}

bool Set(SQVM& v, const SQInstruction& i)
{
    if (!v.Set(STK(i.opW), STK(i.opB), STK(i.opC), i.opW))
        return false;
    // When A is not 0xFF, the stored value is also the instruction's result.
    if (i.opA != 0xFF)
        TARGET = STK(i.opC);
    return true;
}

bool NewSlot(SQVM& v, const SQInstruction& i)
{
    if (!v.NewSlot(STK(i.opW), STK(i.opB), STK(i.opC), false))
        return false;
    if (i.opA != 0xFF)
        TARGET = STK(i.opC);
    return true;
}

bool DeleteSlot(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr removed;
    if (!v.DeleteSlot(STK(i.opW), STK(i.opB), removed))
        return false;
    TARGET = removed;
    return true;
}

bool Exists(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr found;
    // A raw lookup that raises no error: its outcome is the boolean in A, and the instruction
    // never fails.
    const bool res =
        v.Get(STK(i.opW), STK(i.opB), found, GET_FLAG_DO_NOT_RAISE_ERROR | GET_FLAG_RAW, NO_FALLBACK_INDEX);
    TARGET = res;
    return true;
}

bool NewSlotAttrs(SQVM& v, const SQInstruction& i)
{
    const bool isStatic = (i.opA & SLOT_IS_STATIC) != 0;
    SQObjectPtr attrs;
    if (i.opA & SLOT_HAS_ATTRIBUTES)
        attrs = STK(i.opB - 1);
    return v.NewSlotA(STK(i.opW), STK(i.opB), STK(i.opC), attrs, isStatic, false);
}

// ---- operators ----------------------------------------------------------------------------------

bool Arith(SQVM& v, const SQInstruction& i)
{
    // Copies the operands, since TARGET may be one of the operand registers and the stack may move
    // during ARITH_OP.
    const SQObjectPtr a = STK(i.opB), b = STK(i.opW);
    return v.ARITH_OP(ArithChar(i.op), TARGET, a, b);
}

bool Bitwise(SQVM& v, const SQInstruction& i)
{
    const SQObjectPtr a = STK(i.opB), b = STK(i.opW);
    return v.BW_OP(i.opC, TARGET, a, b);
}

bool Compare(SQVM& v, const SQInstruction& i)
{
    return v.CMP_OP(static_cast<CmpOP>(i.opC), STK(i.opB), STK(i.opW), TARGET);
}

bool CompareForJump(SQVM& v, const SQInstruction& i, bool& truth)
{
    SQObjectPtr res;
    // The result goes to a local rather than a register, because register A is an operand of
    // JUMP_CMP.
    if (!v.CMP_OP(static_cast<CmpOP>(i.opC), STK(i.opB), STK(i.opA), res))
        return false;
    truth = !v.IsFalse(res);
    return true;
}

bool CompoundArith(SQVM& v, const SQInstruction& i)
{
    // opW packs two register indexes: self in the high 16 bits and the value in the low 16. For
    // example, 0x00030005 gives self 3 and value 5.
    const SQUnsignedInteger w = static_cast<SQUnsignedInteger32>(i.opW);
    const SQInteger selfIndex = static_cast<SQInteger>(w >> 16);
    const SQInteger valueIndex = static_cast<SQInteger>(w & 0xFFFFu);
    SQObjectPtr incr = STK(valueIndex);
    return v.DerefInc(i.opC, TARGET, STK(selfIndex), STK(i.opB), incr, false, selfIndex);
}

bool Inc(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr incr(SignedC(i));
    // opC of COMPOUND_ARITH is the operator character. Here it is always '+', and POST_INC asks
    // for the old value as the result.
    return v.DerefInc('+', TARGET, STK(i.opW), STK(i.opB), incr, i.op == OP_POST_INC, i.opW);
}

bool IncLocal(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr incr(SignedC(i));
    // old is a copy because the destination is the same register.
    const SQObjectPtr old = STK(i.opW);
    return v.ARITH_OP('+', STK(i.opW), old, incr);
}

bool PostIncLocal(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr incr(SignedC(i));
    return v.PLOCAL_INC('+', TARGET, STK(i.opW), incr);
}

bool Neg(SQVM& v, const SQInstruction& i)
{
    const SQObjectPtr a = STK(i.opW);
    return v.NEG_OP(TARGET, a);
}

bool BitNot(SQVM& v, const SQInstruction& i)
{
    if (sq_type(STK(i.opW)) == OT_INTEGER) {
        TARGET = SQInteger(~_integer(STK(i.opW)));
        return true;
    }
    v.Raise_Error("attempt to perform a bitwise op on a %s", GetTypeName(STK(i.opW)));
    return false;
}

bool InstanceOf(SQVM& v, const SQInstruction& i)
{
    if (sq_type(STK(i.opW)) != OT_CLASS) {
        v.Raise_Error("cannot apply instanceof between a %s and a %s", GetTypeName(STK(i.opW)),
                      GetTypeName(STK(i.opB)));
        return false;
    }
    // A value that is not an instance gives false, not an error. Only a right operand that is not
    // a class raises an error.
    const bool res = sq_type(STK(i.opB)) == OT_INSTANCE && _instance(STK(i.opB))->InstanceOf(_class(STK(i.opW)));
    TARGET = res;
    return true;
}

// ---- objects ------------------------------------------------------------------------------------

bool NewObject(SQVM& v, const SQInstruction& i)
{
    // opC selects what to create. An unknown kind leaves A unchanged and succeeds.
    switch (i.opC) {
    case NEW_TABLE:
        TARGET = SQTable::Create(_ss(&v), i.opW);
        return true;
    case NEW_ARRAY: {
        SQArray* a = SQArray::Create(_ss(&v), 0);
        // Stored before Reserve, so the array is already held by a register when Reserve
        // allocates.
        TARGET = a;
        a->Reserve(i.opW);
        return true;
    }
    case NEW_CLASS:
        return v.CLASS_OP(TARGET, i.opW, i.opB);
    default:
        return true;
    }
}

bool AppendArray(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr value;
    // opB selects where the value comes from. An unknown source appends null.
    switch (i.opB) {
    case APPEND_FROM_STACK: value = STK(i.opW); break;
    case APPEND_LITERAL: value = Literal(v, i.opW); break;
    case APPEND_INT: value = static_cast<SQInteger>(i.opW); break;
    case APPEND_FLOAT: value = static_cast<SQFloat>(i.FloatOperand()); break;
    case APPEND_BOOL:
        // The bool is built directly: its payload is opW as it stands.
        value._type = OT_BOOL;
        value._unVal.raw = 0;
        value._unVal.nInteger = i.opW;
        break;
    default: break;
    }
    // a closure's open outer value can overwrite the register before the append
    if (sq_type(TARGET) != OT_ARRAY) {
        v.Raise_Error("attempt to append to a %s", GetTypeName(TARGET));
        return false;
    }
    _array(TARGET)->Append(value);
    return true;
}

bool Closure(SQVM& v, const SQInstruction& i)
{
    // opW indexes the nested function prototypes of the running closure's function.
    SQFunctionProto* fp = _closure(v.currentFrame->closure)->_function;
    return v.CLOSURE_OP(TARGET, _funcproto(fp->_functions[i.opW]));
}

bool Clone(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr copy;
    if (!v.Clone(STK(i.opW), copy))
        return false;
    TARGET = copy;
    return true;
}

bool TypeOf(SQVM& v, const SQInstruction& i)
{
    SQObjectPtr t;
    if (!v.TypeOf(STK(i.opW), t))
        return false;
    TARGET = t;
    return true;
}

// ---- the exception path -------------------------------------------------------------------------

bool Unwind(SQVM& v, Activation& act)
{
    // Copied, because the error handler and the debug hooks called below may overwrite lastError.
    const SQObjectPtr error = v.lastError;
    SQInteger lastTop = v.top;
    // The error handler runs when every exception is reported, or when this activation has no trap
    // and was asked to raise errors.
    if (_ss(&v)->_notifyallexceptions || (!act.traps && act.raiseError)) {
        SQObjectPtr e = error;
        v.CallErrorHandler(e);
    }
    // Walks the frames outward until a frame holding a trap, or this activation's root frame, has
    // been handled.
    while (v.currentFrame) {
        if (v.currentFrame->trapCount > 0) {
            // Traps are pushed in frame order, so the innermost trap belongs to the innermost
            // frame that has any.
            SQExceptionTrap& trap = v.exceptionTraps.top();
            v.currentFrame->ip = trap.handlerIp;
            v.stackBase = trap.stackBase;
            v.top = trap.top;
            const SQInteger reg = trap.errorRegister;
            v.exceptionTraps.pop_back();
            act.traps--;
            v.currentFrame->trapCount--;
            // the try's locals start at the error register: closures made inside keep their
            // values instead of aliasing the registers that the handler reuses
            if (v.openOuters)
                v.CloseOuters(v.stackBase + reg);
            v.stack[static_cast<SQUnsignedInteger>(v.stackBase + reg)] = error;
            // Nulls every slot from the old top down to the new top, except the error register.
            // For example, with lastTop 20, top 12, stackBase 10 and reg 4, slots 20 to 12 are
            // cleared and slot 14 is kept.
            while (lastTop >= v.top) {
                if (lastTop != v.stackBase + reg)
                    v.stack[static_cast<SQUnsignedInteger>(lastTop)].Null();
                lastTop--;
            }
            return true;
        }
        if (v.debugHookEnabled) {
            // Reports one return for each call that this frame stands for.
            const SQInteger calls = v.currentFrame->callCount;
            for (SQInteger n = 0; n < calls; n++)
                v.CallDebugHook('r');
        }
        if (v.currentFrame->generator)
            v.currentFrame->generator->Kill();
        // Read before LeaveFrame, since the frame is gone afterwards.
        const bool root = v.currentFrame->isRoot != 0;
        v.LeaveFrame();
        // Frames below the root belong to an enclosing Execute, which unwinds them itself.
        if (root)
            break;
    }
    // Puts the original error back after the hooks, and false makes Execute return false.
    v.lastError = error;
    return false;
}

#undef TARGET
#undef STK

} // namespace sqexec
