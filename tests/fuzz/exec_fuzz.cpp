// Compiles and runs arbitrary bytes as a script with the base, math, string, blob and stream
// libraries registered: a failing or hostile script ends in a script error, never in a crash,
// a memory error or undefined behaviour. The file functions and the standard streams are taken
// out of the root table so that a script touches nothing outside the process.
//
// The language has no instruction limit, so a script may loop for ever. A native debug hook counts
// line events and ends the process quietly once a script has run for too long; run this target in
// fork mode (`-fork=N -ignore_timeouts=1 -ignore_ooms=1 -timeout=5`), where such an exit only ends
// one job. Loops without line events are left to the fuzzer's timeout.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include <squirrel.h>
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>

namespace {

// BRELK_FUZZ_LINES replaces the line budget (to run a long script by hand).
const long lineBudget = std::getenv("BRELK_FUZZ_LINES") ? std::atol(std::getenv("BRELK_FUZZ_LINES")) : 200000;
long linesLeft = 0;

// With BRELK_FUZZ_VERBOSE set (to reproduce one input), print() and errors go to stderr.
const bool verbose = std::getenv("BRELK_FUZZ_VERBOSE") != nullptr;

void printOut(HSQUIRRELVM, const SQChar *format, ...) {
    if (!verbose) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void countLines(HSQUIRRELVM, SQInteger type, const SQChar *, SQInteger, const SQChar *) {
    if (type == 'l' && --linesLeft < 0) std::_Exit(0);
}

void removeGlobal(HSQUIRRELVM v, const SQChar *name) {
    sq_pushstring(v, name, -1);
    sq_deleteslot(v, -2, SQFalse);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    linesLeft = lineBudget;
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, printOut, printOut);
    sqstd_seterrorhandlers(v); // the error handler also walks the stack and its locals
    sq_enabledebuginfo(v, SQTrue);
    sq_setnativedebughook(v, countLines);
    sq_pushroottable(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sqstd_register_bloblib(v);
    sqstd_register_iolib(v);
    for (const SQChar *name : {"file", "loadfile", "dofile", "writeclosuretofile", "stdin", "stdout", "stderr"})
        removeGlobal(v, name);
    sq_pop(v, 1);

    const char *source = reinterpret_cast<const char *>(data);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, source, static_cast<SQInteger>(size), "fuzz.nut", SQTrue))) {
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQTrue);
    }
    sq_settop(v, 0);
    sq_collectgarbage(v);
    sq_close(v);
    return 0;
}
