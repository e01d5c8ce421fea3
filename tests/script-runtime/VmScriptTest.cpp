// Scripts run end to end through the embedding API: each case is a snippet with what it prints
// or the exact error it raises.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHost.h"

namespace {

// One snippet row. Rows that give only three fields keep fails false and expect success.
struct Snippet {
    const char* name;
    const char* source;
    const char* output; // what print wrote, one line per call; or the error text
    // When true, output holds the exact error text the run must end with, instead of printed
    // lines.
    bool fails = false;
};

// Shows the row's name in gtest messages instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Snippet& s)
{
    return os << s.name;
}

class ScriptSnippetTest : public ::testing::TestWithParam<Snippet> {};

// Every table below is instantiated into this one test, each with its own prefix, so a generated
// name reads like Arithmetic/ScriptSnippetTest.PrintsOrFailsExactly/IntegerOps.
TEST_P(ScriptSnippetTest, PrintsOrFailsExactly)
{
    const Snippet& s = GetParam();
    bktest::ScriptTestHost host;
    bktest::ScriptResult r = host.run(s.source);
    if (s.fails) {
        // The failure message shows what the script printed, since the run was expected to stop at
        // an error.
        EXPECT_FALSE(r.ok) << r.output;
        EXPECT_EQ(r.error, s.output);
    }
    else {
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output, s.output);
    }
    // Both branches end with this check, so neither a normal run nor an error may leave values on
    // the VM stack.
    EXPECT_EQ(sq_gettop(host.vm()), 0);
}

// ---- arithmetic and comparison (null and bool are numbers) --------------------------------------

const Snippet kArithmetic[] = {
    {"IntegerOps", "print(7 + 3 * 2 - 1); print(7 / 2); print(-7 / 2); print(7 % 3); print(-7 % 3)", "12\n3\n-3\n1\n-1\n"},
    {"FloatOps", "print(1.5 + 2); print(3 * 0.5); print(7 / 2.0); print(1.5 % 1)", "3.5\n1.5\n3.5\n0.5\n"},
    {"IntegerWraps", "print(9223372036854775807 + 1)", "-9223372036854775808\n"},
    {"DivisionByZero", "print(1 / 0)", "division by zero", true},
    {"ModuloByZero", "print(1 % 0)", "modulo by zero", true},
    {"SmallestIntDivMinusOne", "local m = -9223372036854775807 - 1; print(m / -1)", "integer overflow", true},
    {"SmallestIntModMinusOne", "local m = -9223372036854775807 - 1; print(m % -1); print(7 % -1)", "0\n0\n"},
    {"NegativeDivMinusOne", "print(-2147483648 / -1)", "2147483648\n"},
    {"FloatDivisionByZeroIsInfinite", "local x = 1 / 0.0; print(x > 1e30); local n = 1.5 % 0.0; print(n == n); print(n > 0)", "true\ntrue\ntrue\n"},
    {"NullAndBoolEqualNumbers",
     "print(null == 0); print(null == 0.0); print(null == false); print(false == 0); print(true == 1); print(true == 1.0)",
     "true\ntrue\ntrue\ntrue\ntrue\ntrue\n"},
    {"NullIsNotTrueOrEmptyString", "print(null == true); print(null == \"\")", "false\nfalse\n"},
    {"FloatEqualityAcrossTypes", "print(16777217 == 16777216.0); print(16777217 == 16777216)", "true\nfalse\n"},
    {"SignedZeroIsTwoValues", "print(0.0 == -0.0); print(!(-0.0))", "false\ntrue\n"},
    {"OrderingWithNullAndBool",
     "print(null < 1); print(true > 0.5); print(2 > true); print(-1 < null); print(null <=> 0)",
     "true\ntrue\ntrue\ntrue\n0\n"},
    {"FloatOrdering",
     "local n = 0.0 / 0.0; print(n > 1.0); print(n < 1.0); print(n <=> n); print(2.5 < 3.5); print(-0.0 <=> 0.0); "
     "print(3 >= 3); print(-4 <= -5)",
     "true\nfalse\n0\ntrue\n1\ntrue\nfalse\n"},
    {"NullBelowStrings", "print(null < \"a\"); print(\"a\" > null)", "true\ntrue\n"},
    {"CompareStringWithInteger", "print(\"a\" < 1)", "comparison between 'a' and '1'", true},
    {"ThreeWay", "print(1 <=> 2); print(2 <=> 1); print(\"b\" <=> \"a\"); print(2.5 <=> 2.5)", "-1\n1\n1\n0\n"},
    {"NullPlusOneFails", "print(null + 1)", "arith op + on between 'null' and 'integer'", true},
    {"StringMinusFails", "print(\"x\" - 1)", "arith op - on between 'string' and 'integer'", true},
    {"BitNotOfBoolFails", "print(~true)", "attempt to perform a bitwise op on a bool", true},
    {"BitNotOfNullFails", "local n = null; print(~n)", "attempt to perform a bitwise op on a null", true},
    {"BitwiseOps",
     "print(6 & 3); print(6 | 3); print(6 ^ 3); print(1 << 4); print(-16 >> 2); print(-16 >>> 60); print(~5)",
     "2\n7\n5\n16\n-4\n15\n-6\n"},
    {"BitwiseOnNullFails", "print(null & 1)", "bitwise op between 'null' and 'integer'", true},
    {"NegateTable", "print(-{})", "attempt to negate a table", true},
    {"Truth", "print(!null); print(!0); print(!0.0); print(!\"\"); print(![]); print(!1)", "true\ntrue\ntrue\nfalse\nfalse\nfalse\n"},
    {"TypeOf",
     "print(typeof null); print(typeof true); print(typeof 1); print(typeof 1.0); print(typeof \"s\"); print(typeof {}); "
     "print(typeof []); print(typeof print); print(typeof function(){}); class C {} print(typeof C); print(typeof C())",
     "null\nbool\ninteger\nfloat\nstring\ntable\narray\nfunction\nfunction\nclass\ninstance\n"},
    {"IncrementAndCompound",
     "local a = 5; a += 2; a -= 1; a *= 3; a /= 2; a %= 5; print(a); local b = a++; print(b + \" \" + a); print(++a)",
     "4\n4 5\n6\n"},
    {"IncrementString", "local t = {s = \"a\"}; t.s++; print(t.s); local l = \"x\"; l++; print(l)", "a1\nx1\n"},
    {"AndOrShortCircuit", "print(null || \"d\"); print(0 && boom()); print(1 && 2)", "d\n0\n2\n"},
};
// Integer / truncates toward zero and % takes the dividend's sign, so -7 / 2 is -3 and -7 % 3 is
// -1. The smallest integer divided by -1 raises integer overflow, while % -1 gives 0. 16777217 ==
// 16777216.0 is true because the integer is compared as a float, where 2^24 + 1 rounds to 2^24.
// -16 >>> 60 shifts in zeros and keeps the top four bits, 15. IncrementAndCompound: 5 + 2 - 1 = 6,
// then * 3 = 18, / 2 = 9, % 5 = 4.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ScriptSnippetTest, ::testing::ValuesIn(kArithmetic),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- strings ------------------------------------------------------------------------------------

