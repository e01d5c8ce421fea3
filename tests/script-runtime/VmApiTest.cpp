// The embedding API over a live VM: stack discipline, calls, natives with parameter checks,
// suspension and wake-up from the host, references, classes and the stack bounds check.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptTestHost.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqpcheader.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

namespace {

using bktest::ScriptTestHost;

// Converts the value at idx to text through the test host. Most checks compare against this text,
// so a float such as 3.5 reads "3.5" and an integer has no decimals.
std::string Str(HSQUIRRELVM v, SQInteger idx)
{
    return ScriptTestHost::toString(v, idx);
}

// ---- stack --------------------------------------------------------------------------------------

TEST(VmStack, PushPopSetTopAndRemove)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // A fresh VM starts with an empty stack. Indices count from 1 at the bottom and are negative
    // from the top.
    ASSERT_EQ(sq_gettop(v), 0);
    sq_pushinteger(v, 1);
    sq_pushstring(v, "two", -1);
    sq_pushfloat(v, 3.5f);
    EXPECT_EQ(sq_gettop(v), 3);
    EXPECT_EQ(Str(v, 1), "1");
    EXPECT_EQ(Str(v, -1), "3.5");

    // Setting the top to the current height changes nothing. Raising it to 5 pads with nulls,
    // giving 1, "two", 3.5, null, null.
    sq_settop(v, 3);
    EXPECT_EQ(sq_gettop(v), 3);
    sq_settop(v, 5);
    EXPECT_EQ(sq_gettop(v), 5);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);

    sq_remove(v, 2); // "two" goes, everything above moves down
    EXPECT_EQ(sq_gettop(v), 4);
    EXPECT_EQ(Str(v, 2), "3.5");
    sq_remove(v, -1); // like poptop
    EXPECT_EQ(sq_gettop(v), 3);
    // sq_push copies the value at index 1 onto the top, so 1, 3.5, null, 1 remain before all four
    // are popped.
    sq_push(v, 1);
    EXPECT_EQ(Str(v, -1), "1");
    sq_pop(v, 4);
    EXPECT_EQ(sq_gettop(v), 0);
}

TEST(VmStack, AccessOutsideTheStackThrowsWithItsText)
{
    // The VM is opened directly with a 32-slot stack so the bound is exact.
    HSQUIRRELVM v = sq_open(32);
    SQInteger size = static_cast<SQInteger>(v->stack.size());
    ASSERT_EQ(size, 32);
    // Fills the stack up to top 31, leaving one slot free.
    while (v->top < size - 1)
        sq_pushnull(v);
    try {
        sq_pushnull(v);
        FAIL() << "push into the last slot must throw";
    }
    catch (const std::out_of_range& e) {
        // The exception text names the index that was refused and the stack size.
        EXPECT_STREQ(e.what(), "Stack of the VM accessed with n=32 and stacksize=32");
    }
    // With the stack emptied, a pop reaches below the bottom and reports n=-1.
    sq_settop(v, 0);
    try {
        sq_poptop(v);
        FAIL() << "pop of an empty stack must throw";
    }
    catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Stack of the VM accessed with n=-1 and stacksize=32");
    }
    // Reading directly at an index equal to the size throws as well.
    EXPECT_THROW(v->GetAt(size), std::out_of_range);
    sq_close(v);
}

TEST(VmStack, RemoveChecksItsIndexLikeEveryAccessor)
{
    HSQUIRRELVM v = sq_open(32);
    sq_pushinteger(v, 1);
    // With one value on the stack, -5 and 100 both fall outside it. The failed removes leave that
    // value in place.
    EXPECT_THROW(sq_remove(v, -5), std::out_of_range);
    EXPECT_THROW(sq_remove(v, 100), std::out_of_range);
    EXPECT_EQ(sq_gettop(v), 1);
    sq_close(v);
}

TEST(VmStack, ReserveGrowsOnlyWhenNeeded)
{
    HSQUIRRELVM v = sq_open(32);
    // Reserving 0 keeps the 32 slots. With nothing pushed, reserving 100 grows the stack to
    // exactly 100 rather than by a fixed step.
    EXPECT_EQ(sq_reservestack(v, 0), SQ_OK);
    EXPECT_EQ(v->stack.size(), 32u);
    EXPECT_EQ(sq_reservestack(v, 100), SQ_OK);
    EXPECT_EQ(v->stack.size(), 100u);
    sq_close(v);
}

// ---- values -------------------------------------------------------------------------------------

TEST(VmValues, NumericReadersTakeNullAndBoolAsNumbers)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // The outputs start at values no reader would produce, so a reader that fails without writing
    // can be detected, as with b below.
    SQInteger i = -1;
    SQFloat f = -1;
    SQBool b = 7;
    sq_pushnull(v);
    EXPECT_EQ(sq_getinteger(v, -1, &i), SQ_OK);
    EXPECT_EQ(i, 0);
    sq_pushbool(v, SQTrue);
    EXPECT_EQ(sq_getinteger(v, -1, &i), SQ_OK);
    EXPECT_EQ(i, 1);
    sq_pushfloat(v, -2.9f);
    // -2.9 truncates toward zero to -2, the same as the runtime's float-to-integer conversion.
    EXPECT_EQ(sq_getinteger(v, -1, &i), SQ_OK);
    EXPECT_EQ(i, -2);
    sq_pushbool(v, SQFalse);
    EXPECT_EQ(sq_getfloat(v, -1, &f), SQ_OK);
    EXPECT_EQ(f, 0.0f);
    sq_pushinteger(v, 1);
    // getbool accepts only bools. An integer fails, and b keeps its 7.
    EXPECT_EQ(sq_getbool(v, -1, &b), SQ_ERROR);
    EXPECT_EQ(b, 7u);
    // Clears the error left by getbool, so the check below sees only what getinteger leaves
    // behind.
    sq_reseterror(v);
    sq_pushstring(v, "s", -1);
    EXPECT_EQ(sq_getinteger(v, -1, &i), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), ""); // silent
    // Index 1 is the first null and index 2 the true pushed above. Their raw tag values match the
    // tag table in the value tests.
    EXPECT_EQ(sq_gettype(v, 1), OT_NULL);
    EXPECT_EQ(static_cast<unsigned>(sq_gettype(v, 1)), 0x05000001u);
    EXPECT_EQ(static_cast<unsigned>(sq_gettype(v, 2)), 0x05000008u);
    sq_settop(v, 0);
}

TEST(VmValues, StringsAndTypedReaders)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // The length of 3 stores only the first three characters, and getstringandsize returns that
    // stored length.
    sq_pushstring(v, "abcdef", 3);
    const SQChar* s = nullptr;
    SQInteger len = 0;
    ASSERT_EQ(sq_getstringandsize(v, -1, &s, &len), SQ_OK);
    EXPECT_EQ(std::string(s, static_cast<size_t>(len)), "abc");
    // A null pointer pushes null instead of a string.
    sq_pushstring(v, nullptr, -1);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
    sq_pushinteger(v, 12);
    // The error names the expected type and the text of the value found.
    EXPECT_EQ(sq_getstring(v, -1, &s), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "wrong argument type, expected 'string' got '12'");
    sq_pushbool(v, SQTrue);
    // Bools have no size, and the message names the type.
    EXPECT_EQ(sq_getsize(v, -1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "unexpected type bool");
    sq_settop(v, 0);
}

// ---- calls --------------------------------------------------------------------------------------

