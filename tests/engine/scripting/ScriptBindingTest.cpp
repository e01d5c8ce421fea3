// The script engine bound to the engine: packs, the default executor of code strings, engine objects
// as script values and back.
#include "EngineScriptFixture.h"

#include <core/Engine.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <world/Actor.h>
#include <world/Entity.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using brelk::testing::EngineScriptTest;

// Gives every test direct access to the engine's Squirrel VM, so tests can push, compile and read
// values on the same stack the engine uses.
class ScriptBindingTest : public EngineScriptTest
{
protected:
    // Read from the static ScriptEngine::m_vm as the fixture is built, after the base fixture's
    // constructor has run, so each test works on the VM of that test's engine.
    HSQUIRRELVM vm{bk::ScriptEngine::m_vm};
};

TEST_F(ScriptBindingTest, TheSystemPacksThreadAndWaitNativesAreRegistered)
{
    // Each name is checked on its own through typeof on the root table, and streaming the name
    // tells which one is missing when an expectation fails.
    for (const char* name : {"breakhere", "breaktime", "breakwhilecamera", "breakwhilecutscene", "breakwhiledialog",
                             "breakwhileinputoff", "breakwhilesound", "breakwhilerunning", "breakwhiletalking",
                             "breakwhilewalking", "startglobalthread", "startthread", "stopthread", "threadid",
                             "threadpauseable"})
        EXPECT_EQ(host.eval(std::string("typeof ::") + name), "function") << name;
}

TEST_F(ScriptBindingTest, ConditionsAndDollarCodeGiveTheirValueOrAnErrorAndFalse)
{
    // Each row pairs code with the bool it must yield and the log line it must leave. Trace marks
    // a clean evaluation, and the error messages name the failing stage: compiling, calling, or
    // reading the result. A null or string result is an error rather than false, yet it still
    // yields false. The {%s} row checks that code holding format-like text reaches the log
    // unchanged.
    const struct
    {
        std::string code;
        bool result;
        std::string level;
        std::string message;
    } conditions[] = {
        {"1", true, "trace", "1 return 1"},
        {"0", false, "trace", "0 return 0"},
        {"true", true, "trace", "true returns true"},
        {"1 > 2", false, "trace", "1 > 2 returns false"},
        {"null", false, "error", "Error getting result null"},
        {"\"yes\"", false, "error", "Error getting result \"yes\""},
        {"1 +", false, "error", "Error executing code return 1 +"},
        {"missing()", false, "error", "Error calling code return missing()"},
        {"{%s}", false, "error", "Error executing code return {%s}"},
    };
    for (const auto& c : conditions)
    {
        // The top is recorded for each row so that a failing path that leaves its closure or
        // result behind shows up on that row.
        const SQInteger top = sq_gettop(vm);
        EXPECT_EQ(engine.executeCondition(c.code), c.result) << c.code;
        EXPECT_TRUE(host.logHas(c.level, c.message)) << c.code;
        EXPECT_EQ(sq_gettop(vm), top) << c.code;
    }

    const SQInteger top = sq_gettop(vm);
    // executeDollar returns the string that the code yields. A non-string result such as 42 gives
    // an empty string and an error, not the number's text.
    EXPECT_EQ(engine.executeDollar("\"a\" + \"b\""), "ab");
    EXPECT_TRUE(host.logHas("trace", "\"a\" + \"b\" returns ab"));
    EXPECT_EQ(engine.executeDollar("42"), "");
    EXPECT_TRUE(host.logHas("error", "Error getting result 42"));
    // execute runs code for its effect only: the global it sets is visible afterwards, and a throw
    // is logged as a call error instead of reaching the caller.
    engine.execute("::executed <- 7");
    EXPECT_EQ(host.eval("::executed"), "7");
    engine.execute("throw \"boom\"");
    EXPECT_TRUE(host.logHas("error", "Error calling code throw \"boom\""));
    // getSoundDefinition returns null both for a global that holds an integer and for a name that
    // does not exist.
    EXPECT_EQ(engine.getSoundDefinition("executed"), nullptr);
    EXPECT_EQ(engine.getSoundDefinition("nothing"), nullptr);
    // One check covers every dollar, execute and sound call above: together they leave the stack
    // height as it was.
    EXPECT_EQ(sq_gettop(vm), top);
}

