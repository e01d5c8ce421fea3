// Compiled scripts through the closure stream: what the compiler makes passes the loader's
// verification, round-trips byte for byte and runs the same after loading; the whole runtime
// frees every block at sq_close.
#include <string>
#include <vector>

#include "ObjectTesting.h"

namespace {

// Checks the public closure-stream calls end to end against real compiler output. Each Script in
// kScripts is compiled with sq_compilebuffer, written with sq_writeclosure, read back with
// sq_readclosure, then written again and compared byte for byte. Both the loaded and the compiled
// closure are then run through RunClosure and must return the expected integer. CountingAllocator
// is installed before each VM opens and checked after sq_close, so any block that the compiler,
// loader or VM leaves behind fails the test. Separate tests cover a function with hundreds of
// literals, a source using nearly every construct compiled with and without debug info, and a
// stream with a damaged head.
struct Script {
    // Label shown in failures and turned into the parameterized test's name.
    const char* what;
    const char* source;
    // The integer the script must return, worked out by hand from the source.
    SQInteger result;
};

// Worked examples: "defaults and outers" calls f(3) with b defaulting to 2 and the outer x at 1,
// giving 3 + 2 + 1 = 6. "lambda over a local" gives 21 because a is 20 when f runs. "recursion,
// break and continue" adds fib(10) = 55, the loop sum 0 + 1 + 2 + 4 + 5 = 12, and the table values
// 1 + 2 = 3, for 70.
const Script kScripts[] = {
    {"defaults and outers", "local x = 1; function f(a, b = 2) { return a + b + x; } return f(3);", 6},
    {"generator", "function gen() { for (local i = 0; i < 3; i++) yield i; }\n"
                  "local s = 0; foreach (v in gen()) s += v; return s;",
     3},
    {"classes", "class A { v = 1; constructor(n) { v = n; } function get() { return v; } }\n"
                "class B extends A { function get() { return base.get() * 2; } }\n"
                "return B(5).get();",
     10},
    {"try and throw", "local r = 0; try { throw 5; } catch (e) { r = e; } return r;", 5},
    {"varargs, tables and arrays", "function sum(...) { local s = 0; foreach (x in vargv) s += x; return s; }\n"
                                   "local t = { a = 1, b = [1, 2, 3] }; return sum(t.a, t.b[2], 10);",
     14},
    {"switch and floats", "local n = 0; switch (3) { case 3: n = 7; break; default: n = 1; }\n"
                          "local f = 1.5; return n + (f > 1.0 ? 3 : 0);",
     10},
    {"loops", "local i = 0, s = 0; while (i < 10) { s += i; i++; } do { s -= 1; } while (false); return s;", 44},
    {"lambda over a local", "local a = 10; local f = @(x) { return x + a; }; a = 20; return f(1);", 21},
    {"nested closures", "function outer() { local k = 3; function mid() { function inner() { return k * 2; }\n"
                        "return inner(); } return mid(); } return outer();",
     6},
    {"slots and operators", "local t = { a = 1, b = 2 }; t.a += 4; t.b++; local p = t.b++; delete t.b;\n"
                            "local c = clone t; c.a = 100;\n"
                            "return t.a + p + (\"a\" in t ? 1 : 0) + (\"b\" in t ? 10 : 0) + (5 & 3) + (1 << 4) + (-8 >> 1) + (~0) + -(-2);",
     5 + 3 + 1 + 1 + 16 - 4 - 1 + 2},
    {"classes with attributes and statics", "class C </ tag = 1 /> { static s = 4; </ doc = 2 /> x = 3;\n"
                                            "function sum() { return s + x; } }\n"
                                            "local c = C(); return c.sum() + (c instanceof C ? 10 : 0) + (typeof c == \"instance\" ? 100 : 0);",
     117},
    {"resume and three-way compare", "function g() { yield 1; yield 2; return 3; } local it = g();\n"
                                     "local a = resume it; local b = resume it; local c = resume it;\n"
                                     "return a * 100 + b * 10 + c + (1 <=> 2) + (\"b\" <=> \"a\");",
     123},
    {"constants and enums", "const K = 5; enum E { A, B = 10, C } return K + E.B + E.C;", 16},
    {"recursion, break and continue", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
                                      "local s = 0; for (local i = 0; i < 10; i++) { if (i == 3) continue; if (i == 6) break; s += i; }\n"
                                      "foreach (k, v in { x = 1, y = 2 }) s += v;\n"
                                      "return fib(10) + s;",
     55 + 12 + 3},
    {"array literals beside captured locals and a try",
     "local out = [];\n"
     "for (local i = 0; i < 3; i++) { local q = i; local g = function() { return q; }; out.append([g(), [i, [i * 2]], i > 1 ? [1] : [2, 3]]); }\n"
     "foreach (k, v in { a = 1 }) { local c = function() { return v; }; out.append([k, c()]); }\n"
     "while (true) { local p = 1; local h = function() { return p; }; out.append([h]); if (out.len() > 5) break; }\n"
     "try { out.append([1, (function() { throw 1; })()]); } catch (e) { out.append([e, [e]]); }\n"
     "return out.len() * 10 + out[0][1][1][0] + out[2][0];",
     72},
    {"return inside try", "function f() { try { return 7; } catch (e) { return 0; } } return f();", 7},
    {"traps with break, continue, yield and nested returns",
     "local s = 0; for (local i = 0; i < 5; i++) { try { if (i == 1) continue; if (i == 3) break; s += i; } catch (e) {} }\n"
     "function g() { try { yield 1; yield 2; } catch (e) {} } foreach (v in g()) s += v;\n"
     "try { try { throw 1; } catch (e) { s += 10; } } catch (e2) {}\n"
     "function h() { try { try { return 3; } catch (a) {} } catch (b) {} } s += h();\n"
     "while (true) { try { try { break; } catch (c) {} } catch (d) {} }\n"
     "return s;",
     18},
};

// A function with more literals than a byte can index.
std::string ManyLiterals()
{
    // Each statement adds a distinct key name and a distinct float literal, which pushes the
    // literal count well above 255.
    std::string src = "local t = {};\n";
    for (int i = 0; i < 300; i++)
        src += "t.k" + std::to_string(i) + " <- " + std::to_string(i) + ".5;\n";
    // The result is (299.5 + 0.5 + 150.5) * 2 = 901, which the caller compares as a float.
    return src + "return (t.k299 + t.k0 + t.k150) * 2;";
}

// Pushes the last error, reads it as a string and pops it again, so the stack is unchanged; an
// error that is not a string gives a fixed placeholder.
std::string LastError(HSQUIRRELVM v)
{
    sq_getlasterror(v);
    const SQChar* s = nullptr;
    std::string msg = SQ_SUCCEEDED(sq_getstring(v, -1, &s)) && s ? s : "(no message)";
    sq_pop(v, 1);
    return msg;
}

// Calls the closure on top with the root table as this; leaves the stack as it was.
SQInteger RunClosure(HSQUIRRELVM v)
{
    // The root table is the single argument; with retval set, sq_call leaves the closure in place
    // and pushes the result.
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) {
        ADD_FAILURE() << "call failed: " << LastError(v);
        return -1;
    }
    SQInteger r = -1;
    // A non-integer result is reported, and -1 is returned, which no expected result equals.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &r)));
    // Popping the result leaves the closure on top for the caller to pop.
    sq_pop(v, 1);
    return r;
}

