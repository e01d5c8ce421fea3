// The instruction set of the script virtual machine.
#ifndef SQOPCODES_H
#define SQOPCODES_H

#include "squtils.h"

// Lookups that must not fall back to the root table pass this as their self index.
#define NO_FALLBACK_INDEX 666

enum BitWiseOP {
    BITWISE_AND = 0,
    BITWISE_OR = 2,
    BITWISE_XOR = 3,
    BITWISE_SHL = 4,
    BITWISE_SHR = 5,
    BITWISE_USHR = 6
};

enum CmpOP {
    CMP_GREATER = 0,
    CMP_GREATER_EQUAL = 2,
    CMP_LESS = 3,
    CMP_LESS_EQUAL = 4,
    CMP_THREE_WAY = 5
};

enum NewObjectType {
    NEW_TABLE = 0,
    NEW_ARRAY = 1,
    NEW_CLASS = 2
};

enum AppendArrayType {
    APPEND_FROM_STACK = 0,
    APPEND_LITERAL = 1,
    APPEND_INT = 2,
    APPEND_FLOAT = 3,
    APPEND_BOOL = 4
};

// Flags of OP_NEW_SLOT_ATTRS (in opA).
#define SLOT_HAS_ATTRIBUTES 0x01
#define SLOT_IS_STATIC 0x02

enum SQOpcode {
    OP_LINE = 0x00,
    OP_LOAD_LITERAL = 0x01,
    OP_LOAD_INT = 0x02,
    OP_LOAD_FLOAT = 0x03,
    OP_LOAD_LITERAL2 = 0x04,
    OP_TAIL_CALL = 0x05,
    OP_CALL = 0x06,
    OP_PREP_CALL = 0x07,
    OP_PREP_CALL_LITERAL = 0x08,
    OP_GET_LITERAL = 0x09,
    OP_MOVE = 0x0A,
    OP_NEW_SLOT = 0x0B,
    OP_DELETE_SLOT = 0x0C,
    OP_SET = 0x0D,
    OP_GET = 0x0E,
    OP_EQ = 0x0F,
    OP_NE = 0x10,
    OP_ADD = 0x11,
    OP_SUB = 0x12,
    OP_MUL = 0x13,
    OP_DIV = 0x14,
    OP_MOD = 0x15,
    OP_BITWISE = 0x16,
    OP_RETURN = 0x17,
    OP_LOAD_NULLS = 0x18,
    OP_LOAD_ROOT = 0x19,
    OP_LOAD_BOOL = 0x1A,
    OP_MOVE2 = 0x1B,
    OP_JUMP = 0x1C,
    OP_JUMP_CMP = 0x1D,
    OP_JUMP_IF_FALSE = 0x1E,
    OP_SET_OUTER = 0x1F,
    OP_GET_OUTER = 0x20,
    OP_NEW_OBJECT = 0x21,
    OP_APPEND_ARRAY = 0x22,
    OP_COMPOUND_ARITH = 0x23,
    OP_INC = 0x24,
    OP_INC_LOCAL = 0x25,
    OP_POST_INC = 0x26,
    OP_POST_INC_LOCAL = 0x27,
    OP_CMP = 0x28,
    OP_EXISTS = 0x29,
    OP_INSTANCE_OF = 0x2A,
    OP_AND = 0x2B,
    OP_OR = 0x2C,
    OP_NEG = 0x2D,
    OP_NOT = 0x2E,
    OP_BIT_NOT = 0x2F,
    OP_CLOSURE = 0x30,
    OP_YIELD = 0x31,
    OP_RESUME = 0x32,
    OP_FOREACH = 0x33,
    OP_POST_FOREACH = 0x34,
    OP_CLONE = 0x35,
    OP_TYPEOF = 0x36,
    OP_PUSH_TRAP = 0x37,
    OP_POP_TRAP = 0x38,
    OP_THROW = 0x39,
    OP_NEW_SLOT_ATTRS = 0x3A,
    OP_GET_BASE = 0x3B,
    OP_CLOSE_OUTERS = 0x3C
};

#define OP_COUNT 61

// One instruction: 8 bytes, little-endian, no gaps.
struct SQInstruction {
    SQInstruction() = default;
    SQInstruction(SQOpcode o, SQInteger a0 = 0, SQInteger a1 = 0, SQInteger a2 = 0, SQInteger a3 = 0)
    {
        op = static_cast<unsigned char>(o);
        opA = static_cast<unsigned char>(a0);
        opW = static_cast<SQInt32>(a1);
        opB = static_cast<unsigned char>(a2);
        opC = static_cast<unsigned char>(a3);
    }

    SQInt32 opW = 0;        // register, literal index, immediate, jump offset or a packed pair
    unsigned char op = 0;   // opcode number
    unsigned char opA = 0;  // as a rule the target register; 255 means no target
    unsigned char opB = 0;  // as a rule a source register or a sub-kind
    unsigned char opC = 0;  // as a rule a source register, a count or a sub-operation
};
static_assert(sizeof(SQInstruction) == 8, "an instruction is 8 bytes");

typedef sqvector<SQInstruction> SQInstructionVec;

#endif // SQOPCODES_H
