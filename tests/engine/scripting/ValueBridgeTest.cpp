/*
 * Checks the conversions between engine values and Squirrel values. A push is observed by storing
 * the value as the root-table slot v and evaluating a script expression over it; a read runs a
 * compiled expression on the main VM and converts the value on top of its stack through
 * ScriptEngine::get. The cases pin down the lenient rules: fractions are truncated, null stands
 * for empty text and for zero, and strings, tables and arrays are refused as numbers.
 */
#include "ScriptEngineFixture.h"

#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <string>

namespace brelk::testing {
namespace {

using ValueBridgeTest = ScriptEngineFixture;
using bk::ScriptEngine;

/// Pushes a value, stores it in the root table as `v` and returns the script's dump of it.
template <typename T>
std::string pushed(T value, const std::string& dump = "v")
{
    const auto vm = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, "v", -1);
    ScriptEngine::push(vm, value);
    // sq_newslot pops the key and value and creates or overwrites v, so each call replaces the
    // previous value.
    sq_newslot(vm, -3, SQFalse);
    return ScriptEngineFixture::eval(dump);
}

// len() counts the table's slots, so the trailing 2 shows a point is a table of exactly x and y.
const std::string pointDump = "v == null ? \"null\" : v.x + \",\" + v.y + \" \" + v.len()";

TEST_F(ValueBridgeTest, PushesEngineValuesAsTheScriptsSeeThem)
{
    EXPECT_EQ(pushed(true), "true");
    EXPECT_EQ(pushed(-5), "-5");
    EXPECT_EQ(pushed(2.5f), "2.5");
    EXPECT_EQ(pushed("text"), "text");
    // A null C string and an empty std::string both arrive as null.
    EXPECT_EQ(pushed(static_cast<const char*>(nullptr), "v == null"), "true");
    EXPECT_EQ(pushed(std::string("text")), "text");
    EXPECT_EQ(pushed(std::string(), "v == null"), "true");
    EXPECT_EQ(pushed(nullptr, "v == null"), "true");
    // Fractions are cut toward zero: 10.9 gives 10 and -3.7 gives -3.
    EXPECT_EQ(pushed(glm::vec2(10.9f, -3.7f), pointDump), "10,-3 2");
    EXPECT_EQ(pushed(glm::ivec2(7, -8), pointDump), "7,-8 2");
    EXPECT_EQ(pushed(bkf::Rect<int>({1, 2}, {3, 4}), "v.x1 + \",\" + v.y1 + \",\" + v.x2 + \",\" + v.y2"), "1,2,3,4");
    // points are integer tables
    EXPECT_EQ(pushed(glm::vec2(1.5f, 2.5f), "typeof v.x"), "integer");
}

TEST_F(ValueBridgeTest, PushingAHandlePushesTheValueItself)
{
    ASSERT_TRUE(run("::t <- { a = 1 }"));
    HSQOBJECT table;
    {
        bk::ScriptStackGuard guard(vm());
        sq_pushroottable(vm());
        sq_pushstring(vm(), "t", -1);
        sq_get(vm(), -2);
        // The handle is taken without a reference; the table stays alive through the global ::t
        // after the stack is restored.
        sq_getstackobj(vm(), -1, &table);
    }
    // Table equality in Squirrel is identity, so true shows that the same table was pushed, not a
    // copy.
    EXPECT_EQ(pushed(table, "v == ::t"), "true");
}

/// Reads the value of an expression through `get` from the top of the main VM.
template <typename T>
bool got(const std::string& expression, T& value)
{
    const auto vm = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(vm);
    // Wrapping the expression in return lets sq_call with a return value leave the result on top
    // of the stack for get.
    const std::string code = "return (" + expression + ")";
    EXPECT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.c_str(), static_cast<SQInteger>(code.size()), "get", SQTrue)));
    sq_pushroottable(vm);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue)));
    return ScriptEngine::get(-1, value);
}

TEST_F(ValueBridgeTest, ReadsNumbersLeniently)
{
    struct Case
    {
        const char* expression;
        bool ok;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // 0x100000005 is 2^32 + 5: the int read keeps the low 32 bits, giving 5, while the float
    // rounds to 2^32 because a float holds only 24 significant bits.
    const Case cases[] = {
        {"2.9", true, 2, 2.9f, true},
        {"-2.9", true, -2, -2.9f, true},
        {"true", true, 1, 1.0f, true},
        {"false", true, 0, 0.0f, false},
        {"null", true, 0, 0.0f, false},
        {"0x100000005", true, 5, 4294967296.0f, true},
        {"-1", true, -1, -1.0f, true},
        {"\"7\"", false, 0, 0.0f, false},
        {"{}", false, 0, 0.0f, false},
        {"[1]", false, 0, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        // These sentinels show that a refused read still writes zero or false into its output.
        int i = 99;
        float f = 99.0f;
        bool b = true;
        EXPECT_EQ(got(c.expression, i), c.ok) << c.expression;
        EXPECT_EQ(got(c.expression, f), c.ok) << c.expression;
        EXPECT_EQ(got(c.expression, b), c.ok) << c.expression;
        EXPECT_EQ(i, c.asInt) << c.expression;
        EXPECT_FLOAT_EQ(f, c.asFloat) << c.expression;
        EXPECT_EQ(b, c.asBool) << c.expression;
    }
}

TEST_F(ValueBridgeTest, ReadsTextAndKeepsTheDefaultForNull)
{
    const char* text = "default";
    // A null read succeeds and leaves the given text untouched, unlike numbers, which become zero.
    EXPECT_TRUE(got("null", text));
    EXPECT_STREQ(text, "default");

    const auto vm = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(vm);
    sq_pushstring(vm, "hello", -1);
    EXPECT_TRUE(ScriptEngine::get(-1, text));
    EXPECT_STREQ(text, "hello");
    sq_pushinteger(vm, 3);
    // A read of a non-string fails and sets the pointer to null.
    EXPECT_FALSE(ScriptEngine::get(-1, text));
    EXPECT_EQ(text, nullptr);
}

TEST_F(ValueBridgeTest, APositionBeyondTheStackReadsAsNullNeverAsAStaleSlot)
{
    const auto vm = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(vm);
    const SQInteger top = sq_gettop(vm);
    sq_pushinteger(vm, 77);
    sq_pushstring(vm, "stale", -1);
    // The popped slots may still hold 77 and "stale" in memory; reads past the top must see null
    // instead.
    sq_pop(vm, 2);
    int number = 5;
    EXPECT_TRUE(ScriptEngine::get(top + 1, number));
    EXPECT_EQ(number, 0);
    const char* text = "kept";
    EXPECT_TRUE(ScriptEngine::get(top + 2, text));
    EXPECT_STREQ(text, "kept");
}

TEST_F(ValueBridgeTest, ToSquirrelMakesAStringWithOneReferenceForTheCaller)
{
    // The explicit length keeps the embedded NUL; the C-string view then ends at it.
    HSQOBJECT text = ScriptEngine::toSquirrel(std::string("abc\0def", 7));
    ASSERT_TRUE(sq_isstring(text));
    EXPECT_STREQ(sq_objtostring(&text), "abc");
    // The single reference belongs to the caller, hence the release at the end.
    EXPECT_EQ(sq_getrefcount(vm(), &text), 1u);
    EXPECT_EQ(pushed(text), "abc");
    sq_release(vm(), &text);
}

} // namespace
} // namespace brelk::testing
