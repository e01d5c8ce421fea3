// Instruction-level tests of the compiler: what only the emitted code can show (folding, jump
// patching, register limits, constants fixed at compile time). Behaviour is tested by running
// scripts elsewhere.
#include <gtest/gtest.h>

#include <cstring>

#include "CompilerTestSupport.h"

namespace {

using sqtest::compile;
using sqtest::CompileResult;
using sqtest::disassemble;
using Code = std::vector<std::string>;

// Each test gets a fresh fixture and with it a new shared state, but the compilations inside one
// test share it, so constants and enums declared by one compile stay visible to later compiles in
// the same test.
struct CompilerCode : ::testing::Test {
    sqtest::SharedState state;

    // Records a non-fatal failure that shows the source, the message and its line and column, then
    // returns the result anyway, so the test can go on checking the instruction listing.
    CompileResult ok(const std::string &source, bool lineInfo = false) {
        CompileResult r = compile(state.ss, source, lineInfo);
        EXPECT_TRUE(r.ok) << source << "\n  error: " << r.error << " at " << r.line << ":" << r.column;
        return r;
    }
    // On a failed compile this returns an empty listing, so the failure also shows as a mismatch
    // against the expected code.
    Code mainCode(const std::string &source, bool lineInfo = false) {
        CompileResult r = ok(source, lineInfo);
        return r.ok ? disassemble(r.main()) : Code{};
    }
    // Counts the listing lines that start with the prefix. Callers end a prefix with operands or a
    // space, as in "CALL ", so that it matches only the instruction they mean.
    static size_t count(const Code &code, const std::string &prefix) {
        size_t n = 0;
        // compare() yields 0 only when the line's first prefix.size() characters equal the prefix,
        // and a shorter line never compares equal. The bool result adds 0 or 1.
        for (const auto &line : code) n += line.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

TEST_F(CompilerCode, EmptySource) {
    EXPECT_EQ(mainCode(""), (Code{"RETURN 255 0 0 0"}));
    EXPECT_EQ(mainCode("", true), (Code{"LINE 0 1 0 0", "RETURN 255 0 0 0"}));
    CompileResult r = ok("");
    SQFunctionProto *f = r.main();
    EXPECT_EQ(f->_nparameters, 2);
    EXPECT_EQ(f->_varparams, 1);
    EXPECT_STREQ(_stringval(f->_name), "main");
    EXPECT_STREQ(_stringval(f->_sourcename), "test.nut");
}

TEST_F(CompilerCode, NullLoadsMergeWithinOneStatementOnly) {
    EXPECT_EQ(mainCode("local a, b"), (Code{"LOAD_NULLS 2 2 0 0", "RETURN 255 0 0 0"}));
    EXPECT_EQ(mainCode("local a; local b;"), (Code{"LOAD_NULLS 2 1 0 0", "LOAD_NULLS 3 1 0 0", "RETURN 255 0 0 0"}));
    // Initialised locals get their own loads, and a newline alone is enough to separate the
    // statements.
    EXPECT_EQ(mainCode("local a = 1 local b = 2"), (Code{"LOAD_INT 2 1 0 0", "LOAD_INT 3 2 0 0", "RETURN 255 0 0 0"}));
}

// t sits in register 2. k, v and the hidden iterator fill registers 3 to 5 with a single null
// load. FOREACH is at index 2, and 3 + 2 = 5 lands on RETURN when the loop ends. The JUMP at index
// 4 goes back 5 - 3 = 2, to FOREACH.
TEST_F(CompilerCode, ForeachHiddenLocalsShareOneNullLoad) {
    Code code = mainCode("local t = []; foreach (k, v in t) {}");
    EXPECT_EQ(code, (Code{"NEW_OBJECT 2 0 0 1", "LOAD_NULLS 3 3 0 0", "FOREACH 2 2 3 0", "POST_FOREACH 2 2 3 0",
                          "JUMP 0 -3 0 0", "RETURN 255 0 0 0"}));
}

// The 300 strings become literals 0 to 299. In the first statement the second index is 0, so the
// two loads fold into LOAD_LITERAL2. In the second statement the second index is 299, which is
// above 255, so the loads stay apart.
TEST_F(CompilerCode, LiteralPairsFoldOnlyWithSmallSecondIndex) {
    std::string source = "local t = [";
    for (int n = 0; n < 300; ++n) source += "\"s" + std::to_string(n) + "\",";
    source += "]\nlocal a = \"s299\", b = \"s0\"\nlocal c = \"s0\", d = \"s299\"";
    Code code = mainCode(source);
    ASSERT_GE(code.size(), 5u);
    EXPECT_EQ(code[code.size() - 4], "LOAD_LITERAL2 3 299 4 0");
    EXPECT_EQ(code[code.size() - 3], "LOAD_LITERAL 5 0 0 0");
    EXPECT_EQ(code[code.size() - 2], "LOAD_LITERAL 6 299 0 0");
}

// Besides the strings, the literal list holds 2147483648 and also -2147483648.
TEST_F(CompilerCode, LiteralPool) {
    // Strings are one literal however often they are used; integers beyond 32 bits are literals.
    CompileResult r = ok("x <- \"a\"; y <- \"a\"; z <- 2147483648; w <- 2147483647; v <- -2147483648");
    SQFunctionProto *f = r.main();
    // x, a, y, z, 2147483648, w, v, -2147483648
    EXPECT_EQ(f->_nliterals, 8);
    Code code = disassemble(f);
    EXPECT_EQ(count(code, "LOAD_INT 3 2147483647"), 1u);
    // Only w's value is loaded as an immediate, so the negated 2147483648 also comes from the
    // literal pool.
    EXPECT_EQ(count(code, "LOAD_INT"), 1u);

    // A bare function state on a separate shared state. The error callback throws SQCompileAbort,
    // so any error ends the compile at once.
    sqtest::SharedState other;
    auto onError = [](void *, const SQChar *) { throw SQCompileAbort{}; };
    SQFuncState fs(other.ss, nullptr, onError, nullptr);
    const SQInteger one = fs.GetConstant(SQObjectPtr(SQInteger(1)));
    const SQInteger oneFloat = fs.GetConstant(SQObjectPtr(1.0f));
    // Integer 1 and float 1.0 get separate entries, a repeated integer reuses its index, and two
    // equal strings created separately share one index. That leaves three literals.
    EXPECT_NE(one, oneFloat);
    EXPECT_EQ(fs.GetConstant(SQObjectPtr(SQInteger(1))), one);
    EXPECT_EQ(fs.GetConstant(fs.CreateString("s")), fs.GetConstant(fs.CreateString("s")));
    EXPECT_EQ(fs.literalCount, 3);
}

TEST_F(CompilerCode, TailCallsOnlyInsideFunctions) {
    CompileResult r = ok("function f(x) { return g(x) }\nreturn g(1)");
    EXPECT_EQ(disassemble(r.nested(0)), (Code{"PREP_CALL_LITERAL 2 0 0 3", "MOVE 4 1 0 0", "TAIL_CALL 2 2 3 2",
                                              "RETURN 1 2 3 0", "RETURN 255 0 0 0"}));
    Code code = disassemble(r.main());
    EXPECT_EQ(count(code, "TAIL_CALL"), 0u);
    EXPECT_EQ(count(code, "CALL "), 1u);
}

// Unary minus and ~ on constants are folded at compile time, for example ~5 becomes -6. Applied to
// a local, they stay NEG and BIT_NOT.
TEST_F(CompilerCode, ConstantsAreFoldedIntoTheCode) {
    EXPECT_EQ(mainCode("local a = -5, b = ~5, c = -2.5"),
              (Code{"LOAD_INT 2 -5 0 0", "LOAD_INT 3 -6 0 0", "LOAD_FLOAT 4 -1071644672 0 0", "RETURN 255 0 0 0"}));
    EXPECT_EQ(mainCode("local x; local a = -x, b = ~x"),
              (Code{"LOAD_NULLS 2 1 0 0", "NEG 3 2 0 0", "BIT_NOT 4 2 0 0", "RETURN 255 0 0 0"}));
    // Enum members and constants are replaced by their values. In the expected listing C is 1, not
    // 11, even though it follows B = 10.
    EXPECT_EQ(mainCode("enum E { A, B = 10, C } const K = -2.5 local a = E.A, b = E.B, c = E.C, k = K"),
              (Code{"LOAD_INT 2 0 0 0", "LOAD_INT 3 10 0 0", "LOAD_INT 4 1 0 0", "LOAD_FLOAT 5 -1071644672 0 0",
                    "RETURN 255 0 0 0"}));
    // A later compilation on the same shared state still sees the enum; a local shadows it.
    EXPECT_EQ(mainCode("local b = E.B"), (Code{"LOAD_INT 2 10 0 0", "RETURN 255 0 0 0"}));
    // A local named E hides the enum, so E.B becomes a lookup of literal key 0 on register 2.
    EXPECT_EQ(mainCode("local E = {}; local b = E.B"),
              (Code{"NEW_OBJECT 2 0 0 0", "GET_LITERAL 3 0 2 0", "RETURN 255 0 0 0"}));
    // A string constant becomes a literal load and a boolean constant becomes LOAD_BOOL.
    EXPECT_EQ(mainCode("const S = \"txt\" const T = true local s = S, t = T"),
              (Code{"LOAD_LITERAL 2 0 0 0", "LOAD_BOOL 3 1 0 0", "RETURN 255 0 0 0"}));
}

TEST_F(CompilerCode, ArrayAndTableConstructors) {
    EXPECT_EQ(mainCode("local y; local a = [1, 2.5, \"x\", true, y]"),
              (Code{"LOAD_NULLS 2 1 0 0", "NEW_OBJECT 3 5 0 1", "APPEND_ARRAY 3 1 2 255",
                    "APPEND_ARRAY 3 1075838976 3 255", "APPEND_ARRAY 3 0 1 255", "APPEND_ARRAY 3 1 4 255",
                    "APPEND_ARRAY 3 2 0 0", "RETURN 255 0 0 0"}));
    Code code = mainCode("local t = { a = 1, \"b\": 2, [3] = 4, function f() {} }");
    EXPECT_EQ(code.front(), "NEW_OBJECT 2 4 0 0");
    // All four entries, the function member included, are added with NEW_SLOT on register 2 with
    // 255 as the result register.
    EXPECT_EQ(count(code, "NEW_SLOT 255 2"), 4u);
}

TEST_F(CompilerCode, RootAccess) {
    // ::x loads the root table and then reads literal key 0 from it.
    EXPECT_EQ(mainCode("local a = ::x"), (Code{"LOAD_ROOT 2 0 0 0", "GET_LITERAL 2 0 2 0", "RETURN 255 0 0 0"}));
    // The assignment needs the root, the key and the value in registers 2 to 4, and its result is
    // dropped (255).
    EXPECT_EQ(mainCode("::x = 1"), (Code{"LOAD_ROOT 2 0 0 0", "LOAD_LITERAL 3 0 0 0", "LOAD_INT 4 1 0 0",
                                         "SET 255 2 3 4", "RETURN 255 0 0 0"}));
    // function a::b defines b in the table a
    EXPECT_EQ(mainCode("function a::b() {}"),
              (Code{"GET_LITERAL 2 0 0 0", "LOAD_LITERAL 3 1 0 0", "CLOSURE 4 0 0 0", "NEW_SLOT 2 2 3 4",
                    "RETURN 255 0 0 0"}));
}

// A break inside a try inside a loop must pop the trap itself, because the jump skips the POP_TRAP
// that ends the try block.
TEST_F(CompilerCode, TrapsAreLeftByBreakAndReturn) {
    Code loop = mainCode("while (1) { try { break } catch (e) {} }");
    EXPECT_EQ(count(loop, "POP_TRAP 1 0"), 2u); // the break's and the one ending the try block
    // A return from two nested try blocks pops both traps with one instruction that has a count of
    // 2.
    CompileResult r = ok("function f() { try { try { return 1 } catch (e) {} } catch (e) {} }");
    Code code = disassemble(r.nested(0));
    EXPECT_EQ(count(code, "POP_TRAP 2 0"), 1u);
}

// JUMP_IF_FALSE is at index 1 and jumps 2 + 2 = 4, to the else branch. The JUMP at index 3 goes to
// 4 + 1 = 5, to RETURN.
TEST_F(CompilerCode, JumpsAreResolved) {
    // if/else: the false jump lands after the else-jump, the else-jump after the else branch.
    EXPECT_EQ(mainCode("local a; if (a) a = 1; else a = 2"),
              (Code{"LOAD_NULLS 2 1 0 0", "JUMP_IF_FALSE 2 2 0 0", "LOAD_INT 2 1 0 0", "JUMP 0 1 0 0",
                    "LOAD_INT 2 2 0 0", "RETURN 255 0 0 0"}));
    // comparison and jump fold into one instruction
    EXPECT_EQ(mainCode("local a, b; while (a < b) a++"),
              (Code{"LOAD_NULLS 2 2 0 0", "JUMP_CMP 3 2 2 3", "POST_INC_LOCAL 4 2 0 1", "JUMP 0 -3 0 0",
                    "RETURN 255 0 0 0"}));
    // the conditional's jump tests c, so the comparison stays
    Code cond = mainCode("local a, b, c; local x = (a < b, c) ? 1 : 2");
    EXPECT_EQ(count(cond, "JUMP_CMP"), 0u);
    EXPECT_EQ(count(cond, "CMP 5 3 2 3"), 1u);
    EXPECT_EQ(count(cond, "JUMP_IF_FALSE 4"), 1u);
}

// The back jump at index 2 targets 3 - 3 = 0, so the loop starts at the very first instruction,
// and the exit lands on 1 + 2 = 3, the RETURN.
TEST_F(CompilerCode, ForLoopWhoseExitJumpIsTheFirstInstruction) {
    CompileResult r = ok("function f(i) { for (; i; i--) {} }");
    EXPECT_EQ(disassemble(r.nested(0)),
              (Code{"JUMP_IF_FALSE 1 2 0 0", "POST_INC_LOCAL 2 1 0 255", "JUMP 0 -3 0 0", "RETURN 255 0 0 0"}));
}

TEST_F(CompilerCode, StepOfAForLoopKeepsItsJumps) {
    // The step "x = a && 1" holds a short-circuit jump; moving it after the body must not refold it.
    CompileResult r = ok("function f(a) { local x; for (;;x = a && 1) {} }");
    Code code = disassemble(r.nested(0));
    // The step is emitted after the empty body. The back JUMP at index 6 lands on 7 - 6 = 1, where
    // the step's AND begins.
    EXPECT_EQ(code, (Code{"LOAD_NULLS 2 1 0 0", "AND 3 3 1 0", "MOVE 3 1 0 0", "LOAD_INT 4 1 0 0",
                          "MOVE 3 4 0 0", "MOVE 2 3 0 0", "JUMP 0 -6 0 0", "RETURN 255 0 0 0"}));
}

TEST_F(CompilerCode, FreeVariablesThroughAnIntermediateFunction) {
    // v is captured two levels down. middle must carry it as an outer value so that inner can
    // reach it.
    CompileResult r = ok("function outer() { local v = 1; return function() { return function() { return v } } }");
    SQFunctionProto *outer = r.nested(0);
    SQFunctionProto *middle = _funcproto(outer->_functions[0]);
    SQFunctionProto *inner = _funcproto(middle->_functions[0]);
    // middle takes v from outer's register 1: register 0 holds this and outer has no parameters.
    // inner takes middle's outer value 0.
    ASSERT_EQ(middle->_noutervalues, 1);
    EXPECT_EQ(middle->_outervalues[0]._type, otLOCAL);
    EXPECT_EQ(_integer(middle->_outervalues[0]._src), 1); // v's register in outer
    ASSERT_EQ(inner->_noutervalues, 1);
    EXPECT_EQ(inner->_outervalues[0]._type, otOUTER);
    EXPECT_EQ(_integer(inner->_outervalues[0]._src), 0); // middle's outer 0
    EXPECT_EQ(disassemble(inner), (Code{"GET_OUTER 1 0 0 0", "RETURN 1 1 2 0", "RETURN 255 0 0 0"}));
    // the captured local's record stays open until the function ends
    bool found = false;
    // Searches outer's local-variable records by name, because the position of v's record is not
    // fixed by the test.
    for (SQInteger n = 0; n < outer->_nlocalvarinfos; ++n) {
        if (std::strcmp(_stringval(outer->_localvarinfos[n]._name), "v") == 0) found = true;
    }
    EXPECT_TRUE(found);
}

// Register 2 holds v, and CLOSE_OUTERS closes captured values from 2 when the loop body ends.
TEST_F(CompilerCode, CapturedLocalsAreClosedWhenTheirScopeEnds) {
    Code code = mainCode("while (1) { local v = 1; g = function() { return v } }");
    EXPECT_EQ(count(code, "CLOSE_OUTERS 0 2"), 1u);
    // break and continue from a nested block close what the skipped scope ends would have closed
    for (const char *jump : {"break", "continue"}) {
        // The jump leaves both the if block and the loop body, so it needs its own close besides
        // the one at the end of the body. That gives two for each keyword.
        Code nested = mainCode(std::string("while (1) { local v = 1; g = function() { return v }; if (v) { ") + jump + " } }");
        EXPECT_EQ(count(nested, "CLOSE_OUTERS 0 2"), 2u) << jump;
    }
}

// f counts this plus a, b and c as 4 parameters. Only b and c have defaults, so two entries are
// recorded.
TEST_F(CompilerCode, DefaultParametersAndVarargs) {
    CompileResult r = ok("function f(a, b = 2, c = \"x\") {} function g(...) {}");
    SQFunctionProto *f = r.nested(0);
    EXPECT_EQ(f->_nparameters, 4);
    ASSERT_EQ(f->_ndefaultparams, 2);
    EXPECT_EQ(f->_defaultparams[0], 3);
    EXPECT_EQ(f->_defaultparams[1], 4);
    SQFunctionProto *g = r.nested(1);
    // g's parameters are this and a local named vargv, with the varargs flag set.
    EXPECT_EQ(g->_nparameters, 2);
    EXPECT_EQ(g->_varparams, 1);
    EXPECT_STREQ(_stringval(g->_parameters[1]), "vargv");
    // a trailing comma is accepted
    EXPECT_TRUE(compile(state.ss, "function h(a, b,) {}").ok);
}

// "script" declares a function just as "function" does, and both lambda forms, block body and
// expression body, add nested functions. That makes three.
TEST_F(CompilerCode, ScriptKeywordAndAtFunctions) {
    CompileResult r = ok("script f() { return 1 } local g = @(x) { return x } local h = @(x) x");
    EXPECT_EQ(r.main()->_nfunctions, 3);
    Code code = disassemble(r.main());
    // g and h in registers 2 and 3 are closures over nested functions 1 and 2.
    EXPECT_EQ(count(code, "CLOSURE 2 1 1 0"), 1u);
    EXPECT_EQ(count(code, "CLOSURE 3 2 1 0"), 1u);
}

TEST_F(CompilerCode, ClassesWithAttributes) {
    // The listing pins the whole sequence: name and base, then the class attribute table, the
    // class itself, the member attribute table, the static member and the two methods.
    Code code = mainCode("class A extends B </ tag = 1 /> { </ x = 2 /> static s = 3; function f() {} constructor() {} }");
    EXPECT_EQ(code, (Code{
                        "LOAD_LITERAL2 2 0 3 1", "GET 3 0 3 0",                   // name slot, base class
                        "NEW_OBJECT 4 1 0 0", "LOAD_LITERAL 5 2 0 0", "LOAD_INT 6 1 0 0",
                        "NEW_SLOT 255 4 5 6",                                     // class attributes
                        "NEW_OBJECT 3 3 4 2",                                     // the class
                        "NEW_OBJECT 4 1 0 0", "LOAD_LITERAL 5 3 0 0", "LOAD_INT 6 2 0 0",
                        "NEW_SLOT 255 4 5 6",                                     // member attributes
                        "LOAD_LITERAL 5 4 0 0", "LOAD_INT 6 3 0 0", "NEW_SLOT_ATTRS 3 3 5 6",
                        "LOAD_LITERAL 4 5 0 0", "CLOSURE 5 0 0 0", "NEW_SLOT_ATTRS 0 3 4 5",
                        "LOAD_LITERAL 4 6 0 0", "CLOSURE 5 1 0 0", "NEW_SLOT_ATTRS 0 3 4 5",
                        "NEW_SLOT 2 0 2 3", "RETURN 255 0 0 0"}));
}

TEST_F(CompilerCode, LineInformation) {
    CompileResult r = ok("local a = 1\n\nlocal b = 2\n", true);
    EXPECT_EQ(disassemble(r.main()), (Code{"LINE 0 1 0 0", "LOAD_INT 2 1 0 0", "LINE 0 3 0 0", "LOAD_INT 3 2 0 0",
                                           "LINE 0 4 0 0", "RETURN 255 0 0 0"}));
    SQFunctionProto *f = r.main();
    ASSERT_EQ(f->_nlineinfos, 3);
    EXPECT_EQ(f->_lineinfos[1]._line, 3);
    EXPECT_EQ(f->_lineinfos[1]._op, 2);
    // without line markers the records are still written
    CompileResult plain = ok("local a = 1\n\nlocal b = 2\n", false);
    EXPECT_EQ(plain.main()->_nlineinfos, 3);
}

// A line marker that replaces the one before it also takes away that marker's record, even when
// the record was written one instruction further on (as after an earlier replacement).
TEST_F(CompilerCode, ReplacedLineMarkersLeaveNoRecords) {
    CompileResult r = ok("{\n{\n{\nx <- 1\n}\n}\n}", true);
    EXPECT_EQ(disassemble(r.main()), (Code{"LINE 0 4 0 0", "LOAD_LITERAL 2 0 0 0", "LOAD_INT 3 1 0 0",
                                           "NEW_SLOT 255 0 2 3", "LINE 0 7 0 0", "RETURN 255 0 0 0"}));
    SQFunctionProto *f = r.main();
    std::vector<std::pair<SQInteger, SQInteger>> records;
    for (SQInteger n = 0; n < f->_nlineinfos; ++n) records.emplace_back(f->_lineinfos[n]._line, f->_lineinfos[n]._op);
    EXPECT_EQ(records, (std::vector<std::pair<SQInteger, SQInteger>>{{4, 1}, {7, 4}}));
}

// Main uses registers 0 and 1 for this and vargv, so 254 locals take registers 2 to 255 and fill
// all 256.
TEST_F(CompilerCode, RegisterLimit) {
    auto locals = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "local v" + std::to_string(i) + "\n";
        return s;
    };
    auto params = [](int n) {
        std::string s = "function f(";
        for (int i = 0; i < n; ++i) s += "p" + std::to_string(i) + ",";
        return s + ") {}";
    };
    const std::string tooMany = "internal compiler error: too many locals";
    // main has this and vargv: 254 locals fill registers up to 255, the last one
    EXPECT_TRUE(compile(state.ss, locals(254)).ok);
    EXPECT_EQ(compile(state.ss, locals(255)).error, tooMany);
    // 252 locals end at register 253, and the assignment x = 1 needs two more, one for the key and
    // one for the value.
    EXPECT_TRUE(compile(state.ss, locals(252) + "x = 1").ok); // the key and the value: registers 254 and 255
    EXPECT_EQ(compile(state.ss, locals(253) + "x = 1").error, tooMany);
    // 255 parameters plus this give 256 registers, 0 to 255.
    EXPECT_TRUE(compile(state.ss, params(255)).ok);
    EXPECT_EQ(compile(state.ss, params(256)).error, tooMany);
    EXPECT_TRUE(compile(state.ss, "function g(...) { " + locals(254) + "}").ok);
    EXPECT_EQ(compile(state.ss, "function g(...) { " + locals(255) + "}").error, tooMany);
    // foreach: the container lives in a local, so the three hidden locals are the last registers
    EXPECT_TRUE(compile(state.ss, locals(251) + "foreach (k, v in v0) {}").ok);
    EXPECT_EQ(compile(state.ss, locals(252) + "foreach (k, v in v0) {}").error, tooMany);
    // 253 locals end at register 254, and the catch variable takes 255.
    EXPECT_TRUE(compile(state.ss, locals(253) + "try {} catch (e) {}").ok);
    EXPECT_EQ(compile(state.ss, locals(254) + "try {} catch (e) {}").error, tooMany);
    CompileResult full = ok(locals(254));
    // A function that fills every register needs a stack of 256 slots.
    EXPECT_EQ(full.main()->_stacksize, 256);
}

// The peephole rules of the function state, one pair of instructions at a time.
TEST(FuncStateFolding, Rules) {
    sqtest::SharedState state;
    auto onError = [](void *, const SQChar *) { throw SQCompileAbort{}; };
    // Each case names a sequence fed to AddInstruction one instruction at a time, with the listing
    // expected afterwards.
    struct Case {
        const char *name;
        std::vector<SQInstruction> input;
        Code expected;
    };
    // Registers 0-1 are locals, 2-5 temporaries.
    const std::vector<Case> cases = {
        {"literal pair", {{OP_LOAD_LITERAL, 2, 7}, {OP_LOAD_LITERAL, 3, 255}}, {"LOAD_LITERAL2 2 7 3 255"}},
        {"literal pair, index above 255", {{OP_LOAD_LITERAL, 2, 7}, {OP_LOAD_LITERAL, 3, 256}},
         {"LOAD_LITERAL 2 7 0 0", "LOAD_LITERAL 3 256 0 0"}},
        {"prep call", {{OP_LOAD_LITERAL, 3, 7}, {OP_PREP_CALL, 2, 3, 0, 4}}, {"PREP_CALL_LITERAL 2 7 0 4"}},
        {"prep call on a local key", {{OP_LOAD_LITERAL, 1, 7}, {OP_PREP_CALL, 2, 1, 0, 4}},
         {"LOAD_LITERAL 1 7 0 0", "PREP_CALL 2 1 0 4"}},
        {"get", {{OP_LOAD_LITERAL, 3, 7}, {OP_GET, 2, 0, 3}}, {"GET_LITERAL 2 7 0 0"}},
        {"eq", {{OP_LOAD_LITERAL, 3, 7}, {OP_EQ, 2, 3, 1}}, {"EQ 2 7 1 255"}},
        {"ne", {{OP_LOAD_LITERAL, 3, 7}, {OP_NE, 2, 3, 1}}, {"NE 2 7 1 255"}},
        {"append int", {{OP_LOAD_INT, 3, -9}, {OP_APPEND_ARRAY, 2, 3}}, {"APPEND_ARRAY 2 -9 2 255"}},
        {"append bool", {{OP_LOAD_BOOL, 3, 1}, {OP_APPEND_ARRAY, 2, 3}}, {"APPEND_ARRAY 2 1 4 255"}},
        {"append from a local", {{OP_LOAD_INT, 1, 5}, {OP_APPEND_ARRAY, 2, 1}},
         {"LOAD_INT 1 5 0 0", "APPEND_ARRAY 2 1 0 0"}},
        {"move into producer", {{OP_ADD, 3, 1, 0}, {OP_MOVE, 1, 3}, {OP_MOVE, 0, 1}},
         {"ADD 1 1 0 0", "MOVE 0 1 0 0"}},
        {"move pair", {{OP_MOVE, 2, 0}, {OP_MOVE, 3, 1}}, {"MOVE2 2 0 3 1"}},
        {"null loads", {{OP_LOAD_NULLS, 2, 1}, {OP_LOAD_NULLS, 3, 1}, {OP_LOAD_NULLS, 4, 1}}, {"LOAD_NULLS 2 3 0 0"}},
        {"null loads apart", {{OP_LOAD_NULLS, 2, 1}, {OP_LOAD_NULLS, 4, 1}}, {"LOAD_NULLS 2 1 0 0", "LOAD_NULLS 4 1 0 0"}},
        {"compare and jump", {{OP_CMP, 2, 1, 0, CMP_LESS}, {OP_JUMP_IF_FALSE, 2, 5}}, {"JUMP_CMP 1 5 0 3"}},
        {"compare, jump on another register", {{OP_CMP, 2, 1, 0, CMP_LESS}, {OP_JUMP_IF_FALSE, 3, 5}},
         {"CMP 2 1 0 3", "JUMP_IF_FALSE 3 5 0 0"}},
        {"return replaces close", {{OP_CLOSE_OUTERS, 0, 2}, {OP_RETURN, 255}}, {"RETURN 255 0 0 0"}},
        {"set result unused", {{OP_LOAD_INT, 4, 1}, {OP_SET, 4, 0, 2, 4}}, {"LOAD_INT 4 1 0 0", "SET 255 0 2 4"}},
        {"set outer result unused", {{OP_LOAD_INT, 4, 1}, {OP_SET_OUTER, 4, 0, 4}},
         {"LOAD_INT 4 1 0 0", "SET_OUTER 255 0 4 0"}},
        {"first instruction is never folded", {{OP_SET, 4, 0, 2, 4}}, {"SET 4 0 2 4"}},
        {"line markers", {{OP_LINE, 0, 1}, {OP_LINE, 0, 2}}, {"LINE 0 2 0 0"}},
    };
    // Each case starts from a fresh function state, so nothing folds across cases. Two named
    // locals and four targets reserve registers 0 to 5. Sources that are locals (0 and 1) are not
    // folded away, as the "local key" and "append from a local" cases show.
    for (const Case &c : cases) {
        SQFuncState fs(state.ss, nullptr, onError, nullptr);
        fs.PushLocalVariable(fs.CreateString("l0"));
        fs.PushLocalVariable(fs.CreateString("l1"));
        for (int n = 0; n < 4; ++n) fs.PushTarget();
        for (const SQInstruction &i : c.input) fs.AddInstruction(i);
        Code got;
        // Prints each instruction in the same "NAME A W B C" layout as the listings above.
        for (SQUnsignedInteger n = 0; n < fs.instructions.size(); ++n) {
            const SQInstruction &i = fs.instructions[n];
            got.push_back(std::string(sqtest::opcodeName(i.op)) + " " + std::to_string(i.opA) + " " +
                          std::to_string(i.opW) + " " + std::to_string(i.opB) + " " + std::to_string(i.opC));
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// top has no parent state, so a call followed by its return keeps CALL.
TEST(FuncStateFolding, TailCallNeedsAParentAndAFreshCall) {
    sqtest::SharedState state;
    auto onError = [](void *, const SQChar *) { throw SQCompileAbort{}; };
    SQFuncState top(state.ss, nullptr, onError, nullptr);
    top.AddInstruction(OP_CALL, 2, 2, 3, 1);
    top.AddInstruction(OP_RETURN, 1, 2);
    EXPECT_EQ(top.instructions[0].op, OP_CALL);

    SQFuncState *child = top.PushChildState(state.ss);
    child->AddInstruction(OP_MOVE, 3, 0);
    child->AddInstruction(OP_CALL, 2, 2, 3, 1);
    // With returnExprStart at 0, the call at index 1 lies inside the return's expression and
    // becomes TAIL_CALL.
    child->returnExprStart = 0;
    child->AddInstruction(OP_RETURN, 1, 2);
    EXPECT_EQ(child->instructions[1].op, OP_TAIL_CALL);
    child->AddInstruction(OP_CALL, 2, 2, 3, 1);
    child->returnExprStart = child->LastPos(); // the call was not part of the return's expression
    child->AddInstruction(OP_RETURN, 1, 2);
    EXPECT_EQ(child->instructions[3].op, OP_CALL);
    top.PopChildState();
}

} // namespace