class ClosureStreamRuntimeTest : public ::testing::TestWithParam<Script> {
protected:
    // Installed before sq_open, so every block the VM allocates is counted.
    void SetUp() override { CountingAllocator::Install(); }
    void TearDown() override
    {
        // Checked after each test body; the bodies end with sq_close.
        EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u) << "blocks left after sq_close";
        EXPECT_EQ(CountingAllocator::SizeErrorCount(), 0u);
        CountingAllocator::Uninstall();
    }
};

TEST_P(ClosureStreamRuntimeTest, CompiledCodeRoundTrips)
{
    const Script& s = GetParam();
    // 1024 is the initial stack size.
    HSQUIRRELVM v = sq_open(1024);
    // On success, the compiled closure is left on top of the stack.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, s.source, static_cast<SQInteger>(strlen(s.source)), "t.nut", SQTrue)))
        << LastError(v);
    // The top is recorded so the load can be checked to push exactly one closure.
    SQInteger top = sq_gettop(v);
    MemoryWriter first;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &first))) << LastError(v);
    ASSERT_GE(first.data.size(), 2u);
    // sq_writeclosure starts its output with two 0xFA bytes; the SQStream head follows from offset
    // 2.
    EXPECT_EQ(first.data[0], 0xFA);
    EXPECT_EQ(first.data[1], 0xFA);

    MemoryReader reader{&first.data};
    ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, &MemoryReader::Read, &reader))) << LastError(v);
    // The loader consumed the whole stream, no more and no less.
    EXPECT_EQ(reader.pos, first.data.size());
    EXPECT_EQ(sq_gettop(v), top + 1);
    MemoryWriter second;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &second)));
    // Writing the loaded closure reproduces the original stream exactly.
    EXPECT_EQ(second.data, first.data);

    EXPECT_EQ(RunClosure(v), s.result); // the loaded closure
    // Popping the loaded closure exposes the compiled one beneath it.
    sq_pop(v, 1);
    EXPECT_EQ(RunClosure(v), s.result); // the compiled one
    sq_pop(v, 1);
    sq_close(v);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_': "try and throw" becomes try_and_throw.
