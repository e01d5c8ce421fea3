// The interpreter's out-of-line half: for every instruction whose inline path in SQVM::Execute
// covers only the common case, the function here runs the instruction in full by the general
// rules. The loop saves the instruction pointer in the frame before calling one of them (each may
// call out of the VM: metamethods, natives, release hooks, errors) and reloads what it keeps in
// registers afterwards.
#pragma once

#include "sqvm.h"

namespace sqexec {

// What the loop does after an out-of-line instruction.
enum class Step : unsigned char {
    Next,   // go on with the next instruction of the same frame (reload the stack pointer)
    Reload, // the frame or its instruction pointer changed: reload everything from the frame
    Error,  // the instruction failed: the last error goes to the exception path
    Leave   // the activation ends with success (its root frame returned or yielded, or a native
            // suspended the VM)
};

// One activation of the interpreter loop.
struct Activation {
    SQInteger traps = 0;           // exception traps pushed in this activation and still active
    SQObjectPtr* result = nullptr; // receives the value the activation hands back
    SQBool raiseError = SQFalse;   // uncaught errors go to the runtime error handler
};

// Calls, returns, generators and traps: they may change the running frame.
Step TailCall(SQVM& v, const SQInstruction& i, Activation& act);
Step Call(SQVM& v, const SQInstruction& i, Activation& act);
Step Return(SQVM& v, const SQInstruction& i, Activation& act);
Step Yield(SQVM& v, const SQInstruction& i, Activation& act);
Step Resume(SQVM& v, const SQInstruction& i, Activation& act);
Step Foreach(SQVM& v, const SQInstruction& i, Activation& act);
bool PushTrap(SQVM& v, const SQInstruction& i, Activation& act);
bool PopTrap(SQVM& v, const SQInstruction& i, Activation& act);

// Lookups and stores by the full rules of indexing (delegates, metamethods, default delegates,
// the root table).
bool PrepCall(SQVM& v, const SQInstruction& i);
bool GetLiteral(SQVM& v, const SQInstruction& i);
bool Get(SQVM& v, const SQInstruction& i);
bool Set(SQVM& v, const SQInstruction& i);
bool NewSlot(SQVM& v, const SQInstruction& i);
bool DeleteSlot(SQVM& v, const SQInstruction& i);
bool Exists(SQVM& v, const SQInstruction& i);
bool NewSlotAttrs(SQVM& v, const SQInstruction& i);

// Operators by the full rules of the value types (strings, metamethods, errors).
bool Arith(SQVM& v, const SQInstruction& i); // ADD, SUB, MUL, DIV, MOD
bool Bitwise(SQVM& v, const SQInstruction& i);
bool Compare(SQVM& v, const SQInstruction& i); // CMP
// The truth of JUMP_CMP's comparison; the loop takes the jump.
bool CompareForJump(SQVM& v, const SQInstruction& i, bool& truth);
bool CompoundArith(SQVM& v, const SQInstruction& i);
bool Inc(SQVM& v, const SQInstruction& i); // INC, POST_INC
bool IncLocal(SQVM& v, const SQInstruction& i);
bool PostIncLocal(SQVM& v, const SQInstruction& i);
bool Neg(SQVM& v, const SQInstruction& i);
bool BitNot(SQVM& v, const SQInstruction& i);
bool InstanceOf(SQVM& v, const SQInstruction& i);

// Objects.
bool NewObject(SQVM& v, const SQInstruction& i);
bool AppendArray(SQVM& v, const SQInstruction& i);
bool Closure(SQVM& v, const SQInstruction& i);
bool Clone(SQVM& v, const SQInstruction& i);
bool TypeOf(SQVM& v, const SQInstruction& i);

// ---- direct threading ----

// Handlers that are not one per opcode: bytes outside the set, handlers picked by operands, and
// the fused pairs ("LI_" an integer load and the instruction after it).
#define SQ_EXTRA_HANDLERS(X)                                                                       \
    X(UNKNOWN)                                                                                     \
    X(JUMP_BACK)                                                                                   \
    X(JCMP_LT)                                                                                     \
    X(JCMP_LE)                                                                                     \
    X(JCMP_GT)                                                                                     \
    X(JCMP_GE)                                                                                     \
    X(BIT_AND)                                                                                     \
    X(BIT_OR)                                                                                      \
    X(BIT_XOR)                                                                                     \
    X(BIT_SHL)                                                                                     \
    X(BIT_SHR)                                                                                     \
    X(BIT_USHR)                                                                                    \
    X(EQ_LITERAL)                                                                                  \
    X(NE_LITERAL)                                                                                  \
    X(LI_JCMP_LT)                                                                                  \
    X(LI_JCMP_LE)                                                                                  \
    X(LI_JCMP_GT)                                                                                  \
    X(LI_JCMP_GE)                                                                                  \
    X(LI_ADD)                                                                                      \
    X(LI_SUB)                                                                                      \
    X(LI_MUL)                                                                                      \
    X(LI_DIV)                                                                                      \
    X(LI_MOD)                                                                                      \
    X(LI_AND)                                                                                      \
    X(LI_OR)                                                                                       \
    X(LI_XOR)                                                                                      \
    X(LI_SHL)                                                                                      \
    X(LI_SHR)                                                                                      \
    X(LI_USHR)                                                                                     \
    X(POST_INC_JUMP)                                                                               \
    X(INC_JUMP)                                                                                    \
    X(MOVE_RETURN)

// Handler numbers: the opcodes first, in their order, then the extra handlers.
enum HandlerId : unsigned {
#define SQ_HANDLER_ID(name, ...) H_##name,
    SQ_OPCODES(SQ_HANDLER_ID) SQ_EXTRA_HANDLERS(SQ_HANDLER_ID)
#undef SQ_HANDLER_ID
    H_COUNT
};

// Gives the prototype its handler array, one address per instruction taken from labels (indexed by
// HandlerId), and its quick-call argument count.
void PrepareHandlers(SQFunctionProto* f, const void* const* labels);

// The exception path: hands the last error to the innermost trap of this activation (true: the
// frame of that trap is current and resumes at its handler) or leaves every frame of the
// activation (false: the activation fails).
bool Unwind(SQVM& v, Activation& act);

} // namespace sqexec
