// The engine's side of the dialog player: speech, animation lines, pauses, waits and conditions on a
// real engine.

#include "dialogs/EngineDialogScript.h"

#include "EngineTestHost.h"

#include <core/Engine.h>
#include <core/ScriptExecute.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/TalkingState.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using brelk::testing::EngineTestHost;
using Calls = std::vector<std::string>;

/// Records the code the engine is asked to run; "$" expressions and conditions answer from tables.
class RecordingScriptExecute final : public bk::ScriptExecute
{
public:
    // The executor keeps a reference to the fixture's call list and appends one "kind code" entry
    // for each request.
    explicit RecordingScriptExecute(Calls& calls) : m_calls(calls) {}
    void execute(const std::string& code) override { m_calls.push_back("execute " + code); }
    std::string executeDollar(const std::string& code) override
    {
        m_calls.push_back("dollar " + code);
        // operator[] adds missing keys, so an expression not in the table answers "" and a
        // condition not in the table answers false.
        return dollars[code];
    }
    bool executeCondition(const std::string& code) override
    {
        m_calls.push_back("condition " + code);
        return conditions[code];
    }
    // No sound definitions are known, so every lookup gives nullptr.
    bk::SoundDefinition* getSoundDefinition(const std::string&) override { return nullptr; }

    std::map<std::string, std::string> dollars;
    std::map<std::string, bool> conditions;

private:
    Calls& m_calls;
};

class EngineDialogScriptTest : public ::testing::Test
{
protected:
    EngineDialogScriptTest()
    {
        // Options are hidden and a room is set before the executor is swapped in, and takeCalls
        // then drops whatever the host recorded during setup, so each test starts with no calls.
        engine.showOptions(false);
        engine.setRoom(&hall);
        auto executor = std::make_unique<RecordingScriptExecute>(calls);
        // The raw pointer is taken before the move, because moving empties the unique_ptr while
        // the engine keeps the object.
        executeScript = executor.get();
        engine.setScriptExecute(std::move(executor));
        host.takeCalls();
    }

    // std::exchange hands back the recorded calls and leaves the list empty, so each check sees
    // only the calls made since the last take.
    Calls takeCalls() { return std::exchange(calls, {}); }

    EngineTestHost host;
    bk::Engine& engine{host.engine()};
    bk::Room& hall{host.addRoom("Hall")};
    bk::Actor& kestrel{host.addActor("kestrel")};
    bk::Actor& wren{host.addActor("wren")};
    bk::Object& lamp{host.addObject(hall, "lamp")};
    Calls calls;
    RecordingScriptExecute* executeScript{nullptr};
    // The script is declared last, so it is built on an engine whose room, actors and executor are
    // already in place.
    bk::EngineDialogScript script{engine};
};

TEST_F(EngineDialogScriptTest, AnAnimationLineOfAnActorRunsThePlayAnimationLineAndHoldsNothing)
{
    // When an actor's line is "^(name)", it becomes an actorPlayAnimation call with NO as its last
    // argument. The actor does not talk, and the wait is already over.
    const std::function<bool()> wait = script.say("kestrel", "^(wave)");
    EXPECT_EQ(takeCalls(), Calls{"execute actorPlayAnimation(kestrel, \"wave\", NO)"});
    EXPECT_FALSE(kestrel.isTalking());
    EXPECT_TRUE(wait());
}

TEST_F(EngineDialogScriptTest, AnAnimationLineOfJustTheMarkIsLoggedAndRunsNothing)
{
    std::function<bool()> wait;
    // A lone "^" neither throws nor runs code. It only writes an error to the log, and its wait
    // ends at once.
    ASSERT_NO_THROW(wait = script.say("kestrel", "^"));
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_FALSE(kestrel.isTalking());
    EXPECT_TRUE(wait());
    EXPECT_NE(host.logText().find("[error] Dialog animation line of 'kestrel' names no animation: ^"),
              std::string::npos);
}

TEST_F(EngineDialogScriptTest, AnObjectSaysAnAnimationLineAsItStands)
{
    // An object is not an actor, so the "^" line is spoken as plain text, and its wait holds while
    // the object talks.
    const std::function<bool()> wait = script.say("lamp", "^(glow)");
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_TRUE(lamp.isTalking());
    EXPECT_EQ(lamp.getTalkingState().getText(), L"^(glow)");
    EXPECT_FALSE(wait());
}

TEST_F(EngineDialogScriptTest, TheWaitOfALineEndsWhenTheSpeakerStopsTalking)
{
    const std::function<bool()> wait = script.say("wren", "Hello there");
    EXPECT_TRUE(wren.isTalking());
    EXPECT_FALSE(wait());
    // One update does not end the speech, so the wait still holds. Only shutup stops it here.
    host.step();
    EXPECT_FALSE(wait());
    script.shutup();
    EXPECT_FALSE(wren.isTalking());
    EXPECT_TRUE(wait());
}