TEST(VmCall, LeavesTheFunctionAndTheResult)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // compile pushes the main closure. Calling it with the root table as `this` returns the inner
    // function.
    ASSERT_TRUE(host.compile("return function(a, b) { return a * b }"));
    sq_pushroottable(v);
    // With the result flag set the return value is pushed. sq_call pops `this` and the arguments
    // but leaves the called function in place.
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    // stack: main, fn
    sq_pushroottable(v);
    sq_pushinteger(v, 6);
    sq_pushinteger(v, 7);
    // Three parameters: `this`, 6 and 7. Afterwards the stack is main, fn, 42.
    ASSERT_EQ(sq_call(v, 3, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(sq_gettop(v), 3);
    EXPECT_EQ(Str(v, -1), "42");
    EXPECT_EQ(sq_gettype(v, -2), OT_CLOSURE);
    sq_pop(v, 3);
}

TEST(VmCall, ACalledClosureIsFreedWhenTheHostDropsIt)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("return 1"));
    sq_weakref(v, -1); // closure, weakref
    // The copy is the one called, so the original at index 1 can be removed on its own later.
    sq_push(v, 1);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_OK); // closure, weakref, closure
    sq_poptop(v);
    sq_remove(v, 1); // only the weak reference is left
    // If sq_call had kept a reference of its own, the closure would survive and this would read a
    // closure instead of null.
    ASSERT_EQ(sq_getweakrefval(v, -1), SQ_OK);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
    sq_settop(v, 0);
}

TEST(VmCall, FailureLeavesFunctionAndSetsLastError)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("throw \"nope\""));
    sq_pushroottable(v);
    // The failed call pops `this` and leaves the closure as the only entry.
    EXPECT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_ERROR);
    EXPECT_EQ(sq_gettop(v), 1);
    // lastError holds the text of the thrown value.
    EXPECT_EQ(ScriptTestHost::lastError(v), "nope");
    EXPECT_EQ(host.takeHandledErrors(), ""); // raiseerror off
    sq_poptop(v);
}

TEST(VmCall, CompileBufferStopsAtNulAndReportsErrors)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // The array holds a NUL after "return 5", followed by text that would not compile.
    const char src[] = "return 5\0 this is not code";
    // sizeof - 1 passes the full length, including the text after the NUL. Compilation stops at
    // the NUL, so that text is never parsed.
    ASSERT_EQ(sq_compilebuffer(v, src, sizeof(src) - 1, "nul", SQTrue), SQ_OK);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(Str(v, -1), "5");
    // Pops the result and the closure.
    sq_pop(v, 2);

    // A compile error pushes nothing. The host's compile error text starts with the source name
    // and line, "bad.nut:1:".
    EXPECT_EQ(sq_compilebuffer(v, "local = 3", 9, "bad.nut", SQTrue), SQ_ERROR);
    EXPECT_EQ(sq_gettop(v), 0);
    EXPECT_FALSE(host.compileError().empty());
    EXPECT_EQ(host.compileError().rfind("bad.nut:1:", 0), 0u) << host.compileError();
}