INSTANTIATE_TEST_SUITE_P(Scripts, ClosureStreamRuntimeTest, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& testInfo) {
                             std::string name;
                             for (const char* c = testInfo.param.what; *c; c++)
                                 name += isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(ClosureStreamRuntime, LargeFunctionWithLineMarkers)
{
    CountingAllocator::Install();
    HSQUIRRELVM v = sq_open(1024);
    // Debug info makes the compiler emit line records, so those also pass through the stream.
    sq_enabledebuginfo(v, SQTrue);
    std::string src = ManyLiterals();
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), "big.nut", SQTrue)));
    MemoryWriter first;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &first)));
    // The compiled closure is popped, so only the loaded one is left to call.
    sq_pop(v, 1);
    MemoryReader reader{&first.data};
    ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, &MemoryReader::Read, &reader)));
    MemoryWriter second;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &second)));
    EXPECT_EQ(second.data, first.data);
    sq_pushroottable(v);
    // One argument, the root table, with the result pushed on top.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)));
    SQFloat f = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, -1, &f)));
    // 901, as computed from ManyLiterals.
    EXPECT_FLOAT_EQ(f, (299.5f + 0.5f + 150.5f) * 2);
    sq_close(v);
    // No block may survive sq_close.
    EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
    CountingAllocator::Uninstall();
}

