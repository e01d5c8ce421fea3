// Compile errors: the exact message with the line and column where the compiler found it.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"

namespace {

// The expected message, with the line and column the compiler reports.
struct ErrorCase {
    std::string source;
    std::string message;
    SQInteger line;
    SQInteger column;
};

// One test body, run for each entry of kErrors.
class CompilerErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompilerErrors, ReportsMessageLineAndColumn) {
    // Each case compiles on its own shared state, so declarations in one source cannot affect
    // another.
    sqtest::SharedState state;
    const ErrorCase &c = GetParam();
    sqtest::CompileResult r = sqtest::compile(state.ss, c.source);
    ASSERT_FALSE(r.ok) << c.source;
    EXPECT_EQ(r.error, c.message) << c.source;
    EXPECT_EQ(r.line, c.line) << c.source;
    EXPECT_EQ(r.column, c.column) << c.source;
}

// Lines count from 1. In these entries the column lands on the last character of the token where
// the error was found, for example 5 for "break" and 17 for the l in "delete l".
const ErrorCase kErrors[] = {
    {"break", "'break' has to be in a loop block", 1, 5},
    {"continue", "'continue' has to be in a loop block", 1, 8},
    {"local x\nswitch (x) { case 1: continue }", "'continue' has to be in a loop block", 2, 30},
    {"local x; (x + 1) = 2", "can't assign expression", 1, 18},
    {"base = 1", "'base' cannot be modified", 1, 6},
    {"base += 1", "'base' cannot be modified", 1, 7},
    {"local x; x <- 1", "can't 'create' a local slot", 1, 15},
    {"f(a,)", "expression expected, found ')'", 1, 5},
    {"x\n[1]", "cannot brake deref/or comma needed after [exp]=exp slot declaration", 2, 2},
    {"rawcall(f)", "rawcall requires at least 2 parameters (callee and this)", 1, 10},
    {"rawcall()", "rawcall requires at least 2 parameters (callee and this)", 1, 9},
    {"enum E { A }\nx = E.Z", "invalid constant [E.Z]", 2, 8},
    {"function f(a, b = 1, c) {}", "expected '='", 1, 23},
    {"function f(a = 1, ...) {}", "function with default parameters cannot have variable number of parameters", 1, 21},
    {"function f(... x) {}", "expected ')'", 1, 16},
    {"function f(a b) {}", "expected ')' or ','", 1, 14},
    {"function f(1) {}", "expected 'IDENTIFIER'", 1, 12},
    {"local 1", "expected 'IDENTIFIER'", 1, 7},
    {"const Y = -\"a\"", "scalar expected : integer, float", 1, 14},
    {"const Y = x", "scalar expected : integer, float, or string", 1, 11},
    {"class 1 {}", "invalid class name", 1, 9},
    {"local C; class C {}", "cannot create a class in a local with the syntax(class <local>)", 1, 18},
    {"class base {}", "invalid class name", 1, 12},
    {"class A { \"x\" = 1 }", "expected 'IDENTIFIER'", 1, 13},
    {"5++", "can't '++' or '--' an expression", 1, 3},
    {"++5", "can't '++' or '--' an expression", 1, 3},
    {"base++", "'base' cannot be modified", 1, 6},
    {"delete 5", "can't delete an expression", 1, 8},
    {"local l; delete l", "cannot delete an (outer) local", 1, 17},
    {"delete base", "'base' cannot be modified", 1, 11},
    {"x = )", "expression expected", 1, 5},
    {"local a = 1\nlocal b =\n  )", "expression expected", 3, 4},
    {"if (x", "expected ')'", 1, 5},
    {"foreach (a on b) {}", "expected 'in'", 1, 13},
    {"try {} x", "expected 'catch'", 1, 8},
    {"do { } x", "expected 'while'", 1, 8},
    {"x = \"abc", "unfinished string", 1, 8},
    {"local x = 1 +\n\n  $", "expression expected", 3, 4},
    {"a ? b c", "expected ':'", 1, 7},
    {"switch (x) { case 1 }", "expected ':'", 1, 21},
    // a free variable followed by an assignment inside an operator's operand is no place to assign
    {"local o; function f() { -o = 1 }", "can't assign expression", 1, 28},
    {"local o; function f() { local x = 1 + o = 2 }", "can't assign expression", 1, 41},
    {"local o; function f() { x <- 1 || o += 2 }", "can't assign expression", 1, 38},
    {"local o; function f() { typeof o <- 2 }", "can't assign expression", 1, 35},
    {"local o; function f() { delete !o }", "can't delete an expression", 1, 35},
    {"local o; function f() { class -o {} }", "invalid class name", 1, 34},
};

INSTANTIATE_TEST_SUITE_P(Table, CompilerErrors, ::testing::ValuesIn(kErrors));

// The 400-character member name makes the message longer than 255, so the cut drops the closing
// bracket.
TEST(CompilerErrorText, IsCutTo255Characters) {
    sqtest::SharedState state;
    const std::string member(400, 'm');
    sqtest::CompileResult r = sqtest::compile(state.ss, "enum E { A } x = E." + member);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.size(), 255u);
    EXPECT_EQ(r.error, ("invalid constant [E." + member).substr(0, 255));
}

// Each source puts statements, table entries or call arguments next to each other without a
// separator, and every one must compile.
TEST(CompilerErrorText, StatementsNeedNoSeparator) {
    sqtest::SharedState state;
    for (const char *source : {"local a = 1 local b = 2", "x <- 1 y <- 2; z <- 3;;", "if (a) b() else c() d()",
                               "function f() { return } g()", "local t = { a = 1 b = 2 }",
                               "f(a b)", "class C { x = 1 y = 2 }", "while (0) ; x = 1"}) {
        sqtest::CompileResult r = sqtest::compile(state.ss, source);
        EXPECT_TRUE(r.ok) << source << ": " << r.error;
    }
}

} // namespace
