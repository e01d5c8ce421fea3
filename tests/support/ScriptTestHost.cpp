/*
 * Wraps one Squirrel VM for tests. The constructor stores the host as the VM's shared foreign
 * pointer, so the static callbacks (print, error-print, compile-error and runtime error handler)
 * find it through of() and append to its buffers. run and evaluate both compile a source and call
 * it with the root table as this. Both then restore the stack to the height it had when they
 * began. Values returned by evaluate stay referenced in held_ until the destructor releases them,
 * just before it closes the VM.
 */
#include "ScriptTestHost.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace bktest {

ScriptTestHost::ScriptTestHost(SQInteger stackSize)
{
    vm_ = sq_open(stackSize);
    sq_setsharedforeignptr(vm_, this);
    sq_setprintfunc(vm_, printFn, errorFn);
    sq_setcompilererrorhandler(vm_, compileErrorFn);
    sq_newclosure(vm_, errorHandler, 0);
    // sq_seterrorhandler takes the closure on top of the stack, so errorHandler sees the errors of
    // every call made with raiseerror set.
    sq_seterrorhandler(vm_);
}

ScriptTestHost::~ScriptTestHost()
{
    // References are released while the VM is still open, and sq_close comes after.
    for (HSQOBJECT& held : held_)
        sq_release(vm_, &held);
    sq_close(vm_);
}

ScriptTestHost* ScriptTestHost::of(HSQUIRRELVM v)
{
    return static_cast<ScriptTestHost*>(sq_getsharedforeignptr(v));
}

std::string ScriptTestHost::format(const SQChar* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // A first pass with a null buffer measures the text, made on a copy because vsnprintf consumes
    // the list. A negative result leaves a one-byte buffer and an empty string.
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::vector<char> buf(n > 0 ? static_cast<size_t>(n) + 1 : 1);
    vsnprintf(buf.data(), buf.size(), fmt, args);
    return std::string(buf.data());
}

void ScriptTestHost::printFn(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    of(v)->output_ += text + "\n";
}

void ScriptTestHost::errorFn(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    of(v)->errorOutput_ += text + "\n";
}

void ScriptTestHost::compileErrorFn(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                                    SQInteger column)
{
    of(v)->compileError_ = std::string(source ? source : "") + ":" + std::to_string(line) + ":" +
                           std::to_string(column) + ": " + (desc ? desc : "");
}

SQInteger ScriptTestHost::errorHandler(HSQUIRRELVM v)
{
    // The VM calls the handler with the environment at index 1 and the raised error at index 2.
    of(v)->handledErrors_ += toString(v, 2) + "\n";
    return 0;
}

std::string ScriptTestHost::toString(HSQUIRRELVM v, SQInteger idx)
{
    // sq_tostring pushes the converted value, so the top is restored whichever step fails, and a
    // failed conversion yields an empty string.
    SQInteger top = sq_gettop(v);
    std::string text;
    if (SQ_SUCCEEDED(sq_tostring(v, idx))) {
        const SQChar* s = nullptr;
        SQInteger len = 0;
        if (SQ_SUCCEEDED(sq_getstringandsize(v, -1, &s, &len)))
            text.assign(s, static_cast<size_t>(len));
    }
    sq_settop(v, top);
    return text;
}

std::string ScriptTestHost::lastError(HSQUIRRELVM v)
{
    sq_getlasterror(v);
    std::string text = sq_gettype(v, -1) == OT_NULL ? std::string() : toString(v, -1);
    sq_poptop(v);
    return text;
}

bool ScriptTestHost::compile(const std::string& source, const std::string& name)
{
    return SQ_SUCCEEDED(sq_compilebuffer(vm_, source.data(), static_cast<SQInteger>(source.size()), name.c_str(),
                                         SQTrue));
}

ScriptResult ScriptTestHost::run(const std::string& source, const std::string& name)
{
    ScriptResult result;
    SQInteger top = sq_gettop(vm_);
    // Print buffers are cleared on each run, while handled errors keep building up until
    // takeHandledErrors.
    output_.clear();
    errorOutput_.clear();
    if (!compile(source, name)) {
        result.error = lastError(vm_);
        sq_settop(vm_, top);
        return result;
    }
    sq_pushroottable(vm_);
    // One argument, the root table. The return value is pushed, and raising errors routes runtime
    // errors through errorHandler too.
    if (SQ_SUCCEEDED(sq_call(vm_, 1, SQTrue, SQTrue))) {
        result.ok = true;
        result.value = sq_gettype(vm_, -1) == OT_NULL ? std::string("null") : toString(vm_, -1);
    }
    else {
        result.error = lastError(vm_);
    }
    result.output = takeOutput();
    result.errorOutput = takeErrorOutput();
    // Restoring the saved height drops whatever compile and the call left on the stack.
    sq_settop(vm_, top);
    return result;
}

HSQOBJECT ScriptTestHost::evaluate(const std::string& source)
{
    SQInteger top = sq_gettop(vm_);
    if (!compile(source, "evaluate")) {
        std::string error = compileError_;
        sq_settop(vm_, top);
        throw std::runtime_error("compile error: " + error);
    }
    sq_pushroottable(vm_);
    if (SQ_FAILED(sq_call(vm_, 1, SQTrue, SQTrue))) {
        std::string error = lastError(vm_);
        sq_settop(vm_, top);
        throw std::runtime_error("runtime error: " + error);
    }
    HSQOBJECT value;
    sq_getstackobj(vm_, -1, &value);
    // The added reference keeps the returned object alive after settop pops it off the stack.
    sq_addref(vm_, &value);
    held_.push_back(value);
    sq_settop(vm_, top);
    return value;
}

void ScriptTestHost::registerNative(const char* name, SQFUNCTION f, SQInteger nparamscheck, const char* typemask)
{
    sq_pushroottable(vm_);
    sq_pushstring(vm_, name, -1);
    sq_newclosure(vm_, f, 0);
    sq_setparamscheck(vm_, nparamscheck, typemask);
    sq_setnativeclosurename(vm_, -1, name);
    // The stack holds root, name, closure: the slot is created in the root table at -3, which pops
    // name and closure, and the final pop removes the root table.
    sq_newslot(vm_, -3, SQFalse);
    sq_poptop(vm_);
}

std::string ScriptTestHost::takeOutput()
{
    std::string out;
    // Swapping hands the text over and leaves the buffer empty for the next take.
    out.swap(output_);
    return out;
}

std::string ScriptTestHost::takeErrorOutput()
{
    std::string out;
    out.swap(errorOutput_);
    return out;
}

std::string ScriptTestHost::takeHandledErrors()
{
    std::string out;
    out.swap(handledErrors_);
    return out;
}

} // namespace bktest
