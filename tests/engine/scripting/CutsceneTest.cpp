/*
 * Runs script cutscenes through the engine test host and checks, update by update, which calls
 * each script logs and in what order. The closure passed to cutscene first runs at the next
 * update, and one update after it ends the end is noticed. The update after that logs
 * onCutsceneEnded() and resumes the thread that started it. A skip can come from
 * engine.cutsceneOverride, from the script native of that name, or from Escape being released. It
 * runs the override only while a cutscene with an override is running. updatesUntil and seen come
 * from the base fixture: one returns the count of updates until a named call is logged, the other
 * holds the calls seen along the way.
 */
#include "EngineScriptFixture.h"

#include <core/Engine.h>
#include <core/InputStateFlags.h>
#include <scripting/Cutscene.h>
#include <services/Input.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using brelk::testing::EngineScriptTest;
using Calls = brelk::testing::EngineTestHost::Calls;

// Fixture that switches input and verbs on at construction, so each test can see a cutscene turn
// them off and then restore them. step runs one update and returns only the calls logged during
// it.
class CutsceneTest : public EngineScriptTest
{
protected:
    // Input and verbs start on so that a cutscene switching them off is observable.
    CutsceneTest()
    {
        engine.setInputActive(true);
        engine.setInputVerbs(true);
    }

    /// The logs of the next update.
    Calls step()
    {
        host.step();
        return host.takeCalls();
    }
};

TEST_F(CutsceneTest, APlainCutsceneRunsWithInputOffAndResumesItsCallerAtTheEnd)
{
    const int inputState = engine.getInputState();
    run("startthread(function() {\n"
        "  cutscene(function() { _log(\"in\") })\n"
        "  _log(\"after\")\n"
        "})");
    EXPECT_TRUE(host.takeCalls().empty()) << "the closure runs at the first step";
    ASSERT_TRUE(engine.inCutscene());
    EXPECT_FALSE(engine.getInputActive());
    EXPECT_FALSE(engine.getInputVerbs());
    engine.setInputActive(true);
    EXPECT_FALSE(engine.getInputActive()) << "input stays off while the cutscene runs";

    // Three updates: the closure runs, its end is noticed, then the caller resumes just after
    // onCutsceneEnded() is logged.
    EXPECT_EQ(step(), (Calls{"in"}));
    EXPECT_EQ(step(), (Calls{})) << "the step that notices the end";
    EXPECT_EQ(step(), (Calls{"onCutsceneEnded()", "after"}));
    EXPECT_FALSE(engine.inCutscene());
    EXPECT_EQ(engine.getCutscene(), nullptr);
    // The input state read before the cutscene is restored exactly.
    EXPECT_EQ(engine.getInputState(), inputState);
    // One more update lets the finished thread be removed.
    host.step();
    EXPECT_TRUE(engine.getThreads().empty());
}

TEST_F(CutsceneTest, AWaitInsideTheCutsceneSuspendsAndResumesItByItsId)
{
    run("startthread(function() {\n"
        "  cutscene(function() { ::inside <- threadid(); breakhere(3); _log(\"woken\") })\n"
        "  _log(\"after\")\n"
        "})");
    // breakhere(3) inside the closure stretches the count to six updates before the caller logs
    // after.
    EXPECT_EQ(updatesUntil("after"), 6);
    EXPECT_EQ(seen, (Calls{"woken", "onCutsceneEnded()"}));
    // The closure runs on its own thread, whose id it stores in a root global.
    EXPECT_GE(std::stoi(host.eval("::inside")), 300000);
}

TEST_F(CutsceneTest, ASkipWhileWaitingRunsTheOverrideAndTheCutsceneEndsWithItsCoroutine)
{
    run("startthread(function() {\n"
        "  cutscene(function() { _log(\"in\"); breakhere(10); _log(\"rest\") }, function() { _log(\"override\") })\n"
        "  _log(\"after\")\n"
        "})");
    // A skip before the closure has started is dropped.
    engine.cutsceneOverride();
    EXPECT_EQ(step(), (Calls{"in"})) << "a skip before the first step changes nothing";
    engine.cutsceneOverride();
    // The second skip, made while the closure waits, runs the override at the next update.
    EXPECT_EQ(step(), (Calls{"override"}));
    // the override ran on top of the waiting closure, which goes on when its wait is over
    EXPECT_EQ(updatesUntil("after"), 11);
    EXPECT_EQ(seen, (Calls{"rest", "onCutsceneEnded()"}));
    EXPECT_FALSE(engine.inCutscene());
}

