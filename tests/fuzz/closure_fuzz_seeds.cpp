// Writes seed closure streams for the closure stream fuzz target into <dir>/closure: small
// prototypes with every kind of literal, nested functions, outer values, try blocks and loops.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "sqpcheader.h"
#include "sqfuncproto.h"
#include "sqopcodes.h"
#include "sqstate.h"
#include "sqstring.h"

namespace fs = std::filesystem;

namespace {

// Write callback for SQStream: appends the n bytes at src to the std::string given as the user
// pointer and returns n, the full count, so no write is reported short.
SQInteger append(SQUserPointer up, SQUserPointer src, SQInteger n)
{
    auto* out = static_cast<std::string*>(up);
    out->append(static_cast<const char*>(src), static_cast<size_t>(n));
    return n;
}

// Wraps a new script string in an SQObjectPtr, which holds a reference to it.
SQObjectPtr str(SQSharedState* ss, const char* s)
{
    return SQObjectPtr(SQString::Create(ss, s));
}

// Builds a prototype sized from the vectors. The fixed counts 2, 2, 1, 1 match the two parameters,
// two line entries, one local and one default parameter filled in below.
SQObjectPtr proto(SQSharedState* ss, const std::vector<SQInstruction>& code, const std::vector<SQObjectPtr>& literals,
                  SQInteger stacksize, SQInteger nouters, const std::vector<SQObjectPtr>& nested)
{
    SQObjectPtr fp(SQFunctionProto::Create(ss, static_cast<SQInteger>(code.size()), static_cast<SQInteger>(literals.size()), 2,
                                           static_cast<SQInteger>(nested.size()), nouters, 2, 1, 1));
    SQFunctionProto* f = _funcproto(fp);
    f->_sourcename = str(ss, "seed.nut");
    f->_name = str(ss, "f");
    f->_stacksize = stacksize;
    for (size_t i = 0; i < code.size(); i++)
        f->_instructions[i] = code[i];
    for (size_t i = 0; i < literals.size(); i++)
        f->_literals[i] = literals[i];
    f->_parameters[0] = str(ss, "this");
    f->_parameters[1] = str(ss, "a");
    // Each outer value captures a local at stack position 1 under the name "x".
    for (SQInteger i = 0; i < nouters; i++) {
        f->_outervalues[i]._type = otLOCAL;
        f->_outervalues[i]._name = str(ss, "x");
        f->_outervalues[i]._src = SQObjectPtr(static_cast<SQInteger>(1));
    }
    f->_lineinfos[0] = {1, 0};
    f->_lineinfos[1] = {2, 1};
    f->_localvarinfos[0]._name = str(ss, "x");
    f->_localvarinfos[0]._pos = 1;
    // The local "x" stays live to the end of the body, whatever its length.
    f->_localvarinfos[0]._end_op = code.size();
    f->_defaultparams[0] = 1;
    // Nested prototypes are held by reference, so every main built below shares the one inner
    // prototype.
    for (size_t i = 0; i < nested.size(); i++)
        f->_functions[i] = nested[i];
    return fp;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: closure_fuzz_seeds <dir>\n";
        return 2;
    }
    // Seeds go to <dir>/closure. A corpus/closure directory is also made beside <dir>, under its
    // parent.
    const fs::path dir = fs::path(argv[1]) / "closure";
    fs::create_directories(dir);
    fs::create_directories(fs::path(argv[1]).parent_path() / "corpus" / "closure");

    SQSharedState* ss = sq_new<SQSharedState>();
    // Init must run before str() creates any strings in this shared state.
    ss->Init();
    {
        // Inner function: loads outer 0 into register 2, adds register 1 (parameter "a") to it and
        // returns it. It needs one outer and a stack of 3.
        SQObjectPtr inner = proto(ss,
                                  {SQInstruction(OP_GET_OUTER, 2, 0), SQInstruction(OP_ADD, 2, 2, 1),
                                   SQInstruction(OP_RETURN, 1, 2)},
                                  {}, 3, 1, {});
        // The literals give one of each kind: a string, a negative integer, a float negative zero,
        // both booleans and null. Every body shares them.
        std::vector<SQObjectPtr> literals = {str(ss, "hello"), SQObjectPtr(static_cast<SQInteger>(-42)), SQObjectPtr(-0.0f),
                                             SQObjectPtr(true), SQObjectPtr(false), SQObjectPtr()};
        // Four bodies: a bare return; a call of a closure made from nested function 0; a trap
        // around an integer load; an array built and walked by a foreach loop.
        std::vector<std::vector<SQInstruction>> bodies = {
            {SQInstruction(OP_RETURN, 255)},
            {SQInstruction(OP_LOAD_LITERAL, 1, 0), SQInstruction(OP_CLOSURE, 2, 0), SQInstruction(OP_CALL, 255, 2, 0, 2),
             SQInstruction(OP_RETURN, 1, 1)},
            {SQInstruction(OP_PUSH_TRAP, 1, 3), SQInstruction(OP_LOAD_INT, 2, 1), SQInstruction(OP_POP_TRAP, 1),
             SQInstruction(OP_JUMP, 0, 1), SQInstruction(OP_LOAD_INT, 2, 2), SQInstruction(OP_RETURN, 1, 2)},
            {SQInstruction(OP_NEW_OBJECT, 1, 2, 0, NEW_ARRAY), SQInstruction(OP_APPEND_ARRAY, 1, 5, APPEND_INT),
             SQInstruction(OP_LOAD_NULLS, 2, 3), SQInstruction(OP_FOREACH, 1, 2, 2), SQInstruction(OP_JUMP, 0, -2),
             SQInstruction(OP_JUMP, 0, -3), SQInstruction(OP_RETURN, 255)},
        };
        int n = 0;
        for (const auto& body : bodies) {
            // Body 4 loads nulls from register 2 onward, which needs a stack size of 5.
            SQObjectPtr main = proto(ss, body, literals, 5, 0, {inner});
            std::string bytes;
            SQStream s;
            s.ss = ss;
            s.up = &bytes;
            s.write = &append;
            // On failure the stream's error is printed and the run exits with 1.
            if (!s.SaveClosure(_funcproto(main))) {
                std::cerr << s.error << "\n";
                return 1;
            }
            // Seeds are numbered stream0 to stream3 in body order. Binary mode writes the bytes
            // unchanged.
            std::ofstream(dir / ("stream" + std::to_string(n++)), std::ios::binary) << bytes;
        }
    }
    // This runs after the block closes, so every SQObjectPtr has dropped its reference before the
    // shared state goes.
    sq_delete(ss);
    return 0;
}
