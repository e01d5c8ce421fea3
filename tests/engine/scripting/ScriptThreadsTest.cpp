/*
 * Drives the thread natives from script and checks what they do to the engine's thread records.
 * run executes a script, host.takeCalls returns the lines _log recorded, thread(id) looks up a
 * record (null once it has been swept), and host.step or updatesUntil advance game updates. A
 * thread body runs at once inside startthread up to its first wait, and later updates resume it. A
 * thread that has ended is removed at the following update. The tests also cover naming, start
 * errors, stopthread, threadid, threadpauseable, room changes and pausing.
 */
#include "EngineScriptFixture.h"

#include <core/Engine.h>
#include <core/InputConstants.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ThreadBase.h>
#include <services/Input.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using brelk::testing::EngineScriptTest;
using Calls = brelk::testing::EngineTestHost::Calls;

// Adds global, which evaluates ::name through the host and parses the text with std::stoi, so a
// slot that does not read as a number makes it throw.
class ScriptThreadsTest : public EngineScriptTest
{
protected:
    /// The value of the root-table integer of that name.
    int global(const std::string& name) { return std::stoi(host.eval("::" + name)); }
};

TEST_F(ScriptThreadsTest, AThreadRunsAtOnceUntilItsFirstWaitAndGetsItsArguments)
{
    // startthread must leave the VM stack as it found it; this top is compared after the script
    // has run.
    const SQInteger top = sq_gettop(bk::ScriptEngine::m_vm);
    run("::first <- startthread(function(a, b) { _log(\"run \" + a + \" \" + b); breakhere(1); _log(\"again\") }, "
        "1, \"two\")\n"
        "::second <- startglobalthread(function() { breakhere(100) })\n"
        "_log(\"after\")");
    EXPECT_EQ(sq_gettop(bk::ScriptEngine::m_vm), top);
    // The body logged "run 1 two" before the script logged "after", so it ran inside startthread
    // with 1 and "two" as its arguments, up to breakhere.
    EXPECT_EQ(host.takeCalls(), (Calls{"run 1 two", "after"}));
    const int first = global("first");
    EXPECT_EQ(global("second"), first + 1) << "ids are consecutive";
    ASSERT_NE(thread(first), nullptr);
    EXPECT_FALSE(thread(first)->isGlobal());
    EXPECT_TRUE(thread(first)->isSuspended());
    EXPECT_TRUE(thread(first + 1)->isGlobal());
    // An anonymous function is named "anonymous" plus its source and line, here test(1).
    EXPECT_TRUE(host.logHas("trace", "start thread (" + std::to_string(first) + "): anonymous test(1)"));

    // breakhere(1) waits one update, after which the body resumes and logs "again".
    EXPECT_EQ(updatesUntil("again"), 1);
    host.step();
    EXPECT_EQ(thread(first), nullptr) << "an ended thread is deleted at the next update";
    EXPECT_TRUE(host.logHas("trace", "stop thread " + std::to_string(first)));
}

TEST_F(ScriptThreadsTest, AThreadIsNamedAfterItsFunctionItsSourceAndItsFirstLine)
{
    // The two leading newlines put function idle on the third line of the source, giving the name
    // "idle test(3)".
    run("\n\nfunction idle() {\n breakhere(1)\n}\n::id <- startthread(idle)");
    ASSERT_NE(thread(global("id")), nullptr);
    EXPECT_EQ(thread(global("id"))->getName(), "idle test(3)");
}

TEST_F(ScriptThreadsTest, AThreadWithoutAWaitEndsInsideItsStartAndIsSweptNextUpdate)
{
    run("::id <- startthread(function() { _log(\"ran\") })");
    EXPECT_EQ(host.takeCalls(), (Calls{"ran"}));
    ASSERT_NE(thread(global("id")), nullptr);
    // The body has already ended but its record stays, stopped, until the next update sweeps it.
    EXPECT_TRUE(thread(global("id"))->isStopped());
    host.step();
    EXPECT_EQ(thread(global("id")), nullptr);
}

TEST_F(ScriptThreadsTest, StartErrorsAreScriptErrorsAndLeaveBothStacksAsTheyWere)
{
    // The first three cases pass something that is not a script closure, or nothing; the fourth
    // starts a body that throws before any wait.
    const struct
    {
        std::string code;
        std::string error;
    } cases[] = {
        {"startthread(3)", "Couldn't get coroutine thread from stack"},
        {"startthread()", "Couldn't get coroutine thread from stack"},
        {"startglobalthread(print)", "Couldn't get coroutine thread from stack"},
        {"startthread(function() { throw \"boom\" })", "call failed"},
    };
    for (const auto& c : cases)
    {
        const SQInteger top = sq_gettop(bk::ScriptEngine::m_vm);
        // The try/catch turns the script error into a logged message; "no error" is logged only
        // when the call did not throw.
        run("try { " + c.code + "; _log(\"no error\") } catch (e) { _log(e) }");
        EXPECT_EQ(host.takeCalls(), (Calls{c.error})) << c.code;
        // Even a failed start leaves the VM stack at its old top.
        EXPECT_EQ(sq_gettop(bk::ScriptEngine::m_vm), top) << c.code;
    }
    host.step();
    EXPECT_TRUE(engine.getThreads().empty()) << "the failed thread is swept";
}

