/*
 * Checks how Squirrel script values become QZPackValue trees. Scalars map by type. Tables keep
 * only storable slots with non-empty string names that don't start with an underscore. Arrays keep
 * their nulls, and containers left with nothing storable become null. Tables carrying an integer
 * _id are resolved to engine references or dropped, cycles and over-deep nesting are cut, and weak
 * references are followed. The early cases run on a standalone script host through the fixture's
 * convert helper; the later ones use the script engine's static VM, with an engine host when real
 * entities must exist.
 */
#include "services/ScriptValueConverter.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include "EngineTestHost.h"
#include "QZPackValueTesting.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "ScriptTestHost.h"

#include <bkf/QZPackHashReader.h>
#include <bkf/QZPackHashWriter.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using bkf::QZPackValue;
using brelk::testing::dump;
using brelk::testing::sameTree;

class ScriptValueConverterTest : public ::testing::Test
{
protected:
    /// Converts what the script body returns, checking that the VM stack is left as it was.
    QZPackValue convert(const std::string& source)
    {
        const HSQOBJECT value = host.evaluate(source);
        // The height is taken after evaluation, so any push or pop the converter leaves behind
        // shows up as a mismatch.
        const SQInteger top = sq_gettop(host.vm());
        QZPackValue result = bk::toQZPackValue(host.vm(), value);
        EXPECT_EQ(sq_gettop(host.vm()), top) << source;
        return result;
    }

    bktest::ScriptTestHost host;
};