const Snippet kStrings[] = {
    {"Concatenation", "print(\"x\" + 1.5); print(1 + \"x\"); print(\"b\" + true); print(\"\" + 2.25)", "x1.5\n1x\nbtrue\n2.25\n"},
    {"Indexing", "local s = \"abc\"; print(s[0]); print(s[-1]); print(s[null]); print(s[true])", "97\n99\n97\n98\n"},
    {"IndexOutOfRange", "print(\"abc\"[3])", "the index '3' does not exist", true},
    {"HighBytesAreNegative", "print(\"\\xE9\"[0])", "-23\n"},
    {"Iteration", "foreach (i, c in \"hi\") print(i + \":\" + c)", "0:104\n1:105\n"},
    {"Ordering", "print(\"abc\" < \"abd\"); print(\"b\" > \"abc\"); print(\"a\" == \"a\")", "true\ntrue\ntrue\n"},
    {"StringsAreNotCallable", "\"s\"()", "attempt to call 'string'", true},
};
// Indexing a string gives a byte as an integer: s[-1] counts from the end to 'c', which is 99, and
// null and true index as 0 and 1. The byte 0xE9, 233, comes back as 233 - 256 = -23. foreach over
// "hi" gives each index with its byte code, 104 and 105. Concatenation turns the non-string side
// into text on either side of +.
INSTANTIATE_TEST_SUITE_P(Strings, ScriptSnippetTest, ::testing::ValuesIn(kStrings),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- tables and arrays --------------------------------------------------------------------------

const Snippet kTables[] = {
    {"NewSlotAndRead", "local t = {a = 1}; t.b <- 2; t[3] <- \"three\"; print(t.a + t.b); print(t[3])", "3\nthree\n"},
    {"AssignToMissingKeyFails", "local t = {}; t.x = 1", "the index 'x' does not exist", true},
    {"ReadMissingKeyFails", "local t = {}; print(t.nope)", "the index 'nope' does not exist", true},
    {"FloatKeyPrinted", "local t = {}; print(t[2.5])", "the index '2.5' does not exist", true},
    {"TableKeyPrintedByType", "local t = {}; print(t[{}])", "the index 'table' does not exist", true},
    {"LongKeyCutTo50",
     "local t = {}; print(t[\"01234567890123456789012345678901234567890123456789XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\"])",
     "the index '01234567890123456789012345678901234567890123456789' does not exist", true},
    {"DeleteSlot", "local t = {a = 1, b = 2}; local v = delete t.a; print(v); print(\"a\" in t); print(\"b\" in t)", "1\nfalse\ntrue\n"},
    {"DeleteMissingFails", "local t = {}; delete t.x", "the index 'x' does not exist", true},
    {"NullKeyFails", "local t = {}; t[null] <- 1", "null cannot be used as index", true},
    {"KeysAreTyped", "local t = {}; t[1] <- \"i\"; t[1.0] <- \"f\"; t[true] <- \"b\"; print(t[1] + t[1.0] + t[true])", "ifb\n"},
    {"ArrayIndexing", "local a = [10, 20, 30]; print(a[null]); print(a[false]); print(a[true]); print(a[2.9])", "10\n10\n20\n30\n"},
    {"ArrayOutOfRange", "local a = [1]; print(a[1])", "the index '1' does not exist", true},
    {"ArraySetWithStringKey", "local a = [1]; a[\"x\"] = 2", "indexing array with string", true},
    {"ArrayForeach", "local s = 0; foreach (i, v in [1, 2, 3]) s += i * v; print(s)", "8\n"},
    {"ForeachSeesAppendedElements",
     "local a = [1, 2]; foreach (i, v in a) { if (i < 3) a.append(v * 10); print(v) }", "1\n2\n10\n20\n100\n"},
    {"ForeachOverDeadGenerator", "function g() { yield 1 } local it = g(); resume it; resume it; foreach (v in it) print(v); print(\"none\")",
     "none\n"},
    {"EmptyArrayForeach", "foreach (v in []) print(v); print(\"done\")", "done\n"},
    {"TableForeachVisitsAll", "local t = {a = 1, b = 2, c = 3}; local s = 0; foreach (k, v in t) s += v; print(s)", "6\n"},
    {"CloneTableAndArray",
     "local t = {a = 1}; local c = clone t; c.a = 2; print(t.a); local a = [1]; local b = clone a; b[0] = 5; print(a[0])",
     "1\n1\n"},
    {"CloneIntegerFails", "local x = clone 1", "cloning a integer", true},
    {"InIsRaw", "local t = {}; print(\"x\" in t); t.x <- null; print(\"x\" in t)", "false\ntrue\n"},
    {"IterateIntegerFails", "foreach (v in 5) print(v)", "cannot iterate integer", true},
    {"SetOnIntegerFails", "local i = 5; i.x = 1", "trying to set 'integer'", true},
    {"NewSlotOnArrayFails", "local a = []; a.x <- 1", "indexing array with string", true},
    {"ArrayLiteralKinds", "local a = [1, 2.5, true, \"s\", null]; foreach (v in a) print(typeof v)", "integer\nfloat\nbool\nstring\nnull\n"},
};
// = writes only existing keys, and <- creates them. Error messages name a key by its value, name a
// table key by its type, and cut a long string key to its first 50 characters. Keys 1, 1.0 and
// true are three slots. Arrays index null and false as 0, true as 1, and 2.9 as 2. ArrayForeach
// sums 0*1 + 1*2 + 2*3 = 8. ForeachSeesAppendedElements appends 10, 20 and 100 at indexes 0 to 2,
// then prints 1, 2, 10, 20, 100 as the array grows.
INSTANTIATE_TEST_SUITE_P(Tables, ScriptSnippetTest, ::testing::ValuesIn(kTables),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- globals and the root table -----------------------------------------------------------------

const Snippet kGlobals[] = {
    {"GlobalSlot", "g <- 5; function f() { return g * 2 } print(f())", "10\n"},
    {"AssignExistingGlobalFromFunction", "g <- 1; function f() { g = 7 } f(); print(g)", "7\n"},
    {"AssignMissingGlobalFails", "function f() { nope = 7 } f()", "the index 'nope' does not exist", true},
    {"ReadMissingGlobalFails", "print(nowhere)", "the index 'nowhere' does not exist", true},
    {"CallNonFunction", "local x = 3; x()", "attempt to call 'integer'", true},
    {"ThisInTableMethodFallsBackToRoot",
     "g <- \"root\"; local t = { function f() { return g } }; print(t.f())", "root\n"},
};
// Inside a function, a name read or assigned with = is looked up in the root table, and = fails
// for a name never made with <-. In ThisInTableMethodFallsBackToRoot, g is not a slot of t, so the
// read reaches the root table's value, root.
INSTANTIATE_TEST_SUITE_P(Globals, ScriptSnippetTest, ::testing::ValuesIn(kGlobals),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- functions, closures and outer variables ----------------------------------------------------

const Snippet kClosures[] = {
    {"Recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } print(fib(20))", "6765\n"},
    {"DefaultParameters", "function f(a, b = 10) { return a + b } print(f(1)); print(f(1, 2))", "11\n3\n"},
    {"TooFewArguments", "function f(a, b = 10) { return a } f()", "wrong number of parameters (1 passed, 3 required)", true},
    {"TooManyArguments", "function f(a) { return a } f(1, 2)", "wrong number of parameters (3 passed, 2 required)", true},
    {"VarArgs",
     "function f(a, ...) { print(vargv.len()); foreach (v in vargv) print(v) } f(1); f(1, 2, 3)",
     "0\n2\n2\n3\n"},
    {"VarArgsNeedFixedOnes", "function f(a, b, ...) { } f(1)", "wrong number of parameters (2 passed, at least 3 required)", true},
    {"SharedOuter",
     "function make() { local n = 0; return [function() { n++; return n }, function() { return n }] } "
     "local p = make(); p[0](); p[0](); print(p[1]())",
     "2\n"},
    {"ClosedOuterSurvivesFrame",
     "function counter() { local c = 0; return function() { return ++c } } local a = counter(); local b = counter(); "
     "a(); a(); print(a()); print(b())",
     "3\n1\n"},
    {"OuterOfOuter",
     "function f() { local x = 1; return function() { return function() { x += 10; return x } } } print(f()()())",
     "11\n"},
    {"LoopCapturesEachIteration",
     "local fs = []; for (local i = 0; i < 3; i++) { local j = i; fs.append(function() { return j }) } "
     "foreach (f in fs) print(f())",
     "0\n1\n2\n"},
    {"TailCallDeep", "function loop(n) { if (n == 0) return \"end\"; return loop(n - 1) } print(loop(100000))", "end\n"},
    {"NamedFunctionInTable", "local t = { x = 3, function get() { return this.x } }; print(t.get())", "3\n"},
    {"ScriptKeyword", "script f() { return 4 } print(f())", "4\n"},
};
// Parameter counts in the messages include the implicit this. f(a, b = 10) has 2 declared
// parameters plus this, so f() reports 1 passed and 3 required, and f(a) called with two arguments
// reports 3 passed and 2 required. vargv holds only the arguments past the fixed ones, so f(1, 2,
// 3) prints 2, then 2 and 3. SharedOuter: both closures see the same n, so two increments read 2.
// OuterOfOuter gives 1 + 10 = 11.
INSTANTIATE_TEST_SUITE_P(Closures, ScriptSnippetTest, ::testing::ValuesIn(kClosures),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- classes and metamethods --------------------------------------------------------------------

const Snippet kClasses[] = {
    {"ConstructorAndFields", "class P { x = 0; y = 0; constructor(a, b) { x = a; y = b } } local p = P(3, 4); print(p.x * p.y)", "12\n"},
    {"Inheritance",
     "class A { v = 1; function get() { return v } } class B extends A { function get() { return base.get() + 10 } } "
     "print(B().get()); print(B() instanceof A); print(A() instanceof B)",
     "11\ntrue\nfalse\n"},
    {"InstanceOfNonClass", "local x = 1 instanceof 2", "cannot apply instanceof between a integer and a integer", true},
    {"InheritFromTable", "local t = {}; class C extends t {}", "trying to inherit from a table", true},
    {"StaticMember", "class C { static k = 5 } print(C.k); print(C().k)", "5\n5\n"},
    {"AddFieldAfterInstantiation",
     "class C {} local c = C(); C.x <- 1", "trying to modify a class that has already been instantiated", true},
    {"AddMethodAfterInstantiation", "class C {} local c = C(); C.f <- function() { return 9 }; print(c.f())", "9\n"},
    {"InstanceNewSlotFails", "class C {} local c = C(); c.x <- 1", "class instances do not support the new slot operator", true},
    {"InstanceSetMissingFails", "class C {} local c = C(); c.x = 1", "the index 'x' does not exist", true},
    {"ArithMetamethods",
     "class V { x = 0; constructor(a) { x = a } function _add(o) { return V(x + o.x) } function _sub(o) { return V(x - o.x) } "
     "function _mul(o) { return V(x * o) } function _div(o) { return V(x / o) } function _modulo(o) { return V(x % o) } "
     "function _unm() { return V(-x) } } "
     "print((V(5) + V(2)).x); print((V(5) - V(2)).x); print((V(5) * 3).x); print((V(9) / 3).x); print((V(9) % 4).x); print((-V(4)).x)",
     "7\n3\n15\n3\n1\n-4\n"},
    {"CompareMetamethod",
     "class N { n = 0; constructor(a) { n = a } function _cmp(o) { return n <=> o.n } } "
     "print(N(1) < N(2)); print(N(3) >= N(2)); print(N(2) <=> N(2))",
     "true\ntrue\n0\n"},
    {"CompareMetamethodMustReturnInteger",
     "class N { function _cmp(o) { return \"x\" } } print(N() < N())", "_cmp must return an integer", true},
    {"ToStringAndTypeOf",
     "class T { function _tostring() { return \"T!\" } function _typeof() { return \"tee\" } } print(T()); print(typeof T())",
     "T!\ntee\n"},
    {"GetAndSet",
     "class D { store = null; constructor() { store = {} } function _get(k) { if (k == \"magic\") return 42; throw null } "
     "function _set(k, v) { store[k] <- v } } local d = D(); print(d.magic); d.other = 5; print(d.store.other)",
     "42\n5\n"},
    {"GetThrowingNullIsNotFound",
     "class D { function _get(k) { throw null } } print(D().missing)", "the index 'missing' does not exist", true},
    {"GetThrowingErrorPropagates", "class D { function _get(k) { throw \"bad get\" } } print(D().missing)", "bad get", true},
    {"CallMetamethod", "class F { function _call(self, a, b) { return a * b } } local f = F(); print(f(6, 7))", "42\n"},
    {"NextiIteration",
     "class R { function _nexti(i) { if (typeof i == \"null\") return 0; if (i < 2) return i + 1; return null } "
     "function _get(i) { return i * 10 } } "
     "foreach (k, v in R()) print(k + \"=\" + v)",
     "0=0\n1=10\n2=20\n"},
    {"IterateInstanceWithoutNexti", "class C {} foreach (v in C()) print(v)", "_nexti failed", true},
    {"ClonedMetamethod",
     "class C { n = 1; function _cloned(src) { n = src.n + 1 } } local a = C(); local b = clone a; print(b.n)", "2\n"},
    {"InheritedMetamethod",
     "class A { function _inherited(attrs) { print(\"inherited\") } } class B extends A {} print(\"done\")",
     "inherited\ndone\n"},
    {"ClassIteration", "class C { a = 1; function f() {} } local n = 0; foreach (k, v in C) n++; print(n)", "2\n"},
    {"ConstructorlessCallWithArgs", "class C {} local c = C(); print(typeof c)", "instance\n"},
};
// A class takes no new field once an instance exists, but that existing instance sees a new
// method, which prints 9. A _get that throws null counts as a missing key and gives the normal
// message, while any other thrown value becomes the error. NextiIteration calls _nexti first with
// null, which returns 0; it then returns 1 and 2, and null ends the loop. Each value comes from
// _get as i * 10. _cloned runs on the copy with the source, so b.n is 1 + 1 = 2. ClassIteration
// counts the field a and the method f.
INSTANTIATE_TEST_SUITE_P(Classes, ScriptSnippetTest, ::testing::ValuesIn(kClasses),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- generators ---------------------------------------------------------------------------------

const Snippet kGenerators[] = {
    {"ResumeAndForeach",
     "function g() { yield 1; yield 2; return 3 } local it = g(); print(resume it); print(resume it); print(resume it); "
     "foreach (v in g()) print(\"v\" + v)",
     "1\n2\n3\nv1\nv2\n"},
    {"ForeachKeysCount", "function g() { yield \"a\"; yield \"b\" } foreach (i, v in g()) print(i + v)", "0a\n1b\n"},
    {"GeneratorMadeWhileTheFrameStackGrows",
     "function g() { yield 1 }\nfunction b() { local r = g.call(this); local s = resume r; return typeof r + s }\n"
     "function a() { local r = b(); return r }\nprint(a())\n",
     "generator1\n"},
    {"ResumeDeadGenerator", "function g() { yield 1 } local it = g(); resume it; resume it; resume it",
     "resuming dead generator", true},
    {"ResumeNonGenerator", "resume 5", "trying to resume a 'integer',only genenerator can be resumed", true},
    {"GeneratorKeepsLocals",
     "function g(n) { local acc = 0; for (local i = 0; i < n; i++) { acc += i; yield acc } } foreach (v in g(4)) print(v)",
     "0\n1\n3\n6\n"},
    {"YieldOutsideGenerator", "function f() { return 1 } local x = f(); print(x)", "1\n"},
    {"TryInsideGenerator",
     "function g() { try { yield 1; throw \"e\" } catch (e) { yield \"caught \" + e } } foreach (v in g()) print(v)",
     "1\ncaught e\n"},
    {"ErrorKillsGenerator",
     "function g() { yield 1; throw \"oops\" } local it = g(); resume it; try { resume it } catch (e) { print(e) } "
     "try { resume it } catch (e) { print(e) }",
     "oops\nresuming dead generator\n"},
};
// A generator's return value comes back from resume, so the third resume prints 3. foreach stops
// at the return, though, and prints only v1 and v2. In ResumeDeadGenerator the first resume gets
// the yield and the second runs to the end, so the third meets a dead generator.
// GeneratorKeepsLocals prints the running sums 0, 0+1, 1+2 and 3+3. In ErrorKillsGenerator, once a
// throw leaves the generator, the next resume fails as dead.
INSTANTIATE_TEST_SUITE_P(Generators, ScriptSnippetTest, ::testing::ValuesIn(kGenerators),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- errors and traps ---------------------------------------------------------------------------

const Snippet kTraps[] = {
    {"CatchString", "try { throw \"boom\" } catch (e) { print(\"caught \" + e) }", "caught boom\n"},
    {"CatchAnyValue", "try { throw 5 } catch (e) { print(e + 1) }", "6\n"},
    {"CatchRuntimeError", "try { local t = {}; t.x } catch (e) { print(e) }", "the index 'x' does not exist\n"},
    {"InnermostTrapWins",
     "function inner() { try { throw \"in\" } catch (e) { print(\"inner \" + e); throw \"again\" } } "
     "try { inner() } catch (e) { print(\"outer \" + e) }",
     "inner in\nouter again\n"},
    {"ErrorThroughCalls",
     "function a() { throw \"deep\" } function b() { a() } try { b() } catch (e) { print(e) } print(\"after\")",
     "deep\nafter\n"},
    {"UncaughtThrowOfInteger", "throw 5", "5", true},
    {"RethrowFromCatch", "try { throw \"x\" } catch (e) { throw e + \"y\" }", "xy", true},
    {"TrapInLoopReentered",
     "local n = 0; for (local i = 0; i < 3; i++) { try { if (i != 1) throw i } catch (e) { n += 10 } } print(n)",
     "20\n"},
    {"ErrorInsideNativeCall", "local a = []; try { a.remove(5) } catch (e) { print(\"native failed\") }",
     "native failed\n"},
    // closures made in a try keep their own variables once the handler reuses the try's registers
    {"ClosureFromTryDoesNotWriteHandlerArray",
     "local f, g; try { local d = 0; local x = 0; f = function() { x = 5; }; g = function() { return x }; throw \"e\"; } "
     "catch (e) { local arr = [f(), 1]; print(arr.len()); print(typeof arr[0]); print(arr[1]); print(g()) }",
     "2\nnull\n1\n5\n"},
    {"ClosureFromTryDoesNotWriteCatchVariable",
     "local f, g; try { local x = 1; f = function(v) { x = v }; g = function() { return x }; throw \"e\" } "
     "catch (e) { f(7); print(e); print(g()) }",
     "e\n7\n"},
    {"ClosureFromTryAfterErrorInCallee",
     "function boom() { throw \"b\" } local f; try { local x = 0; f = function() { x = 5; return x }; boom() } "
     "catch (e) { local arr = [f(), 1]; print(arr[0] + \" \" + arr[1] + \" \" + e) }",
     "5 1 b\n"},
    {"ClosuresFromNestedTries",
     "local f; try { try { local x = 1; f = function() { x++; return x }; throw \"in\" } "
     "catch (e) { local a = [f(), f()]; print(a[0] + \",\" + a[1]); throw \"out\" } } "
     "catch (e2) { local b = [e2, f()]; print(b[0] + b[1]) }",
     "2,3\nout4\n"},
    {"ClosuresFromTryInLoopEachKeepTheirValue",
     "local fs = []; for (local i = 0; i < 3; i++) { try { local v = i * 10; fs.append(function() { return v }); throw i } "
     "catch (e) { local tmp = [e, e] } } foreach (f in fs) print(f())",
     "0\n10\n20\n"},
    {"ClosureFromTryInGenerator",
     "function gen() { local f; try { local d = 0; local x = 1; f = function() { x = 9 }; throw \"e\" } "
     "catch (e) { local a = [f(), 2]; yield a[1]; yield typeof a[0] } } foreach (v in gen()) print(v)",
     "2\nnull\n"},
};
// TrapInLoopReentered throws at i = 0 and i = 2, so n is 20. The ClosureFromTry rows capture
// locals declared in a try, then call those closures in the catch block while it builds new
// locals. The expected lines show each closure touches only its own captured variable: f() returns
// nothing, so arr[0] is null and arr stays two long, and g() reads 5. In ClosuresFromNestedTries,
// x goes from 1 to 2 and 3 in the inner catch and to 4 in the outer one.
INSTANTIATE_TEST_SUITE_P(Traps, ScriptSnippetTest, ::testing::ValuesIn(kTraps),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- table delegates ----------------------------------------------------------------------------

const Snippet kDelegates[] = {
    {"LookupThroughDelegate", "local d = {x = 1}; local t = {}.setdelegate(d); print(t.x); print(\"x\" in t); print(t.rawin(\"x\"))",
     "1\nfalse\nfalse\n"},
    {"StoreGoesToDelegateSlot", "local d = {x = 1}; local t = {}.setdelegate(d); t.x = 5; print(d.x); print(t.rawin(\"x\"))",
     "5\nfalse\n"},
    {"GetMetamethod",
     "local t = {}.setdelegate({ function _get(k) { if (k == \"magic\") return 7; throw null } }); print(t.magic); "
     "try { t.other } catch (e) { print(e) }",
     "7\nthe index 'other' does not exist\n"},
    {"SetMetamethod",
     "local log = []; local t = {}.setdelegate({ function _set(k, v) { log.append(k + v) } }); t.a = 1; print(log[0])",
     "a1\n"},
    {"NewSlotMetamethodOnlyForAbsentKeys",
     "local t = {x = 0}.setdelegate({ function _newslot(k, v) { ::print(\"newslot \" + k) } }); t.y <- 1; t.x <- 2; "
     "print(t.x); print(t.rawin(\"y\"))",
     "newslot y\n2\nfalse\n"},
    {"DelSlotMetamethod",
     "local t = {}.setdelegate({ function _delslot(k) { return \"removed \" + k } }); print(delete t.q)", "removed q\n"},
    {"CallMetamethodOnTable",
     "local t = {}.setdelegate({ function _call(self, a) { return a + 1 } }); print(t(41))", "42\n"},
    {"ArithAndCompareOnTables",
     "local d = { function _add(o) { return \"added\" } function _cmp(o) { return 1 } function _unm() { return \"neg\" } }; "
     "local a = {}.setdelegate(d), b = {}.setdelegate(d); print(a + b); print(a > b); print(-a)",
     "added\ntrue\nneg\n"},
    {"ToStringAndTypeOfOnTables",
     "local t = {}.setdelegate({ function _tostring() { return \"tbl\" } function _typeof() { return \"mytype\" } }); "
     "print(t); print(typeof t)",
     "tbl\nmytype\n"},
    {"ClonedOnTable",
     "local t = {n = 1}.setdelegate({ function _cloned(src) { n = src.n * 10 } }); local c = clone t; print(c.n); print(t.n)",
     "10\n1\n"},
    {"DelegateChain",
     "local root = {hello = \"hi\"}; local mid = {}.setdelegate(root); local top = {}.setdelegate(mid); print(top.hello)",
     "hi\n"},
    {"DefaultDelegate", "print({a = 1, b = 2}.len()); print([1, 2, 3].len()); print(\"abcd\".len()); local f = 3.7; print(f.tointeger())",
     "2\n3\n4\n3\n"},
    {"RawGetSkipsDelegate",
     "local t = {}.setdelegate({x = 1}); print(t.rawget(\"x\"))", "the index doesn't exist", true},
};
// Reads go through the delegate chain, while in and rawin look only at the table's own slots.
// Writing with = to a key that only the delegate has updates the delegate's slot, so d.x becomes
// 5. _newslot runs only for absent keys: t.y <- 1 calls it and stores nothing, while t.x <- 2
// writes x directly. _cloned runs on the copy, so c.n is 1 * 10 while t.n stays 1. rawget ignores
// the delegate and fails for x.
INSTANTIATE_TEST_SUITE_P(Delegates, ScriptSnippetTest, ::testing::ValuesIn(kDelegates),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- coroutines ---------------------------------------------------------------------------------

const Snippet kCoroutines[] = {
    {"CallSuspendWakeup",
     "local co = newthread(function(a) { local b = suspend(a * 2); print(\"got \" + b); return \"end\" }); "
     "print(co.getstatus()); print(co.call(5)); print(co.getstatus()); print(co.wakeup(7)); print(co.getstatus())",
     "idle\n10\nsuspended\ngot 7\nend\nidle\n"},
    {"SuspendWithoutValueHandsThis",
     "local co = newthread(function() { suspend(); return 1 }); print(typeof co.call())", "table\n"},
    {"WakeupIdleThreadFails", "local co = newthread(function() {}); co.wakeup()", "cannot wakeup a idle thread", true},
    {"SuspendFromMainVmCallFails",
     "local co = newthread(function() { return [1].map(function(x) { return suspend(x) }) }); co.call()",
     "cannot suspend through native calls/metamethods", true},
    {"SuspendedCoroutineInACycleIsCollected",
     "function make() { local t = {}; t.co <- newthread(function() { local keep = t; suspend(1) }); t.co.call() } "
     "make(); print(collectgarbage() > 0); print(collectgarbage())",
     "true\n0\n"},
    {"StackCannotGrowInsideAMetamethod",
     "::deep <- function(n) { local a, b, c, d, e, f, g, h; return n == 0 ? 0 : 1 + ::deep(n - 1) } "
     "local t = {}.setdelegate({ _get = function(k) { return ::deep(300) } }); ::print(t.x)",
     "stack overflow, cannot resize stack while in a metamethod", true},
    {"CollectorCountsEveryObjectOfACycle",
     "local a = {}, b = {}; a.b <- b; b.a <- a; a = null; b = null; print(collectgarbage()); print(collectgarbage())",
     "2\n0\n"},
    {"ErrorInsideCoroutine",
     "local co = newthread(function() { throw \"inside\" }); try { co.call() } catch (e) { print(\"caught \" + e) }",
     "caught inside\n"},
    {"WakeupThrowIsCatchable",
     "local co = newthread(function() { try { suspend(1) } catch (e) { return \"handled \" + e } }); co.call(); "
     "print(co.wakeupthrow(\"boom\"))",
     "handled boom\n"},
    {"GeneratorInsideCoroutine",
     "function g() { yield 1; suspend(\"mid\"); yield 2 } "
     "local co = newthread(function() { local s = 0; foreach (v in g()) s += v; return s }); print(co.call()); "
     "print(co.wakeup())",
     "mid\n3\n"},
};
// call(5) runs until suspend(10) and returns 10. wakeup(7) makes that suspend return 7 and gives
// back the function's final end. Suspending from inside the native map is refused. In
// SuspendedCoroutineInACycleIsCollected, the table holds the thread and the thread's suspended
// frame holds the table, so the first collection frees something and the second finds 0. In
// GeneratorInsideCoroutine, suspend inside the generator hands mid to call, and wakeup lets
// foreach finish with 1 + 2 = 3.
INSTANTIATE_TEST_SUITE_P(Coroutines, ScriptSnippetTest, ::testing::ValuesIn(kCoroutines),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- call-stack information ---------------------------------------------------------------------

const Snippet kStackInfo[] = {
    {"GetStackInfos",
     "function probe(x) {\n  local y = x + 1\n  local info = getstackinfos(1)\n  print(info.func + \" \" + info.src + \" \" + info.line)\n"
     "  print(info.locals.x + \" \" + info.locals.y)\n}\nprobe(4)\n",
     "probe test 3\n4 5\n"},
    {"NativeLevel", "local i = getstackinfos(0); print(i.src + \" \" + i.line)", "NATIVE -1\n"},
    {"BeyondTheStack", "print(typeof getstackinfos(50))", "null\n"},
};
INSTANTIATE_TEST_SUITE_P(StackInfo, ScriptSnippetTest, ::testing::ValuesIn(kStackInfo),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- sizes beyond memory ------------------------------------------------------------------------

// A count whose byte size does not fit in 64 bits is an allocation failure, which ends the process
// with a message; it must never wrap into a small block that is then written past its end.
TEST(ScriptSizeLimits, ElementCountsBeyondMemoryEndTheProcess)
{
    // 0x1000000000000001 is 2^60 + 1 elements. At 16 or more bytes each, the byte count passes
    // 2^64, so a wrapped product would be a tiny block.
    for (const char* source : {"array(0x1000000000000001)", "local a = []; a.resize(0x1000000000000001)"}) {
        // EXPECT_DEATH runs the block in a child process and matches its stderr against the
        // pattern, so each source gets its own host that must die with out of memory.
        EXPECT_DEATH(
            {
                bktest::ScriptTestHost host;
                host.run(source);
            },
            "out of memory")
            << source;
    }
    // A size that fits but cannot be had: the allocator's failure ends the process (under the address
    // sanitizer, its own report does) instead of a write through a null block.
    EXPECT_DEATH(
        {
            bktest::ScriptTestHost host;
            host.run("array(0x0800000000000000, 1)");
        },
        "out of memory|allocation-size-too-big");
}

// ---- the error handler --------------------------------------------------------------------------

TEST(ScriptErrorHandler, SeesUncaughtErrorsOnceAndCaughtOnesNot)
{
    bktest::ScriptTestHost host;
    bktest::ScriptResult caught = host.run("try { throw \"inside\" } catch (e) {}");
    EXPECT_TRUE(caught.ok);
    EXPECT_EQ(host.takeHandledErrors(), "");

    // Nothing catches the throw inside f, so the run fails with the thrown string and the handler
    // records it once.
    bktest::ScriptResult uncaught = host.run("function f() { throw \"outside\" } f()");
    EXPECT_FALSE(uncaught.ok);
    EXPECT_EQ(uncaught.error, "outside");
    EXPECT_EQ(host.takeHandledErrors(), "outside\n");
}

TEST(ScriptErrorHandler, PrintAndErrorGoToTheirOwnFunctions)
{
    bktest::ScriptTestHost host;
    // error() writes to errorOutput and does not stop the script, so print(1) still runs after it.
    bktest::ScriptResult r = host.run("print(\"out\"); error(\"err\"); print(1)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, "out\n1\n");
    EXPECT_EQ(r.errorOutput, "err\n");
}

TEST(ScriptErrorHandler, NotifyAllExceptionsReportsCaughtOnesToo)
{
    bktest::ScriptTestHost host;
    // This is set before the run, so the caught throw below also reaches the handler.
    sq_notifyallexceptions(host.vm(), SQTrue);
    EXPECT_TRUE(host.run("try { throw \"inside\" } catch (e) {}").ok);
    EXPECT_EQ(host.takeHandledErrors(), "inside\n");
}

TEST(ScriptErrorHandler, SeesTheCallStackAtTheErrorPoint)
{
    // This is static because the handler is a captureless lambda turned into a plain function
    // pointer, which cannot capture a local. It is cleared so the test starts from empty.
    static std::string seen;
    seen.clear();
    bktest::ScriptTestHost host;
    // sq_newclosure pushes a native closure, and sq_seterrorhandler then takes it from the stack
    // as the VM's error handler.
    sq_newclosure(
        host.vm(),
        [](HSQUIRRELVM v) -> SQInteger {
            SQStackInfos si;
            // The loop starts at level 1 because level 0 is this handler itself. Levels go outward
            // from the frame that threw, until sq_stackinfos fails past the last one.
            for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
                seen += std::string(si.funcname ? si.funcname : "?") + ":" + std::to_string(si.line) + " ";
            // Returns 0, so the handler gives no value back.
            return 0;
        },
        0);
    sq_seterrorhandler(host.vm());
    bktest::ScriptResult r = host.run("function inner() {\n throw \"x\"\n}\nfunction outer() {\n inner()\n}\nouter()\n", "trace.nut");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(seen, "inner:2 outer:5 main:7 ");
}

} // namespace
