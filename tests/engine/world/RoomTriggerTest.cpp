/*
 * Tests RoomTrigger, which watches the current actor against an object's hotspot and calls one
 * script closure when the actor enters and another when it leaves. The fixture places a rug with a
 * hotspot in the current room and builds the trigger from two script globals. Each step moves an
 * actor, runs one engine update and collects the calls the scripts logged.
 */
#include "world/RoomTrigger.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ThreadBase.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include "EngineTestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using brelk::testing::EngineTestHost;
using Calls = EngineTestHost::Calls;
using bk::RoomTrigger;

/// A room "Hall" (current) holding a rug at (100, 100) whose hotspot spans (0, 0)-(10, 10) around it,
/// and two actors; Joe is the current actor.
class RoomTriggerTest : public ::testing::Test
{
protected:
    RoomTriggerTest()
    {
        joe.setRoom(&hall);
        ann.setRoom(&hall);
        rug.setName("rug");
        rug.setPosition({100.0f, 100.0f});
        rug.setHotspot(bkf::Rect<int>({0, 0}, {10, 10}));
        engine.showOptions(false);
        engine.setRoom(&hall);
        engine.setCurrentActor(&joe, false);
        // Clears the calls made during setup, so each test sees only its own.
        host.takeCalls();
    }

    /// Adds a trigger made of the two script expressions ("null" for no closure).
    RoomTrigger& addTrigger(const std::string& inside, const std::string& outside)
    {
        EXPECT_TRUE(host.run("::_inside <- " + inside + "; ::_outside <- " + outside)) << host.scriptErrors();
        // sq_getstackobj hands out the object without adding a reference. The last test expects
        // the trigger to keep both closures alive by itself.
        const HSQOBJECT insideClosure = global("_inside");
        const HSQOBJECT outsideClosure = global("_outside");
        auto trigger = std::make_shared<bk::RoomTrigger>(engine, rug, insideClosure, outsideClosure);
        rug.addTrigger(trigger);
        return *trigger;
    }

    static HSQOBJECT global(const std::string& name)
    {
        HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        // The stack top is saved and restored, so the lookup leaves the VM stack as it found it.
        const SQInteger top = sq_gettop(v);
        sq_pushroottable(v);
        sq_pushstring(v, name.c_str(), -1);
        sq_get(v, -2);
        HSQOBJECT value;
        sq_getstackobj(v, -1, &value);
        sq_settop(v, top);
        return value;
    }

    /// Moves the actor and runs one update.
    Calls stepAt(bk::Actor& actor, glm::vec2 position)
    {
        actor.setPosition(position);
        host.step();
        return host.takeCalls();
    }

    EngineTestHost host;
    bk::Engine& engine{host.engine()};
    bk::Room& hall{host.addRoom("Hall")};
    bk::Actor& joe{host.addActor("Joe")};
    bk::Actor& ann{host.addActor("Ann")};
    bk::Object& rug{*hall.createObject()};
};

TEST_F(RoomTriggerTest, EnteringAndLeavingCallTheClosuresOnceEach)
{
    ASSERT_TRUE(host.run("function enterRug(actor) { _log(\"in \" + _name(this) + \" \" + _name(actor)) }"));
    const RoomTrigger& trigger = addTrigger("enterRug",
        "function() { _log(\"out \" + _name(this)) }");
    // The name is the object's name followed by the closure names in brackets. The anonymous
    // outside closure leaves its slot empty.
    EXPECT_EQ(const_cast<RoomTrigger&>(trigger).getName(), "rug [enterRug,]");

    struct Step
    {
        glm::vec2 position;
        Calls calls;
    };
    // The hotspot (0, 0)-(10, 10) is relative to the rug at (100, 100), so it covers x and y from
    // 100 up to, but not including, 110.
    const Step steps[] = {
        {{50.0f, 50.0f}, {}},
        {{100.0f, 100.0f}, {"in rug Joe"}},            // the minimum corner is inside
        {{105.0f, 105.0f}, {}},                        // still inside
        {{110.0f, 105.0f}, {"out rug"}},             // the maximum x is outside
        {{109.9f, 109.9f}, {"in rug Joe"}},            // truncated to (109, 109)
        {{105.0f, 110.0f}, {"out rug"}},
        {{105.0f, 110.0f}, {}},
    };
    for (const Step& step : steps)
        EXPECT_EQ(stepAt(joe, step.position), step.calls) << step.position.x << ", " << step.position.y;
}