TEST(VmCall, GeneratorFromHostResumes)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("return function() { yield 1; yield 2 }"));
    sq_pushroottable(v);
    // The first call returns the function. The second call, on that function with the root as
    // `this`, returns a generator because the body yields.
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    ASSERT_EQ(sq_gettype(v, -1), OT_GENERATOR);
    // sq_resume works on the generator at the top. Each yielded value is popped before the next
    // resume so the generator is on top again.
    ASSERT_EQ(sq_resume(v, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(Str(v, -1), "1");
    sq_poptop(v);
    ASSERT_EQ(sq_resume(v, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(Str(v, -1), "2");
    sq_poptop(v);
    ASSERT_EQ(sq_resume(v, SQFalse, SQFalse), SQ_OK); // runs to its end
    // A generator that has finished cannot be resumed, and a value that is not a generator gives a
    // different error.
    EXPECT_EQ(sq_resume(v, SQTrue, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "resuming dead generator");
    sq_pushinteger(v, 1);
    EXPECT_EQ(sq_resume(v, SQTrue, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "only generators can be resumed");
    sq_settop(v, 0);
}

// ---- natives ------------------------------------------------------------------------------------

SQInteger ReturnArgCount(HSQUIRRELVM v)
{
    // Counts everything in the native's frame, `this` plus the arguments, so num(1.5) answers 2.
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

TEST(VmNative, FreeVariablesComeOffTheStackTopFirst)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_pushstring(v, "a", -1);
    sq_pushstring(v, "b", -1);
    // sq_newclosure pops the two free values and leaves only the native closure.
    sq_newclosure(v, ReturnArgCount, 2);
    EXPECT_EQ(sq_gettop(v), 1);
    // Natives have no names for their free variables, so each reports "@NATIVE". Index 0 pushes
    // "b", the value pushed last.
    EXPECT_STREQ(sq_getfreevariable(v, -1, 0), "@NATIVE");
    EXPECT_EQ(Str(v, -1), "b");
    sq_poptop(v);
    EXPECT_STREQ(sq_getfreevariable(v, -1, 1), "@NATIVE");
    EXPECT_EQ(Str(v, -1), "a");
    sq_poptop(v);
    // An index past the two free variables returns null and pushes nothing.
    EXPECT_EQ(sq_getfreevariable(v, -1, 2), nullptr);
    SQUnsignedInteger nparams = 9, nfree = 9;
    ASSERT_EQ(sq_getclosureinfo(v, -1, &nparams, &nfree), SQ_OK);
    // No parameter check has been set, so nparams reads 0.
    EXPECT_EQ(nparams, 0u);
    EXPECT_EQ(nfree, 2u);
    sq_poptop(v);
}

TEST(VmNative, ParamsCheckParsesMasks)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newclosure(v, ReturnArgCount, 0);
    // A pointer to the closure on top lets the checks read the stored count and masks directly.
    SQNativeClosure* nc = _nativeclosure(v->GetUp(-1));

    // With SQ_MATCHTYPEMASKSTRING the count is the number of masks, 2. Each mask ORs the low tag
    // bits of its types: t is table 0x20, and n|s is integer 0x2 plus float 0x4 plus string 0x10,
    // which is 0x16.
    ASSERT_EQ(sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, "tn|s"), SQ_OK);
    EXPECT_EQ(nc->_nparamscheck, 2);
    ASSERT_EQ(nc->_typecheck.size(), 2u);
    EXPECT_EQ(nc->_typecheck[0], 0x20);
    EXPECT_EQ(nc->_typecheck[1], 0x16);

    // a bad mask changes nothing: neither the count nor the masks
    EXPECT_EQ(sq_setparamscheck(v, 5, "i|"), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid typemask");
    EXPECT_EQ(nc->_nparamscheck, 2);
    EXPECT_EQ(nc->_typecheck.size(), 2u);

    // A count of 0 requests no count check, yet the masks are still stored. "." accepts any type
    // (-1) and x is instance 0x8000.
    ASSERT_EQ(sq_setparamscheck(v, 0, ".x"), SQ_OK);
    ASSERT_EQ(nc->_typecheck.size(), 2u);
    EXPECT_EQ(nc->_typecheck[0], -1);
    EXPECT_EQ(nc->_typecheck[1], 0x8000);
    // A null mask together with the match-mask count clears both the count and the masks.
    ASSERT_EQ(sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, nullptr), SQ_OK);
    EXPECT_EQ(nc->_nparamscheck, 0);
    EXPECT_EQ(nc->_typecheck.size(), 0u);
    sq_poptop(v);

    sq_pushinteger(v, 1);
    // The target must be a native closure, so an integer on top is refused.
    EXPECT_EQ(sq_setparamscheck(v, 0, nullptr), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "native closure expected");
    sq_poptop(v);
}

TEST(VmNative, CountAndTypeChecksAtCallTime)
{
    ScriptTestHost host;
    // The arguments are name, function, parameter count and mask. -2 means at least two parameters
    // counting `this`, and ".n" skips `this` and requires a number as the first argument.
    host.registerNative("num", ReturnArgCount, 0, ".n");
    host.registerNative("atleast2", ReturnArgCount, -2, nullptr);
    host.registerNative("str", ReturnArgCount, 0, ".s");

    // Each case holds the source and either the returned text or the error text. num(null) and
    // num(true) fail even though null and bool carry the numeric flag, because n only admits
    // integer and float.
    struct Case {
        const char* src;
        const char* out;
        bool ok;
    } cases[] = {
        {"return num(1.5)", "2", true},
        {"return num(null)", "parameter 1 has an invalid type 'null' ; expected: 'integer|float'", false},
        {"return num(true)", "parameter 1 has an invalid type 'bool' ; expected: 'integer|float'", false},
        {"return str(3)", "parameter 1 has an invalid type 'integer' ; expected: 'string'", false},
        {"return atleast2(1, 2)", "3", true},
        {"return atleast2()", "wrong number of parameters", false},
    };
    for (const Case& c : cases) {
        bktest::ScriptResult r = host.run(c.src);
        EXPECT_EQ(r.ok, c.ok) << c.src;
        // A successful run is compared on its value and a failed one on its error.
        EXPECT_EQ(c.ok ? r.value : r.error, c.out) << c.src;
    }
}

SQInteger ThrowingNative(HSQUIRRELVM v)
{
    // Returning sq_throwerror's result makes the VM raise the message as a script exception.
    return sq_throwerror(v, "native says no");
}

TEST(VmNative, ErrorsFromNativesAreCatchable)
{
    ScriptTestHost host;
    host.registerNative("fail", ThrowingNative);
    // The first call's error is caught and printed. The second is uncaught and ends the run with
    // the same text.
    bktest::ScriptResult r = host.run("try { fail() } catch (e) { print(e) } fail()");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.output, "native says no\n");
    EXPECT_EQ(r.error, "native says no");
}

SQInteger NativeStackInfo(HSQUIRRELVM v)
{
    // Level 0 is the native itself and level 1 is the script function that called it.
    SQStackInfos si;
    std::string out;
    if (SQ_SUCCEEDED(sq_stackinfos(v, 0, &si)))
        out += std::string(si.source) + " " + si.funcname + " " + std::to_string(si.line);
    if (SQ_SUCCEEDED(sq_stackinfos(v, 1, &si)))
        out += std::string(" | ") + (si.source ? si.source : "?") + " " + (si.funcname ? si.funcname : "?") + " " +
               std::to_string(si.line);
    SQFunctionInfo fi;
    // Function info at level 0 fails because the native is not a script closure, and its error
    // text is appended instead.
    if (SQ_FAILED(sq_getfunctioninfo(v, 0, &fi)))
        out += " | " + ScriptTestHost::lastError(v);
    if (SQ_SUCCEEDED(sq_getfunctioninfo(v, 1, &fi)))
        out += std::string(" | ") + fi.name + " " + std::to_string(fi.line);
    sq_pushstring(v, out.c_str(), -1);
    return 1;
}

TEST(VmNative, CallStackInformation)
{
    ScriptTestHost host;
    host.registerNative("where", NativeStackInfo);
    bktest::ScriptResult r = host.run("function f()\n{\n  return where()\n}\nreturn f()\n", "file.nut");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "NATIVE where -1 | file.nut f 3 | the object is not a closure | f 2");
}

// ---- tail calls from natives --------------------------------------------------------------------

SQInteger TailCaller(HSQUIRRELVM v)
{
    // arguments: this, fn, x  ->  tail-calls fn(this, x)
    sq_push(v, 2);
    sq_push(v, 1);
    sq_push(v, 3);
    // Two parameters, `this` and x, with the callee below them. Returning the value of sq_tailcall
    // hands the call to the VM in place of a normal return.
    return sq_tailcall(v, 2);
}

TEST(VmNative, TailCallFromScriptCallReplacesTheFrame)
{
    ScriptTestHost host;
    host.registerNative("tail", TailCaller);
    // dbl arrives as argument 2 and 21 as argument 3, so the tail call runs dbl(21) with the same
    // `this`.
    bktest::ScriptResult r = host.run("function dbl(x) { return x * 2 } return tail(dbl, 21)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "42");
}

TEST(VmNative, TailCallThroughSqCallIsAPlainCall)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("return function(x) { return x + 1 }"));
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    // Remembers where the script function sits: main at 1, fn at 2.
    SQInteger fnIdx = sq_gettop(v);
    sq_newclosure(v, TailCaller, 0);
    sq_pushroottable(v);
    // The native's parameters are the root table as `this`, then the function, then 9.
    sq_push(v, fnIdx);
    sq_pushinteger(v, 9);
    ASSERT_EQ(sq_call(v, 3, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    EXPECT_EQ(Str(v, -1), "10");
    // No call frames remain once the call returns.
    EXPECT_EQ(v->callStackSize, 0);
    sq_settop(v, 0);
}

// ---- suspension and wake-up ---------------------------------------------------------------------

SQInteger SuspendNative(HSQUIRRELVM v)
{
    // The native returns sq_suspendvm's result, which suspends the script at this call.
    return sq_suspendvm(v);
}

TEST(VmSuspend, HostSuspendsAndWakesAThread)
{
    ScriptTestHost host;
    HSQUIRRELVM root = host.vm();
    host.registerNative("wait", SuspendNative);
    ASSERT_TRUE(host.compile("local got = wait(\"first\")\nprint(\"woke with \" + got)\nreturn got * 2\n"));
    // sq_newthread pushes the thread object on root's stack. The added reference keeps the thread
    // alive after it is popped.
    HSQUIRRELVM thread = sq_newthread(root, 1024);
    HSQOBJECT threadObj;
    sq_getstackobj(root, -1, &threadObj);
    sq_addref(root, &threadObj);
    // Popping the thread leaves the compiled closure on top of root's stack for sq_move to copy;
    // root is then emptied.
    sq_poptop(root);
    sq_move(thread, root, -1); // the script's closure
    sq_poptop(root);

    sq_pushroottable(thread);
    // The call returns SQ_OK as soon as the script suspends in wait, not when the script finishes.
    ASSERT_EQ(sq_call(thread, 1, SQTrue, SQTrue), SQ_OK);
    EXPECT_EQ(sq_getvmstate(thread), SQ_VMSTATE_SUSPENDED);
    // the suspending call hands its value to the resumer
    EXPECT_EQ(Str(thread, -1), "first");
    sq_poptop(thread);
    // Nothing has been printed, because the print after wait has not run yet.
    EXPECT_EQ(host.takeOutput(), "");

    sq_pushinteger(thread, 21);
    // The first flag hands the pushed 21 back as wait's result and the second pushes the script's
    // final value. The last flag leaves throwing off.
    ASSERT_EQ(sq_wakeupvm(thread, SQTrue, SQTrue, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(host.takeOutput(), "woke with 21\n");
    // got is 21, so the script returns 42 and the thread becomes idle.
    EXPECT_EQ(Str(thread, -1), "42");
    EXPECT_EQ(sq_getvmstate(thread), SQ_VMSTATE_IDLE);

    // An idle thread has nothing to wake.
    EXPECT_EQ(sq_wakeupvm(thread, SQFalse, SQFalse, SQTrue, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(thread), "cannot resume a vm that is not running any code");
    // Only the host's reference remains. release returns true when the count reaches zero.
    EXPECT_EQ(sq_getrefcount(root, &threadObj), 1u);
    EXPECT_EQ(sq_release(root, &threadObj), SQTrue);
}

TEST(VmSuspend, WakeUpWithoutValueAndThrowing)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    host.registerNative("wait", SuspendNative);
    // The script suspends twice: first at wait(), whose result type is printed, then at the wait
    // inside try.
    ASSERT_TRUE(host.compile("local r = wait(); print(typeof r); try { wait() } catch (e) { print(\"caught \" + e) }"));
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQTrue), SQ_OK);
    ASSERT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
    // Woken without a value, wait returns null, so typeof prints "null". The script then suspends
    // again at the second wait.
    ASSERT_EQ(sq_wakeupvm(v, SQFalse, SQFalse, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(host.takeOutput(), "null\n");
    ASSERT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
    sq_pushstring(v, "thrown in", -1);
    // sq_throwobject takes the pushed string as the pending error. Waking with the last flag set
    // raises it at the suspended wait, where the script's catch prints it.
    sq_throwobject(v);
    ASSERT_EQ(sq_wakeupvm(v, SQFalse, SQFalse, SQTrue, SQTrue), SQ_OK);
    EXPECT_EQ(host.takeOutput(), "caught thrown in\n");
    EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
    sq_settop(v, 0);
}

TEST(VmSuspend, WakeUpValueForADiscardedResultIsDropped)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    host.registerNative("wait", SuspendNative);
    ASSERT_TRUE(host.compile("wait(); return \"after\""));
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQTrue), SQ_OK);
    ASSERT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
    sq_pushstring(v, "ignored", -1);
    // The value is handed to wait but the script discards it, so only "after" comes back as the
    // result.
    ASSERT_EQ(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(Str(v, -1), "after");
    EXPECT_EQ(sq_gettop(v), 3); // the script, its `this` and the result
    sq_settop(v, 0);
}

TEST(VmSuspend, RefusedThroughMetamethodsAndNestedNatives)
{
    ScriptTestHost host;
    host.registerNative("wait", SuspendNative);
    bktest::ScriptResult r =
        host.run("class G { function _get(k) { return ::wait() } } local g = G(); try { g.x } catch (e) { print(e) }");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "cannot suspend through native calls/metamethods\n");
    EXPECT_EQ(sq_getvmstate(host.vm()), SQ_VMSTATE_IDLE);
}

TEST(VmSuspend, NativeCalledFromHostCannotSuspend)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newclosure(v, SuspendNative, 0);
    sq_pushroottable(v);
    // A native called straight from the host has no script frame to suspend, so the call fails.
    EXPECT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "cannot suspend through native calls/metamethods");
    sq_settop(v, 0);
}

