// Helpers of the lexer and compiler tests: a string reader, a shared state, a disassembler that
// prints instruction tables, and compile helpers that report errors with line and column.
#pragma once

#include <string>
#include <vector>

#include "sqpcheader.h"
#include "sqcompiler.h"
#include "sqfuncproto.h"
#include "sqfuncstate.h"
#include "sqlexer.h"
#include "sqopcodes.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

namespace sqtest {

// Delivers the bytes of a string like the memory-buffer reader of the API: bytes of 0x80 and
// above as negative numbers, 0 at the end.
struct StringReader {
    explicit StringReader(std::string text) : source(std::move(text)) {}
    static SQInteger read(SQUserPointer up) {
        auto *self = static_cast<StringReader *>(up);
        if (self->position >= self->source.size()) return 0;
        return static_cast<signed char>(self->source[self->position++]);
    }
    std::string source;
    size_t position = 0;
};

inline const char *opcodeName(unsigned op) { return SQOpcodeName(op); }

// One line per instruction: "NAME A W B C".
inline std::vector<std::string> disassemble(const SQFunctionProto *f) {
    std::vector<std::string> out;
    for (SQInteger n = 0; n < f->_ninstructions; ++n) {
        const SQInstruction &i = f->_instructions[n];
        out.push_back(std::string(opcodeName(i.op)) + " " + std::to_string(i.opA) + " " +
                      std::to_string(i.opW) + " " + std::to_string(i.opB) + " " + std::to_string(i.opC));
    }
    return out;
}

// A shared state on its own, enough for lexing and compiling.
struct SharedState {
    SharedState() {
        ss = sq_new<SQSharedState>();
        ss->Init();
    }
    ~SharedState() { sq_delete(ss); }
    SharedState(const SharedState &) = delete;
    SharedState &operator=(const SharedState &) = delete;
    SQSharedState *ss;
};

struct CompileResult {
    bool ok = false;
    SQObjectPtr proto;
    std::string error;
    SQInteger line = 0;
    SQInteger column = 0;

    SQFunctionProto *main() const { return _funcproto(proto); }
    // The nested function n of the main function.
    SQFunctionProto *nested(SQInteger n) const { return _funcproto(main()->_functions[n]); }
};

inline CompileResult compile(SQSharedState *ss, const std::string &source, bool lineInfo = false) {
    StringReader reader(source);
    SQCompiler compiler(nullptr, ss, &StringReader::read, &reader, "test.nut", false, lineInfo);
    CompileResult r;
    r.ok = compiler.Compile(r.proto);
    if (!r.ok) {
        r.error = compiler.ErrorText();
        r.line = compiler.ErrorLine();
        r.column = compiler.ErrorColumn();
    }
    return r;
}

} // namespace sqtest