TEST_F(ScriptBindingTest, EngineObjectsPushTheirOwnTablesAndTablesResolveByTheirId)
{
    bk::Actor& joe = host.addActor("Joe");
    bk::Room& hall = host.addRoom("Hall");
    // Restores the stack height when the test ends, covering anything the pushes and evaluations
    // below leave behind.
    bk::ScriptStackGuard guard(vm);

    // Stores the value on top of the stack as root slot _pushed and compares it in script with the
    // named global. With [value, root, key] on the stack, index -3 copies the value; sq_set
    // consumes the key and the copy, and popping two removes root and the original. Resetting
    // _pushed to null first keeps a stale value from passing.
    const auto pushedIs = [&](const std::string& global) {
        host.run("::_pushed <- null");
        sq_pushroottable(vm);
        sq_pushstring(vm, "_pushed", -1);
        sq_push(vm, -3);
        sq_set(vm, -3);
        sq_pop(vm, 2);
        return host.eval("::_pushed == " + global) == "true";
    };
    // An actor pushes the script table bound to its name whether the pointer is typed as Actor or
    // as ScriptObject. Rooms do the same, and a null pointer of either type becomes script null.
    bk::ScriptEngine::push<bk::Actor*>(vm, &joe);
    EXPECT_TRUE(pushedIs("::Joe"));
    bk::ScriptEngine::push<bk::Entity*>(vm, nullptr);
    EXPECT_TRUE(pushedIs("null"));
    bk::ScriptEngine::push<bk::ScriptObject*>(vm, &hall);
    EXPECT_TRUE(pushedIs("::Hall"));
    bk::ScriptEngine::push<bk::ScriptObject*>(vm, &joe);
    EXPECT_TRUE(pushedIs("::Joe"));
    bk::ScriptEngine::push<bk::ScriptObject*>(vm, nullptr);
    EXPECT_TRUE(pushedIs("null"));

    // A thread is a ScriptObject, but the push rejects it with logic_error instead of pushing
    // anything.
    run("::thread <- startthread(function() { breakhere(10) })");
    // The script value of startthread is the thread's numeric id, which fromId maps back to the
    // native record.
    bk::ThreadBase* thread = bk::ThreadBase::fromId(std::stoi(host.eval("::thread")));
    ASSERT_NE(thread, nullptr);
    try
    {
        bk::ScriptEngine::push<bk::ScriptObject*>(vm, thread);
        ADD_FAILURE() << "a thread record is no script value";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "Unable to push an unknown ScriptObject type");
    }

    // Rows for get<Entity*>: only ::Joe and a table whose _id is Joe's integer id resolve. A float
    // or string _id, an unknown id, a table without _id, the room's table, a bare integer and null
    // all fail.
    const struct
    {
        std::string value;
        bk::Entity* entity;
    } values[] = {
        {"::Joe", &joe},
        {"{_id = " + std::to_string(joe.getId()) + "}", &joe},
        {"{_id = " + std::to_string(joe.getId()) + ".0}", nullptr},
        {"{_id = \"" + std::to_string(joe.getId()) + "\"}", nullptr},
        {"{_id = 999999}", nullptr},
        {"{}", nullptr},
        {"::Hall", nullptr},
        {std::to_string(joe.getId()), nullptr},
        {"null", nullptr},
    };
    for (const auto& c : values)
    {
        bk::ScriptStackGuard inner(vm);
        const std::string code = "return (" + c.value + ")";
        // Each value is compiled as a return expression and called with root as this, leaving the
        // result on top for get at index -1. The inner guard drops it before the next row.
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(vm, code.c_str(), static_cast<SQInteger>(code.size()), "v", SQTrue)));
        sq_pushroottable(vm);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue)));
        // Starts non-null so that a failed lookup is seen to reset the out-pointer to null rather
        // than leave it untouched.
        bk::Entity* entity = &joe;
        EXPECT_EQ(bk::ScriptEngine::get<bk::Entity*>(-1, entity), c.entity != nullptr) << c.value;
        EXPECT_EQ(entity, c.entity) << c.value;
    }
}

} // namespace
