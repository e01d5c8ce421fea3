// Compiles arbitrary bytes as a script: the compiler either builds a prototype or reports an
// error; it never crashes, hangs or leaks, whatever the source, and the code it builds stays
// inside its prototype (registers, literals, jumps).

#include <cstdint>
#include <cstring>

#include "sqpcheader.h"
#include "sqcompiler.h"
#include "sqfuncproto.h"
#include "sqstate.h"

namespace {

struct Bytes {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t position;
    static SQInteger read(SQUserPointer up) {
        auto *self = static_cast<Bytes *>(up);
        if (self->position >= self->size) return 0;
        return static_cast<signed char>(self->data[self->position++]);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    SQSharedState *ss = sq_new<SQSharedState>();
    ss->Init();
    {
        // The first byte chooses line markers, the rest is the source.
        Bytes source{data + 1, size - 1, 0};
        SQCompiler compiler(nullptr, ss, &Bytes::read, &source, "fuzz.nut", false, (data[0] & 1) != 0);
        SQObjectPtr proto;
        const bool ok = compiler.Compile(proto);
        if (!ok && compiler.ErrorText()[0] == '\0') __builtin_trap();
        if (ok && sq_type(proto) != OT_FUNCPROTO) __builtin_trap();
        // What the compiler builds passes the checks that a loaded closure stream must pass.
        if (ok && !_funcproto(proto)->Verify(nullptr)) __builtin_trap();
    }
    sq_delete(ss);
    return 0;
}
