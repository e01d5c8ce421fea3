// Compiles and runs arbitrary bytes as a script with the base, math, string, blob and stream
// libraries registered: a failing or hostile script ends in a script error, never in a crash,
// a memory error or undefined behaviour. The file functions and the standard streams are taken
// out of the root table so that a script touches nothing outside the process.
//
// Runaway scripts end with the runtime's step budget (calls and backward jumps), which raises a
// script error that no try/catch can hold up, so no debug hook runs and the interpreter takes its
// fast paths. Scripts compile with line information for inputs of odd length only.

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

// BRELK_FUZZ_STEPS replaces the step budget (to run a long script by hand).
const SQInteger stepBudget = std::getenv("BRELK_FUZZ_STEPS") ? std::atoll(std::getenv("BRELK_FUZZ_STEPS")) : 100000;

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

void removeGlobal(HSQUIRRELVM v, const SQChar *name) {
    sq_pushstring(v, name, -1);
    sq_deleteslot(v, -2, SQFalse);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, printOut, printOut);
    sqstd_seterrorhandlers(v); // the error handler also walks the stack and its locals
    sq_enabledebuginfo(v, size % 2 == 1 ? SQTrue : SQFalse);
    sq_setstepbudget(v, stepBudget);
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
        // A script that suspends the VM itself (suspend() at its top level) is woken up by the host,
        // as the engine wakes up its scripts; every fourth wake-up throws into the script.
        for (SQInteger n = 0; n < 16 && sq_getvmstate(v) == SQ_VMSTATE_SUSPENDED; n++) {
            const bool throwing = n % 4 == 3;
            if (throwing) {
                sq_pushstring(v, "woken with an error", -1);
                sq_throwobject(v);
            }
            sq_pushinteger(v, n);
            sq_wakeupvm(v, SQTrue, SQFalse, SQTrue, throwing);
        }
    }
    sq_settop(v, 0);
    sq_collectgarbage(v);
    sq_close(v);
    return 0;
}
