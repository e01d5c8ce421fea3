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

// How an instruction's operands are checked when code is loaded: which of them name registers,
// literals, jumps, outer values or nested functions (see SQFunctionProto::Verify).
enum SQOperandShape : std::uint8_t {
    SHAPE_NONE,         // nothing to check
    SHAPE_A,            // register A
    SHAPE_A_LIT,        // register A, literal W
    SHAPE_A_LIT_B_LIT,  // registers A and B, literals W and C
    SHAPE_CALL,         // target A (or none), callee W, arguments B .. B+C-1
    SHAPE_A_W_B_C,      // four registers
    SHAPE_A_LIT_B_C,    // registers A, B, C, literal W
    SHAPE_A_LIT_B,      // registers A and B, literal W
    SHAPE_A_W,          // registers A and W
    SHAPE_T_W_B_C,      // target A (or none), registers W, B, C
    SHAPE_A_W_B,        // registers A, W and B
    SHAPE_EQ,           // registers A and B; W a literal when C != 0, else a register
    SHAPE_RETURN,       // no value (A 255) or the value in register W
    SHAPE_NULLS,        // registers A .. A+W-1
    SHAPE_JUMP,         // jump by W
    SHAPE_A_B_JUMP,     // registers A and B, jump by W
    SHAPE_A_JUMP,       // register A, jump by W
    SHAPE_T_OUTER_B,    // target A (or none), outer value W, register B
    SHAPE_A_OUTER,      // register A, outer value W
    SHAPE_NEW_OBJECT,   // by kind C: a size W, or a class with base W and attributes B
    SHAPE_APPEND,       // array register A, value W of kind B
    SHAPE_COMPOUND,     // register A, object and value registers packed in W, key register B
    SHAPE_W,            // register W
    SHAPE_A_FUNC,       // register A, nested function W
    SHAPE_YIELD,        // value register W (unless A is 255), B registers kept
    SHAPE_FOREACH,      // container A, registers B .. B+2, exit jump by W
    SHAPE_POST_FOREACH, // generator register A, jump by W - 1
    SHAPE_SLOT_ATTRS,   // registers W, B, C (and B - 1 with attributes)
};