// One source that uses every statement and most expressions, with line markers: the compiler's
// output is accepted, round-trips and computes the same before and after.
const char kEveryConstruct[] = R"(
const LIMIT = 4;
enum Colour { Red, Green = 5, Blue }
class Vec {
    x = 0; y = 0;
    static count = 0;
    </ note = "attr" />
    z = null;
    constructor(ax = 1, ay = 2) { x = ax; y = ay; Vec.count; }
    function _add(o) { return Vec(x + o.x, y + o.y); }
    function len2() { return x * x + y * y; }
}
class Vec3 extends Vec {
    constructor(a, b, c) { base.constructor(a, b); z = c; }
    function len2() { return base.len2() + z * z; }
}
function gen(n) { try { for (local i = 0; i < n; i++) { if (i == 2) continue; yield i; } } catch (e) { yield -1; } }
function counter() { local c = 0; function inc() { function deeper() { c += 1; return c++; } return deeper(); } return inc; }
function vsum(first, ...) { local s = first; foreach (i, v in vargv) s += v * (i + 1); return s; }
local t = { a = 1, b = [1, 2.5, "s", null, true], ["c"] = { d = -3 } };
local total = 0;
foreach (k, v in t.b) if (typeof v == "integer") total += v;
foreach (v in gen(5)) total += v;
foreach (c in "ab") total += c;
local inc = counter(); inc(); total += inc();
total += vsum(1, 2, 3);
local v = Vec(2, 3) + Vec();
total += v.len2() + Vec3(1, 1, 1).len2() + (v instanceof Vec ? 1 : 0);
local i = 0;
do { i++; if (i > 100) break; } while (i < LIMIT);
while (true) { i--; if (i < 0) break; else continue; }
switch (Colour.Blue) { case 6: total += 100; case 7: total += 10; break; default: total -= 1000; }
try { try { throw "x"; } catch (e) { throw e + "y"; } } catch (e2) { total += e2.len(); }
local q = clone t; q.a = 5; delete q.a; total += ("a" in q ? 1 : 0) + ("a" in t ? 2 : 0);
local bits = (0xF0 | 0x0F) ^ 0x3C; bits = bits << 2 >> 1 >>> 1; total += bits & 0xFF; total += ~bits & 1;
local f = 1.5; f *= 2; f -= 0.5; f /= 2; total += (f > 1 && f < 2 || false) ? 1 : 0;
local s = "n" + total + 1.25 + null; total += s.len();
local g = gen(3); total += resume g; total += (1 <=> 2) + (-total % 7) + (total <=> total);
local arr = [1, 2, 3]; arr[0] += 4; arr[1]++; ++arr[2]; total += arr[0] + arr[1] + arr[2];
t.a -= 1; t.a--; --t.a; total += t.a + t.c.d;
local lam = @(a, b = 2) { return a * b; }; total += lam(3) + lam(3, 3);
::rootValue <- total; total += ::rootValue / 2;
return total;
)";

TEST(ClosureStreamRuntime, EveryConstructWithLineMarkers)
{
    CountingAllocator::Install();
    // Each pass uses a fresh VM, once without line records and once with them.
    for (SQBool debuginfo : {SQFalse, SQTrue}) {
        HSQUIRRELVM v = sq_open(1024);
        sq_enabledebuginfo(v, debuginfo);
        std::string src = kEveryConstruct;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), "all.nut", SQTrue)))
            << LastError(v);
        MemoryWriter first;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &first)));
        MemoryReader reader{&first.data};
        ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v, &MemoryReader::Read, &reader)));
        MemoryWriter second;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &second)));
        EXPECT_EQ(second.data, first.data);
        // No expected total is written out: the loaded closure, on top, runs first, then the
        // compiled one, and the two results must match and be nonzero.
        SQInteger results[2] = {0, 0};
        for (SQInteger& r : results) {
            r = RunClosure(v); // the loaded closure, then the compiled one
            sq_pop(v, 1);
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_NE(results[0], 0);
        sq_close(v);
    }
    EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
    CountingAllocator::Uninstall();
}

TEST(ClosureStreamRuntime, BadStreamPushesNothing)
{
    CountingAllocator::Install();
    HSQUIRRELVM v = sq_open(1024);
    const char* src = "return 1;";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, static_cast<SQInteger>(strlen(src)), "t.nut", SQTrue)));
    MemoryWriter stream;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, &MemoryWriter::Write, &stream)));
    sq_pop(v, 1);
    SQInteger top = sq_gettop(v);
    // Offset 2 skips the two-byte prefix; 8 is the head's integer-size field, the same field
    // ClosureStreamTest sets to 4.
    stream.data[2 + 8] = 4; // integer size 4
    MemoryReader reader{&stream.data};
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v, &MemoryReader::Read, &reader)));
    // A failed load pushes nothing.
    EXPECT_EQ(sq_gettop(v), top);
    sq_getlasterror(v);
    const SQChar* msg = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &msg)));
    EXPECT_STREQ(msg, "invalid or corrupted closure stream");
    sq_pop(v, 1);
    sq_close(v);
    EXPECT_EQ(CountingAllocator::LiveBlocks(), 0u);
    CountingAllocator::Uninstall();
}

} // namespace
