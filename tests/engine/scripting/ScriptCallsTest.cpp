/*
 * Exercises ScriptEngine's ways of calling script functions by name: on the root table (call,
 * rawCall), on a held table (objCall, callFunc, rawCallFunc), and the parameter-count lookup. The
 * fixture runs a script that defines several root functions and a table t whose delegate supplies
 * one more function, then keeps a handle to t. Every script function appends to the global string
 * ::trail, so a test reads back which calls ran and with what arguments. The tests check return
 * values, log lines, the stack height and a nested call made through a native.
 */
#include "ScriptEngineFixture.h"

#include <functional>
#include <string>

namespace brelk::testing {
namespace {

using bk::ScriptEngine;

class ScriptCallsTest : public ScriptEngineFixture
{
protected:
    // The script must run before the lookup below, because t is read from the root table.
    ScriptCallsTest()
    {
        // t has its own function own() and sees inherited() through its delegate
        EXPECT_TRUE(run(R"(
            ::trail <- ""
            ::parent <- { inherited = function() { ::trail += "inherited;" } }
            ::t <- {
                name = "t"
                own = function(a = null, b = null, c = null) { ::trail += "own:" + a + "," + b + "," + c + ";" }
                answer = function(n) { return n * 2 }
                fails = function() { throw "own failed" }
            }.setdelegate(::parent)
            function greet(a, b) { ::trail += "greet:" + a + b + ";" }
            function rootFails() { throw "root failed" }
            function yes() { return 1 }
            function no() { return "text" }
        )"));
        // Puts the handle in a known null state before sq_getstackobj fills it.
        sq_resetobject(&table);
        bk::ScriptStackGuard guard(vm());
        sq_pushroottable(vm());
        sq_pushstring(vm(), "t", -1);
        // sq_get replaces the key with t, so index -1 then holds the table. The guard pops it and
        // the root table when the constructor returns.
        sq_get(vm(), -2);
        // Only a handle is taken, with no added reference. It stays usable because the root slot
        // ::t keeps the table alive.
        sq_getstackobj(vm(), -1, &table);
    }

    std::string scriptLog() const { return eval("::trail"); }

    // Handle to the script table t, used as the target of the objCall, callFunc, rawCallFunc and
    // getParameterCount tests.
    HSQOBJECT table;
};

TEST_F(ScriptCallsTest, CallsRootFunctionsWithArguments)
{
    // The string and integer arguments are pushed as script values, so greet's concatenation logs
    // x5 and then y6 in call order.
    EXPECT_TRUE(ScriptEngine::call("greet", "x", 5));
    EXPECT_TRUE(ScriptEngine::rawCall("greet", "y", 6));
    EXPECT_EQ(scriptLog(), "greet:x5;greet:y6;");
}

TEST_F(ScriptCallsTest, AMissingFunctionIsOnlyTracedAndAFailingOneReportsItsCallStack)
{
    // A missing function returns false and only leaves a trace line; the error listeners receive
    // nothing. A throwing one reaches them with its message and call stack, and the log also names
    // the function.
    EXPECT_FALSE(ScriptEngine::call("nothing"));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(logHas("trace", "can't find nothing function"));

    EXPECT_FALSE(ScriptEngine::call("rootFails"));
    EXPECT_NE(errorText().find("An error occured in the script: root failed"), std::string::npos);
    EXPECT_NE(errorText().find("CALLSTACK"), std::string::npos);
    EXPECT_TRUE(logHas("error", "function rootFails call failed"));
}

TEST_F(ScriptCallsTest, ANormalLookupFollowsDelegatesAndARawOneDoesNot)
{
    // objCall finds inherited through t's delegate ::parent. rawCallFunc looks only in t itself,
    // so it fails and sets result to false.
    EXPECT_TRUE(ScriptEngine::objCall(table, "inherited"));
    bool result = true;
    EXPECT_FALSE(ScriptEngine::rawCallFunc(result, table, "inherited"));
    EXPECT_FALSE(result);
    // Fills all three of own's defaulted parameters; the number, string and bool print as 1, two
    // and true.
    EXPECT_TRUE(ScriptEngine::objCall(table, "own", 1, "two", true));
    EXPECT_EQ(scriptLog(), "inherited;own:1,two,true;");
}

TEST_F(ScriptCallsTest, ReadsAResultAsABoolOfAnyNonZeroNumber)
{
    bool result = false;
    // answer(3) returns 6, which reads as true; answer(0) returns 0, which reads as false.
    EXPECT_TRUE(ScriptEngine::callFunc(result, table, "answer", 3));
    EXPECT_TRUE(result);
    EXPECT_TRUE(ScriptEngine::callFunc(result, table, "answer", 0));
    EXPECT_FALSE(result);
    EXPECT_TRUE(ScriptEngine::rawCallFunc(result, table, "answer", 1));
    EXPECT_TRUE(result);

    // The root table is taken as a handle inside a scope so that its guard pops it again. callFunc
    // then looks up yes and no in it.
    HSQOBJECT root;
    {
        bk::ScriptStackGuard guard(vm());
        sq_pushroottable(vm());
        sq_getstackobj(vm(), -1, &root);
    }
    EXPECT_TRUE(ScriptEngine::callFunc(result, root, "yes"));
    EXPECT_TRUE(result);
    // A string result still counts as a successful call but reads as false.
    EXPECT_TRUE(ScriptEngine::callFunc(result, root, "no"));
    EXPECT_FALSE(result);
    // result is set to true first to show that a failed call overwrites it with false.
    result = true;
    EXPECT_FALSE(ScriptEngine::callFunc(result, table, "fails"));
    EXPECT_FALSE(result);
    EXPECT_TRUE(logHas("error", "function fails call failed"));
}

TEST_F(ScriptCallsTest, EveryCallLeavesTheStackTopAsItFoundIt)
{
    bool result = false;
    // Covers the success, missing-function and throwing paths of each call style. Return values
    // are ignored because only the stack height is compared.
    const std::function<bool()> calls[] = {
        [] { return ScriptEngine::call("greet", "a", 1); },
        [] { return ScriptEngine::call("nothing"); },
        [] { return ScriptEngine::call("rootFails"); },
        [] { return ScriptEngine::rawCall("greet", 1, 2); },
        [] { return ScriptEngine::rawCall("nothing"); },
        [&] { return ScriptEngine::objCall(table, "own"); },
        [&] { return ScriptEngine::objCall(table, "fails"); },
        [&] { return ScriptEngine::objCall(table, "nothing", 3); },
        [&] { return ScriptEngine::callFunc(result, table, "answer", 3); },
        [&] { return ScriptEngine::callFunc(result, table, "fails"); },
        [&] { return ScriptEngine::rawCallFunc(result, table, "inherited"); },
        [&] { return ScriptEngine::getParameterCount(table, "own") > 0; },
        [&] { return ScriptEngine::getParameterCount(table, "nothing") > 0; },
    };
    for (const auto& call : calls)
    {
        const SQInteger top = sq_gettop(vm());
        call();
        EXPECT_EQ(sq_gettop(vm()), top);
    }
}

TEST_F(ScriptCallsTest, CountsParametersWithThis)
{
    // The count includes the implicit this, so answer(n) gives 2 and parameterless inherited gives
    // 1. A missing function gives 0 and a trace line.
    EXPECT_EQ(ScriptEngine::getParameterCount(table, "answer"), 2);
    EXPECT_EQ(ScriptEngine::getParameterCount(table, "inherited"), 1);
    EXPECT_TRUE(logHas("trace", "answer function found with 2 parameters"));
    EXPECT_EQ(ScriptEngine::getParameterCount(table, "nothing"), 0);
    EXPECT_TRUE(logHas("trace", "can't find nothing function"));
}

TEST_F(ScriptCallsTest, CallsAreReentrant)
{
    // a script function that calls back into the engine through a native
    bk::ScriptEngine::registerGlobalFunction(
        [](HSQUIRRELVM v) -> SQInteger {
            sq_pushbool(v, ScriptEngine::call("greet", "inner", 1) ? SQTrue : SQFalse);
            return 1;
        },
        "callGreet");
    ASSERT_TRUE(run("function outer() { ::trail += \"outer;\"; return callGreet() }"));
    bool result = false;
    HSQOBJECT root;
    {
        bk::ScriptStackGuard guard(vm());
        sq_pushroottable(vm());
        sq_getstackobj(vm(), -1, &root);
    }
    EXPECT_TRUE(ScriptEngine::callFunc(result, root, "outer"));
    EXPECT_TRUE(result);
    // The trail order shows outer ran first and greet ran inside the native, and result carries
    // greet's success back through both calls.
    EXPECT_EQ(scriptLog(), "outer;greet:inner1;");
}

} // namespace
} // namespace brelk::testing
