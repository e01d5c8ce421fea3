/*
 * Tests the VM set-up that ScriptEngine performs: the platform and constant values scripts see,
 * where print and error text go and how long it may be, and how runtime and compile errors are
 * reported. It also covers how natives are registered and how C++ exceptions thrown by natives
 * become script errors. Each test drives the shared VM through the fixture's run and eval helpers.
 * It then reads what the fixture's listeners and the logger captured.
 */
#include "ScriptEngineFixture.h"

#include <scripting/ScriptConstants.h>

#include <set>
#include <stdexcept>
#include <string>

namespace brelk::testing {
namespace {

using ScriptEngineTest = ScriptEngineFixture;

TEST_F(ScriptEngineTest, ScriptsSeeThePlatformAndEveryConstantAtItsValue)
{
    // Expects PLATFORM to equal LINUX, so this check passes only on a Linux build.
    EXPECT_EQ(eval("PLATFORM == LINUX"), "true");
    // ALIGN_TOP reads as -2147483648, the lowest 32-bit signed value, so scripts see it as
    // negative.
    EXPECT_EQ(eval("ALIGN_TOP"), "-2147483648");
    // Two button names share one value, so the table holds equal values under different names.
    EXPECT_EQ(eval("BUTTON_START == BUTTON_BACK"), "true");
    EXPECT_EQ(eval("KEY_PAD9"), std::to_string(0x40000061));
    // Compares every ScriptConstantTable entry with what eval prints for its name, streaming the
    // name so that a failing entry is identified.
    for (std::size_t i = 0; i < bk::ScriptConstantCount; ++i)
    {
        const auto& constant = bk::ScriptConstantTable[i];
        EXPECT_EQ(eval(constant.name), std::to_string(constant.value)) << constant.name;
    }
    // compile-time constants, not globals
    EXPECT_EQ(eval("getroottable().rawin(\"LINUX\")"), "false");
    // Both lookups use rawin, so delegates play no part in which table holds LINUX.
    EXPECT_EQ(eval("getconsttable().rawin(\"LINUX\")"), "true");
}

TEST_F(ScriptEngineTest, TheConstantTableHoldsEachNameOnce)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < bk::ScriptConstantCount; ++i)
        EXPECT_TRUE(names.insert(bk::ScriptConstantTable[i].name).second) << bk::ScriptConstantTable[i].name;
    // Pins the table at 135 distinct names; adding or removing a constant means updating this
    // number.
    EXPECT_EQ(names.size(), 135u);
}

TEST_F(ScriptEngineTest, PrintsGoToEveryListenerInOrderAndToTheTraceLog)
{
    std::string order;
    // These listeners come after the fixture's own, so order shows that listeners run in
    // registration order and each gets the print once.
    bk::ScriptEngine::m_printCallbacks.emplace_back([&](HSQUIRRELVM, const char*) { order += "a"; });
    bk::ScriptEngine::m_printCallbacks.emplace_back([&](HSQUIRRELVM, const char*) { order += "b"; });
    ASSERT_TRUE(run("print(\"hello {} %s\")"));
    ASSERT_EQ(printed.size(), 1u);
    // Braces and %s in the printed text arrive unchanged in the listener and in the trace log.
    EXPECT_EQ(printed[0], "hello {} %s");
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(logHas("trace", "hello {} %s"));
}

TEST_F(ScriptEngineTest, APrintOfTwoMebibytesIsCutToOneMebibyteLessOneByte)
{
    // Doubling from one byte stops at exactly 2097152 bytes. The listener and the trace log both
    // receive 1048575 of them.
    ASSERT_TRUE(run("local s = \"x\"; while (s.len() < 2 * 1024 * 1024) s += s; print(s)"));
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].size(), 1024u * 1024u - 1u);
    EXPECT_TRUE(logHas("trace", std::string(1024 * 1024 - 1, 'x')));
}

TEST_F(ScriptEngineTest, ErrorTextsAreCutTo1023Bytes)
{
    const std::string text(2000, 'e');
    // Calls errorfunc directly with a format and a 2000-byte argument. The listener and the error
    // log both receive the first 1023 bytes.
    bk::ScriptEngine::errorfunc(vm(), "%s", text.c_str());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string(1023, 'e'));
    EXPECT_TRUE(logHas("error", std::string(1023, 'e')));
}

