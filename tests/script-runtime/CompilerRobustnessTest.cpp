// Broken sources end in a compile error, never in a crash, a hang or a leak: truncations and
// byte mutations of a source that uses every construct are compiled one by one.
#include <gtest/gtest.h>

#include <random>

#include "CompilerTestSupport.h"

namespace {

// One source that uses most constructs: constants, enums, tables, classes with attributes,
// generators, switch, try, and the operators with their literal forms.
const char *const kSource = R"(
const LIMIT = 10; enum Colour { Red, Green = 5, Blue }
local t = { a = 1, "b": 2.5, [3] = @"verb""atim", function f(x, y = 2) { return x + y }, function v(a, ...) { return vargv } }
local arr = [1, 2.5, "x", true, null, -7, ~3]
class Base </ tag = "base" /> { x = 0; static s = 1; constructor(v) { x = v } function get() { return x } }
class Derived extends Base { function get() { return base.get() * 2 } }
script counter() { local n = 0; return @() { n += 1; return n } }
function gen() { for (local i = 0; i < LIMIT; i++) yield i }
holder <- {} function holder::fn(a) { return ::holder.len() + (a <=> 1) }
foreach (k, v in t) { if (k in t && !(v == null) || typeof v == "string") continue; else break }
switch (Colour.Green) { case 5: local q = 1; break; default: q <- 2 }
try { throw "err" } catch (e) { print(e + __LINE__ + __FILE__) }
do { t.a++; --t.a; t.a -= 1 } while (t.a > 100)
local x = arr[0] << 2 >> 1 >>> 1 & 3 | 4 ^ 5 % 3, y = x ? clone arr : resume gen()
while (x) { x--; if (x instanceof Base) delete t.a }
local r = rawcall(counter, this, 1, 2) '\x41' "\u20AC"
)";

// The base case for the two tests below, compiled here with line information.
TEST(CompilerRobustness, ReferenceSourceCompiles) {
    sqtest::SharedState state;
    sqtest::CompileResult r = sqtest::compile(state.ss, kSource, true);
    EXPECT_TRUE(r.ok) << r.error << " at " << r.line << ":" << r.column;
}

// Each prefix of the source, from empty up to one character short, is compiled. Success and
// failure are both acceptable, but a failure must carry a message, and a crash or hang would stop
// the run.
TEST(CompilerRobustness, TruncatedSourcesFailCleanly) {
    sqtest::SharedState state;
    const std::string source(kSource);
    for (size_t n = 0; n < source.size(); ++n) {
        sqtest::CompileResult r = sqtest::compile(state.ss, source.substr(0, n));
        if (!r.ok) {
            EXPECT_FALSE(r.error.empty()) << n;
        }
    }
}

// The fixed seed makes every run use the same 3000 mutations.
TEST(CompilerRobustness, MutatedSourcesFailCleanly) {
    sqtest::SharedState state;
    const std::string source(kSource);
    const char interesting[] = "{}()[];,.:=<>+-*/%&|^!~?@\"'\\#\n\0xe";
    std::mt19937 rng(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string s = source;
        // Each round makes 1 to 4 edits.
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % s.size();
            switch (rng() % 3) {
            // Replaces one character with a character picked from interesting. The - 1 keeps the
            // picks off the array's terminating NUL.
            case 0: s[at] = interesting[rng() % (sizeof(interesting) - 1)]; break;
            // Erases 1 to 8 characters, or fewer when the source ends sooner.
            case 1: s.erase(at, 1 + rng() % 8); break;
            // Inserts a byte of any value, 0 to 255 included.
            default: s.insert(at, 1, static_cast<char>(rng() % 256)); break;
            }
            // Keeps the string non-empty, because the next position is taken modulo s.size().
            if (s.empty()) s = "x";
        }
        // Odd rounds compile with line information, so both paths are mutated.
        sqtest::CompileResult r = sqtest::compile(state.ss, s, (round & 1) != 0);
        if (!r.ok) {
            EXPECT_FALSE(r.error.empty()) << s;
        }
    }
}

TEST(CompilerRobustness, DeepNestingIsBoundedByRegisters) {
    sqtest::SharedState state;
    // Every open parenthesis of a call keeps registers, so deep nesting ends in the register limit.
    std::string calls;
    // 300 open calls need more registers than the 256 a function has, so the register limit is
    // reached before any nesting limit.
    for (int n = 0; n < 300; ++n) calls += "f(";
    sqtest::CompileResult r = sqtest::compile(state.ss, calls + "1" + std::string(300, ')'));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "internal compiler error: too many locals");
}

} // namespace

namespace {

// Sources nested far beyond what scripts write end in an error, not in a stack overflow.
TEST(CompilerRobustness, NestingIsLimited) {
    sqtest::SharedState state;
    auto repeat = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // At 100000 levels each source fails, whether from the register limit, a syntax error or the
    // nesting limit.
    const int deep = 100000;
    const std::string sources[] = {
        repeat("(", deep) + "1" + repeat(")", deep),
        "x = " + repeat("-", deep) + "y",
        "x = " + repeat("!", deep) + "y",
        repeat("{", deep) + repeat("}", deep),
        repeat("if (a) ", deep) + "b()",
        repeat("x = function() {", deep) + repeat("}", deep),
        "x = " + repeat("{a = ", deep) + "1" + repeat("}", deep),
        "x = a" + repeat(" && a", deep),
        "x = a" + repeat(" || a", deep),
        "x" + repeat(" = x", deep),
        "x = a" + repeat(" ? a : a", deep),
        "x = " + repeat("[", deep) + repeat("]", deep),
        "x = " + repeat("typeof ", deep) + "y",
        "x = " + repeat("delete ", deep) + "y.z",
        repeat("class C", deep),
    };
    for (const std::string &source : sources) {
        sqtest::CompileResult r = sqtest::compile(state.ss, source);
        EXPECT_FALSE(r.ok) << source.substr(0, 40);
        // The register limit or a syntax error may come first; the point is a clean failure.
        EXPECT_FALSE(r.error.empty()) << source.substr(0, 40);
        // Only parentheses, braces, the chain of ! and the chain of typeof are required to fail
        // with the nesting message. For the others, source[0] and source[4] match none of these
        // characters, and any error is accepted.
        if (source[0] == '(' || source[0] == '{' || source[4] == '!' || source[4] == 't') {
            EXPECT_EQ(r.error, "nesting too deep") << source.substr(0, 40);
        }
    }
    // Reasonable depths still compile.
    for (const std::string &source : {repeat("(", 100) + "1" + repeat(")", 100), "x = a" + repeat(" && a", 100),
                                      repeat("if (a) {", 60) + repeat("}", 60)}) {
        sqtest::CompileResult r = sqtest::compile(state.ss, source);
        EXPECT_TRUE(r.ok) << r.error;
    }
}

} // namespace
