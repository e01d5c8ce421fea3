// The compiler's behaviour shown by running the compiled scripts: each case prints through the
// base library's print and the output is compared.
#include <gtest/gtest.h>

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "squirrel.h"

namespace {

// Collects everything the script prints. It is global because the print callbacks receive only the
// VM handle. Vm clears it when constructed and run clears it again before each script.
std::string g_output;
// Written by captureCompileError and cleared only when a Vm is constructed. It stays empty when a
// compile is asked not to raise errors, as CompileErrorSetsLastError checks.
std::string g_compileError;

// Registered for both print and error output, so error text and normal output end up in one string
// in call order. Each call is formatted into a 2048-byte buffer, and vsnprintf truncates anything
// longer before it is appended.
void capturePrint(HSQUIRRELVM, const SQChar *format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    g_output += buffer;
}

// Overwrites rather than appends, so only the latest error is kept, formatted as
// "source:line:column: description", e.g. "script.nut:2:12: expression expected".
void captureCompileError(HSQUIRRELVM, const SQChar *description, const SQChar *source, SQInteger line,
                         SQInteger column) {
    g_compileError = std::string(source) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                     description;
}

// Owns one VM from construction to destruction. Copying is deleted because each copy would call
// sq_close on the same handle.
struct Vm {
    // debugInfo turns on line information in compiled code. The stream and line-marker tests use
    // it to compare the same scripts built with it.
    explicit Vm(bool debugInfo = false) {
        v = sq_open(1024);
        sq_enabledebuginfo(v, debugInfo ? SQTrue : SQFalse);
        sq_setprintfunc(v, capturePrint, capturePrint);
        sq_setcompilererrorhandler(v, captureCompileError);
        // The globals are shared by every Vm, so they are cleared here to keep text from an
        // earlier test out of this one.
        g_output.clear();
        g_compileError.clear();
    }
    ~Vm() { sq_close(v); }
    Vm(const Vm &) = delete;
    Vm &operator=(const Vm &) = delete;

    // Appends each chunk to the std::string passed as up and returns size to report that all bytes
    // were taken.
    static SQInteger writeBytes(SQUserPointer up, SQUserPointer data, SQInteger size) {
        static_cast<std::string *>(up)->append(static_cast<const char *>(data), static_cast<size_t>(size));
        return size;
    }
    // A cursor over the bytes written by writeBytes. position never exceeds bytes->size().
    struct ReadState {
        const std::string *bytes;
        size_t position;
    };
    // Copies at most the bytes that remain and returns how many it copied, which may be fewer than
    // asked for and is 0 at the end. With 10 bytes, position 8 and size 4, n is min(4, 2) = 2 and
    // position becomes 10.
    static SQInteger readBytes(SQUserPointer up, SQUserPointer data, SQInteger size) {
        auto *state = static_cast<ReadState *>(up);
        const size_t n = std::min(static_cast<size_t>(size), state->bytes->size() - state->position);
        std::memcpy(data, state->bytes->data() + state->position, n);
        state->position += n;
        return static_cast<SQInteger>(n);
    }