TEST_F(ScriptThreadsTest, StopthreadStopsAWaitingThreadAndIgnoresAnythingElse)
{
    run("::id <- startthread(function() { breakhere(2); _log(\"woken\") })");
    const int id = global("id");
    // stopthread answers 0 whatever it gets; null, an unknown id and a string stop nothing, and a
    // string also logs its type number.
    EXPECT_EQ(host.eval("stopthread(null)"), "0");
    EXPECT_EQ(host.eval("stopthread(7999999)"), "0");
    EXPECT_EQ(host.eval("stopthread(\"x\")"), "0");
    EXPECT_TRUE(host.logHas("trace", "Failed to stopthread: got " + std::to_string(OT_STRING) + " instead"));
    EXPECT_FALSE(thread(id)->isStopped());

    EXPECT_EQ(host.eval("stopthread(::id)"), "0");
    EXPECT_TRUE(host.logHas("trace", "stopthread " + std::to_string(id)));
    // -1 means "woken" never came within 5 updates.
    EXPECT_EQ(updatesUntil("woken", 5), -1) << "its wait finds no record to resume";
    EXPECT_EQ(thread(id), nullptr);
}

TEST_F(ScriptThreadsTest, ThreadidIsTheCallersRecordOrZero)
{
    // Outside any thread threadid gives 0; inside a body it gives that thread's id.
    EXPECT_EQ(host.eval("threadid()"), "0");
    run("::id <- startthread(function() { ::inside <- threadid() })");
    EXPECT_EQ(global("inside"), global("id"));
}

TEST_F(ScriptThreadsTest, ThreadpauseableReadsItsFlagOnlyForAThreadThatExists)
{
    run("::id <- startthread(function() { breakhere(1000) })");
    // An unknown id answers null before the flag is read, so even a flag that is not a number
    // raises no error.
    EXPECT_EQ(host.eval("threadpauseable(7999999, \"not a flag\") == null"), "true");
    EXPECT_EQ(host.eval("threadpauseable(\"x\", 0)"), "<error>");
    EXPECT_NE(host.scriptErrors().find("failed to get threadId"), std::string::npos);
    EXPECT_EQ(host.eval("threadpauseable(::id, \"x\")"), "<error>");
    EXPECT_NE(host.scriptErrors().find("failed to get pauseable"), std::string::npos);
    // Threads start pauseable; passing 0 clears the flag.
    EXPECT_TRUE(thread(global("id"))->isPauseable());
    run("threadpauseable(::id, 0)");
    EXPECT_FALSE(thread(global("id"))->isPauseable());
}

TEST_F(ScriptThreadsTest, LeavingTheRoomStopsLocalThreadsOnly)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& yard = host.addRoom("Yard");
    engine.setRoom(&hall);
    run("::localThread <- startthread(function() { breakhere(1000) })\n"
        "::globalThread <- startglobalthread(function() { breakhere(1000) })");
    // Changing room and one update remove the thread started with startthread, while the one from
    // startglobalthread stays.
    engine.setRoom(&yard);
    host.step();
    EXPECT_EQ(thread(global("localThread")), nullptr);
    EXPECT_NE(thread(global("globalThread")), nullptr);
}

TEST_F(ScriptThreadsTest, ResumingAnEndedThreadRunsNothing)
{
    run("::id <- startthread(function() { _log(\"ran\") })");
    host.takeCalls();
    bk::ThreadBase* record = thread(global("id"));
    ASSERT_NE(record, nullptr);
    // Calling resume directly on an ended record logs nothing and leaves it stopped.
    record->resume();
    EXPECT_TRUE(host.takeCalls().empty());
    EXPECT_TRUE(record->isStopped());
}

TEST_F(ScriptThreadsTest, APauseLeavesWaitsIntactAndDoesNotWakeAStoppedThread)
{
    run("startthread(function() { breaktime(1.0); _log(\"timed\") })\n"
        "::stopped <- startthread(function() { breakhere(1000); _log(\"stopped woke\") })");
    // Space toggles the pause: one press and release pauses, a second resumes, as the state
    // asserts show.
    const bk::Input space{0, bk::KeySpace};
    host.step(10);
    engine.keyDown(space);
    host.step();
    engine.keyUp(space);
    host.step();
    ASSERT_EQ(engine.getState(), bk::EngineState::Paused);
    // Stopped while the game is paused; after the resume its line must never appear.
    run("stopthread(::stopped)");
    engine.keyDown(space);
    host.step();
    engine.keyUp(space);
    host.step();
    ASSERT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_TRUE(host.takeCalls().empty()) << "the end of the pause cuts no wait short";
    // 1 s needs 59 updates of 17 ms: 12 ran before the pause, whose own updates added no game time
    EXPECT_EQ(updatesUntil("timed", 100), 47);
    EXPECT_EQ(seen, Calls{});
}

} // namespace
