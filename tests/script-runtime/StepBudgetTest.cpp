// The step budget of the embedding interface: calls and backward jumps of every VM of a runtime
// take steps while it is armed; once spent, every further step fails, so runaway scripts end with
// a script error that no try/catch can hold up, and disarmed scripts run as before.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHost.h"

namespace {

struct RunawayCase {
    const char* name;
    const char* source;
};

std::ostream& operator<<(std::ostream& os, const RunawayCase& c)
{
    return os << c.name;
}

class StepBudgetRunaway : public ::testing::TestWithParam<RunawayCase> {};

TEST_P(StepBudgetRunaway, EndsWithTheBudgetError)
{
    bktest::ScriptTestHost host;
    sq_setstepbudget(host.vm(), 5000);
    const bktest::ScriptResult r = host.run(GetParam().source);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, SQ_STEPBUDGET_MESSAGE);
    EXPECT_EQ(sq_gettop(host.vm()), 0);
    EXPECT_EQ(sq_getvmstate(host.vm()), SQ_VMSTATE_IDLE);
}

const RunawayCase kRunaways[] = {
    {"WhileLoop", "while (true) {}"},
    {"ForLoopWithBody", "local n = 0; for (;;) { n += 1; }"},
    {"DoWhile", "local n = 0; do { n++; } while (n >= 0);"},
    {"ForeachOverAGrowingArray", "local a = [1]; foreach (x in a) a.append(x);"},
    {"PlainRecursion", "function f(n) { return f(n + 1) + 1; } f(0);"},
    {"TailRecursion", "function f(n) { return f(n + 1); } f(0);"},
    {"CatchAndRetry", "while (true) { try { while (true) {} } catch (e) { print(e); } }"},
    {"CatchInsideRecursion", "function f() { try { f(); } catch (e) { f(); } } f();"},
    {"LoopInAGenerator", "function g() { local i = 0; while (true) yield i++; } foreach (x in g()) {}"},
    {"LoopInACoroutine", "local t = newthread(function() { while (true) {} }); t.call();"},
    {"LoopInAMetamethod", "local t = {}.setdelegate({ _get = function(k) { while (true) {} } }); t.x;"},
    {"LoopInASortComparator", "[3, 2, 1].sort(function(a, b) { while (true) {} });"},
};

INSTANTIATE_TEST_SUITE_P(StepBudget, StepBudgetRunaway, ::testing::ValuesIn(kRunaways),
                         [](const ::testing::TestParamInfo<RunawayCase>& testInfo) { return testInfo.param.name; });

TEST(StepBudget, ACatchSeesTheErrorButEveryFurtherStepFailsAgain)
{
    bktest::ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    sq_setstepbudget(v, 100);
    // the catch and the straight-line code after it run (they take no step); the next call fails
    const bktest::ScriptResult r = host.run(
        "function count() { return 1; }\n"
        "try { while (true) {} } catch (e) { ::caught <- e; }\n"
        "::after <- true;\n"
        "count();\n"
        "::notReached <- true;");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, SQ_STEPBUDGET_MESSAGE);
    sq_setstepbudget(v, SQ_STEPBUDGET_OFF);
    EXPECT_EQ(host.run("return ::caught + \" \" + (\"after\" in getroottable()) + \" \" + (\"notReached\" in getroottable());").value,
              std::string(SQ_STEPBUDGET_MESSAGE) + " true false");
}

TEST(StepBudget, AScriptWithinItsBudgetRunsAndDisarmingEndsTheLimit)
{
    bktest::ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    const char* const source = "function f(x) { return x + 1; } local s = 0; for (local i = 0; i < 100; i++) s = f(s); print(s);";

    sq_setstepbudget(v, 1000);
    bktest::ScriptResult r = host.run(source);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "100\n");

    sq_setstepbudget(v, 50);
    r = host.run(source);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, SQ_STEPBUDGET_MESSAGE);

    // spent: it stays spent for every VM of the runtime until it is armed anew or disarmed
    r = host.run("function g() {} g();");
    EXPECT_EQ(r.error, SQ_STEPBUDGET_MESSAGE);
    r = host.run("local n = 6; n *= 7; return n;");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "42");

    sq_setstepbudget(v, SQ_STEPBUDGET_OFF);
    r = host.run(source);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "100\n");
    r = host.run("local n = 0; while (n < 200000) n++; print(n);");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "200000\n");
}

TEST(StepBudget, StepsAreCallsAndBackwardJumps)
{
    bktest::ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    ASSERT_TRUE(host.compile("function f() {} f(); f(); f();")); // the three calls of f are the only steps
    const auto callWithBudget = [&](SQInteger steps) {
        sq_setstepbudget(v, steps);
        sq_push(v, -1);
        sq_pushroottable(v);
        const bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse));
        sq_pop(v, 1);
        return ok;
    };
    EXPECT_FALSE(callWithBudget(0));
    EXPECT_FALSE(callWithBudget(2));
    EXPECT_TRUE(callWithBudget(3));
    sq_pop(v, 1);

    ASSERT_TRUE(host.compile("local i = 0; while (i < 10) i++;")); // ten turns back to the test
    EXPECT_FALSE(callWithBudget(9));
    EXPECT_TRUE(callWithBudget(10));
    sq_pop(v, 1);
    sq_setstepbudget(v, SQ_STEPBUDGET_OFF);
}

TEST(StepBudget, CoroutinesShareTheBudgetOfTheirRuntime)
{
    bktest::ScriptTestHost host;
    HSQUIRRELVM v = host.vm();
    HSQUIRRELVM thread = sq_newthread(v, 1024);
    ASSERT_TRUE(host.compile("while (true) {}"));
    sq_move(thread, v, -1);
    sq_pop(v, 1);
    sq_setstepbudget(v, 1000); // armed through the main VM, spent by the thread
    sq_pushroottable(thread);
    EXPECT_TRUE(SQ_FAILED(sq_call(thread, 1, SQFalse, SQFalse)));
    EXPECT_EQ(bktest::ScriptTestHost::lastError(thread), SQ_STEPBUDGET_MESSAGE);
    sq_settop(thread, 0);
    sq_pop(v, 1);
}

} // namespace