    // Compiles and runs a script; returns what it printed, or "compile error: ..." / "error: ...".
    // With viaStream the compiled closure is written to a stream and read back before it runs.
    std::string run(const std::string &source, bool viaStream = false) {
        g_output.clear();
        // Every return path resets the stack to this height, so the closure, copies and error
        // values never pile up between runs.
        const SQInteger top = sq_gettop(v);
        // raiseerror is SQTrue so the compile-error handler fills g_compileError. On success the
        // compiled closure sits on top of the stack.
        if (SQ_FAILED(sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), "script.nut", SQTrue))) {
            sq_settop(v, top);
            return "compile error: " + g_compileError;
        }
        if (viaStream) {
            std::string bytes;
            if (SQ_FAILED(sq_writeclosure(v, &Vm::writeBytes, &bytes))) {
                sq_settop(v, top);
                return "write failed";
            }
            // The original closure is popped so the one read back takes its place, and the call
            // below runs only the deserialized code.
            sq_pop(v, 1);
            ReadState state{&bytes, 0};
            if (SQ_FAILED(sq_readclosure(v, &Vm::readBytes, &state))) {
                // The reader's error text is taken from the VM's last error, with "?" kept if it
                // is not a string.
                sq_getlasterror(v);
                const SQChar *text = "?";
                sq_getstring(v, -1, &text);
                std::string error = text;
                sq_settop(v, top);
                return "read failed: " + error;
            }
        }
        // The root table is the single argument and becomes this for the script. sq_call is asked
        // for no return value and no error raising, so failures are reported only through the last
        // error.
        sq_pushroottable(v);
        std::string result;
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse))) {
            sq_getlasterror(v);
            const SQChar *text = "?";
            // sq_tostring also turns thrown non-strings into text. Output printed before the error
            // is kept in front of it, so a script that prints "a" and then fails gives "aerror:
            // ...".
            if (SQ_SUCCEEDED(sq_tostring(v, -1))) sq_getstring(v, -1, &text);
            result = g_output + "error: " + text;
        } else {
            result = g_output;
        }
        sq_settop(v, top);
        return result;
    }

    // Public so tests can call the API on the same VM directly.
    HSQUIRRELVM v;
};

// output is compared exactly, including the "compile error: " or "error: " prefix that run adds.
struct ScriptCase {
    const char *name;
    const char *source;
    const char *output;
};

class CompiledScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(CompiledScripts, PrintWhatTheyShould) {
    // A fresh Vm for each case, so constants and root slots from other cases are not visible.
    Vm vm;
    const ScriptCase &c = GetParam();
    EXPECT_EQ(vm.run(c.source), c.output) << c.name << "\n" << c.source;
}

// A compiled closure written to a stream and read back is accepted by the loader's checks and
// runs the same.
TEST_P(CompiledScripts, RunTheSameFromAClosureStream) {
    Vm vm(true);
    const ScriptCase &c = GetParam();
    // A prefix test: cases that expect a compile error have no closure to write, so they are
    // skipped.
    if (std::string(c.output).rfind("compile error", 0) == 0) return;
    EXPECT_EQ(vm.run(c.source, true), c.output) << c.name << "\n" << c.source;
}

// Line markers for the debug hook change the code but not what it does.
TEST_P(CompiledScripts, PrintTheSameWithLineMarkers) {
    Vm vm(true);
    const ScriptCase &c = GetParam();
    EXPECT_EQ(vm.run(c.source), c.output) << c.name << "\n" << c.source;
}