TEST_F(CutsceneTest, AnOverrideThatWaitsStillEndsTheCutscene)
{
    run("startthread(function() {\n"
        "  cutscene(function() { breakhere(1000) }, function() { _log(\"override\"); breakhere(2); _log(\"override "
        "done\") })\n"
        "  _log(\"after\")\n"
        "})");
    // One update starts the closure's long wait so the skip lands during it.
    host.step();
    engine.cutsceneOverride();
    EXPECT_EQ(step(), (Calls{"override"}));
    // The cutscene ends once the override finishes its own two-update wait; the closure's
    // thousand-update wait is not waited out.
    EXPECT_EQ(updatesUntil("after", 10), 4);
    EXPECT_EQ(seen, (Calls{"override done", "onCutsceneEnded()"}));
    EXPECT_FALSE(engine.inCutscene());
    EXPECT_TRUE(engine.getInputActive());
}

TEST_F(CutsceneTest, ASkipWithoutAnOverrideChangesNothing)
{
    run("startthread(function() { cutscene(function() { breakhere(3) }); _log(\"after\") })");
    host.step();
    engine.cutsceneOverride();
    EXPECT_FALSE(engine.getCutscene()->hasOverride());
    // Without an override the closure's wait runs in full.
    EXPECT_EQ(updatesUntil("after"), 5);
}

TEST_F(CutsceneTest, ANestedCutsceneHandsBackToTheOuterOne)
{
    run("startthread(function() {\n"
        "  cutscene(function() {\n"
        "    _log(\"outer\")\n"
        "    cutscene(function() { _log(\"inner\"); breakhere(1) })\n"
        "    _log(\"outer again\")\n"
        "  })\n"
        "  _log(\"after\")\n"
        "})");
    const int inputState = engine.getInputState();
    EXPECT_EQ(updatesUntil("after", 20), 7);
    // Each cutscene logs its own end, and the inner one's end comes before the outer closure goes
    // on.
    EXPECT_EQ(seen, (Calls{"outer", "inner", "onCutsceneEnded()", "outer again", "onCutsceneEnded()"}));
    EXPECT_FALSE(engine.inCutscene());
    EXPECT_TRUE(engine.getInputActive());
    EXPECT_NE(engine.getInputState(), inputState);
    host.step();
    EXPECT_TRUE(engine.getThreads().empty());
}

TEST_F(CutsceneTest, ACutsceneFromTheMainVmStartsWithoutWaitingAndSurvivesARoomChange)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& yard = host.addRoom("Yard");
    engine.setRoom(&hall);
    host.takeCalls();
    // From the main VM cutscene returns at once, so went on is logged within the same run.
    run("cutscene(function() { breakhere(2); _log(\"done\") }); _log(\"went on\")");
    EXPECT_EQ(host.takeCalls(), (Calls{"went on"}));
    host.step();
    // Changing room while the cutscene waits does not end it.
    engine.setRoom(&yard);
    EXPECT_EQ(updatesUntil("onCutsceneEnded()"), 4);
}

TEST_F(CutsceneTest, AFailingClosureIsLoggedAndTheCutsceneStillEnds)
{
    run("startthread(function() { cutscene(function() { throw \"boom\" }); _log(\"after\") })");
    EXPECT_EQ(updatesUntil("after"), 3);
    // A throw in the closure is logged as an error, and the cutscene still ends with input
    // restored.
    EXPECT_TRUE(host.logHas("error", "Couldn't call cutscene"));
    EXPECT_TRUE(engine.getInputActive());
}

TEST_F(CutsceneTest, ACutsceneStartedWhereTheVmCannotSuspendIsRefused)
{
    // The VM cannot suspend inside a sort comparator, so cutscene throws there and the catch logs
    // refused.
    run("startthread(function() {\n"
        "  try { [2, 1].sort(function(a, b) { cutscene(function() {}); return a <=> b }) } catch (e) { _log(\"refused\") }\n"
        "})");
    EXPECT_EQ(host.takeCalls(), (Calls{"refused"}));
    EXPECT_FALSE(engine.inCutscene());
    EXPECT_TRUE(engine.getInputActive());
}