TEST_F(RoomTriggerTest, EachCallRunsOnItsOwnRoomLocalThread)
{
    addTrigger("function() { _log(\"in\"); suspend(); _log(\"resumed\") }", "null");
    const std::size_t before = engine.getThreads().size();
    EXPECT_EQ(stepAt(joe, {101.0f, 101.0f}), Calls{"in"});
    ASSERT_EQ(engine.getThreads().size(), before + 1);
    bk::ThreadBase& first = *engine.getThreads().back();
    // The trigger's thread is not global. The steps below expect a fresh thread with a new id on
    // each entry.
    EXPECT_FALSE(first.isGlobal());
    EXPECT_EQ(first.getName(), "rug [,]");
    const int firstId = first.getId();

    stepAt(joe, {0.0f, 0.0f});
    EXPECT_EQ(stepAt(joe, {101.0f, 101.0f}), Calls{"in"});
    ASSERT_GE(engine.getThreads().size(), 2u);
    EXPECT_NE(engine.getThreads().back()->getId(), firstId);
}

TEST_F(RoomTriggerTest, OnlyTheCurrentActorCounts)
{
    addTrigger("function(actor) { _log(\"in \" + _name(actor)) }", "function(actor) { _log(\"out \" + _name(actor)) }");
    ann.setPosition({0.0f, 0.0f});
    EXPECT_EQ(stepAt(joe, {101.0f, 101.0f}), Calls{"in Joe"});
    // Ann stands at (0, 0), outside the hotspot. Once she is current, the trigger sees the current
    // actor outside and calls the outside closure for her.
    engine.setCurrentActor(&ann, false);
    host.takeCalls();
    EXPECT_EQ(stepAt(ann, {0.0f, 0.0f}), Calls{"out Ann"});

    // With no current actor nothing is checked, so even Joe standing inside gives no call.
    engine.setCurrentActor(nullptr, false);
    host.takeCalls();
    EXPECT_EQ(stepAt(joe, {101.0f, 101.0f}), Calls{});
}

TEST_F(RoomTriggerTest, AFailingClosureIsLoggedAndNotCalledAgainForTheSameStep)
{
    // The inside closure takes three parameters, so calling it fails. The error is logged, and
    // while the actor stays inside the closure is not called again.
    addTrigger("function(a, b, c) { _log(\"never\") }", "null");
    EXPECT_EQ(stepAt(joe, {101.0f, 101.0f}), Calls{});
    EXPECT_TRUE(host.logHas("error", "failed to call room inside trigger"));
    EXPECT_EQ(stepAt(joe, {102.0f, 102.0f}), Calls{});
    // leaving without an outside closure only clears the state
    EXPECT_EQ(stepAt(joe, {0.0f, 0.0f}), Calls{});
}

TEST_F(RoomTriggerTest, ATriggerKeepsItsClosuresAlive)
{
    const RoomTrigger& trigger = addTrigger("function() { _log(\"in\") }", "function() { _log(\"out\") }");
    // Drops both script globals. The trigger must still hold closures that run on entering and
    // leaving.
    ASSERT_TRUE(host.run("::_inside <- null; ::_outside <- null"));
    EXPECT_EQ(sq_type(trigger.getInside()), OT_CLOSURE);
    EXPECT_EQ(sq_type(trigger.getOutside()), OT_CLOSURE);
    EXPECT_EQ(stepAt(joe, {101.0f, 101.0f}), Calls{"in"});
    EXPECT_EQ(stepAt(joe, {0.0f, 0.0f}), Calls{"out"});
}

} // namespace