// print adds no separators, so "312" is 3, then 1, then 2. In "precedence", 1 + 2 * 3 - 4 / 2 % 3
// is 1 + 6 - 2 = 5, and 1 << 2 | 1 ^ 3 & 2 is 4 | (1 ^ 2) = 7.
const ScriptCase kScripts[] = {
    {"precedence", "print(1 + 2 * 3 - 4 / 2 % 3) print(\" \" + (1 << 2 | 1 ^ 3 & 2)) print(\" \" + (-2 - -3))",
     "5 7 1"},
    {"comparisons", "print((1 < 2) + \" \" + (2 <= 1) + \" \" + (3 <=> 2) + \" \" + (1 == 1.0) + \" \" + (\"a\" != \"a\"))",
     "true false 1 true false"},
    {"no separators", "local a = 1 local b = 2 print(a + b) print(a) print(b)", "312"},
    {"chained assignment", "local a, b; a = b = 3; print(a + b); t <- {}; t.x <- t.y <- 4; print(t.x * t.y)", "616"},
    {"compound assignment on locals, slots and outers",
     "local a = 10; a += 5; a -= 3; a *= 2; a /= 4; a %= 4; print(a + \",\");"
     "t <- {v = 1}; t.v += 2; t.v *= 5; print(t.v + \",\");"
     "local o = 7; local f = function() { o += 1; o *= 2; return o }; print(f() + \",\" + o)",
     "2,15,16,16"},
    {"increments", "local i = 5; local j = i++; local k = ++i; print(i + \" \" + j + \" \" + k);"
                   "t <- {n = 1}; local p = t.n++; local q = --t.n; print(\" \" + p + q + t.n);"
                   "local c = 0; local inc = function() { return c++ }; inc(); inc(); print(\" \" + c)",
     "7 5 7 111 2"},
    {"postfix increment ends at a line break", "local x = 1, y = 1\nx++\n++y\nprint(x + \" \" + y)", "2 2"},
    {"short circuit", "local n = 0; local f = function() { n++; return true }; local a = false && f(); local b = true || f();"
                      "local c = null || 5; local d = 3 && 4; print(n + \" \" + a + \" \" + b + \" \" + c + \" \" + d)",
     "0 false true 5 4"},
    {"conditional", "local x = 3; print(x > 2 ? \"big\" : \"small\"); print((x < 2, x > 2) ? \"A\" : \"B\")", "bigA"},
    {"if else chains", "foreach (v in [1, 2, 3]) { if (v == 1) print(\"one\") else if (v == 2) { print(\"two\") } else print(\"many\") }",
     "onetwomany"},
    {"while and do", "local i = 0; while (i < 3) { i++; if (i == 2) continue; print(i) } do { i-- } while (i > 0); print(i)",
     "130"},
    {"for with step", "for (local i = 0, j = 10; i < j; i += 3, j--) print(i + \":\" + j + \" \")", "0:10 3:9 6:8 "},
    {"for step holding a short circuit", "local x = 5, n = 0; for (; n < 1; x = n++ && 7) {} print(x)", "0"},
    {"for without condition", "local i = 0; for (;;) { if (++i > 4) break } print(i)", "5"},
    {"foreach over table, array and string", "local s = 0; foreach (k, v in [10, 20]) s += k * v; foreach (c in \"ab\") s += c;"
                                             "foreach (k, v in {z = 5}) s += v; print(s)",
     "220"},
    {"switch falls through", "foreach (v in [1, 2, 3, 4]) { switch (v) { case 1: print(\"a\"); case 2: print(\"b\"); break;"
                             " case \"x\": print(\"x\"); default: print(\"d\") } }",
     "abbdd"},
    {"default after a case that closes captured locals",
     "local f; function t(x) { switch (x) { case 1: local y = 5; f = function() { return y } default: return x } return \"after\" }"
     "print(t(2) + \" \" + t(1) + \" \" + f())",
     "2 1 5"},
    {"continue in a switch restarts the loop", "local out = \"\"; foreach (v in [1, 2, 3]) { switch (v) { case 2: continue; } out += v } print(out)",
     "13"},
    {"break and continue inside try", "local n = 0; while (true) { try { n++; if (n < 3) continue; break } catch (e) {} } print(n);"
                                      "try { throw \"outer\" } catch (e) { print(e) }",
     "3outer"},
    {"return leaves nested trys", "function f() { try { try { return \"r\" } catch (e) {} } catch (e) {} } print(f());"
                                  "try { f(); throw \"after\" } catch (e) { print(e) }",
     "rafter"},
    {"try catch of runtime errors", "try { local x = null; x.y = 1 } catch (e) { print(\"caught\") }", "caught"},
    {"throw any value", "try { throw {code = 7} } catch (e) { print(e.code) }", "7"},
    {"functions with defaults and varargs", "function f(a, b = 2, c = \"c\") { return a + b + c } print(f(1) + \" \" + f(1, 5) + \" \");"
                                            "function g(a, ...) { return a + vargv.len() } print(g(1, 2, 3))",
     "3c 6c 3"},
    {"script keyword", "script twice(x) { return x * 2 } local s = script(v) { return v + 1 }; print(twice(s(2)))", "6"},
    {"at functions take statement bodies", "local f = @(x) { return x * 3 }; local g = @() print(\"g\"); print(f(2)); g()", "6g"},
    {"closures capture variables, not values", "local fs = []; for (local i = 0; i < 3; i++) { local j = i; fs.append(function() { return j }) }"
                                               "foreach (f in fs) print(f())",
     "012"},
    {"continue from a nested block closes captured locals",
     "local fs = []; foreach (i in [1, 2, 3]) { local j = i; fs.append(@() { return j }); if (j > 0) { continue } }"
     "local k = \"reused\"; foreach (f in fs) print(f())",
     "123"},
    {"break from a nested block closes captured locals",
     "local f; while (true) { local j = 7; f = @() { return j }; if (j) { local z = 0; break } } local k = \"reused\"; print(f())",
     "7"},
    {"closures over outer of outer", "function mk() { local n = 0; return function() { return function() { return ++n } } }"
                                     "local inner = mk()(); inner(); print(inner())",
     "2"},
    {"generators", "function gen(n) { for (local i = 0; i < n; i++) yield i * i; return 99 } local g = gen(3);"
                   "foreach (v in g) print(v + \",\")",
     "0,1,4,"},
    {"resume", "function gen() { yield 1; yield 2 } local g = gen(); print(resume g); print(resume g)", "12"},
    {"tail calls", "function count(n, acc) { if (n == 0) return acc; return count(n - 1, acc + 1) } print(count(50000, 0))",
     "50000"},
    {"classes", "class A { x = 1; static s = \"S\"; constructor(v) { x = v } function get() { return x } }"
                "class B extends A { function get() { return base.get() * 10 } }"
                "local b = B(4); print(b.get() + A.s + (b instanceof A) + (A(1) instanceof B))",
     "40Struefalse"},
    {"class attributes", "class C </ tag = \"t\" /> { </ doc = \"d\" /> m = 1 } print(C.getattributes(null).tag + C.getattributes(\"m\").doc)",
     "td"},
    {"class in a table slot", "ns <- {} class ns.K { function hi() { return \"hi\" } } print(ns.K().hi())", "hi"},
    {"named functions in nested tables", "a <- { b = {} } function a::b::c() { return \"abc\" } print(a.b.c())", "abc"},
    {"root access", "x <- \"root\"; local t = { x = \"table\", f = function() { return ::x + x } }; print(t.f()); ::y <- 1; ::y = 2; print(y)",
     "roottable2"},
    {"constants and enums", "const K = 3; enum E { A, B = 10, C } print(K + E.A + E.B + E.C); const S = \"s\"; print(S)", "14s"},
    {"constants survive into later scripts", "enum Later { X = 42 }", ""},
    {"table and array constructors", "local t = { a = 1, \"b\": 2, [3] = 4, function f() { return 5 } }; local arr = [1, 2.5, \"x\", true, t];"
                                     "print(t.a + t.b + t[3] + t.f() + arr.len() + (arr[3] ? 1 : 0))",
     "18"},
    {"in, delete, typeof, clone", "local t = { a = 1 }; local c = clone t; delete t.a; print((\"a\" in t) + \" \" + (\"a\" in c) + \" \" + typeof c + \" \" + typeof 1.5)",
     "false true table float"},
    {"rawcall", "local o = { v = 9 }; function get(p) { return this.v + p } print(rawcall(get, o, 1))", "10"},
    {"integer literals", "print(0x10 + 010 + 'a' + 2147483648 - 2147483648)", "121"},
    {"line and file", "print(__LINE__ + \"\\n\" + __FILE__)", "1\nscript.nut"},
    {"verbatim strings", "print(@\"a\\b\"\"c\")", "a\\b\"c"},
    {"local function statement", "local function fact(n) { return n <= 1 ? 1 : n * ::fact2(n - 1) } ::fact2 <- fact; print(fact(5))",
     "120"},
    {"this inside methods", "t <- { n = 2, f = function() { return this.n + n } }; print(t.f())", "4"},
    {"do while with continue tests the condition", "local i = 0, s = \"\"; do { i++; if (i == 2) continue; s += i } while (i < 4); print(s)",
     "134"},
    {"for with continue runs the step", "for (local i = 0; i < 5; i++) { if (i % 2) continue; print(i) }", "024"},
    {"slot chains", "t <- { a = { b = 1 }, arr = [1, 2] }; t.a.b += 2; t[\"k\"] <- 5; t.arr[1]++; ++t.arr[0]; local i = 1; t.arr[i] *= 10;"
                    "print(t.a.b + \" \" + t.k + \" \" + t.arr[0] + \" \" + t.arr[1])",
     "3 5 2 30"},
    {"defaults see the enclosing locals", "local d = 5; function f(a = d * 2) { return a } d = 100; print(f() + \" \" + f(1))", "10 1"},
    {"generator ends with return", "function g() { yield 1; return 2 } local gen = g(); print(resume gen); print(resume gen); print(gen.getstatus())",
     "12dead"},
    {"new slots in the root table from a function", "function mk() { ::made <- 3 } mk(); print(made)", "3"},
    {"outer post increment and compound", "local n = 1; local f = function() { local old = n++; n -= 1; n *= 3; return old }; print(f() + \" \" + n)",
     "1 3"},
    {"nested ternaries and negative literals", "local x = -5; print(x < 0 ? x < -3 ? \"very\" : \"bit\" : \"pos\"); print(-x - -x)", "very0"},
    {"unsigned shift and bitwise not", "print((-1 >>> 60) + \" \" + (~0) + \" \" + (-16 >> 2))", "15 -1 -4"},
    {"string keys in tables and attributes", "local t = { \"with space\": 1, [\"computed\" + 1] = 2 }; print(t[\"with space\"] + t.computed1)", "3"},
    {"compilestring from a running script", "local f = compilestring(\"return 1 + 2\"); print(f());"
                                            "try { compilestring(\"x = (\") } catch (e) { print(\" \" + e) }",
     "3 expression expected"},
    {"script methods in classes", "class A { script m() { return \"m\" } } print(A().m())", "m"},
    {"compile errors report position", "local a = 1\nlocal b = )", "compile error: script.nut:2:12: expression expected"},
    {"runtime errors", "local x = 1 / 0", "error: division by zero"},
};