// ---- errors and depth counters ------------------------------------------------------------------

TEST(VmErrors, FormattedMessagesAreBounded)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    std::string longText(1000, 'x');
    // Raise_Error formats like printf. The 1000-character argument comes back cut to 101
    // characters.
    v->Raise_Error("%s", longText.c_str());
    std::string err = ScriptTestHost::lastError(v);
    EXPECT_EQ(err.size(), 2u + 99u);
    EXPECT_EQ(err, std::string(101, 'x'));
}

SQInteger OverPoppingNative(HSQUIRRELVM v)
{
    // Pops far more than the stack holds. The accessor throws std::out_of_range, which leaves
    // sq_call as an exception.
    sq_pop(v, 100000);
    return 0;
}

TEST(VmErrors, StackExceptionRestoresDepthCounters)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    host.registerNative("overpop", OverPoppingNative);
    // The native runs inside the _add metamethod, so both depth counters are raised when the
    // exception is thrown.
    ASSERT_TRUE(host.compile("class M { function _add(o) { return overpop() } } return M() + 1"));
    sq_pushroottable(v);
    EXPECT_THROW(sq_call(v, 1, SQTrue, SQFalse), std::out_of_range);
    // Both counters must be back at zero after the exception unwinds through the metamethod and
    // the native.
    EXPECT_EQ(v->nativeCallDepth, 0);
    EXPECT_EQ(v->metamethodCallDepth, 0);
}

TEST(VmErrors, DeepNativeNestingFailsCleanly)
{
    ScriptTestHost host;
    bktest::ScriptResult r = host.run(
        "class R { function _add(o) { return this + o } } try { R() + 1 } catch (e) { print(e) }");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "Native stack overflow\n");
    EXPECT_EQ(host.vm()->nativeCallDepth, 0);
    EXPECT_EQ(host.vm()->metamethodCallDepth, 0);
}

TEST(VmErrors, AppendToARegisterWithoutAnArrayIsACatchableError)
{
    // the append trusts nothing about its register: the array is taken away before it runs
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // The code holds two array literals: [1, 2] inside the try and [3] as the return value.
    ASSERT_TRUE(host.compile("try { local a = [1, 2] } catch (e) { print(e) } return [3]"));
    SQFunctionProto* fp = _closure(v->GetUp(-1))->_function;
    int replaced = 0;
    for (SQInteger i = 0; i < fp->_ninstructions; i++) {
        SQInstruction& in = fp->_instructions[i];
        // Only the first NEW_ARRAY, when replaced is still 0, becomes a load of integer 7 into the
        // same register. Every match is still counted, so the appends that follow target an
        // integer.
        if (in.op == OP_NEW_OBJECT && in.opC == NEW_ARRAY && replaced++ == 0)
            in = SQInstruction(OP_LOAD_INT, in.opA, 7);
    }
    // Two matches confirm the compiled code holds exactly the two array creations expected.
    ASSERT_EQ(replaced, 2);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    // The append error is caught inside the try and printed, so the call itself still succeeds.
    EXPECT_EQ(host.takeOutput(), "attempt to append to a integer\n");
    EXPECT_EQ(sq_gettype(v, -1), OT_ARRAY); // the second array was left alone
    EXPECT_EQ(sq_getsize(v, -1), 1);
    sq_pop(v, 2);
}

TEST(VmErrors, RunawayRecursionStopsWithAnError)
{
    ScriptTestHost host;
    // f recurses with no base case until the VM stack is exhausted.
    bktest::ScriptResult r = host.run("function f(n) { return 1 + f(n + 1) } f(0)");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "stack overflow");
    // the error handler still gets frames to report it in
    EXPECT_EQ(host.takeHandledErrors(), "stack overflow\n");
}

// ---- slots through the API ----------------------------------------------------------------------

TEST(VmSlots, NewSlotOnWrongTargetFails)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // Index -3 targets the array below the key and the value.
    sq_newarray(v, 0);
    sq_pushstring(v, "k", -1);
    sq_pushinteger(v, 1);
    EXPECT_EQ(sq_newslot(v, -3, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "indexing array with string");
    EXPECT_EQ(sq_gettop(v), 3); // key and value stay
    sq_settop(v, 0);
}

TEST(VmSlots, NewSlotAndRawSetOnLockedClassFail)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_EQ(sq_newclass(v, SQFalse), SQ_OK);
    ASSERT_EQ(sq_createinstance(v, -1), SQ_OK); // locks the class
    // Popping the instance leaves only the class on the stack.
    sq_poptop(v);
    sq_pushstring(v, "field", -1);
    sq_pushinteger(v, 1);
    // Adding a data field after instantiation fails. Key and value are popped, leaving the class.
    EXPECT_EQ(sq_newslot(v, -3, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "trying to modify a class that has already been instantiated");
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pushstring(v, "field", -1);
    sq_pushinteger(v, 1);
    // rawset fails the same way and also consumes the key and the value.
    EXPECT_EQ(sq_rawset(v, -3), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "trying to modify a class that has already been instantiated");
    EXPECT_EQ(sq_gettop(v), 1);
    // functions and static members can still be added
    sq_pushstring(v, "f", -1);
    sq_newclosure(v, ReturnArgCount, 0);
    EXPECT_EQ(sq_newslot(v, -3, SQFalse), SQ_OK);
    sq_settop(v, 0);
}

