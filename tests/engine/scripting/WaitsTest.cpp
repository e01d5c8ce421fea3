/*
 * Drives the engine's break natives through script threads made by startthread and counts host
 * updates until each thread resumes. Each case starts a thread that waits and then logs, and
 * updatesUntil steps the host until the log appears: a count of 0 here means the wait never
 * suspended, and -1 means the log never came within the limit. The cases cover argument checks,
 * waits on actors, objects, camera, input, other threads and sounds, and the order in which a pass
 * tests waits and resumes threads. SoundWaitsTest adds a real mixer on SDL's dummy driver, with a
 * tone in the data pack.
 */
#include "EngineScriptFixture.h"

#include <core/Camera.h>
#include <core/Engine.h>
#include <scripting/BreakFunction.h>
#include <services/InterpolationMethod.h>
#include <scripting/ScriptStackGuard.h>
#include <world/Actor.h>
#include <world/AnimControl.h>
#include <world/Animation.h>
#include <world/Object.h>
#include <world/Room.h>

#include <WavWriter.h>

#include <bkf/AudioSystem.h>
#include <services/Locator.h>
#include <services/SoundDefinition.h>
#include <services/SoundId.h>
#include <services/SoundManager.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <string>

namespace {

using brelk::testing::EngineScriptTest;
using Calls = brelk::testing::EngineTestHost::Calls;

class WaitsTest : public EngineScriptTest
{
protected:
    using EngineScriptTest::EngineScriptTest;