TEST_F(ScriptValueConverterTest, PlainScalarsByKind)
{
    struct Case
    {
        const char* source;
        QZPackValue expected;
    };
    const Case cases[] = {
        {"return null", QZPackValue()},
        {"return true", QZPackValue(1)},
        {"return false", QZPackValue(0)},
        {"return 42", QZPackValue(42)},
        {"return -7", QZPackValue(-7)},
        {"return 4294967301", QZPackValue(5)},        // 2^32 + 5: the low 32 bits
        {"return 2147483648", QZPackValue(-2147483647 - 1)},
        {"return 2.5", QZPackValue(2.5)},
        {"return \"x\"", QZPackValue("x")},
        {"return \"ab\\x00cd\"", QZPackValue("ab")}, // up to the first zero byte
        {"return function() {}", QZPackValue()},      // nothing storable at the top level
        {"return class {}", QZPackValue()},
        {"return {}.weakref()", QZPackValue()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameTree(c.expected, convert(c.source))) << c.source;
}

TEST_F(ScriptValueConverterTest, TableKeepsStorableSlotsWithPlainNames)
{
    const QZPackValue result = convert(R"(
        return { a = 1, b = 2.5, c = true, d = "x", _e = 3, f = null, g = function() {} })");
    // Only a, b, c and d survive: true becomes 1, and the underscore name _e, the null f and the
    // function g are dropped.
    const QZPackValue expected = {{"a", 1}, {"b", 2.5}, {"c", 1}, {"d", "x"}};
    EXPECT_TRUE(sameTree(expected, result));
}

TEST_F(ScriptValueConverterTest, ArrayKeepsNullsAndSkipsWhatCannotBeStored)
{
    const QZPackValue result = convert(R"(return [1, null, function() {}, "x"])");
    QZPackValue expected;
    expected.push_back(1);
    // The null element stays while the function is skipped, so "x" moves up to index 2.
    expected.push_back(QZPackValue());
    expected.push_back("x");
    EXPECT_TRUE(sameTree(expected, result));
}

TEST_F(ScriptValueConverterTest, ContainersWithNothingStorableGiveNull)
{
    // Each source is left with nothing storable once empty or unstorable parts go, including
    // tables whose only slot holds an empty container, so each must give null rather than an empty
    // container.
    for (const char* source : {"return []", "return {}", "return { a = null, b = null }",
                               "return [function() {}]", "return { _x = 1, _y = 2 }", "return { a = [] }",
                               "return { a = { b = {} } }"})
        EXPECT_TRUE(convert(source).isNull()) << source;
}

TEST_F(ScriptValueConverterTest, SlotsWithKeysThatAreNotStringsAreSkipped)
{
    const QZPackValue result = convert(R"(
        local t = { b = 2 }
        t[1] <- "one"; t[2.5] <- "float"; t[true] <- "bool"; t[t] <- "table"
        t[""] <- "empty name"
        return t)");
    // Only string names count: the integer, float, bool and table keys and the empty name are all
    // dropped.
    const QZPackValue expected = {{"b", 2}};
    EXPECT_TRUE(sameTree(expected, result));
}

TEST_F(ScriptValueConverterTest, NestedWeakReferencesAreLookedThrough)
{
    // ::kept stays reachable from the root table, so its weak references resolve; gone loses its
    // last strong reference when set to null, so dead points at nothing and its slot is dropped.
    const QZPackValue result = convert(R"(
        ::kept <- { v = 3 }
        local gone = { v = 4 }
        local t = { alive = ::kept.weakref(), dead = gone.weakref(), list = [::kept.weakref(), 5] }
        gone = null
        return t)");
    QZPackValue expected;
    expected["alive"]["v"] = 3;
    // A weak reference inside an array converts to a copy of the table it points at.
    expected["list"].push_back({{"v", 3}});
    expected["list"].push_back(5);
    EXPECT_TRUE(sameTree(expected, result)) << dump(result);
}

TEST_F(ScriptValueConverterTest, TopLevelTableIgnoresItsOwnIdAndNestedIdsOutsideEntityRangesAreDropped)
{
    // Only the top-level table's own _id is ignored, so name survives; each nested table carries
    // an integer _id that resolves to no engine object on this host, so its whole slot goes, x
    // included, whatever the id's size.
    const QZPackValue result = convert(R"(
        return { _id = 100000, name = "lamp",
                 light = { _id = 100001, x = 1 }, sound = { _id = 200000, x = 1 },
                 thread = { _id = 300000, x = 1 }, low = { _id = 5, x = 1 },
                 huge = { _id = 4294968296, x = 1 } })");
    const QZPackValue expected = {{"name", "lamp"}};
    EXPECT_TRUE(sameTree(expected, result)) << dump(result);
}

TEST_F(ScriptValueConverterTest, OnlyAnIntegerIdMarksAnEngineObject)
{
    const QZPackValue result = convert(R"(
        return { f = { _id = 1000.0, x = 1 }, s = { _id = "1000", x = 2 }, b = { _id = true, x = 3 },
                 n = { _id = null, x = 4 } })");
    // A float, string, bool or null _id is no id, so each table keeps x while its _id slot goes as
    // an underscore name.
    const QZPackValue expected = {{"f", {{"x", 1}}}, {"s", {{"x", 2}}}, {"b", {{"x", 3}}}, {"n", {{"x", 4}}}};
    EXPECT_TRUE(sameTree(expected, result)) << dump(result);
}

TEST_F(ScriptValueConverterTest, AnIdFoundThroughTheDelegateCounts)
{
    // inherited finds an integer _id on its delegate and twice finds one through two delegates, so
    // both count as engine objects and are dropped like any unresolved id.
    const QZPackValue result = convert(R"(
        local lamp = { _id = 100000 }
        local middle = { kind = "middle" }.setdelegate(lamp)
        return { inherited = { x = 1 }.setdelegate(lamp), twice = { x = 3 }.setdelegate(middle),
                 hidden = { _id = "own", x = 4 }.setdelegate(lamp), plain = { x = 2 } })");
    // the table's own "_id" hides its delegate's, and is no id unless it is an integer
    const QZPackValue expected = {{"hidden", {{"x", 4}}}, {"plain", {{"x", 2}}}};
    EXPECT_TRUE(sameTree(expected, result)) << dump(result);
}

TEST_F(ScriptValueConverterTest, CyclesConvertToNullWhereTheyCloseAndSharedValuesConvertTwice)
{
    // t.self and inner.back lead back to t while t is still being converted, so they become null
    // and, as table slots, vanish; the array a contains itself, so its inner copy becomes a null
    // element; shared is reached twice but never inside itself, so both slots get full copies.
    const QZPackValue result = convert(R"(
        local t = { name = "t" }
        local shared = { v = 1 }
        local a = [1]
        a.append(a)
        local inner = { back = t, keep = 2 }
        t.self <- t
        t.list <- a
        t.inner <- inner
        t.one <- shared
        t.two <- shared
        return t)");
    QZPackValue expected;
    expected["name"] = "t";
    expected["list"].push_back(1);
    expected["list"].push_back(QZPackValue()); // the array inside itself
    expected["inner"]["keep"] = 2;            // "back" closes the cycle and is dropped
    expected["one"]["v"] = 1;
    expected["two"]["v"] = 1;
    EXPECT_TRUE(sameTree(expected, result)) << dump(result);
}

/// A script building `levels` nested containers, alternately tables {d = ...} and arrays [...],
/// with the integer 7 at the bottom.
std::string nested(int levels)
{
    // With levels 3 the loop builds { d = 7 }, then [{ d = 7 }], then { d = [{ d = 7 }] }: even
    // steps wrap in a table, odd steps in an array.
    return "local v = 7\n"
           "for (local i = 0; i < " +
           std::to_string(levels) +
           "; ++i) v = (i % 2 == 0) ? { d = v } : [v]\n"
           "return v";
}

int depthOf(QZPackValue value)
{
    // Walks down through slot d of each table or element 0 of each array and counts the containers
    // passed.
    int depth = 0;
    QZPackValue* at = &value;
    while (at->isHash() || at->isArray())
    {
        ++depth;
        at = at->isHash() ? &(*at)["d"] : &(*at)[0];
    }
    return depth;
}

TEST_F(ScriptValueConverterTest, DeepValuesStopAtTheDepthLimitAndStayReadable)
{
    // The three sizes cover exactly the limit, one level over it and far over it.
    for (int levels : {bk::MaxScriptValueDepth, bk::MaxScriptValueDepth + 1, 5000})
    {
        const QZPackValue result = convert(nested(levels));
        // at the limit everything is kept; one level more and the innermost container (an array holding
        // only the 7, or a table) becomes null, which empties nothing above it but the array
        if (levels == bk::MaxScriptValueDepth)
            EXPECT_EQ(depthOf(result), levels);
        else
            EXPECT_LE(depthOf(result), bk::MaxScriptValueDepth);

        // a savegame holding the value nested a few levels down reads back
        QZPackValue save;
        save["game"]["globals"] = result;
        std::stringstream bytes;
        // The round trip goes through an in-memory stream, so no file is written.
        bkf::QZPackHashWriter::write(save, bytes);
        EXPECT_NO_THROW(bkf::QZPackHashReader::read(bytes)) << levels;
    }
}

} // namespace