TEST(VmSlots, NullKeysAndMissingKeys)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newtable(v);
    sq_pushnull(v);
    sq_pushinteger(v, 1);
    // newslot with a null key fails and leaves key and value on the stack. rawset on the same pair
    // fails with its own message and pops them.
    EXPECT_EQ(sq_newslot(v, 1, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "null is not a valid key");
    EXPECT_EQ(sq_gettop(v), 3);
    EXPECT_EQ(sq_rawset(v, 1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "null key");
    EXPECT_EQ(sq_gettop(v), 1);

    sq_pushstring(v, "missing", -1);
    sq_pushinteger(v, 2);
    // sq_set only updates keys that exist. On failure key and value stay, so the newslot below
    // reuses them to create the key.
    EXPECT_EQ(sq_set(v, 1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "the index 'missing' does not exist");
    EXPECT_EQ(sq_gettop(v), 3);
    EXPECT_EQ(sq_newslot(v, 1, SQFalse), SQ_OK);
    sq_pushstring(v, "missing", -1);
    ASSERT_EQ(sq_get(v, 1), SQ_OK);
    EXPECT_EQ(Str(v, -1), "2");
    sq_poptop(v);

    sq_pushstring(v, "absent", -1);
    // Deleting an absent key still succeeds. With the push flag set it pushes null as the old
    // value.
    EXPECT_EQ(sq_rawdeleteslot(v, 1, SQTrue), SQ_OK);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
    sq_settop(v, 0);
}

TEST(VmSlots, RawGetOnArraysTakesNullAndBoolIndices)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newarray(v, 0);
    sq_pushstring(v, "zero", -1);
    sq_arrayappend(v, 1);
    sq_pushstring(v, "one", -1);
    sq_arrayappend(v, 1);
    sq_pushnull(v);
    // An array raw get reads null as index 0 and true as index 1, the same as their integer
    // conversions.
    ASSERT_EQ(sq_rawget(v, 1), SQ_OK);
    EXPECT_EQ(Str(v, -1), "zero");
    sq_poptop(v);
    sq_pushbool(v, SQTrue);
    ASSERT_EQ(sq_rawget(v, 1), SQ_OK);
    EXPECT_EQ(Str(v, -1), "one");
    sq_poptop(v);
    sq_pushstring(v, "x", -1);
    // A string index fails and its key is popped.
    EXPECT_EQ(sq_rawget(v, 1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid index type for an array");
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pushinteger(v, 9);
    // Index 3 lies past the end of a two-element array, and the value is popped on failure. Index
    // 2, equal to the size, appends.
    EXPECT_EQ(sq_arrayinsert(v, 1, 3), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "index out of range");
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pushinteger(v, 9);
    EXPECT_EQ(sq_arrayinsert(v, 1, 2), SQ_OK);
    EXPECT_EQ(sq_getsize(v, 1), 3);
    sq_settop(v, 0);
}

TEST(VmSlots, NextWalksEveryTableSlotOnce)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newtable(v);
    for (int i = 0; i < 10; i++) {
        sq_pushinteger(v, i);
        sq_pushinteger(v, i * i);
        sq_newslot(v, 1, SQFalse);
    }
    // A null iterator starts the walk. Each successful sq_next advances it and pushes a key and a
    // value.
    sq_pushnull(v);
    SQInteger sum = 0, count = 0;
    while (SQ_SUCCEEDED(sq_next(v, 1))) {
        SQInteger val = 0;
        sq_getinteger(v, -1, &val);
        sum += val;
        count++;
        // Popping the key and value keeps the iterator on top for the next step.
        sq_pop(v, 2);
    }
    EXPECT_EQ(count, 10);
    // The squares of 0 to 9 sum to 285. After the last step only the table and the iterator
    // remain.
    EXPECT_EQ(sum, 285);
    EXPECT_EQ(sq_gettop(v), 2);
    sq_settop(v, 0);
}

TEST(VmValues, WeakRefsDefaultDelegatesAndReverse)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_pushinteger(v, 4);
    // An integer gets no weak reference and is left on the stack as it is.
    sq_weakref(v, -1);
    EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
    sq_settop(v, 0);

    sq_newtable(v);
    sq_weakref(v, -1);
    ASSERT_EQ(sq_gettype(v, -1), OT_WEAKREF);
    ASSERT_EQ(sq_getweakrefval(v, -1), SQ_OK);
    EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
    // Drops the table that getweakrefval pushed.
    sq_settop(v, 2);
    sq_remove(v, 1); // only the weak reference is left
    ASSERT_EQ(sq_getweakrefval(v, -1), SQ_OK);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
    sq_settop(v, 0);

    // Bool has no default delegate, while float has one, which is pushed as a table.
    EXPECT_EQ(sq_getdefaultdelegate(v, OT_BOOL), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "the type doesn't have a default delegate");
    EXPECT_EQ(sq_getdefaultdelegate(v, OT_FLOAT), SQ_OK);
    EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
    sq_settop(v, 0);

    sq_newarray(v, 0);
    // Reversing an empty array and a one-element array both succeed. Reversing 1, 2, 3 makes index
    // 0 read 3.
    EXPECT_EQ(sq_arrayreverse(v, -1), SQ_OK);
    sq_pushinteger(v, 1);
    sq_arrayappend(v, -2);
    EXPECT_EQ(sq_arrayreverse(v, -1), SQ_OK);
    sq_pushinteger(v, 2);
    sq_arrayappend(v, -2);
    sq_pushinteger(v, 3);
    sq_arrayappend(v, -2);
    EXPECT_EQ(sq_arrayreverse(v, -1), SQ_OK);
    sq_pushinteger(v, 0);
    ASSERT_EQ(sq_get(v, -2), SQ_OK);
    EXPECT_EQ(Str(v, -1), "3");
    sq_settop(v, 0);
}

TEST(VmSlots, DelegateCycleIsRefused)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newtable(v);
    sq_push(v, 1);
    // The delegate comes from the top, and on failure it stays there, so the top remains 2.
    EXPECT_EQ(sq_setdelegate(v, 1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "delagate cycle");
    EXPECT_EQ(sq_gettop(v), 2);
    sq_settop(v, 1);
    sq_newtable(v); // 2 gets 1 as its delegate; then 1 may not take 2
    sq_push(v, 1);
    ASSERT_EQ(sq_setdelegate(v, 2), SQ_OK);
    sq_push(v, 2);
    // Table 1 taking table 2 as its delegate would make 1 and 2 delegate to each other.
    EXPECT_EQ(sq_setdelegate(v, 1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "delagate cycle");
    // The failed call left table 2 on the stack; the integer on top is refused with the text
    // checked below.
    sq_pushinteger(v, 5);
    EXPECT_EQ(sq_setdelegate(v, 1), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "unexpected type table");
    sq_settop(v, 0);
}

// ---- classes ------------------------------------------------------------------------------------

TEST(VmClasses, InstanceOfWithWrongOrderFails)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newclass(v, SQFalse);
    // createinstance pushes an instance, giving the class at 1 and the instance at 2 on top.
    sq_createinstance(v, 1);
    // With the instance on top and its class below, the check succeeds.
    EXPECT_EQ(sq_instanceof(v), SQTrue);
    sq_push(v, 1); // class on top, instance below
    EXPECT_EQ(sq_instanceof(v), SQFalse);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid param type");
    sq_settop(v, 0);
}

TEST(VmClasses, MemberHandlesAreCheckedAgainstTheClass)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newclass(v, SQFalse);
    sq_pushstring(v, "x", -1);
    sq_pushinteger(v, 5);
    sq_newslot(v, 1, SQFalse);
    sq_pushstring(v, "x", -1);
    HSQMEMBERHANDLE h;
    // getmemberhandle pops the key. x is the first non-static member, so its index is 0.
    ASSERT_EQ(sq_getmemberhandle(v, 1, &h), SQ_OK);
    EXPECT_EQ(h._static, SQFalse);
    EXPECT_EQ(h._index, 0);
    sq_createinstance(v, 1);
    // Handles are applied to the instance at index 2. setbyhandle pops the value it stores.
    ASSERT_EQ(sq_getbyhandle(v, 2, &h), SQ_OK);
    EXPECT_EQ(Str(v, -1), "5");
    sq_poptop(v);
    sq_pushinteger(v, 8);
    ASSERT_EQ(sq_setbyhandle(v, 2, &h), SQ_OK);
    ASSERT_EQ(sq_getbyhandle(v, 2, &h), SQ_OK);
    EXPECT_EQ(Str(v, -1), "8");
    sq_poptop(v);

    HSQMEMBERHANDLE bad{SQFalse, 7};
    // Index 7 is beyond the class's members.
    EXPECT_EQ(sq_getbyhandle(v, 2, &bad), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "wrong index");
    HSQMEMBERHANDLE badStatic{SQTrue, 3};
    sq_pushinteger(v, 1);
    // The static handle is used on the class, and the pushed value is left on the stack after the
    // failure, giving top 3.
    EXPECT_EQ(sq_setbyhandle(v, 1, &badStatic), SQ_ERROR);
    EXPECT_EQ(sq_gettop(v), 3);
    sq_settop(v, 0);
}

