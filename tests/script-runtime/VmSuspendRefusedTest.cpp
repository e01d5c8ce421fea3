// A native may suspend the VM only when script code called it directly in an activation started
// from outside. Where the VM calls a native on its own behalf (sort comparators, metamethods,
// the call delegates, class constructors, the default delegates that call back), the suspension is
// refused: the call fails with an error that scripts can catch and the VM is not left suspended.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHost.h"

namespace {

struct RefusedCase {
    const char* name;
    const char* expression; // runs `suspend` (the base library's native) by way of the VM
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c)
{
    return os << c.name;
}

const RefusedCase kRefused[] = {
    {"SortComparator", "[3, 1, 2].sort(suspend)"},
    {"Get", "{}.setdelegate({ _get = suspend }).missing"},
    {"Set", "{}.setdelegate({ _set = suspend }).missing = 1"},
    {"NewSlot", "{}.setdelegate({ _newslot = suspend }).missing <- 1"},
    {"DeleteSlot", "delete {}.setdelegate({ _delslot = suspend }).missing"},
    {"Arithmetic", "{}.setdelegate({ _add = suspend }) + 1"},
    {"Negation", "-{}.setdelegate({ _unm = suspend })"},
    {"ToString", "\"text \" + {}.setdelegate({ _tostring = suspend })"},
    {"TypeOf", "typeof {}.setdelegate({ _typeof = suspend })"},
    {"Compare", "{}.setdelegate({ _cmp = suspend }) < {}.setdelegate({ _cmp = suspend })"},
    {"Call", "{}.setdelegate({ _call = suspend })()"},
    {"Cloned", "clone {}.setdelegate({ _cloned = suspend })"},
    {"Nexti", "(function() { local C = class {}; C._nexti <- suspend; foreach (k in C()) {} })()"},
    {"ClassCall", "(function() { local C = class {}; C.constructor <- suspend; return C(); })()"},
    {"Inherited", "(function() { local B = class {}; B._inherited <- suspend; return class extends B {}; })()"},
    {"NewMember", "(function() { local B = class {}; B._newmember <- suspend; return class extends B { x = 1 }; })()"},
    {"DelegateCall", "suspend.call(this)"},
    {"DelegatePcall", "suspend.pcall(this)"},
    {"DelegateAcall", "suspend.acall([this])"},
    {"ArrayMap", "[1].map(suspend)"},
    {"ArrayApply", "[1].apply(suspend)"},
    {"ArrayReduce", "[1, 2].reduce(suspend)"},
    {"ArrayFilter", "[1].filter(suspend)"},
    {"InsideAScriptMetamethod", "{}.setdelegate({ _get = function(k) { return ::suspend(); } }).missing"},
};

class VmSuspendRefused : public ::testing::TestWithParam<RefusedCase> {};

// The error reaches the script's catch; nothing is left suspended, and the VM keeps running.
void expectRefused(bktest::ScriptTestHost& host, HSQUIRRELVM v, const std::string& expression)
{
    const std::string source = "try { local result = (" + expression + "); print(\"not refused\"); }\n"
                               "catch (e) { print(e); }\n"
                               "return \"went on\";";
    ASSERT_TRUE(host.compile(source));
    if (v != host.vm()) { // the closure goes to the thread that runs it
        sq_move(v, host.vm(), -1);
        sq_pop(host.vm(), 1);
    }
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQTrue), SQ_OK) << bktest::ScriptTestHost::lastError(v);
    EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
    EXPECT_EQ(bktest::ScriptTestHost::toString(v, -1), "went on");
    sq_pop(v, 2);
    EXPECT_EQ(host.takeOutput(), "cannot suspend through native calls/metamethods\n");
    EXPECT_EQ(sq_wakeupvm(v, SQFalse, SQFalse, SQFalse, SQFalse), SQ_ERROR);
    EXPECT_EQ(bktest::ScriptTestHost::lastError(v), "cannot resume a vm that is not running any code");
}

TEST_P(VmSuspendRefused, OnTheMainVm)
{
    bktest::ScriptTestHost host;
    expectRefused(host, host.vm(), GetParam().expression);
    EXPECT_EQ(sq_gettop(host.vm()), 0);
}

// Script threads are coroutine VMs: there a direct call may suspend, a call made by the VM may not.
TEST_P(VmSuspendRefused, OnAThread)
{
    bktest::ScriptTestHost host;
    HSQUIRRELVM thread = sq_newthread(host.vm(), 1024);
    expectRefused(host, thread, GetParam().expression);
    EXPECT_EQ(sq_gettop(thread), 0);
    sq_pop(host.vm(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, VmSuspendRefused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& testInfo) { return testInfo.param.name; });

TEST(VmSuspendRefused, ADirectCallFromScriptStillSuspends)
{
    bktest::ScriptTestHost host;
    HSQUIRRELVM thread = sq_newthread(host.vm(), 1024);
    ASSERT_TRUE(host.compile("local got = suspend(\"out\"); print(\"woke with \" + got);"));
    sq_move(thread, host.vm(), -1);
    sq_pop(host.vm(), 1);
    sq_pushroottable(thread);
    ASSERT_EQ(sq_call(thread, 1, SQFalse, SQTrue), SQ_OK);
    ASSERT_EQ(sq_getvmstate(thread), SQ_VMSTATE_SUSPENDED);
    sq_pushinteger(thread, 7);
    ASSERT_EQ(sq_wakeupvm(thread, SQTrue, SQFalse, SQTrue, SQFalse), SQ_OK);
    EXPECT_EQ(host.takeOutput(), "woke with 7\n");
    EXPECT_EQ(sq_getvmstate(thread), SQ_VMSTATE_IDLE);
    sq_settop(thread, 0);
    sq_pop(host.vm(), 1);
}

// A native that returns the suspension code without asking for it (or after a refused request) does
// not suspend anything either.
SQInteger ReturnsSuspendCode(HSQUIRRELVM)
{
    return SQ_SUSPEND_FLAG;
}

TEST(VmSuspendRefused, TheBareSuspensionCodeFromAMetamethodIsAnError)
{
    bktest::ScriptTestHost host;
    host.registerNative("bare", ReturnsSuspendCode);
    const bktest::ScriptResult r =
        host.run("try { local t = {}.setdelegate({ _get = bare }); t.missing; print(\"not refused\"); }\n"
                 "catch (e) { print(e); }");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "cannot suspend through native calls/metamethods\n");
    EXPECT_EQ(sq_getvmstate(host.vm()), SQ_VMSTATE_IDLE);
}

} // namespace
