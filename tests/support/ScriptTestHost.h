// A small embedding host for the script runtime's tests: opens a VM, captures what scripts print
// and the errors they raise, compiles a source string under a name and runs it.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "squirrel.h"

namespace bktest {

struct ScriptResult {
    bool ok = false;     // compiled and ran without an uncaught error
    std::string output;  // what print() wrote while it ran, one line per call
    std::string errorOutput; // what error() (the error-print function) wrote, one line per call
    std::string error;   // the compile or runtime error text when !ok
    std::string value;   // the script's return value as a string ("null" when it returned none)
};

class ScriptTestHost {
public:
    explicit ScriptTestHost(SQInteger stackSize = 1024);
    ~ScriptTestHost();
    ScriptTestHost(const ScriptTestHost&) = delete;
    ScriptTestHost& operator=(const ScriptTestHost&) = delete;

    HSQUIRRELVM vm() const { return vm_; }

    // Compiles source under name and calls it with the root table as `this`.
    ScriptResult run(const std::string& source, const std::string& name = "test");

    // Compiles source and pushes the closure; false (nothing pushed) on a compile error.
    bool compile(const std::string& source, const std::string& name = "test");

    // Runs source (a function body, run with the root table as `this`) and returns the value it
    // returns, referenced: the host holds that reference until it closes the VM. A compile or runtime
    // error throws std::runtime_error with the error text. The VM stack is left as it was.
    //     HSQOBJECT t = host.evaluate("local t = {a = 1}; t.self <- t; return t");
    HSQOBJECT evaluate(const std::string& source);

    // Stores a native in the root table under name.
    void registerNative(const char* name, SQFUNCTION f, SQInteger nparamscheck = 0, const char* typemask = nullptr);

    // Everything printed since the last take, then cleared.
    std::string takeOutput();
    // Everything written through the error-print function since the last take, then cleared.
    std::string takeErrorOutput();
    // Every error the runtime error handler saw since the last take, one line each, then cleared.
    std::string takeHandledErrors();
    // The last compile error as "source:line:column: message".
    const std::string& compileError() const { return compileError_; }

    // The value at idx converted as the VM converts to string.
    static std::string toString(HSQUIRRELVM v, SQInteger idx);
    // The VM's last error as a string (empty when there is none).
    static std::string lastError(HSQUIRRELVM v);

private:
    static void printFn(HSQUIRRELVM v, const SQChar* format, ...);
    static void errorFn(HSQUIRRELVM v, const SQChar* format, ...);
    static std::string format(const SQChar* format, va_list args);
    static void compileErrorFn(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line,
                               SQInteger column);
    static SQInteger errorHandler(HSQUIRRELVM v);
    static ScriptTestHost* of(HSQUIRRELVM v);

    HSQUIRRELVM vm_ = nullptr;
    std::string output_;
    std::string errorOutput_;
    std::string handledErrors_;
    std::string compileError_;
    std::vector<HSQOBJECT> held_;
};

} // namespace bktest