// A userdata for scripts: mkud() has no delegate, mkud(t) takes the table t as its delegate.
SQInteger MakeUserData(HSQUIRRELVM v)
{
    // Called with a table argument, the top is 2: `this` plus the table.
    SQInteger top = sq_gettop(v);
    sq_newuserdata(v, 4);
    if (top >= 2) {
        sq_push(v, 2);
        // setdelegate pops the table and attaches it to the new userdata below it.
        sq_setdelegate(v, -2);
    }
    return 1;
}

TEST(VmClasses, UserDataValuesTakeTheirDelegatesMetamethods)
{
    struct Case {
        const char* source;
        const char* expected; // what print wrote, or the error text
        bool fails;
    };
    // With a delegate, calls, tostring, typeof, arithmetic, negation, comparison, get, set, delete
    // and iteration reach the delegate's metamethods. Without the needed metamethod, each
    // operation raises the error listed.
    const Case cases[] = {
        {"local d = {_call = function(thisv, a) { return \"called \" + a }, _tostring = function() { return \"UD\" },"
         " _typeof = function() { return \"myud\" }, _add = function(o) { return 5 }, _unm = function() { return -1 },"
         " _cmp = function(o) { return -1 } };"
         " local u = mkud(d); print(u(3)); print(u); print(typeof u); print(u + 1); print(-u); print(u < mkud(d))",
         "called 3\nUD\nmyud\n5\n-1\ntrue\n", false},
        {"local u = mkud({y = 5, _get = function(k) { return \"got \" + k }}); print(u.y); print(u.z)", "5\ngot z\n", false},
        {"local u = mkud({_set = function(k, v) { ::print(\"set \" + k) }}); u.x = 1", "set x\n", false},
        {"local u = mkud({_delslot = function(k) { return 7 }}); print(delete u.x)", "7\n", false},
        {"foreach (k, v in mkud({_nexti = function(i) { return i == null ? \"a\" : null },"
         " _get = function(k) { return \"v\" + k }})) ::print(k + \"=\" + v)",
         "a=va\n", false},
        {"foreach (k in mkud()) print(k)", "cannot iterate userdata", true},
        {"foreach (k in mkud({})) print(k)", "_nexti failed", true},
        {"local u = mkud(); print(u.y)", "the index 'y' does not exist", true},
        {"local u = mkud(); u.x = 1", "the index 'x' does not exist", true},
        {"local u = mkud(); u.x <- 1", "indexing userdata with string", true},
        {"local u = mkud(); delete u.x", "cannot delete a slot from userdata", true},
        {"clone mkud()", "cloning a userdata", true},
        {"-mkud()", "attempt to negate a userdata", true},
        {"mkud()()", "attempt to call 'userdata'", true},
        {"print(mkud() + 1)", "arith op + on between 'userdata' and 'integer'", true},
    };
    for (const Case& c : cases) {
        // A fresh host for each case keeps printed output and registrations separate.
        ScriptTestHost host;
        host.registerNative("mkud", MakeUserData);
        bktest::ScriptResult r = host.run(c.source);
        if (c.fails) {
            EXPECT_FALSE(r.ok) << c.source;
            EXPECT_EQ(r.error, c.expected) << c.source;
        }
        else {
            EXPECT_TRUE(r.ok) << c.source << ": " << r.error;
            EXPECT_EQ(r.output, c.expected) << c.source;
        }
    }
}

TEST(VmClasses, UserDataAndTypeTags)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    SQUserPointer p = sq_newuserdata(v, 16);
    // The requested 16 bytes come back 8-byte aligned, and the size reported for them is 24.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(sq_getsize(v, -1), 24);
    sq_poptop(v);

    static int baseTag, otherTag;
    sq_newclass(v, SQFalse);
    // Tags the base class. Pushing it again lets newclass with the flag set pop it as the base,
    // leaving base and derived on the stack.
    sq_settypetag(v, 1, &baseTag);
    sq_push(v, 1);
    sq_newclass(v, SQTrue);
    sq_createinstance(v, -1);
    SQUserPointer up = nullptr, tag = nullptr;
    // An instance of the derived class passes the check against its base's tag and fails against
    // an unrelated tag.
    EXPECT_EQ(sq_getinstanceup(v, -1, &up, &baseTag), SQ_OK);
    EXPECT_EQ(sq_getinstanceup(v, -1, &up, &otherTag), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid type tag");
    // A type tag can be set on a class but not on an instance.
    EXPECT_EQ(sq_settypetag(v, -1, &otherTag), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid object type");
    // After tagging the derived class, gettypetag on the instance returns that tag.
    sq_settypetag(v, -2, &otherTag);
    EXPECT_EQ(sq_gettypetag(v, -1, &tag), SQ_OK);
    EXPECT_EQ(tag, &otherTag);
    // The class was instantiated above, so its userdata size can no longer change.
    EXPECT_EQ(sq_setclassudsize(v, -2, 8), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "the class is locked");
    sq_settop(v, 0);
}

TEST(VmClasses, NewMemberWithNullKeyLeavesEverything)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newclass(v, SQFalse);
    sq_pushnull(v);
    sq_pushinteger(v, 1);
    sq_pushnull(v);
    // The stack holds the class, a null key, a value and null attributes. The failure leaves all
    // four.
    EXPECT_EQ(sq_newmember(v, 1, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "null key");
    EXPECT_EQ(sq_gettop(v), 4);
    sq_settop(v, 1);
    sq_pushstring(v, "m", -1);
    sq_pushinteger(v, 1);
    sq_pushstring(v, "attr", -1);
    // A valid member pops its key, value and attributes. getattributes then replaces the key "m"
    // with those attributes.
    EXPECT_EQ(sq_newmember(v, 1, SQFalse), SQ_OK);
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pushstring(v, "m", -1);
    ASSERT_EQ(sq_getattributes(v, 1), SQ_OK);
    EXPECT_EQ(Str(v, -1), "attr");
    sq_settop(v, 0);
}

// ---- references ---------------------------------------------------------------------------------

TEST(VmReferences, AddRefAndReleaseCount)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_newtable(v);
    HSQOBJECT t;
    sq_getstackobj(v, -1, &t);
    // Two host references are taken. The pop removes the stack's own, leaving a count of 2.
    sq_addref(v, &t);
    sq_addref(v, &t);
    sq_poptop(v);
    EXPECT_EQ(sq_getrefcount(v, &t), 2u);
    // release returns false while references remain and true when the count reaches zero.
    EXPECT_EQ(sq_release(v, &t), SQFalse);
    EXPECT_EQ(sq_release(v, &t), SQTrue);
    EXPECT_EQ(sq_getrefcount(v, &t), 0u);

    HSQOBJECT i;
    sq_pushinteger(v, 3);
    sq_getstackobj(v, -1, &i);
    // Integers are not counted: addref has no effect, the count reads 0 and release reports true.
    sq_addref(v, &i);
    EXPECT_EQ(sq_getrefcount(v, &i), 0u);
    EXPECT_EQ(sq_release(v, &i), SQTrue);
    sq_poptop(v);
}

// ---- root tables --------------------------------------------------------------------------------