TEST_F(ScriptEngineTest, RuntimeErrorsPrintTheMessageOrUnknownAndTheCallStack)
{
    struct Case
    {
        const char* code;
        const char* message;
    };
    // A thrown string becomes the message and a thrown integer is reported as unknown. Each case
    // must also show CALLSTACK and the failing function's name.
    for (const Case& c : {Case{"function fails() { throw \"it broke {}\" } fails()", "it broke {}"},
                          Case{"function fails() { throw 42 } fails()", "unknown"}})
    {
        // Cleared for each case so that the second case's text is checked on its own.
        errors.clear();
        EXPECT_FALSE(run(c.code));
        const std::string all = errorText();
        EXPECT_NE(all.find(std::string("\nAn error occured in the script: ") + c.message + "\n"), std::string::npos)
            << all;
        EXPECT_NE(all.find("CALLSTACK"), std::string::npos);
        EXPECT_NE(all.find("fails()"), std::string::npos);
    }
    EXPECT_TRUE(logHas("error", "\nAn error occured in the script: unknown\n"));
}

TEST_F(ScriptEngineTest, CompileErrorsNameTheSourceLineAndColumn)
{
    const std::string code = std::string(11, '\n') + "  ) oops";
    bk::ScriptStackGuard guard(vm());
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(vm(), code.c_str(), static_cast<SQInteger>(code.size()), "Boot.nut", SQTrue)));
    ASSERT_EQ(errors.size(), 1u);
    const std::string& text = errors[0];
    const auto at = text.rfind(" Boot.nut(12,");
    ASSERT_NE(at, std::string::npos) << text;
    // A position past 0 means some message text comes before it.
    EXPECT_GT(at, 0u);
    EXPECT_EQ(text.back(), ')');
    EXPECT_EQ(text.find(' ', at + 1), std::string::npos) << text;
    EXPECT_TRUE(logHas("error", text));
}

// Returns sq_gettop, which counts the implicit this, so count() gives 1 and three arguments give
// 4.
SQInteger countArguments(HSQUIRRELVM v)
{
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

SQInteger answerOne(HSQUIRRELVM v)
{
    sq_pushinteger(v, 1);
    return 1;
}

SQInteger answerTwo(HSQUIRRELVM v)
{
    sq_pushinteger(v, 2);
    return 1;
}

TEST_F(ScriptEngineTest, ANativeSeesItsArgumentsAndCountAndIsReplacedByALaterRegistration)
{
    bk::ScriptEngine::registerGlobalFunction(countArguments, "count");
    EXPECT_EQ(eval("count()"), "1");
    EXPECT_EQ(eval("count(1, \"two\", null)"), "4");

    bk::ScriptEngine::registerGlobalFunction(answerOne, "answer");
    EXPECT_EQ(eval("answer()"), "1");
    // Registering answer again replaces the first native, so answer() then gives 2.
    bk::ScriptEngine::registerGlobalFunction(answerTwo, "answer");
    EXPECT_EQ(eval("answer()"), "2");
}

// Reads its kind from stack index 2, the first argument after this. It leaves a string on the
// stack before throwing, so the test sees that the extra value does not outlive the conversion to
// a script error.
SQInteger throwing(HSQUIRRELVM v)
{
    SQInteger kind = 0;
    sq_getinteger(v, 2, &kind);
    sq_pushstring(v, "left on the stack", -1);
    switch (kind)
    {
    case 0:
        throw std::out_of_range("array::at: slot 7");
    case 1:
        throw std::logic_error("no such thing");
    case 2:
        throw std::range_error("wstring_convert::from_bytes");
    case 3:
        throw std::runtime_error("File 'x' not found in qzpack files.");
    default:
        // A non-standard exception reaches the script as the text "unknown exception".
        throw 42;
    }
}

TEST_F(ScriptEngineTest, ACppExceptionInANativeArrivesAsAScriptErrorWithItsText)
{
    bk::ScriptEngine::registerGlobalFunction(throwing, "throwing");
    const char* texts[] = {"array::at: slot 7", "no such thing", "wstring_convert::from_bytes",
                           "File 'x' not found in qzpack files.", "unknown exception"};
    for (int kind = 0; kind < 5; ++kind)
    {
        const SQInteger top = sq_gettop(vm());
        // Each kind is caught in script, where e holds the exception's what() text, and the stack
        // height must stay the same.
        EXPECT_EQ(eval("(function() { try { throwing(" + std::to_string(kind) + "); return \"none\" } catch (e) { return e } })()"),
                  texts[kind]);
        EXPECT_EQ(sq_gettop(vm()), top);
    }
    // uncaught: routed like any script error
    errors.clear();
    // Uncaught, the same exception reaches the error listeners like a script throw, and the VM
    // still evaluates code afterwards.
    EXPECT_FALSE(run("throwing(0)"));
    EXPECT_NE(errorText().find("An error occured in the script: array::at: slot 7"), std::string::npos);
    // the VM carries on
    EXPECT_EQ(eval("1 + 1"), "2");
}

} // namespace
} // namespace brelk::testing
