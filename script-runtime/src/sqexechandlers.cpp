// Picks the interpreter's handler for each instruction of a function (direct threading): by
// operands where that gives a simpler handler, and one handler for the common pairs of
// instructions. The handler addresses come from the interpreter loop.
#include "sqpcheader.h"

#include "sqexec.h"
#include "sqfuncproto.h"

namespace sqexec {

namespace {

// Maps a comparison kind to one of the four given handlers. H_COUNT is never a real handler, so it
// tells the caller that this kind has no specialised handler and the general one must be kept.
HandlerId CompareJumpHandler(SQInteger kind, HandlerId lt, HandlerId le, HandlerId gt, HandlerId ge)
{
    switch (kind) {
    case CMP_LESS: return lt;
    case CMP_LESS_EQUAL: return le;
    case CMP_GREATER: return gt;
    case CMP_GREATER_EQUAL: return ge;
    default: return H_COUNT;
    }
}

// Maps a bitwise kind to base plus 0 to 5, which works only because the six handlers follow base
// in the same order as the kinds. Any other kind gives H_COUNT.
HandlerId BitwiseHandler(SQInteger kind, HandlerId base)
{
    switch (kind) {
    case BITWISE_AND: return base;
    case BITWISE_OR: return static_cast<HandlerId>(base + 1);
    case BITWISE_XOR: return static_cast<HandlerId>(base + 2);
    case BITWISE_SHL: return static_cast<HandlerId>(base + 3);
    case BITWISE_SHR: return static_cast<HandlerId>(base + 4);
    case BITWISE_USHR: return static_cast<HandlerId>(base + 5);
    default: return H_COUNT;
    }
}
// Stops the build if the handler ids are reordered, since BitwiseHandler would then silently pick
// a neighbouring handler.
static_assert(H_BIT_USHR == H_BIT_AND + 5 && H_LI_USHR == H_LI_AND + 5, "bitwise handlers follow the kinds");

// The handler of instruction n of code (count instructions long).
HandlerId PickHandler(const SQInstruction* code, SQInteger n, SQInteger count)
{
    const SQInstruction& in = code[n];
    // next is null for the last instruction, so no pair is ever formed past the end of the code.
    const SQInstruction* next = n + 1 < count ? &code[n + 1] : nullptr;
    if (in.op >= SQ_OPCODE_COUNT)
        return H_UNKNOWN;
    switch (in.op) {
    case OP_LOAD_INT:
        // the loaded integer is the right operand of the next instruction, its left one another register
        if (next && next->opB != in.opA) {
            // next->opA == in.opA makes the loaded integer the right operand of the comparison.
            // Only forward jumps are fused: the fused handlers move ip directly and do not spend a
            // step of the step budget.
            if (next->op == OP_JUMP_CMP && next->opA == in.opA && next->opW >= 0) {
                const HandlerId h = CompareJumpHandler(next->opC, H_LI_JCMP_LT, H_LI_JCMP_LE, H_LI_JCMP_GT, H_LI_JCMP_GE);
                if (h != H_COUNT)
                    return h;
            }
            // For arithmetic and bitwise instructions the right operand is register W.
            if (next->opW == in.opA) {
                switch (next->op) {
                case OP_ADD: return H_LI_ADD;
                case OP_SUB: return H_LI_SUB;
                case OP_MUL: return H_LI_MUL;
                // A divisor of 0 or -1 keeps the plain load, so that L_DIV sees the division by
                // zero and INT64_MIN / -1. For example, a load of 2 followed by a DIV gives
                // H_LI_DIV.
                case OP_DIV: return (in.opW != 0 && in.opW != -1) ? H_LI_DIV : H_LOAD_INT;
                case OP_MOD: return (in.opW != 0 && in.opW != -1) ? H_LI_MOD : H_LOAD_INT;
                case OP_BITWISE: {
                    const HandlerId h = BitwiseHandler(next->opC, H_LI_AND);
                    return h != H_COUNT ? h : H_LOAD_INT;
                }
                default: break;
                }
            }
        }
        return H_LOAD_INT;
    case OP_POST_INC_LOCAL:
        // The jump may go either way: the fused handler still spends a step through JUMP_BY when
        // the jump is backward.
        return next && next->op == OP_JUMP ? H_POST_INC_JUMP : H_POST_INC_LOCAL;
    case OP_INC_LOCAL:
        return next && next->op == OP_JUMP ? H_INC_JUMP : H_INC_LOCAL;
    case OP_MOVE:
        // The return must carry a value (opA is not 0xFF) and return the register just moved into.
        // For example, MOVE r3,r1 followed by RETURN r3 returns r1 directly.
        return next && next->op == OP_RETURN && next->opA != 0xFF && next->opW == in.opA ? H_MOVE_RETURN : H_MOVE;
    case OP_JUMP:
        return in.opW < 0 ? H_JUMP_BACK : H_JUMP;
    case OP_JUMP_CMP:
        // Backward comparison jumps keep the general handler, which spends a step on the jump.
        if (in.opW >= 0) {
            const HandlerId h = CompareJumpHandler(in.opC, H_JCMP_LT, H_JCMP_LE, H_JCMP_GT, H_JCMP_GE);
            if (h != H_COUNT)
                return h;
        }
        return H_JUMP_CMP;
    case OP_BITWISE: {
        const HandlerId h = BitwiseHandler(in.opC, H_BIT_AND);
        return h != H_COUNT ? h : H_BITWISE;
    }
    case OP_EQ:
        return in.opC != 0 ? H_EQ_LITERAL : H_EQ;
    case OP_NE:
        return in.opC != 0 ? H_NE_LITERAL : H_NE;
    default:
        // The remaining handler ids equal their opcodes, because the label table lists the opcode
        // handlers first, in opcode order.
        return static_cast<HandlerId>(in.op);
    }
}

} // namespace

// labels is indexed by HandlerId, so it must hold H_COUNT addresses. The table is built once per
// prototype and kept in it, which is how the interpreter checks for a null _handlers before the
// first run.
void PrepareHandlers(SQFunctionProto* f, const void* const* labels)
{
    const SQInteger n = f->_ninstructions;
    // Holds one address per instruction, in instruction order, so a handler sits at a fixed byte
    // offset from its instruction.
    const void** handlers = static_cast<const void**>(SQ_MALLOC(static_cast<SQUnsignedInteger>(n) * sizeof(void*)));
    for (SQInteger k = 0; k < n; k++)
        handlers[k] = labels[PickHandler(f->_instructions, k, n)];
    f->_handlers = handlers;
    // -1 never matches an argument count, so calls to variadic and generator functions never take
    // the quick call path. Other functions take it only when the call passes exactly _nparameters
    // arguments.
    f->_quickcallargs = (f->_varparams || f->_bgenerator) ? -1 : f->_nparameters;
}

} // namespace sqexec