TEST(VmRoot, ClosuresKeepTheRootTheyCaptured)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // Defines g in the current root table.
    ASSERT_TRUE(host.run("g <- \"first\"").ok);
    ASSERT_TRUE(host.compile("return function() { return g }"));
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    HSQOBJECT oldFn;
    sq_getstackobj(v, -1, &oldFn);
    // The reference keeps the closure alive after the stack is cleared.
    sq_addref(v, &oldFn);
    sq_settop(v, 0);

    sq_pushroottable(v);
    HSQOBJECT oldRoot;
    sq_getstackobj(v, -1, &oldRoot);
    // Holding the old root lets it survive being replaced and be restored at the end.
    sq_addref(v, &oldRoot);
    sq_poptop(v);
    sq_newtable(v);
    sq_pushstring(v, "g", -1);
    sq_pushstring(v, "second", -1);
    sq_newslot(v, -3, SQFalse);
    // The new table, holding g set to "second", is popped and installed as the root.
    ASSERT_EQ(sq_setroottable(v), SQ_OK);

    // called with an empty `this`, the name falls back to the root the closure captured
    sq_pushobject(v, oldFn);
    sq_newtable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    EXPECT_EQ(Str(v, -1), "first");
    sq_settop(v, 0);

    ASSERT_TRUE(host.compile("return g"));
    // This closure was compiled after the swap, so it resolves g in the new root even though
    // `this` is an empty table.
    sq_newtable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    EXPECT_EQ(Str(v, -1), "second");
    sq_settop(v, 0);

    sq_pushinteger(v, 1);
    // An integer is refused as a root table.
    EXPECT_EQ(sq_setroottable(v), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid type");
    sq_settop(v, 0);
    // Restores the old root and drops both host references, leaving the VM as it was.
    sq_pushobject(v, oldRoot);
    sq_setroottable(v);
    sq_release(v, &oldFn);
    sq_release(v, &oldRoot);
}

// ---- closure streams ----------------------------------------------------------------------------

TEST(VmStreams, WriteReadRoundTripAndBadTag)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(host.compile("local a = [1, 2.5, \"x\"]; return a.len() * 10"));
    // Appends each chunk to the vector and reports the whole size as written.
    auto writer = [](SQUserPointer up, SQUserPointer data, SQInteger size) -> SQInteger {
        auto* out = static_cast<std::vector<unsigned char>*>(up);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        return size;
    };
    ASSERT_EQ(sq_writeclosure(v, writer, &bytes), SQ_OK) << ScriptTestHost::lastError(v);
    sq_settop(v, 0);
    ASSERT_GE(bytes.size(), 2u);
    // The stream starts with the two-byte tag checked here. The bad stream below changes the
    // second byte.
    EXPECT_EQ(bytes[0], 0xFA);
    EXPECT_EQ(bytes[1], 0xFA);

    struct Reader {
        std::vector<unsigned char> data;
        size_t pos = 0;
    } reader{bytes, 0};
    auto read = [](SQUserPointer up, SQUserPointer dest, SQInteger size) -> SQInteger {
        auto* r = static_cast<Reader*>(up);
        // Copies no more than what remains and returns the count actually copied.
        SQInteger n = std::min<SQInteger>(size, static_cast<SQInteger>(r->data.size() - r->pos));
        std::copy(r->data.begin() + static_cast<long>(r->pos), r->data.begin() + static_cast<long>(r->pos + n),
                  static_cast<unsigned char*>(dest));
        r->pos += static_cast<size_t>(n);
        return n;
    };
    ASSERT_EQ(sq_readclosure(v, read, &reader), SQ_OK) << ScriptTestHost::lastError(v);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    // The array has three elements, so the read-back closure returns 30.
    EXPECT_EQ(Str(v, -1), "30");
    sq_settop(v, 0);

    // A four-byte stream whose second byte differs from the tag is rejected, and nothing is
    // pushed.
    Reader bad{{0xFA, 0xFB, 0, 0}, 0};
    EXPECT_EQ(sq_readclosure(v, read, &bad), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid stream");
    EXPECT_EQ(sq_gettop(v), 0);
}

// ---- debug hook ---------------------------------------------------------------------------------

std::string g_hookEvents;

void RecordHook(HSQUIRRELVM, SQInteger type, const SQChar*, SQInteger line, const SQChar* fn)
{
    g_hookEvents += static_cast<char>(type);
    g_hookEvents += (fn ? fn : "?");
    g_hookEvents += std::to_string(line) + " ";
}

TEST(VmDebugHook, ReportsCallsLinesAndReturns)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_enabledebuginfo(v, SQTrue);
    ASSERT_TRUE(host.compile("function f() {\n  return 1\n}\nf()\n"));
    g_hookEvents.clear();
    // The hook is set only around the call and then removed, so later runs record nothing.
    sq_setnativedebughook(v, RecordHook);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_OK);
    sq_setnativedebughook(v, nullptr);
    EXPECT_NE(g_hookEvents.find("cf"), std::string::npos) << g_hookEvents;
    EXPECT_NE(g_hookEvents.find("lf2"), std::string::npos) << g_hookEvents;
    EXPECT_NE(g_hookEvents.find("rf"), std::string::npos) << g_hookEvents;
    EXPECT_NE(g_hookEvents.find("rmain"), std::string::npos) << g_hookEvents;
    sq_settop(v, 0);
}

TEST(VmDebugHook, TailCallReturnsTwice)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("function g() { return 1 }\nfunction f() { return g() }\nf()\n"));
    g_hookEvents.clear();
    sq_setnativedebughook(v, RecordHook);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_OK);
    sq_setnativedebughook(v, nullptr);
    // f's frame is reused by g: one call of f, one of g, and two returns reported for g
    size_t returnsOfG = 0;
    // Counts every "rg"; starting each search one past the last match finds overlapping and
    // repeated entries.
    for (size_t pos = g_hookEvents.find("rg"); pos != std::string::npos; pos = g_hookEvents.find("rg", pos + 1))
        returnsOfG++;
    EXPECT_EQ(returnsOfG, 2u) << g_hookEvents;
    // f itself never reports a return.
    EXPECT_EQ(g_hookEvents.find("rf"), std::string::npos) << g_hookEvents;
    sq_settop(v, 0);
}

// ---- locals -------------------------------------------------------------------------------------

SQInteger CollectLocals(HSQUIRRELVM v)
{
    std::string out;
    // Level 1 is the script function that called the native. Each sq_getlocal that finds a local
    // pushes its value, and a null name ends the loop.
    for (SQUnsignedInteger i = 0;; i++) {
        const SQChar* name = sq_getlocal(v, 1, i);
        if (!name)
            break;
        out += std::string(name) + "=" + ScriptTestHost::toString(v, -1) + " ";
        sq_poptop(v);
    }
    // A level equal to callStackSize lies beyond the call stack, so no local is found there.
    EXPECT_EQ(sq_getlocal(v, static_cast<SQUnsignedInteger>(v->callStackSize), 0), nullptr);
    sq_pushstring(v, out.c_str(), -1);
    return 1;
}