    /// Starts a thread that runs `wait` and then logs "done"; the updates until it logged "done".
    int updatesAfter(const std::string& wait)
    {
        // run comes back once the new thread first suspends or ends, so a wait that never suspends
        // has already logged "done" before any update.
        run("startthread(function() { " + wait + "; _log(\"done\") })");
        return updatesUntil("done");
    }
};

TEST_F(WaitsTest, EachWaitResumesItsThreadAtTheUpdateItsTestHolds)
{
    // Fractional or non-positive frame counts still wait one update, and waits whose condition
    // already holds end at the first update's test; the row expecting 0 never suspended at all.
    const struct
    {
        const char* wait;
        int updates;
    } cases[] = {
        {"breakhere(0)", 1},
        {"breakhere(0.9)", 1},
        {"breakhere(1)", 1},
        {"breakhere(3)", 3},
        {"breakhere(-5)", 1},
        {"breaktime(0)", 1},
        {"breaktime(0.017)", 2},
        {"breaktime(1.5)", 89},
        {"breakwhilecamera()", 1},
        {"breakwhilecutscene()", 1},
        {"breakwhiledialog()", 1},
        {"breakwhilesound(null)", 1},
        {"breakwhilesound({})", 1},
        {"breakwhiletalking()", 1},
        {"breakwhilerunning(12)", 1},
        {"breakwhilerunning(300001.0)", 1},
        {"breakwhilerunning(7999999)", 0},
        {"breakwhilerunning(300000 + 7999999)", 1},
    };
    for (const auto& c : cases)
    {
        // Every row must also leave no script error behind.
        EXPECT_EQ(updatesAfter(c.wait), c.updates) << c.wait;
        EXPECT_EQ(host.scriptErrors(), "") << c.wait;
    }
}

TEST_F(WaitsTest, ArgumentErrorsComeBeforeTheThreadAndEveryWaitNeedsAThread)
{
    const struct
    {
        const char* call;
        const char* error;
    } cases[] = {
        {"breakhere(\"x\")", "failed to get numFrames"},
        {"breaktime(\"x\")", "failed to get time"},
        {"breakwhiletalking(3)", "failed to get actor/object"},
        {"breakwhilewalking(3)", "failed to get actor"},
        {"breakwhileanimating(3)", "failed to get actor or object"},
        {"breakwhileanimating({})", "failed to get actor or object"},
        {"breakhere(1)", "failed to get thread"},
        {"breaktime(1)", "failed to get thread"},
        {"breakwhilecamera()", "failed to get thread"},
        {"breakwhilecutscene()", "failed to get thread"},
        {"breakwhiledialog()", "failed to get thread"},
        {"breakwhileinputoff()", "failed to get thread"},
        {"breakwhilesound(null)", "failed to get thread"},
        {"breakwhiletalking()", "failed to get thread"},
        {"breakwhilerunning(300000)", "Current thread should be created with startthread"},
        {"breakwhilerunning(null)", "Current thread should be created with startthread"},
    };
    for (const auto& c : cases)
    {
        // Run from the main script, not from a thread: each native checks its arguments first, so
        // a bad argument reports that error even without a thread, and only valid calls reach the
        // thread check.
        run(std::string("try { ") + c.call + "; _log(\"no error\") } catch (e) { _log(e) }");
        // takeCalls empties the log, so each row sees only its own message.
        EXPECT_EQ(host.takeCalls(), (Calls{c.error})) << c.call;
    }
    host.step();
    // No row created a thread, so one update leaves the engine's thread list empty.
    EXPECT_TRUE(engine.getThreads().empty());
}

TEST_F(WaitsTest, WaitsOnAnActorEndWhenItIsIdleOrGone)
{
    host.addActor("Joe");
    // An idle actor neither talks nor walks, so both waits end at the first update.
    EXPECT_EQ(updatesAfter("breakwhiletalking(::Joe)"), 1);
    EXPECT_EQ(updatesAfter("breakwhilewalking(::Joe)"), 1);
    run("startthread(function() { breakwhilewalking(::Joe); _log(\"done\") })");
    // Emptied after the thread has suspended, so the next test of its wait finds no actor to
    // watch.
    engine.getActors().clear();
    EXPECT_EQ(updatesUntil("done"), 1) << "a wait whose actor is gone ends";
}

TEST_F(WaitsTest, BreakwhileanimatingWaitsWhileTheObjectPlaysAndNotAtAllForAnIdleActor)
{
    host.addActor("Joe");
    EXPECT_EQ(updatesAfter("breakwhileanimating(::Joe)"), 0) << "the actor's costume plays nothing";

    bk::Room& hall = host.addRoom("Hall");
    bk::Object& object = host.addObject(hall, "Lamp");
    bk::Animation flicker;
    flicker.name = "flicker";
    flicker.frames = {bk::SpriteSheetItem{"a"}, bk::SpriteSheetItem{"b"}};
    object.getAnimControl().setAnimation(&flicker);
    // The looping animation keeps the object animating until stop is called.
    object.getAnimControl().play(true);

    run("startthread(function() { breakwhileanimating(::Lamp); _log(\"done\") })");
    host.step(5);
    // Five updates with the animation playing log nothing.
    EXPECT_TRUE(host.takeCalls().empty());
    object.getAnimControl().stop();
    EXPECT_EQ(updatesUntil("done"), 1);
}

TEST_F(WaitsTest, BreakwhilerunningWaitsForTheWatchedThreadToStop)
{
    // The watched thread's id is kept in ::watched for the waiter to pass.
    run("::watched <- startthread(function() { breakhere(5) })");
    EXPECT_EQ(updatesAfter("breakwhilerunning(::watched)"), 5)
        << "the watched thread ends at update 5, before the waiter's test of that update";
}

TEST_F(WaitsTest, BreakwhileinputoffWaitsForTheInput)
{
    // With input off from the start, the thread's first wait suspends.
    engine.setInputActive(false);
    run("startthread(function() { breakwhileinputoff(); _log(\"done\") })");
    host.step(5);
    EXPECT_TRUE(host.takeCalls().empty());
    engine.setInputActive(true);
    EXPECT_EQ(updatesUntil("done"), 1);
}

TEST_F(WaitsTest, BreakwhilecameraWaitsForThePanToEnd)
{
    host.addRoom("Hall", {2560, 720});
    engine.setRoom(engine.getRooms().front().get());
    engine.getCamera().panTo({1800.0f, 360.0f}, bkf::TimeSpan::seconds(0.5f), bk::InterpolationMethod::Linear);
    ASSERT_TRUE(engine.getCamera().isMoving());
    const int updates = updatesAfter("breakwhilecamera()");
    // The bounds allow one update either side of 30.
    EXPECT_GE(updates, 29);
    EXPECT_LE(updates, 31);
}

TEST_F(WaitsTest, AWaitWhoseTestTurnsTrueLaterInThePassResumesAtTheNextUpdate)
{
    // This native switches the input on from inside a script thread, in the middle of a pass.
    bk::ScriptEngine::registerGlobalFunction(
        [](HSQUIRRELVM) -> SQInteger {
            bk::ScriptEngine::getEngine()->setInputActive(true);
            return 0;
        },
        "_inputOn", 0, nullptr);
    engine.setInputActive(false);
    // the input waiter's wait is tested before the other thread, resumed later in the same pass, switches
    // the input on: it must still resume (at the next update), not vanish with its thread left waiting
    run("startthread(function() { breakwhileinputoff(); _log(\"input on\") })\n"
        "startthread(function() { breakhere(1); _inputOn() })");
    // Resuming at update 2 means the wait tested false at update 1 and was kept for the next pass.
    EXPECT_EQ(updatesUntil("input on"), 2);
}

TEST_F(WaitsTest, AWaitThatCannotSuspendRaisesTheVmsErrorAndQueuesNothing)
{
    // The comparator runs inside the native sort, so breakhere(0) there can't suspend and raises
    // the VM's error into the catch.
    run("startthread(function() {\n"
        "  local values = [3, 1, 2]\n"
        "  try { values.sort(function(a, b) { breakhere(0); return a <=> b }) } catch (e) { _log(\"refused\") }\n"
        "  _log(\"after\")\n"
        "  breakhere(0)\n"
        "  _log(\"woken\")\n"
        "})");
    // Both logs arrive during run itself: the refusal didn't suspend the thread.
    EXPECT_EQ(host.takeCalls(), (Calls{"refused", "after"}));
    // Only the later breakhere(0) suspends, and it resumes at the first update.
    EXPECT_EQ(updatesUntil("woken", 3), 1);
    host.step(3);
    // After the thread ends, nothing left by the refused wait keeps or resumes it.
    EXPECT_TRUE(engine.getThreads().empty());
}

TEST_F(WaitsTest, AStoppedWaitingThreadIsDeletedAndItsWaitResumesNothing)
{
    run("::id <- startthread(function() { breaktime(0.1); _log(\"woken\") })");
    // Stopped while its breaktime is still pending.
    run("stopthread(::id)");
    host.step();
    // The stopped thread is gone after one update, and its pending wait never logs within ten
    // more.
    EXPECT_EQ(thread(std::stoi(host.eval("::id"))), nullptr);
    EXPECT_EQ(updatesUntil("woken", 10), -1);
}

/// A sound manager playing on a real mixer (SDL's dummy driver) with a long tone in the data pack.
class SoundWaitsTest : public WaitsTest
{
protected:
    // options() runs first so the base engine starts with the tone in its pack; the audio system
    // is made only afterwards and then attached.
    SoundWaitsTest() : WaitsTest(options())
    {
        audio = std::make_unique<bkf::AudioSystem>();
        sounds.setAudioSystem(audio.get());
        SDL_Delay(2); // the mixer takes a pause at SDL's tick 0 for no pause: start past it
    }

