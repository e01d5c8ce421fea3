// Instruction set of the script VM: one fixed-size instruction per step of a register machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Target byte meaning "no result register".
constexpr std::uint8_t SQ_NO_TARGET = 255;

// Lookups made by the VM for its own purposes pass this as the self index, so that a failed
// lookup never falls back to the root table.
constexpr std::int64_t NO_FALLBACK_INDEX = 666;

enum SQOpcode : std::uint8_t {
    OP_LINE = 0,
    OP_LOAD_LITERAL = 1,
    OP_LOAD_INT = 2,
    OP_LOAD_FLOAT = 3,
    OP_LOAD_LITERAL2 = 4,
    OP_TAIL_CALL = 5,
    OP_CALL = 6,
    OP_PREP_CALL = 7,
    OP_PREP_CALL_LITERAL = 8,
    OP_GET_LITERAL = 9,
    OP_MOVE = 10,
    OP_NEW_SLOT = 11,
    OP_DELETE_SLOT = 12,
    OP_SET = 13,
    OP_GET = 14,
    OP_EQ = 15,
    OP_NE = 16,
    OP_ADD = 17,
    OP_SUB = 18,
    OP_MUL = 19,
    OP_DIV = 20,
    OP_MOD = 21,
    OP_BITWISE = 22,
    OP_RETURN = 23,
    OP_LOAD_NULLS = 24,
    OP_LOAD_ROOT = 25,
    OP_LOAD_BOOL = 26,
    OP_MOVE2 = 27,
    OP_JUMP = 28,
    OP_JUMP_CMP = 29,
    OP_JUMP_IF_FALSE = 30,
    OP_SET_OUTER = 31,
    OP_GET_OUTER = 32,
    OP_NEW_OBJECT = 33,
    OP_APPEND_ARRAY = 34,
    OP_COMPOUND_ARITH = 35,
    OP_INC = 36,
    OP_INC_LOCAL = 37,
    OP_POST_INC = 38,
    OP_POST_INC_LOCAL = 39,
    OP_CMP = 40,
    OP_EXISTS = 41,
    OP_INSTANCE_OF = 42,
    OP_AND = 43,
    OP_OR = 44,
    OP_NEG = 45,
    OP_NOT = 46,
    OP_BIT_NOT = 47,
    OP_CLOSURE = 48,
    OP_YIELD = 49,
    OP_RESUME = 50,
    OP_FOREACH = 51,
    OP_POST_FOREACH = 52,
    OP_CLONE = 53,
    OP_TYPEOF = 54,
    OP_PUSH_TRAP = 55,
    OP_POP_TRAP = 56,
    OP_THROW = 57,
    OP_NEW_SLOT_ATTRS = 58,
    OP_GET_BASE = 59,
    OP_CLOSE_OUTERS = 60,
};

constexpr int SQ_OPCODE_COUNT = 61;

// Comparison kinds (C of OP_CMP and OP_JUMP_CMP). 1 has no name: the comparison fails.
enum CmpOP : std::uint8_t {
    CMP_GREATER = 0,
    CMP_GREATER_EQUAL = 2,
    CMP_LESS = 3,
    CMP_LESS_EQUAL = 4,
    CMP_THREE_WAY = 5,
};

// Bitwise kinds (C of OP_BITWISE).
enum BitWiseOP : std::uint8_t {
    BITWISE_AND = 0,
    BITWISE_OR = 2,
    BITWISE_XOR = 3,
    BITWISE_SHL = 4,
    BITWISE_SHR = 5,
    BITWISE_USHR = 6,
};

// Kinds of the value appended by OP_APPEND_ARRAY (B).
enum AppendArrayType : std::uint8_t {
    APPEND_FROM_STACK = 0,
    APPEND_LITERAL = 1,
    APPEND_INT = 2,
    APPEND_FLOAT = 3,
    APPEND_BOOL = 4,
};

// Kinds of object made by OP_NEW_OBJECT (C).
enum NewObjectType : std::uint8_t {
    NEW_TABLE = 0,
    NEW_ARRAY = 1,
    NEW_CLASS = 2,
};

// Flags of OP_NEW_SLOT_ATTRS (A).
constexpr std::uint8_t SLOT_HAS_ATTRIBUTES = 0x01;
constexpr std::uint8_t SLOT_IS_STATIC = 0x02;

// One instruction: 8 bytes, little-endian, W first. Register operands are bytes; W holds a
// register, a literal index, an immediate, a jump offset (in instructions, from the next one)
// or, for OP_COMPOUND_ARITH, an object register in its upper half and a value register below.
struct SQInstruction {
    SQInstruction() = default;
    SQInstruction(SQOpcode o, std::int64_t a = 0, std::int64_t w = 0, std::int64_t b = 0,
                  std::int64_t c = 0)
        : opW(static_cast<std::int32_t>(w)),
          op(o),
          opA(static_cast<std::uint8_t>(a)),
          opB(static_cast<std::uint8_t>(b)),
          opC(static_cast<std::uint8_t>(c)) {}

    /// The wide operand read as the bits of a float (how float constants travel in code).
    float FloatOperand() const {
        float f;
        std::memcpy(&f, &opW, sizeof(f));
        return f;
    }

    std::int32_t opW = 0;
    std::uint8_t op = OP_LINE;
    std::uint8_t opA = 0;
    std::uint8_t opB = 0;
    std::uint8_t opC = 0;
};

static_assert(sizeof(SQInstruction) == 8, "instructions are stored byte for byte in closure streams");
static_assert(offsetof(SQInstruction, opW) == 0 && offsetof(SQInstruction, op) == 4 &&
                  offsetof(SQInstruction, opA) == 5 && offsetof(SQInstruction, opB) == 6 &&
                  offsetof(SQInstruction, opC) == 7,
              "instruction layout is part of the closure stream format");