namespace {

TEST(ScriptValueConverterOnTheEngine, ConvertsOnTheScriptEnginesVm)
{
    brelk::testing::ScopedWorkingDirectory folder;
    brelk::testing::ScopedServices services;
    services.install<bk::EntityManager>();
    services.install<bk::EngineSettings>();
    HSQOBJECT number;
    sq_resetobject(&number);
    number._type = OT_INTEGER;
    number._unVal.nInteger = 3;
    EXPECT_TRUE(bk::toQZPackValue(number).isNull()); // no script engine yet

    bk::ScriptEngine scripts;
    // The one-argument toQZPackValue converts on this static VM; before the ScriptEngine existed
    // it gave null above.
    const HSQUIRRELVM vm = bk::ScriptEngine::m_vm;
    const std::string code = "return { a = 1, b = [2] }";
    // Compiling pushes a closure; calling it with the root table as its one argument leaves the
    // closure and its return value on the stack, which is why two slots are popped at the end.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.c_str(), static_cast<SQInteger>(code.size()), "t", SQTrue)));
    sq_pushroottable(vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue)));
    HSQOBJECT table;
    sq_getstackobj(vm, -1, &table);
    QZPackValue expected;
    expected["a"] = 1;
    expected["b"].push_back(2);
    EXPECT_TRUE(sameTree(expected, bk::toQZPackValue(table)));
    // A scalar handle built by hand converts once the engine exists.
    EXPECT_TRUE(sameTree(QZPackValue(3), bk::toQZPackValue(number)));
    sq_pop(vm, 2);
}

} // namespace

namespace {

/// The value of an expression on the engine's VM, converted.
QZPackValue convertOnEngine(const std::string& expression)
{
    // Wrapping the expression in return ( ... ) lets callers pass a table literal directly; the
    // stack is set back to its starting height so repeated calls don't pile up closures and
    // results.
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    const std::string code = "return (" + expression + ")";
    EXPECT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "v", SQTrue)));
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    HSQOBJECT value;
    sq_getstackobj(v, -1, &value);
    const SQInteger pushed = sq_gettop(v);
    QZPackValue result = bk::toQZPackValue(value);
    EXPECT_EQ(sq_gettop(v), pushed);
    sq_settop(v, top);
    return result;
}

TEST(ScriptValueConverterEntities, EngineObjectsBecomeReferencesByKeyExceptUnderTheirOwnKey)
{
    brelk::testing::EngineTestHost host;
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& attic = host.addRoom("Attic");
    attic.setPseudoRoom(true);
    host.addActor("Joe");
    host.addObject(hall, "Key");
    host.addObject(attic, "Lamp");
    // The light's id is spliced into the script below; the light is no actor, object or room, so
    // its table is dropped.
    const bk::Light& light = *attic.createLight(bkf::Colors::White, {0, 0});
    host.engine().setRoom(&hall);
    ASSERT_TRUE(host.run("::Joe.mood <- \"calm\""));

    // A slot named after the key of the engine object it holds (Joe, Key, Lamp, Hall) is dropped,
    // while the same object under another name becomes a reference table; gone's id 1999 matches
    // nothing and is dropped too.
    const QZPackValue result = convertOnEngine(
        "{ Joe = ::Joe, friend = ::Joe, Key = ::Key, item = ::Key, Lamp = ::Lamp, lamp = ::Lamp, Hall = ::Hall,"
        "  where = ::Attic, list = [::Joe, 2], inherited = {}.setdelegate(::Joe), gone = { _id = 1999 },"
        "  light = { _id = " + std::to_string(light.getId()) + " }, number = 3 }");
    QZPackValue expected;
    expected["friend"]["_actorKey"] = "Joe";
    expected["item"]["_objectKey"] = "Key";
    expected["lamp"]["_objectKey"] = "Lamp"; // an object of a pseudo room names its room
    expected["lamp"]["_roomKey"] = "Attic";
    expected["where"]["_roomKey"] = "Attic";
    expected["list"].push_back({{"_actorKey", "Joe"}});
    expected["list"].push_back(2);
    expected["inherited"]["_actorKey"] = "Joe";
    expected["number"] = 3;
    EXPECT_TRUE(sameTree(expected, result)) << dump(result);

    // an engine object's own table converts to its slots
    EXPECT_TRUE(sameTree(QZPackValue{{"mood", "calm"}}, convertOnEngine("::Joe")));
}

} // namespace