    ~SoundWaitsTest() override
    {
        // Teardown runs in reverse: sounds stop while the audio system still exists, then the
        // manager lets go of it before it is destroyed.
        sounds.stopAllSounds();
        sounds.setAudioSystem(nullptr);
        audio.reset();
    }

    static brelk::testing::EngineTestOptions options()
    {
        // The 0 keeps any audio driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const auto tone = bktest::makeToneWav(22050, 22050 * 10);
        brelk::testing::EngineTestOptions result;
        result.packEntries.emplace_back("Tone.wav", std::string(tone.begin(), tone.end()));
        return result;
    }

    // Bound to the located sound manager when the fixture is built.
    bk::SoundManager& sounds{*bk::Locator<bk::SoundManager>::get()};
    std::unique_ptr<bkf::AudioSystem> audio;
};

TEST_F(SoundWaitsTest, BreakwhilesoundWaitsWhileTheSoundPlays)
{
    auto definition = sounds.defineSound("Tone.wav");
    ASSERT_TRUE(definition);
    auto tone = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(tone);
    // Scripts name sounds and definitions by tables with an _id slot, filled here from the
    // engine's ids.
    run("::tone <- { _id = " + std::to_string(tone->getId()) + " }\n"
        "::toneDefinition <- { _id = " + std::to_string(definition->getId()) + " }");
    EXPECT_EQ(updatesAfter("breakwhilesound(::toneDefinition)"), 1) << "a definition is no playing sound";
    run("startthread(function() { breakwhilesound(::tone); _log(\"sound\") })\n"
        "startthread(function() { breakwhilerunning(::tone); _log(\"running\") })");
    // While the tone plays, neither waiter logs in five updates.
    host.step(5);
    EXPECT_TRUE(host.takeCalls().empty());
    // Stopping by definition ends the playing tone, so both waits end at the next update.
    sounds.stopSound(definition);
    EXPECT_EQ(updatesUntil("running"), 1);
    // The sound waiter's log is expected among the calls seen before "running".
    EXPECT_EQ(seen, (Calls{"sound"}));
}

} // namespace
