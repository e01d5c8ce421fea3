// Depth that scripts reach: recursion is bounded by memory (hundreds of thousands of frames), a
// runaway recursion still ends with an error, and data of any depth is freed and collected
// without recursion in native code.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHost.h"

namespace {

struct DeepCase {
    const char* name;
    const char* source;
    const char* value; // what the script returns
};

std::ostream& operator<<(std::ostream& os, const DeepCase& c)
{
    return os << c.name;
}

class VmDeepRecursion : public ::testing::TestWithParam<DeepCase> {};

// Passes only if the VM lets a script hold 200000 frames at once, since each row recurses that far
// before any frame returns.
TEST_P(VmDeepRecursion, GoesTwoHundredThousandFramesDeep)
{
    bktest::ScriptTestHost host;
    const bktest::ScriptResult r = host.run(GetParam().source);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, GetParam().value);
    // A stack top of 0 shows the run left nothing on the VM stack, whether the frames returned or
    // a throw unwound them.
    EXPECT_EQ(sq_gettop(host.vm()), 0);
}

// In all rows but the last, each frame adds 1 on the way back, so 200000 levels give exactly
// 200000. DefaultArguments reaches 0 through the default step of 1. The last row throws at depth
// 200000, and the throw unwinds every frame to the one try, which returns the thrown string.
const DeepCase kRecursions[] = {
    {"PlainFunction", "function down(n) { if (n == 0) return 0; return down(n - 1) + 1; } return down(200000);",
     "200000"},
    {"Method",
     "class C { function down(n) { return n == 0 ? 0 : 1 + down(n - 1); } } return C().down(200000);", "200000"},
    {"DefaultArguments", "function down(n, step = 1) { return n <= 0 ? 0 : 1 + down(n - step); } return down(200000);",
     "200000"},
    {"ThroughALocalClosure",
     "local down; down = function(n) { return n == 0 ? 0 : 1 + down(n - 1); }; return down(200000);", "200000"},
    {"InACoroutine",
     "function down(n) { return n == 0 ? 0 : 1 + down(n - 1); }\n"
     "local t = newthread(function() { return down(200000); }); return t.call();",
     "200000"},
    {"ErrorAtTheBottomCaughtAtTheTop",
     "function down(n) { if (n == 0) throw \"bottom\"; return down(n - 1) + 1; }\n"
     "try { down(200000); } catch (e) { return e; }",
     "bottom"},
};

INSTANTIATE_TEST_SUITE_P(Table, VmDeepRecursion, ::testing::ValuesIn(kRecursions),
                         [](const ::testing::TestParamInfo<DeepCase>& testInfo) { return testInfo.param.name; });

// inf has no base case, so only the VM's limit stops it. The same VM then runs the overflow
// uncaught, then caught, then a plain script, so an overflow must leave the VM usable.
TEST(VmDeepRecursion, RunawayRecursionStillEndsWithAnError)
{
    bktest::ScriptTestHost host;
    bktest::ScriptResult r = host.run("function inf(n) { return inf(n + 1) + 1; } inf(0);");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "stack overflow");
    EXPECT_EQ(host.takeHandledErrors(), "stack overflow\n"); // the error handler ran from the deepest frame
    // Inside a try, the overflow is an ordinary catchable error whose value is the message, and
    // the script returns it as its result.
    r = host.run("function inf(n) { return inf(n + 1) + 1; } try { inf(0); } catch (e) { return e; }");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "stack overflow");
    r = host.run("return 6 * 7;"); // the VM is fit for more
    EXPECT_EQ(r.value, "42");
    EXPECT_EQ(sq_gettop(host.vm()), 0);
}

// ---- data of any depth --------------------------------------------------------------------------

struct ChainCase {
    // build and step are pasted into script text. So build must leave a local named head, and step
    // must be an expression in link that gives null after the last link.
    const char* name;
    const char* build; // leaves a chain a million links long in `head`
    const char* step;  // from one link (`link`) to the next
};

std::ostream& operator<<(std::ostream& os, const ChainCase& c)
{
    return os << c.name;
}

// Each build wraps a starting object 1000000 times, so a chain holds 1000001 links. Each step
// gives null at the innermost object: the empty array has len 0, the empty table has no next, the
// last delegate has none, and the first instance and closure hold or return null.
const ChainCase kChains[] = {
    {"NestedArrays", "local head = []; for (local i = 0; i < 1000000; i++) head = [head];",
     "link.len() ? link[0] : null"},
    {"NestedTables", "local head = {}; for (local i = 0; i < 1000000; i++) head = { next = head };",
     "(\"next\" in link) ? link.next : null"},
    {"DelegateChain",
     "local head = {}; local cur = head;\n"
     "for (local i = 0; i < 1000000; i++) { local d = {}; cur.setdelegate(d); cur = d; }\n"
     "local getdelegate = {}.getdelegate; // link.getdelegate() would search the whole chain first",
     "getdelegate.call(link)"},
    {"Instances",
     "class Link { next = null; constructor(n) { next = n; } }\n"
     "local head = Link(null); for (local i = 0; i < 1000000; i++) head = Link(head);",
     "link.next"},
    {"Closures",
     "local head = function() { return null; };\n"
     "for (local i = 0; i < 1000000; i++) { local inner = head; head = function() { return inner; }; }",
     "link()"},
};

class VmDeepData : public ::testing::TestWithParam<ChainCase> {};

TEST_P(VmDeepData, IsFreedWhenDropped)
{
    bktest::ScriptTestHost host;
    const bktest::ScriptResult r = host.run(std::string(GetParam().build) + "\nhead = null; return \"freed\";");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "freed");
}

// <- puts the chain in the root table, so it outlives the run and is released only when host is
// destroyed at the end of this test.
TEST_P(VmDeepData, IsFreedWithTheVm)
{
    bktest::ScriptTestHost host;
    const bktest::ScriptResult r = host.run(std::string(GetParam().build) + "\n::kept <- head;");
    EXPECT_TRUE(r.ok) << r.error;
} // the host closes the VM with the chain in the root table

TEST_P(VmDeepData, IsMarkedWhileReachable)
{
    bktest::ScriptTestHost host;
    // the collector marks the whole chain: every link is still there afterwards
    const bktest::ScriptResult r =
        host.run(std::string(GetParam().build) + "\ncollectgarbage();\n"
                 "local links = 0; local link = head; while (link != null) { links++; link = " + GetParam().step +
                 "; } return links;");
    EXPECT_TRUE(r.ok) << r.error;
    // The loop builds 1000000 links, plus the object it started from.
    EXPECT_EQ(r.value, "1000001");
}

INSTANTIATE_TEST_SUITE_P(Table, VmDeepData, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<ChainCase>& testInfo) { return testInfo.param.name; });

// head plus 999999 tables make 1000000, and setting cur.next back to head closes them into a ring.
// Once both locals are null, only the ring keeps its members alive, so the value collectgarbage
// returns must count all 1000000.
TEST(VmDeepData, AMillionLongCycleIsCollected)
{
    bktest::ScriptTestHost host;
    const bktest::ScriptResult r = host.run(
        "local head = { next = null }; local cur = head;\n"
        "for (local i = 0; i < 999999; i++) { local n = { next = null }; cur.next = n; cur = n; }\n"
        "cur.next = head; head = null; cur = null;\n"
        "return collectgarbage();");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "1000000");
}

} // namespace
