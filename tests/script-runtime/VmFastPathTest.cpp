// The VM's quick routes (slot reads and in-place updates of tables and instances, exact-argument
// calls, register-only arithmetic) must behave exactly like the general ones, including where
// they hand over to them: delegates, weak references, methods, argument mismatches, deep frames.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHost.h"

namespace {

// One row: a script whose statements go through the quick routes, and the exact print output they
// must give.
struct FastPathCase {
    const char* name;
    const char* source;
    const char* output; // what print wrote, one line per call
};

// Shows the row's name in gtest messages.
std::ostream& operator<<(std::ostream& os, const FastPathCase& c)
{
    return os << c.name;
}

class VmFastPathTest : public ::testing::TestWithParam<FastPathCase> {};

// A row passes only if three things hold: the run ends without an uncaught error, print wrote
// exactly output, and the stack top is back to 0. Rows catch their own expected errors with try so
// the run still succeeds.
TEST_P(VmFastPathTest, PrintsWhatTheGeneralRoutePrints)
{
    const FastPathCase& c = GetParam();
    bktest::ScriptTestHost host;
    // Each row gets a fresh host, so globals such as ::gw made by one row are absent in the next.
    bktest::ScriptResult r = host.run(c.source);
    EXPECT_TRUE(r.ok) << r.error;
    // In ValuesLiveAsLongAsTheirReferences and FrameValuesDieOnReturn, a weak reference reads null
    // as soon as the last strong reference goes, for example when b is set to 1 or when f returns.
    // So the expected lines pin down when each object is freed.
    EXPECT_EQ(r.output, c.output);
    // No values may be left on the VM stack by the row's calls and returns, including after caught
    // errors and the deep recursion.
    EXPECT_EQ(sq_gettop(host.vm()), 0);
}

const FastPathCase kCases[] = {
    {"CompoundOnInstanceFields",
     "class C { n = 1; f = 1.5; s = \"a\"; }\n"
     "local c = C(); c.n += 2; print(c.n); c.n -= 5; print(c.n); c.n *= 3; print(c.n);\n"
     "c.f += 1; print(c.f); c.s += 1; print(c.s);",
     "3\n-2\n-6\n2.5\na1\n"},
    {"CompoundOnTableSlots",
     "local t = { a = 1 }; t.a += 4; print(t.a); t.a *= -2; print(t.a);\n"
     "t.a = 9223372036854775807; t.a += 1; print(t.a);\n"
     "local d = { x = 10 }; local e = {}.setdelegate(d); e.x += 1; print(e.x + \" \" + d.x);\n"
     "local arr = [1, 2, 3]; arr[1] += 5; print(arr[1]);",
     "5\n-10\n-9223372036854775808\n11 11\n7\n"},
    {"CompoundFailures",
     "class C { n = 1; function m() { return n; } }\nlocal c = C(); local t = {};\n"
     "try { c.m += 1; } catch (err) { print(err); }\n"
     "try { t.zz += 1; } catch (err) { print(err); }\n"
     "try { c.zz += 1; } catch (err) { print(err); }",
     "arith op + on between 'function' and 'integer'\nthe index 'zz' does not exist\nthe index 'zz' does not exist\n"},
    {"MethodAndSlotCalls",
     "class A { x = 0; function get() { return this.x; } static K = 3; }\n"
     "local a = A(); a.x = 5; print(a.get()); print(a[\"get\"]()); print(A.K); print(A.get == a.get);\n"
     "local tbl = { f = function(k) { return k * 2; } }; print(tbl.f(21)); print(tbl[\"f\"](4));\n"
     "try { tbl.nope(1); } catch (e) { print(e); }\ntry { a.nope(); } catch (e) { print(e); }\n"
     "print(\"abc\".len()); print([3, 1, 2].len());",
     "5\n5\n3\ntrue\n42\n8\nthe index 'nope' does not exist\nthe index 'nope' does not exist\n3\n3\n"},
    {"WeakReferenceSlots",
     "local t = {}; local h = { r = t.weakref() }; print(typeof h.r); print(h.r == t);\n"
     "t = 5; print(h.r == null); print(typeof h[\"r\"]);",
     "table\ntrue\ntrue\nnull\n"},
    {"CallsThatNeedMoreThanAFrame",
     "function f2(a, b = 7) { return a + b; } print(f2(1)); print(f2(1, 2));\n"
     "try { f2(); } catch (e) { print(e); }\ntry { f2(1, 2, 3); } catch (e) { print(e); }\n"
     "function v(a, ...) { return vargv.len(); } print(v(1, 2, 3));\n"
     "local env = { k = 42 }; local fb = function() { return k; }.bindenv(env); print(fb());\n"
     "local gen = function() { yield 1; yield 2; }; foreach (x in gen()) print(x);",
     "8\n3\nwrong number of parameters (1 passed, 3 required)\nwrong number of parameters (4 passed, 3 required)\n2\n42\n1\n2\n"},
    {"DeepAndRunawayRecursion",
     "function deep(n) { return n == 0 ? 0 : 1 + deep(n - 1); } print(deep(5000));\n"
     "function inf(n) { return inf(n + 1) + 1; }\ntry { inf(0); } catch (e) { print(e); }\nprint(deep(10));",
     "5000\nstack overflow\n10\n"},
    {"RegistersChangingKind",
     "local x = {}; for (local i = 0; i < 3; i++) { x = i; } print(x);\n"
     "local y = 1; for (local i = 0; i < 3; i++) { y = y * 1.5; } print(y);\n"
     "local z = 5; z = \"s\"; z = z + 1; print(z); local q = 7; q = q / 2; q = q % 2; print(q);",
     "2\n3.375\ns1\n1\n"},
    {"ValuesLiveAsLongAsTheirReferences",
     "class Box { v = 0; function get() { return this; } function val() { return v; } }\n"
     "function make() { local b = Box(); return b; }\n"
     "function pass(x) { return x; }\n"
     "local w = null;\n"
     "local b = make(); w = b.weakref(); b = pass(b); print(w.ref() == null); b = 1; print(w.ref() == null);\n"
     "local gw = null;\n"
     "function f() { local t = {}; ::gw <- t.weakref(); return 1; }\n"
     "print(f()); print(::gw == null);\n"
     "local t2 = {}; local w2 = t2.weakref(); print(pass(t2) == t2); t2 = null; print(w2.ref() == null);\n"
     "local w3 = null; local r = Box().get(); w3 = r.weakref(); print(r.val()); r = r.val(); print(w3.ref() == null);\n"
     "local tt = { k = Box() }; local w4 = tt.k.weakref(); local m = tt.k.val(); tt.k = 3; print(w4.ref() == null);\n"
     "local s = \"x\"; for (local i = 0; i < 3; i++) s = s + i; print(s);\n",
     "false\nfalse\n1\nfalse\ntrue\nfalse\n0\ntrue\ntrue\nx012\n"},
    {"FrameValuesDieOnReturn",
     "function f() { local t = {}; local w = t.weakref(); return w; }\n"
     "local w = f(); print(w.ref() == null);\n"
     "function g(x) { local y = x; return 0; }\n"
     "local o = {}; local wo = o.weakref(); g(o); o = null; print(wo.ref() == null);\n"
     "function h() { local a = [1]; local b = a; local c = a; return a.weakref(); }\n"
     "print(h().ref() == null);\n",
     "true\ntrue\ntrue\n"},
    {"OuterValuesAcrossCallsAndReturns",
     "function mk() { local x = 1; local f = function() { return x; }; x = 5; return f; }\n"
     "local g = mk(); print(g());\n"
     "local s = 0; for (local i = 0; i < 4; i++) { local f = function() { return i + 1; }; s += f(); } print(s);\n"
     "function counter() { local n = 0; return function() { n++; return n; }; }\n"
     "local c = counter(); c(); c(); print(c());\n"
     "function outer() { local v = 10; function inner(k) { return v + k; } local r = inner(1); v = 20; return r + inner(2); }\n"
     "print(outer());\n",
     "5\n10\n3\n33\n"},
};

// Names each test after its row, for example
// Cases/VmFastPathTest.PrintsWhatTheGeneralRoutePrints/WeakReferenceSlots.
INSTANTIATE_TEST_SUITE_P(Cases, VmFastPathTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