TEST(VmLocals, GetLocalReadsFreeVariablesThenLiveLocals)
{
    ScriptTestHost host;
    host.registerNative("locals", CollectLocals);
    // f sees up as a free variable, a as its parameter and b as a local.
    bktest::ScriptResult r =
        host.run("local up = 7; function f(a) { local b = a * 2; return up + locals() } return f(3)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.value.find("up=7"), std::string::npos) << r.value;
    EXPECT_NE(r.value.find("a=3"), std::string::npos) << r.value;
    EXPECT_NE(r.value.find("b=6"), std::string::npos) << r.value;
}

// ---- closures through the API ------------------------------------------------------------------

TEST(VmClosures, FreeVariablesOfScriptClosures)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("local n = 5; return function() { return n }"));
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    // Returns the name n and pushes its value 5.
    EXPECT_STREQ(sq_getfreevariable(v, -1, 0), "n");
    EXPECT_EQ(Str(v, -1), "5");
    sq_poptop(v);
    sq_pushinteger(v, 11);
    // setfreevariable on the closure at -2 pops 11 and stores it. Index 3 then fails because the
    // closure has only one free variable.
    ASSERT_EQ(sq_setfreevariable(v, -2, 0), SQ_OK);
    sq_pushinteger(v, 1);
    EXPECT_EQ(sq_setfreevariable(v, -2, 3), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid free var index");
    sq_poptop(v);
    sq_pushroottable(v);
    // Calling again returns the stored 11, not the original 5.
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(Str(v, -1), "11");
    sq_poptop(v);
    SQUnsignedInteger nparams = 0, nfree = 0;
    ASSERT_EQ(sq_getclosureinfo(v, -1, &nparams, &nfree), SQ_OK);
    // nparams counts only `this`.
    EXPECT_EQ(nparams, 1u);
    EXPECT_EQ(nfree, 1u);
    // a closure with bound free variables cannot be written
    EXPECT_EQ(sq_writeclosure(v, [](SQUserPointer, SQUserPointer, SQInteger n) { return n; }, nullptr), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "a closure with free variables bound cannot be serialized");
    sq_settop(v, 0);
}

TEST(VmClosures, BindEnvReplacesThis)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("return function() { return this.tag }"));
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK); // main, fn
    sq_newtable(v);                                   // main, fn, env
    sq_pushstring(v, "tag", -1);
    sq_pushstring(v, "bound", -1);
    sq_newslot(v, -3, SQFalse);
    HSQOBJECT env;
    sq_getstackobj(v, -1, &env);
    sq_addref(v, &env); // the environment is held weakly by the closure
    // bindenv pushes a new closure bound to the table, and the unbound fn stays below it.
    ASSERT_EQ(sq_bindenv(v, -2), SQ_OK); // main, fn, bound
    sq_pushroottable(v);
    // The root table is passed as `this`, yet the bound table answers this.tag.
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_OK) << ScriptTestHost::lastError(v);
    EXPECT_EQ(Str(v, -1), "bound");
    sq_poptop(v);
    sq_pushinteger(v, 3);
    // An integer cannot be bound as an environment.
    EXPECT_EQ(sq_bindenv(v, -2), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "invalid environment");
    sq_release(v, &env);
    sq_settop(v, 0);
}

SQInteger PushCallee(HSQUIRRELVM v)
{
    // getcallee pushes the calling script closure, and getclosurename replaces it with the
    // closure's name, which the native returns.
    if (SQ_FAILED(sq_getcallee(v)))
        return SQ_ERROR;
    return sq_getclosurename(v, -1) == SQ_OK ? 1 : SQ_ERROR;
}

TEST(VmClosures, CalleeIsTheCallingScriptFunction)
{
    ScriptTestHost host;
    host.registerNative("caller", PushCallee);
    bktest::ScriptResult r = host.run("function outerfn() { return caller() } return outerfn()");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "outerfn");
    HSQUIRRELVM v = host.vm();
    sq_newclosure(v, PushCallee, 0);
    sq_pushroottable(v);
    // Called from the host there is no script closure on the call stack, so the native fails.
    EXPECT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_ERROR);
    EXPECT_EQ(ScriptTestHost::lastError(v), "no closure in the calls stack");
    sq_settop(v, 0);
}

TEST(VmErrors, FailingErrorHandlerIsIgnored)
{
    ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    // Installs an error handler that itself throws.
    ASSERT_TRUE(host.run("seterrorhandler(function(e) { throw \"handler broke\" })").ok);
    bktest::ScriptResult r = host.run("throw \"original\"");
    EXPECT_FALSE(r.ok);
    // The handler's own error is dropped and the original message is reported.
    EXPECT_EQ(r.error, "original");
    sq_pushnull(v);
    // A null handler removes the current one and is popped.
    sq_seterrorhandler(v);
    EXPECT_EQ(sq_gettop(v), 0);
    sq_pushinteger(v, 1);
    sq_seterrorhandler(v); // other types are left on the stack
    EXPECT_EQ(sq_gettop(v), 1);
    sq_settop(v, 0);
}

// ---- hand-made code ----------------------------------------------------------------------------

// Runs instructions assembled by hand in a function with `this` and three registers.
std::string RunCode(ScriptTestHost& host, const std::vector<SQInstruction>& code)
{
    HSQUIRRELVM v = host.vm();
    SQSharedState* ss = _ss(v);
    // The prototype is sized for the given code. The lines below fill in the parameter name, the
    // single line entry and the instructions.
    SQObjectPtr proto(SQFunctionProto::Create(ss, static_cast<SQInteger>(code.size()), 0, 1, 0, 0, 1, 0, 0));
    SQFunctionProto* f = _funcproto(proto);
    // Three registers: `this` in r0, with r1 and r2 free for the code.
    f->_stacksize = 3;
    f->_parameters[0] = SQString::Create(ss, "this");
    f->_lineinfos[0]._line = 1;
    f->_lineinfos[0]._op = 0;
    for (size_t i = 0; i < code.size(); i++)
        f->_instructions[i] = code[i];
    // The closure captures a weak reference to the root table. It is then called with the root as
    // `this`.
    v->Push(SQObjectPtr(SQClosure::Create(ss, f, _table(v->rootTable)->GetWeakRef(OT_TABLE))));
    sq_pushroottable(v);
    std::string out;
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse)))
        out = "error: " + ScriptTestHost::lastError(v);
    else
        out = sq_gettype(v, -1) == OT_NULL ? "null" : Str(v, -1);
    sq_settop(v, 0);
    return out;
}

TEST(VmCode, ImmediatesJumpsAndUnknownOpcodes)
{
    ScriptTestHost host;
    SQInstruction unknown;
    // Opcodes 61 and 200 are used as values with no instruction.
    unknown.op = 61;
    SQInstruction unknownHigh;
    unknownHigh.op = 200;
    std::vector<SQInstruction> code = {
        SQInstruction(OP_LOAD_INT, 1, -1),           // r1 = -1, not 4294967295
        unknown,                                    // skipped
        unknownHigh,                                // skipped
        SQInstruction(OP_JUMP, 0, 0),               // continues with the next one
        SQInstruction(OP_LOAD_FLOAT, 2, 0x3F800000), // r2 = 1.0
        SQInstruction(OP_ADD, 1, 2, 1),             // r1 = r1 + r2
        SQInstruction(OP_RETURN, 1, 1),
    };
    // -1 plus 1.0 gives zero, read back as "0". This shows the two unknown opcodes and the
    // zero-offset jump left r1 untouched.
    EXPECT_EQ(RunCode(host, code), "0");

    std::vector<SQInstruction> division = {
        SQInstruction(OP_LOAD_INT, 1, 7),
        SQInstruction(OP_LOAD_INT, 2, 0),
        SQInstruction(OP_DIV, 1, 2, 1),
        SQInstruction(OP_RETURN, 1, 1),
    };
    // Integer division by zero raises a script error that the call reports.
    EXPECT_EQ(RunCode(host, division), "error: division by zero");

    std::vector<SQInstruction> bitwise = {
        SQInstruction(OP_LOAD_INT, 1, 6),
        SQInstruction(OP_LOAD_INT, 2, 3),
        SQInstruction(OP_BITWISE, 1, 2, 1, 1), // kind 1 has no operation
        SQInstruction(OP_RETURN, 1, 1),
    };
    // The error carries the VM's internal failure text rather than a type error.
    EXPECT_EQ(RunCode(host, bitwise), "error: internal vm error bitwise op failed");

    std::vector<SQInstruction> noTarget = {
        SQInstruction(OP_LOAD_INT, 1, 5),
        SQInstruction(OP_RETURN, 255, 1), // no value: the call's value is null
    };
    // RunCode turns the null result into the text "null".
    EXPECT_EQ(RunCode(host, noTarget), "null");
}

} // namespace