/// Escape pressed and released over two updates (the command runs at the release).
class CutsceneSkipTest : public CutsceneTest
{
protected:
    Calls pressEscape()
    {
        // The escape key on device 0, pressed and released in separate updates.
        const bk::Input escape{0, bk::KeyEscape};
        engine.keyDown(escape);
        host.step();
        engine.keyUp(escape);
        host.step();
        return host.takeCalls();
    }
};

TEST_F(CutsceneSkipTest, EscapeRunsTheOverrideOfTheRunningCutscene)
{
    run("startthread(function() {\n"
        "  cutscene(function() { _log(\"in\"); breakhere(20); _log(\"rest\") }, function() { _log(\"override\") })\n"
        "  _log(\"after\")\n"
        "})");
    EXPECT_EQ(step(), (Calls{"in"}));
    EXPECT_EQ(pressEscape(), (Calls{})) << "the override starts at the next update";
    EXPECT_EQ(step(), (Calls{"override"}));
    ASSERT_GE(updatesUntil("after", 40), 0);
    EXPECT_EQ(seen, (Calls{"rest", "onCutsceneEnded()"}));
    EXPECT_FALSE(engine.inCutscene());
}

TEST_F(CutsceneSkipTest, EscapeWithoutAnOverrideOrOutsideACutsceneRunsNothing)
{
    EXPECT_EQ(pressEscape(), (Calls{})) << "no cutscene";
    run("startthread(function() { cutscene(function() { _log(\"in\"); breakhere(6); _log(\"rest\") }); _log(\"after\") })");
    EXPECT_EQ(step(), (Calls{"in"}));
    EXPECT_EQ(pressEscape(), (Calls{}));
    EXPECT_EQ(step(), (Calls{})) << "no override";
    EXPECT_TRUE(engine.inCutscene()) << "the closure goes on";
    EXPECT_GE(updatesUntil("after"), 0);
    EXPECT_EQ(seen, (Calls{"rest", "onCutsceneEnded()"}));
}

TEST_F(CutsceneSkipTest, TheOverrideNativeSkipsLikeEscape)
{
    run("startthread(function() {\n"
        "  cutscene(function() { breakhere(20) }, function() { _log(\"override \" + incutscene()) })\n"
        "  _log(\"after\")\n"
        "})");
    host.step();
    // The script native skips just as the engine call does, and the override sees incutscene() as
    // 1.
    run("cutsceneOverride()");
    EXPECT_EQ(step(), (Calls{"override 1"}));
    EXPECT_GE(updatesUntil("after", 40), 0);
}

TEST_F(CutsceneTest, TheCallerWaitsForTheWholeClosure)
{
    run("startthread(function() {\n"
        "  _log(\"before\")\n"
        "  cutscene(function() { _log(\"one\"); breakhere(2); _log(\"two\"); breakhere(2); _log(\"three\") })\n"
        "  _log(\"after \" + incutscene())\n"
        "})");
    EXPECT_EQ(host.takeCalls(), (Calls{"before"}));
    // The caller resumes only after all three parts, seven updates in, and by then incutscene() is
    // 0.
    EXPECT_EQ(updatesUntil("after 0", 40), 7);
    EXPECT_EQ(seen, (Calls{"one", "two", "three", "onCutsceneEnded()"}));
}

TEST_F(CutsceneTest, TheNativeFromTheMainVmGivesNoValueAndDoesNotSuspendIt)
{
    // g_result is null because the native returns no value when called from the main VM.
    run("g_result <- cutscene(function() { _log(\"in\") }); _log(\"went on \" + incutscene())");
    EXPECT_EQ(host.takeCalls(), (Calls{"went on 1"}));
    EXPECT_EQ(host.eval("g_result == null"), "true");
    EXPECT_GE(updatesUntil("onCutsceneEnded()"), 0);
    EXPECT_EQ(seen, (Calls{"in"}));
    EXPECT_FALSE(engine.inCutscene());
}

} // namespace