TEST_F(EngineDialogScriptTest, ADollarLineSaysTheExpressionsText)
{
    executeScript->dollars["pickLine(3)"] = "Three it is";
    // A leading "$" sends the rest through executeDollar, and the speaker says the text that comes
    // back.
    const std::function<bool()> wait = script.say("wren", "$pickLine(3)");
    EXPECT_EQ(takeCalls(), Calls{"dollar pickLine(3)"});
    EXPECT_EQ(wren.getTalkingState().getText(), L"Three it is");
    EXPECT_FALSE(wait());
}

TEST_F(EngineDialogScriptTest, AgentAndPlayerNameTheCurrentActor)
{
    engine.setCurrentActor(&wren, false);
    for (const char* speaker : {"agent", "player"})
    {
        SCOPED_TRACE(speaker);
        // shutup runs before each round, so a line still spoken from the first round cannot make
        // the second round pass.
        script.shutup();
        (void)script.say(speaker, "Me");
        EXPECT_TRUE(wren.isTalking());
        EXPECT_FALSE(kestrel.isTalking());
    }
}

TEST_F(EngineDialogScriptTest, ALineOfNoOneIsLoggedAndHoldsNothing)
{
    // When no current actor is set, "agent" resolves to no speaker, just like an unknown name. A
    // warning is logged and nothing is held.
    for (const char* speaker : {"nobody", "agent"}) // no current actor yet
    {
        SCOPED_TRACE(speaker);
        const std::function<bool()> wait = script.say(speaker, "Anyone?");
        EXPECT_TRUE(wait());
        EXPECT_TRUE(host.logHas("warning", "Dialog line of '" + std::string(speaker) +
                                               "' who is no actor or object: Anyone?"));
    }
}

TEST_F(EngineDialogScriptTest, APauseEndsAtTheFirstUpdateItsSpanOfGameTimeHasPassed)
{
    const std::function<bool()> wait = script.pause(bkf::TimeSpan::seconds(2.0f));
    // Here 117 updates give 1.989 s, so each update adds 17 ms. The 118th update reaches 2.006 s
    // and ends the 2 s pause.
    host.step(117); // 1.989 s
    EXPECT_FALSE(wait());
    host.step();
    EXPECT_TRUE(wait());
}

TEST_F(EngineDialogScriptTest, APauseFollowsTheGameSpeed)
{
    engine.getPreferences().setUserPreference(bk::PreferenceNames::BrelkGameSpeedFactor, 2.0f);
    const std::function<bool()> wait = script.pause(bkf::TimeSpan::seconds(2.0f));
    // At speed factor 2, 58 updates are 0.986 s of real time but 1.972 s of game time. The 59th
    // update passes the 2 s.
    host.step(58); // 0.986 s of real time
    EXPECT_FALSE(wait());
    host.step();
    EXPECT_TRUE(wait());
}

TEST_F(EngineDialogScriptTest, WaitForHoldsNothing)
{
    // The wait returned by waitFor is already over on its first poll.
    EXPECT_TRUE(script.waitFor("kestrel")());
}

TEST_F(EngineDialogScriptTest, WaitWhileAsksTheConditionAtEveryPollNotBefore)
{
    executeScript->conditions["busy"] = true;
    const std::function<bool()> wait = script.waitWhile("busy");
    // Creating the wait evaluates nothing. Each poll evaluates the condition once, and the wait
    // ends at the first poll where the condition is false.
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_FALSE(wait());
    executeScript->conditions["busy"] = false;
    EXPECT_TRUE(wait());
    EXPECT_EQ(takeCalls(), (Calls{"condition busy", "condition busy"}));
}

TEST_F(EngineDialogScriptTest, AnActorsKeyAsConditionTestsTheCurrentActor)
{
    executeScript->conditions["kestrel"] = true;
    executeScript->conditions["isDay()"] = true;
    // A condition that names an actor is answered by comparing it with the current actor, so
    // "kestrel" is false here even though the table says true.
    EXPECT_FALSE(script.executeCondition("kestrel")); // no current actor
    engine.setCurrentActor(&kestrel, false);
    EXPECT_TRUE(script.executeCondition("kestrel"));
    EXPECT_FALSE(script.executeCondition("wren"));
    // Actor names never reach the executor. Only "isDay()", which names no actor, is passed
    // through as code.
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_TRUE(script.executeCondition("isDay()"));
    EXPECT_EQ(takeCalls(), Calls{"condition isDay()"});
}

TEST_F(EngineDialogScriptTest, CodeRunsThroughTheEngine)
{
    // execute hands the code to the engine's executor unchanged.
    script.execute("setFlag(1)");
    EXPECT_EQ(takeCalls(), Calls{"execute setFlag(1)"});
}

} // namespace
