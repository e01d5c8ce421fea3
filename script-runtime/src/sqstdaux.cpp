// Auxiliary library: the call-stack dump and a ready-made pair of error handlers that print through
// the error-print function.
#include <squirrel.h>
#include <sqstdaux.h>

namespace {

// Prints the value on top of the stack with its name through pf, formatted by type; types not
// listed print nothing, and the value is left on the stack for the caller to pop.
void printLocal(SQPRINTFUNCTION pf, HSQUIRRELVM v, const SQChar* name)
{
    switch (sq_gettype(v, -1)) {
    case OT_NULL: pf(v, "[%s] NULL\n", name); break;
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, -1, &i);
        pf(v, "[%s] %lld\n", name, static_cast<long long>(i));
        break;
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, -1, &f);
        pf(v, "[%s] %.14g\n", name, static_cast<double>(f));
        break;
    }
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, -1, &b);
        pf(v, "[%s] %s\n", name, b ? "true" : "false");
        break;
    }
    case OT_STRING: {
        const SQChar* s = nullptr;
        sq_getstring(v, -1, &s);
        pf(v, "[%s] \"%s\"\n", name, s);
        break;
    }
    case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
    case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
    case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
    case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
    case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
    case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
    case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
    case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
    case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
    case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
    case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
    default: break;
    }
}

SQInteger _sqstd_aux_printerror(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    // Without an error-print function or any argument, nothing is printed and the handler still
    // returns normally.
    if (pf && sq_gettop(v) >= 1) {
        const SQChar* error = nullptr;
        // The error value is argument 2. A non-string error, such as a table or an instance,
        // prints "unknown" instead of its contents.
        if (SQ_SUCCEEDED(sq_getstring(v, 2, &error))) pf(v, "\nAN ERROR HAS OCCURRED [%s]\n", error);
        else pf(v, "\nAN ERROR HAS OCCURRED [unknown]\n");
        sqstd_printcallstack(v);
    }
    // Returning 0 means the handler pushes no return value.
    return 0;
}

void _sqstd_compiler_error(HSQUIRRELVM v, const SQChar* sErr, const SQChar* sSource, SQInteger line,
                           SQInteger column)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (pf)
        pf(v, "%s line = (%lld) column = (%lld) : error %s\n", sSource, static_cast<long long>(line),
           static_cast<long long>(column), sErr);
}

} // namespace

extern "C" {

void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf) return;
    SQStackInfos si;
    pf(v, "\nCALLSTACK\n");
    // Walks outward from level 1 and stops at the first level that sq_stackinfos rejects; a
    // missing function name or source prints "unknown".
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
        const SQChar* fn = si.funcname ? si.funcname : "unknown";
        const SQChar* src = si.source ? si.source : "unknown";
        pf(v, "*FUNCTION [%s()] %s line [%lld]\n", fn, src, static_cast<long long>(si.line));
    }
    pf(v, "\nLOCALS\n");
    // Locals are dumped for at most ten levels, starting at level 0. Within a level, sequence
    // numbers rise until sq_getlocal returns null.
    for (SQUnsignedInteger level = 0; level < 10; ++level) {
        for (SQUnsignedInteger seq = 0;; ++seq) {
            const SQChar* name = sq_getlocal(v, level, seq);
            if (!name) break;
            printLocal(pf, v, name);
            // sq_getlocal pushed the value that printLocal read; popping it keeps the stack the
            // same height across the loop.
            sq_pop(v, 1);
        }
    }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    // Compile errors go to the C callback. Runtime errors go to a native closure with no free
    // variables, which sq_seterrorhandler takes from the top of the stack.
    sq_setcompilererrorhandler(v, _sqstd_compiler_error);
    sq_newclosure(v, _sqstd_aux_printerror, 0);
    sq_seterrorhandler(v);
}

} // extern "C"