INSTANTIATE_TEST_SUITE_P(Table, CompiledScripts, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase> &testInfo) {
                             std::string name;
                             // Test names may contain only letters, digits and underscores, so
                             // every other character becomes '_'. "no separators" becomes
                             // "no_separators".
                             for (const char *p = testInfo.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                             return name;
                         });

// The three runs share one Vm. The enum and const compiled by the first run are visible when the
// next scripts compile. Referring to the missing member Later.Z fails at compile time, at column
// 14.
TEST(CompiledScriptsState, ConstantsBelongToTheSharedState) {
    Vm vm;
    EXPECT_EQ(vm.run("enum Later { X = 42 } const Y = \"y\""), "");
    EXPECT_EQ(vm.run("print(Later.X + Y)"), "42y");
    EXPECT_EQ(vm.run("print(Later.Z)"), "compile error: script.nut:1:14: invalid constant [Later.Z]");
}

TEST(CompiledScriptsState, CompileErrorSetsLastError) {
    Vm vm;
    const char source[] = "x = (";
    // raiseerror is SQFalse, so the handler is not called. sizeof(source) - 1 leaves out the
    // terminating zero.
    ASSERT_TRUE(SQ_FAILED(sq_compilebuffer(vm.v, source, sizeof(source) - 1, "bad.nut", SQFalse)));
    EXPECT_EQ(g_compileError, ""); // not raised to the handler
    // The message is still available as the VM's last error.
    sq_getlasterror(vm.v);
    const SQChar *text = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(vm.v, -1, &text)));
    EXPECT_STREQ(text, "expression expected");
}

} // namespace
