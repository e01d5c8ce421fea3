/*
 * Runs script cases against the general pack's value natives in_array, int, is_array and
 * is_function. in_array uses the language's own comparison, so 2.0 matches 2 and a table matches
 * only itself. It looks at a table's values, not its keys, and gives 0 for any second argument
 * that is no container, or for none at all. One test shows that elements whose comparison fails
 * are skipped as unequal and leave no pending error behind.
 */
#include "PackFixture.h"

namespace brelk::testing {
namespace {

using GeneralPackValuesTest = PackFixture;

TEST_F(GeneralPackValuesTest, InArrayComparesByTheLanguage)
{
    cases.run({
        {"in_array(2, [1, 2, 3])", "1"},
        {"in_array(4, [1, 2, 3])", "0"},
        {"in_array(2.0, [1, 2, 3])", "1"},
        {"in_array(\"b\", [\"a\", \"b\"])", "1"},
        {"in_array(\"c\", {x = \"a\", y = \"c\"})", "1"},
        {"in_array(\"x\", {x = \"a\"})", "0"},
        {"in_array(1, \"abc\")", "0"},
        {"in_array(1, 1)", "0"},
        {"in_array(1, [])", "0"},
        {"in_array(1)", "0"},
        {"in_array(null, [null])", "1"},
        {"local t = {}; return in_array(t, [{}, t])", "1"},
        {"in_array({}, [{}])", "0"},
    });
}

TEST_F(GeneralPackValuesTest, ElementsThatCannotBeComparedCountAsUnequalAndLeaveNoError)
{
    cases.run({
        {"in_array(\"1\", [1, [], \"1\"])", "1"},
        {"in_array(1, [\"1\", {}])", "0"},
        {"local c = class { function _cmp(o) { throw \"no\"; } }; return in_array(c(), [c(), 2])", "0"},
        {"try { in_array(1, [\"x\"]); return \"no error\"; } catch (e) { return e; }", "\"no error\""},
    });
    // nothing left behind for the VM's next error report
    sq_getlasterror(vm());
    // sq_getlasterror pushes the VM's last error, and null there means no failed comparison inside
    // in_array left one set. The following pop removes it again.
    EXPECT_EQ(sq_gettype(vm(), -1), OT_NULL);
    sq_poptop(vm());
}

TEST_F(GeneralPackValuesTest, IntTruncatesTowardZero)
{
    // Floats are cut toward zero, not rounded. 16777217 comes back as 16777216 because the value
    // goes through a float, and values out of range clamp to the 64-bit limits. Booleans, null and
    // a missing argument convert, while strings and arrays fail.
    cases.run({
        {"int(3.9)", "3"},
        {"int(-3.9)", "-3"},
        {"int(7)", "7"},
        {"int(16777217)", "16777216"},
        {"int(true)", "1"},
        {"int(null)", "0"},
        {"int()", "0"},
        {"int(1e30)", "9223372036854775807"},
        {"int(-1e30)", "-9223372036854775808"},
        {"int(\"3\")", "error: Failed to get float value"},
        {"int([])", "error: Failed to get float value"},
    });
}

TEST_F(GeneralPackValuesTest, KindTests)
{
    // Closures, lambdas and native functions count as functions. Classes, instances with _call and
    // generator objects do not.
    cases.run({
        {"is_array([])", "true"},
        {"is_array({})", "false"},
        {"is_array(\"[]\")", "false"},
        {"is_array()", "false"},
        {"is_function(function() {})", "true"},
        {"is_function(@(x) x)", "true"},
        {"is_function(print)", "true"},
        {"is_function(strcount)", "true"},
        {"is_function(class {})", "false"},
        {"is_function((class { function _call(...) {} })())", "false"},
        {"is_function((function() { yield 1; })())", "false"},
        {"is_function(\"f\")", "false"},
        {"is_function()", "false"},
    });
}

} // namespace
} // namespace brelk::testing
