// The math, string and auxiliary libraries and the regexp class, exercised from scripts.
#include "LibScriptFixture.h"

using libtest::LibScript;

using SqStdLib = LibScript;

TEST_F(SqStdLib, MathInSinglePrecision)
{
    // Floats are single precision: sqrt(2) prints as 1.41421354 and PI equals the literal
    // 3.1415927; abs returns an integer, so abs(-2.7) drops the fraction to 2, and abs of the most
    // negative integer stays negative since its magnitude does not fit; ceil(-0.5) yields negative
    // zero.
    expectEvals({
        {"abs(-5)", "i:5"},
        {"abs(-2.7)", "i:2"},
        {"abs(-5000000000)", "i:5000000000"},
        {"abs(-9223372036854775807 - 1)", "i:-9223372036854775808"},
        {"fabs(-3)", "f:3"},
        {"floor(-0.5)", "f:-1"},
        {"ceil(-0.5)", "f:-0"},
        {"floor(3)", "f:3"},
        {"floor(2.5)", "f:2"},
        {"ceil(2.1)", "f:3"},
        {"sqrt(2)", "f:1.41421354"},
        {"sqrt(-1).tostring().find(\"nan\") != null", "b:true"},
        {"log(0)", "f:-inf"},
        {"log(1)", "f:0"},
        {"log10(1000)", "f:3"},
        {"exp(1)", "f:2.71828175"},
        {"pow(2, 10)", "f:1024"},
        {"atan2(1, 0)", "f:1.57079637"},
        {"atan(1)", "f:0.785398185"},
        {"sin(0)", "f:0"},
        {"cos(0)", "f:1"},
        {"tan(0)", "f:0"},
        {"asin(1)", "f:1.57079637"},
        {"acos(1)", "f:0"},
        {"PI", "f:3.14159274"},
        {"PI == 3.1415927", "b:true"},
        {"RAND_MAX", "i:2147483647"},
        {"sqrt(\"4\")", "error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
    });
    // Only the message prefix is compared, so the list of expected types after it is not fixed by
    // these checks.
    EXPECT_EQ(eval("sin(null)").rfind("error: parameter 1 has an invalid type 'null'", 0), 0u);
    EXPECT_EQ(eval("abs(true)").rfind("error: parameter 1 has an invalid type 'bool'", 0), 0u);
    // A missing argument is reported as a wrong count rather than a type error.
    EXPECT_EQ(eval("sqrt()"), "error: wrong number of parameters");
}

TEST_F(SqStdLib, RandomSequenceRepeatsForASeed)
{
    // Reseeding with 7 must repeat the same three values, each within 0 to RAND_MAX; the loop
    // returns false at the first value that breaks either rule.
    EXPECT_EQ(exec("srand(7); local a = [rand(), rand(), rand()]; srand(7); local b = [rand(), rand(), rand()];"
                   "foreach (i, x in a) { if (x != b[i] || x < 0 || x > RAND_MAX) return false; } return true;"),
              "b:true");
}

TEST_F(SqStdLib, Format)
{
    // %u prints -1 as 2^64 - 1 = 18446744073709551615; %s stops at an embedded zero byte, so "a",
    // NUL, "b" prints as "a"; %d accepts null, bool and float, truncating 2.7 and -2.7 toward
    // zero; %99.99f of 1 is "1." plus 99 digits, 101 characters; twenty '-' flags are accepted and
    // twenty-one exceed the directive length limit; a three-digit width or precision is refused.
    expectEvals({
        {"format(\"%5.2f\", 3.14159)", "s: 3.14"},
        {"format(\"%d\", 1099511627776)", "s:1099511627776"},
        {"format(\"%x\", 255)", "s:ff"},
        {"format(\"%X\", 255)", "s:FF"},
        {"format(\"%o\", 8)", "s:10"},
        {"format(\"%u\", -1)", "s:18446744073709551615"},
        {"format(\"%i|%+d|%-4d|%04d\", 5, 3, 7, 9)", "s:5|+3|7   |0009"},
        {"format(\"%d|%i|%d\", -9223372036854775807 - 1, 0, -5)", "s:-9223372036854775808|0|-5"},
        {"format(\"[%s]\", \"a\" + (0).tochar() + \"b\")", "s:[a]"},
        {"format(\"%d\", null)", "s:0"},
        {"format(\"%d\", true)", "s:1"},
        {"format(\"%d\", 2.7)", "s:2"},
        {"format(\"%d\", -2.7)", "s:-2"},
        {"format(\"%c%c\", 72, 105)", "s:Hi"},
        {"format(\"%e\", 1.5)", "s:1.500000e+00"},
        {"format(\"%E\", 1.5)", "s:1.500000E+00"},
        {"format(\"%g|%G\", 0.5, 1e20)", "s:0.5|1E+20"},
        {"format(\"%.3f\", 1)", "s:1.000"},
        {"format(\"%f\", null)", "s:0.000000"},
        {"format(\"%s and %s\", \"a\", \"b\")", "s:a and b"},
        {"format(\"%10s|%-3s|\", \"ab\", \"c\")", "s:        ab|c  |"},
        {"format(\"%.2s\", \"abc\")", "s:ab"},
        {"format(\"100%%\")", "s:100%"},
        {"format(\"%%d\", 5)", "s:%d"},
        {"format(\"plain\", 1, 2)", "s:plain"},
        {"format(\"\")", "s:"},
        {"format(\"%s\", 5)", "error: string expected for the specified format"},
        {"format(\"%d\", \"x\")", "error: integer expected for the specified format"},
        {"format(\"%c\", [])", "error: integer expected for the specified format"},
        {"format(\"%f\", \"x\")", "error: float expected for the specified format"},
        {"format(\"%d\")", "error: not enough parameters for the given format string"},
        {"format(\"%d %d\", 1)", "error: not enough parameters for the given format string"},
        {"format(\"%\", 1)", "error: invalid format"},
        {"format(\"%q\", 1)", "error: invalid format"},
        {"format(\"%ld\", 1)", "error: invalid format"},
        {"format(\"%123d\", 1)", "error: width format too long"},
        {"format(\"%.123f\", 1)", "error: precision format too long"},
        {"format(\"%99.99f\", 1).len()", "i:101"},
        {"format(\"%--------------------d\", 1)", "s:1"},
        {"format(\"%---------------------d\", 1)", "error: format too long"},
        {"format(5)", "error: parameter 1 has an invalid type 'integer' ; expected: 'string'"},
    });
    // a long text through %s grows the buffer as needed
    EXPECT_EQ(eval("format(\"<%s>\", array(5000, \"x\").reduce(function(a, b) { return a + b; })).len()"), "i:5002");
}

TEST_F(SqStdLib, PrintfPrintsTheFormattedText)
{
    // printf returns null; the second % in the format is an escape, while the "%" inside the
    // string argument is copied as text and not read as a directive.
    EXPECT_EQ(exec("printf(\"%d%%|%s\", 5, \"100%\");"), "null");
    EXPECT_EQ(libtest::printed(), "5%|100%");
    EXPECT_EQ(eval("printf(\"%d\")"), "error: not enough parameters for the given format string");
}

TEST_F(SqStdLib, SplitStripEscapeAndAffixes)
{
    // Any character of the separator string splits, and empty pieces are kept except after a
    // trailing separator; escape writes quotes and backslashes with a backslash, control, high and
    // DEL bytes as \x plus two hex digits, and a zero byte as \0; an empty suffix always ends a
    // string.
    expectEvals({
        {"split(\"a,b,,c\", \",\")", "[s:a,s:b,s:,s:c]"},
        {"split(\"a,b,\", \",\")", "[s:a,s:b]"},
        {"split(\",a\", \",\")", "[s:,s:a]"},
        {"split(\"a;b,c\", \",;\")", "[s:a,s:b,s:c]"},
        {"split(\"\", \",\")", "[]"},
        {"split(\"abc\", \",\")", "[s:abc]"},
        {"split(\"a\", \"\")", "error: empty separators string"},
        {"strip(\" \\t word \\n\")", "s:word"},
        {"strip(\"   \")", "s:"},
        {"strip(\"\")", "s:"},
        {"lstrip(\"  a  \")", "s:a  "},
        {"rstrip(\"  a  \")", "s:  a"},
        {"rstrip(\"\\r\\n\")", "s:"},
        {"escape(\"a\\\"b\")", "s:a\\\"b"},
        {"escape(\"it's\\\\\")", "s:it\\'s\\\\"},
        {"escape(\"\\n\\t\")", "s:\\x0a\\x09"},
        {"escape(\"\\xe9\\x7f\")", "s:\\xe9\\x7f"},
        {"escape(\"word\")", "s:word"},
        {"escape(\"\")", "s:"},
        {"escape((0).tochar())", "s:\\0"},
        {"startswith(\"abc\", \"abc\")", "b:true"},
        {"startswith(\"abc\", \"ab\")", "b:true"},
        {"startswith(\"ab\", \"abc\")", "b:false"},
        {"startswith(\"abc\", \"b\")", "b:false"},
        {"endswith(\"abc\", \"\")", "b:true"},
        {"endswith(\"abc\", \"bc\")", "b:true"},
        {"endswith(\"abc\", \"ab\")", "b:false"},
        {"endswith(\"c\", \"abc\")", "b:false"},
    });
}

TEST_F(SqStdLib, RegexpClass)
{
    // capture returns the whole match then each group as begin/end offsets, and a group that took
    // no part in the match reports 0 and 0; search from 2 in "abcabc" skips the first match and
    // finds 3..6; "^" anchors at the search start, so it matches at 1 in "bab"; a start below 0 or
    // at or past the length finds nothing.
    expectEvals({
        {"regexp(\"a(b)c\").capture(\"xabcx\")", "[{begin=i:1,end=i:4},{begin=i:2,end=i:3}]"},
        {"regexp(\"a(b)c\").search(\"abcabc\", 2)", "{begin=i:3,end=i:6}"},
        {"regexp(\"a(b)c\").search(\"xabc\")", "{begin=i:1,end=i:4}"},
        {"regexp(\"a(b)c\").search(\"xyz\")", "null"},
        {"regexp(\"a(b)c\").capture(\"xyz\")", "null"},
        {"regexp(\"abc\").match(\"abc\")", "b:true"},
        {"regexp(\"abc\").match(\"abcd\")", "b:false"},
        {"regexp(\"a(b)c\").subexpcount()", "i:2"},
        {"typeof regexp(\"a\")", "s:regexp"},
        {"regexp(\"x|(a)\").capture(\"x\")", "[{begin=i:0,end=i:1},{begin=i:0,end=i:0}]"},
        {"regexp(\"[a-c]+\").search(\"xcabz\")", "{begin=i:1,end=i:4}"},
        {"regexp(\"^a\").search(\"bab\", 1)", "{begin=i:1,end=i:2}"},
        // a start outside the text finds nothing
        {"regexp(\"a\").search(\"abc\", -1)", "null"},
        {"regexp(\"a\").search(\"abc\", 4)", "null"},
        {"regexp(\"a\").search(\"abc\", 3)", "null"},
        {"regexp(\"a\").capture(\"abc\", 100)", "null"},
        {"regexp(\"a\").capture(\"abc\", -100)", "null"},
        // compile errors
        {"regexp(\"(a\")", "error: expected paren"},
        {"regexp(\"(\")", "error: letter expected"},
        {"regexp(\"[]\")", "error: empty class"},
        {"regexp(\"[z-a]\")", "error: invalid range"},
        {"regexp(\"\")", "error: letter expected"},
        {"regexp(\"a{3\")", "error: , or } expected"},
        // an instance without a compiled expression is refused
        {"regexp.instance().match(\"a\")", "error: the regexp is not compiled"},
        {"regexp.instance().subexpcount()", "error: the regexp is not compiled"},
        {"regexp(\"a\").search.call(blob(4), \"a\")", "error: the regexp is not compiled"},
        {"regexp.constructor.call({}, \"a\")", "error: the object is not a class instance"},
    });
    // constructing twice replaces the expression
    EXPECT_EQ(exec("local r = regexp(\"a\"); r.constructor(\"b\"); return [r.match(\"a\"), r.match(\"b\")];"),
              "[b:false,b:true]");
}

namespace {

// Native test hook that prints the script call stack through the VM's error function and returns
// 0, so the script call gets no value.
SQInteger dumpNative(HSQUIRRELVM v)
{
    sqstd_printcallstack(v);
    return 0;
}

} // namespace

TEST_F(SqStdLib, CallStackDump)
{
    // The native is bound as the script function dump, so calling it prints the stack at that
    // point of the script.
    host->registerNative("dump", dumpNative);
    EXPECT_EQ(exec("function inner(a) { local s = \"str\"; local f = 1.5; dump(); }\n"
                   "function outer() { local big = 5000000000; local b = true; local n = null; local t = [1]; inner(3); }\n"
                   "outer();"),
              "null");
    // Frames run innermost first, each named with source "test" and its line; the locals follow
    // frame by frame in the same order, each frame listing its locals from last declared to first
    // and then `this`, and main also has vargv.
    EXPECT_EQ(libtest::errorPrinted(),
              "\nCALLSTACK\n"
              "*FUNCTION [inner()] test line [1]\n"
              "*FUNCTION [outer()] test line [2]\n"
              "*FUNCTION [main()] test line [3]\n"
              "\nLOCALS\n"
              "[f] 1.5\n"
              "[s] \"str\"\n"
              "[a] 3\n"
              "[this] TABLE\n"
              "[t] ARRAY\n"
              "[n] NULL\n"
              "[b] true\n"
              "[big] 5000000000\n"
              "[this] TABLE\n"
              "[vargv] ARRAY\n"
              "[this] TABLE\n");
}

TEST_F(SqStdLib, CallStackDumpOfDeepAndNativeFrames)
{
    // r(11) recurses down to r(0), giving 12 frames of r; the native dump counts as level 0, so
    // the ten levels with locals leave 9 r frames whose [n] is printed.
    host->registerNative("dump", dumpNative);
    // every frame is listed, the locals of the ten innermost levels only (level 0 is the native dump)
    EXPECT_EQ(exec("function r(n) { if (n == 0) { dump(); return; } r(n - 1); }\nr(11);"), "null");
    const std::string deep = libtest::errorPrinted();
    // Counts non-overlapping and overlapping hits alike, since each search restarts one byte after
    // the last hit.
    auto count = [&deep](const std::string& what) {
        size_t n = 0;
        for (size_t pos = deep.find(what); pos != std::string::npos; pos = deep.find(what, pos + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("*FUNCTION [r()] test line [1]\n"), 12u) << deep;
    EXPECT_EQ(count("*FUNCTION [main()] test line [2]\n"), 1u) << deep;
    EXPECT_EQ(count("[n] "), 9u) << deep;

    libtest::errorPrinted().clear();
    // map is a native function, so its frame has no source and shows NATIVE and line -1.
    EXPECT_EQ(exec("[1].map(function(x) { dump(); });"), "null");
    EXPECT_NE(libtest::errorPrinted().find("*FUNCTION [map()] NATIVE line [-1]\n"), std::string::npos)
        << libtest::errorPrinted();
}

TEST_F(SqStdLib, CallStackDumpIsSilentWithoutErrorFunction)
{
    // Only a print function is set and the error function is left null, so the dump has nowhere to
    // write.
    sq_setprintfunc(v, libtest::printFunc, nullptr);
    sq_pushinteger(v, 1);
    // The integer pushed before the dump checks that the dump leaves the stack unchanged even when
    // it prints nothing.
    sqstd_printcallstack(v);
    EXPECT_EQ(sq_gettop(v), 1);
    sq_pop(v, 1);
    EXPECT_EQ(libtest::errorPrinted(), "");
}

TEST_F(SqStdLib, ErrorHandlersPrintErrorsAndCompileErrors)
{
    // Installs the library's error handlers, which print runtime and compile errors through the
    // error function.
    sqstd_seterrorhandlers(v);
    const std::string src = "function f() { throw \"bad\"; }\nf();";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), static_cast<SQInteger>(src.size()), "src", SQTrue)));
    sq_pushroottable(v);
    // raiseerror is SQTrue, so the runtime handler runs and prints before sq_call returns; the
    // closure is then popped.
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)));
    sq_pop(v, 1);
    // The report starts with the thrown string in brackets and is followed by the stack of the
    // frame that threw.
    EXPECT_EQ(libtest::errorPrinted().rfind("\nAN ERROR HAS OCCURRED [bad]\n\nCALLSTACK\n*FUNCTION [f()] src line [1]\n", 0), 0u)
        << libtest::errorPrinted();

    libtest::errorPrinted().clear();
    const std::string src2 = "throw 5;";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src2.c_str(), static_cast<SQInteger>(src2.size()), "src", SQTrue)));
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)));
    sq_pop(v, 1);
    // A thrown value that is not a string is shown as "unknown".
    EXPECT_EQ(libtest::errorPrinted().rfind("\nAN ERROR HAS OCCURRED [unknown]\n", 0), 0u);

    libtest::errorPrinted().clear();
    const std::string bad = "local x = ;";
    // Compiling with raiseerror SQTrue sends the syntax error to the compile handler, which names
    // the source, line and column.
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, bad.c_str(), static_cast<SQInteger>(bad.size()), "broken.nut", SQTrue)));
    EXPECT_EQ(libtest::errorPrinted().rfind("broken.nut line = (1) column = (", 0), 0u) << libtest::errorPrinted();
}