// The instruction set, in opcode order (the opcode is the position in this list): the name and the
// operand shape of each instruction. The enum, the names, the interpreter's handler table and the
// code verifier are all made from this list.
#define SQ_OPCODES(X)                                                                              \
    X(LINE, SHAPE_NONE)                                                                            \
    X(LOAD_LITERAL, SHAPE_A_LIT)                                                                   \
    X(LOAD_INT, SHAPE_A)                                                                           \
    X(LOAD_FLOAT, SHAPE_A)                                                                         \
    X(LOAD_LITERAL2, SHAPE_A_LIT_B_LIT)                                                            \
    X(TAIL_CALL, SHAPE_CALL)                                                                       \
    X(CALL, SHAPE_CALL)                                                                            \
    X(PREP_CALL, SHAPE_A_W_B_C)                                                                    \
    X(PREP_CALL_LITERAL, SHAPE_A_LIT_B_C)                                                          \
    X(GET_LITERAL, SHAPE_A_LIT_B)                                                                  \
    X(MOVE, SHAPE_A_W)                                                                             \
    X(NEW_SLOT, SHAPE_T_W_B_C)                                                                     \
    X(DELETE_SLOT, SHAPE_A_W_B)                                                                    \
    X(SET, SHAPE_T_W_B_C)                                                                          \
    X(GET, SHAPE_A_W_B)                                                                            \
    X(EQ, SHAPE_EQ)                                                                                \
    X(NE, SHAPE_EQ)                                                                                \
    X(ADD, SHAPE_A_W_B)                                                                            \
    X(SUB, SHAPE_A_W_B)                                                                            \
    X(MUL, SHAPE_A_W_B)                                                                            \
    X(DIV, SHAPE_A_W_B)                                                                            \
    X(MOD, SHAPE_A_W_B)                                                                            \
    X(BITWISE, SHAPE_A_W_B)                                                                        \
    X(RETURN, SHAPE_RETURN)                                                                        \
    X(LOAD_NULLS, SHAPE_NULLS)                                                                     \
    X(LOAD_ROOT, SHAPE_A)                                                                          \
    X(LOAD_BOOL, SHAPE_A)                                                                          \
    X(MOVE2, SHAPE_A_W_B_C)                                                                        \
    X(JUMP, SHAPE_JUMP)                                                                            \
    X(JUMP_CMP, SHAPE_A_B_JUMP)                                                                    \
    X(JUMP_IF_FALSE, SHAPE_A_JUMP)                                                                 \
    X(SET_OUTER, SHAPE_T_OUTER_B)                                                                  \
    X(GET_OUTER, SHAPE_A_OUTER)                                                                    \
    X(NEW_OBJECT, SHAPE_NEW_OBJECT)                                                                \
    X(APPEND_ARRAY, SHAPE_APPEND)                                                                  \
    X(COMPOUND_ARITH, SHAPE_COMPOUND)                                                              \
    X(INC, SHAPE_A_W_B)                                                                            \
    X(INC_LOCAL, SHAPE_W)                                                                          \
    X(POST_INC, SHAPE_A_W_B)                                                                       \
    X(POST_INC_LOCAL, SHAPE_A_W)                                                                   \
    X(CMP, SHAPE_A_W_B)                                                                            \
    X(EXISTS, SHAPE_A_W_B)                                                                         \
    X(INSTANCE_OF, SHAPE_A_W_B)                                                                    \
    X(AND, SHAPE_A_B_JUMP)                                                                         \
    X(OR, SHAPE_A_B_JUMP)                                                                          \
    X(NEG, SHAPE_A_W)                                                                              \
    X(NOT, SHAPE_A_W)                                                                              \
    X(BIT_NOT, SHAPE_A_W)                                                                          \
    X(CLOSURE, SHAPE_A_FUNC)                                                                       \
    X(YIELD, SHAPE_YIELD)                                                                          \
    X(RESUME, SHAPE_A_W)                                                                           \
    X(FOREACH, SHAPE_FOREACH)                                                                      \
    X(POST_FOREACH, SHAPE_POST_FOREACH)                                                            \
    X(CLONE, SHAPE_A_W)                                                                            \
    X(TYPEOF, SHAPE_A_W)                                                                           \
    X(PUSH_TRAP, SHAPE_A_JUMP)                                                                     \
    X(POP_TRAP, SHAPE_NONE)                                                                        \
    X(THROW, SHAPE_A)                                                                              \
    X(NEW_SLOT_ATTRS, SHAPE_SLOT_ATTRS)                                                            \
    X(GET_BASE, SHAPE_A)                                                                           \
    X(CLOSE_OUTERS, SHAPE_NONE)

enum SQOpcode : std::uint8_t {
#define SQ_OPCODE_ENUM(name, shape) OP_##name,
    SQ_OPCODES(SQ_OPCODE_ENUM)
#undef SQ_OPCODE_ENUM
    SQ_OPCODE_END
};

constexpr int SQ_OPCODE_COUNT = SQ_OPCODE_END;
static_assert(SQ_OPCODE_COUNT == 61 && OP_CALL == 6 && OP_JUMP == 28 && OP_CLOSE_OUTERS == 60,
              "opcode numbers are stored in compiled closure streams");

// The instruction's name without its OP_ prefix ("LOAD_INT"); "?" for a byte outside the set.
inline const char* SQOpcodeName(unsigned op)
{
    static const char* const kNames[] = {
#define SQ_OPCODE_NAME(name, shape) #name,
        SQ_OPCODES(SQ_OPCODE_NAME)
#undef SQ_OPCODE_NAME
    };
    return op < static_cast<unsigned>(SQ_OPCODE_COUNT) ? kNames[op] : "?";
}

// The operand shape of an opcode; SHAPE_NONE for a byte outside the set (it does nothing).
inline SQOperandShape SQOpcodeShape(unsigned op)
{
    static const SQOperandShape kShapes[] = {
#define SQ_OPCODE_SHAPE(name, shape) shape,
        SQ_OPCODES(SQ_OPCODE_SHAPE)
#undef SQ_OPCODE_SHAPE
    };
    return op < static_cast<unsigned>(SQ_OPCODE_COUNT) ? kShapes[op] : SHAPE_NONE;
}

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
