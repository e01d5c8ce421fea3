// A function may use every register up to 255: code that needs exactly 256 registers compiles and
// runs right, also where register 255 receives a value in an operand whose 255 means "no target";
// only a 257th register, or a call result that the encoding cannot place, is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestHost.h"

namespace {

// A function whose `this` and locals a0 .. a(n-1) take registers 0 .. n, followed by body. The
// first locals start with the values written in `first` ("a0|a1|..."), the others with their number.
std::string withLocals(int n, const std::string& body, const std::string& first = "")
{
    std::vector<std::string> values;
    for (size_t from = 0; !first.empty() && from <= first.size();) {
        const size_t bar = first.find('|', from);
        values.push_back(first.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        from = bar == std::string::npos ? first.size() + 1 : bar + 1;
    }
    std::string s = "function f() {\n";
    for (int i = 0; i < n; ++i)
        s += "local a" + std::to_string(i) + " = " + (i < static_cast<int>(values.size()) ? values[i] : std::to_string(i)) +
             ";\n";
    return s + body + "\n}\nreturn f();";
}

struct LimitCase {
    const char* name;
    int locals;
    const char* first; // the values of the first locals, "a0|a1|..."
    const char* body;
    const char* value; // the result, or the compile error after "error: "
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c)
{
    return os << c.name;
}

class RegisterLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RegisterLimit, CompilesAndRunsOrIsRefused)
{
    bktest::ScriptTestHost host;
    const LimitCase& c = GetParam();
    const bktest::ScriptResult r = host.run(withLocals(c.locals, c.body, c.first));
    const std::string expected = c.value;
    if (expected.rfind("error: ", 0) == 0) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, expected.substr(7));
    }
    else {
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, expected);
    }
}

const LimitCase kLimits[] = {
    // 254 locals take registers 1 .. 254: the sum's temporary is register 255, the 256th
    {"TemporaryInRegister255", 254, "", "return a0 + a253;", "253"},
    {"LocalInRegister255", 255, "", "return a254;", "254"},
    {"LocalInRegister255Incremented", 255, "", "++a254; return a254;", "255"},
    // a store whose value is used: its result register 255 is written, not taken for "none"
    {"NewSlotResultInRegister255", 254, "{}|\"k\"|7", "local r = (a0[a1] <- a2); return r;", "7"},
    {"SetResultInRegister255", 254, "{ k = 1 }|\"k\"|8", "local r = (a0[a1] = a2); return r;", "8"},
    // the 257th register
    {"Register256", 255, "", "return a0 + a254;", "error: internal compiler error: too many locals"},
    {"Local256", 256, "", "return a255;", "error: internal compiler error: too many locals"},
    {"PostIncrementNeedsRegister256", 255, "", "a254++;", "error: internal compiler error: too many locals"},
    // a call whose result would have to go to register 255 (where 255 means "no result")
    {"CallResultInRegister255", 254, "function() { return 1; }", "local r = a0(); return r;",
     "error: internal compiler error: too many locals"},
};

INSTANTIATE_TEST_SUITE_P(Table, RegisterLimit, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& testInfo) { return testInfo.param.name; });

TEST(RegisterLimit, OuterStoreResultInRegister255)
{
    bktest::ScriptTestHost host;
    std::string inner = "function f() {\n";
    for (int i = 0; i < 254; ++i)
        inner += "local a" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    inner += "local r = (o = a5); return r;\n}\n";
    const bktest::ScriptResult r = host.run("local o = 0;\n" + inner + "local got = f(); return got + o;");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "10");
}

} // namespace
