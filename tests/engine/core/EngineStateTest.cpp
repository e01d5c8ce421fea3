/*
 * Tests of the engine's state machine, input state, timed functions, callbacks, sentences, actor
 * slots, texts, languages and boot, each on its own EngineTestHost whose script `_log` calls are
 * read back with takeCalls. Many tests first call showOptions(false) because the update runs time,
 * functions and callbacks only outside the paused and quit states, and step advances the engine by
 * fixed updates of 17 ms. LoggingFunction and makeCallback build functions and callbacks whose
 * runs show up in the same call log as the script calls. Natives registered with
 * registerGlobalFunction are captureless lambdas, so tests hand them the host and ids through
 * static variables.
 */
#include <BnutWriter.h>
#include <EngineTestHost.h>

#include <core/Callback.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/Hud.h>
#include <core/InputStateFlags.h>
#include <core/Sentence.h>
#include <core/TimeFunction.h>
#include <scripting/ScriptEngine.h>
#include <services/EntityManager.h>
#include <services/Input.h>
#include <services/Locator.h>
#include <services/Preferences.h>
#include <services/Util.h>
#include <world/Actor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

using bkf::TimeSpan;
using Calls = EngineTestHost::Calls;

// The space key toggles the pause in the tests below.
const bk::Input Space{0, bk::KeySpace};

/// Records each run in the call log of the host's prelude and finishes after a number of runs.
class LoggingFunction : public bk::Function
{
public:
    // Logs each run and counts down the runs left; the engine deletes it once isElapsed is true.
    LoggingFunction(EngineTestHost& host, std::string name, int runs = 1000)
        : m_host(host), m_name(std::move(name)), m_runsLeft(runs)
    {
    }
    bool isElapsed() override { return m_runsLeft <= 0; }
    void operator()(const TimeSpan&) override
    {
        // Logging through the script puts each run into the same call log as the script calls, in
        // order.
        m_host.run("_log(\"" + m_name + "\")");
        --m_runsLeft;
    }

private:
    EngineTestHost& m_host;
    std::string m_name;
    int m_runsLeft;
};

/// Presses and releases a key over two updates: its command runs in the second.
void pressAndRelease(EngineTestHost& host, const bk::Input& key)
{
    // The key's command runs in the update after the release, not in the one after the press.
    host.engine().keyDown(key);
    host.step();
    host.engine().keyUp(key);
    host.step();
}

std::unique_ptr<bk::Callback> makeCallback(const std::string& function, float seconds, HSQOBJECT argument = {})
{
    // A default-made HSQOBJECT has type 0; it is reset to a script null, which the callback passes
    // as no argument.
    if (argument._type == 0)
        sq_resetobject(&argument);
    // Each callback gets a fresh id from the entity manager, which removeCallback later uses to
    // find it.
    const int id = bk::Locator<bk::EntityManager>::get()->newCallbackId();
    return std::make_unique<bk::Callback>(id, TimeSpan::seconds(seconds), function, argument);
}

TEST(EngineState, ANewEngineShowsTheStartScreenWithInputOffAndCursorOn)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);
    // A new engine starts from the same input state value that later cases use as their start.
    EXPECT_EQ(engine.getInputState(), 0x6a);
    EXPECT_EQ(engine.getRoom(), nullptr);
    EXPECT_TRUE(engine.getAutoSave());
    EXPECT_EQ(bk::Locator<bk::Engine>::get(), &engine);
}

TEST(EngineState, InputStatePairsApplyOnThenOff)
{
    struct Case
    {
        int start;
        int bits;
        int expected;
    };
    const Case cases[] = {
        {0x6a, 0, 0x6a},                                                   // nothing changes
        {0x6a, bk::UI_INPUT_ON | bk::UI_INPUT_OFF, 0x6a},                  // both bits: off
        {0x6a, bk::UI_INPUT_ON, 0x69},                                     // input on
        {0x6a, bk::UI_VERBS_ON | bk::UI_HUDOBJECTS_ON, 0x56},              // verbs and HUD objects on
        {0x55, bk::UI_CURSOR_OFF | bk::UI_HUDOBJECTS_OFF, 0xa5},           // cursor and HUD objects off
        {0x55, 0xff, 0xaa},                                                // every pair both: all off
    };
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    for (const Case& c : cases)
    {
        // Each case first sets its start value, which must read back unchanged whatever the
        // previous case left.
        engine.setInputState(c.start);
        ASSERT_EQ(engine.getInputState(), c.start);
        // The second call applies the bits as on/off pairs on top of the start, each on before its
        // off, so a pair with both bits set ends off.
        engine.setInputState(c.bits);
        EXPECT_EQ(engine.getInputState(), c.expected) << std::hex << c.start << " + " << c.bits;
    }
    engine.setInputActive(true);
    EXPECT_TRUE(engine.getInputActive());
    EXPECT_TRUE(engine.getInputCursor());
    // A silent off turns the input off without touching the cursor flag.
    engine.inputSilentOff();
    EXPECT_FALSE(engine.getInputActive());
    EXPECT_TRUE(engine.getInputCursor()) << "a silent off leaves the cursor";
}

TEST(EngineState, StatesChangeWithOptionsPauseAndQuit)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(true);
    EXPECT_EQ(engine.getState(), bk::EngineState::Options);
    engine.showOptions(false);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);

    pressAndRelease(host, Space);
    EXPECT_EQ(engine.getState(), bk::EngineState::Paused);
    pressAndRelease(host, Space);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);

    engine.showOptions(true);
    // In the options the pause toggle goes to the game instead of pausing.
    pressAndRelease(host, Space);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game) << "the pause toggle leaves the options for the game";

    engine.quit();
    EXPECT_EQ(engine.getState(), bk::EngineState::Quit);
    // After quit the frame counter stays still through the steps.
    const int frames = engine.getFrameCounter();
    host.step(3);
    EXPECT_EQ(engine.getFrameCounter(), frames) << "a quitting engine does nothing";
}

TEST(EngineState, EveryStateButPauseAndQuitRunsTimeAndFunctions)
{
    struct Case
    {
        const char* what;
        void (*enter)(bk::Engine&);
        bool runs;
    };
    const Case cases[] = {
        {"game", [](bk::Engine& e) { e.showOptions(false); }, true},
        {"options", [](bk::Engine& e) { e.showOptions(true); }, true},
        {"start screen", [](bk::Engine&) {}, true},
        {"paused", [](bk::Engine& e) { e.getImpl().state = bk::EngineState::Paused; }, false},
        {"quit", [](bk::Engine& e) { e.quit(); }, false},
    };
    for (const Case& c : cases)
    {
        EngineTestHost host;
        bk::Engine& engine = host.engine();
        c.enter(engine);
        engine.addFunction(std::make_unique<LoggingFunction>(host, "tick"));
        host.step(2);
        // Two fixed updates add twice the step time; paused and quit add none.
        EXPECT_EQ(engine.getTime(), c.runs ? TimeSpan(2 * EngineTestHost::Step.getTicks()) : TimeSpan::Zero) << c.what;
        EXPECT_EQ(engine.getFrameCounter(), c.runs ? 2 : 0) << c.what;
        EXPECT_EQ(host.takeCalls(), (c.runs ? Calls{"tick", "tick"} : Calls{})) << c.what;
    }
}

TEST(EngineState, PausedHoldsTimeFramesAndFunctionsButReadsKeys)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(false);
    engine.addFunction(std::make_unique<LoggingFunction>(host, "tick"));
    host.step(2);
    EXPECT_EQ(host.takeCalls(), (Calls{"tick", "tick"}));

    engine.keyDown(Space);
    host.step();
    engine.keyUp(Space);
    // The functions already ran in this update before the pause took hold, so their logs are
    // dropped here.
    host.step(); // the release pauses, after that update's functions ran
    host.takeCalls();
    const TimeSpan time = engine.getTime();
    const int frames = engine.getFrameCounter();
    host.step(5);
    EXPECT_EQ(engine.getState(), bk::EngineState::Paused);
    EXPECT_EQ(engine.getTime(), time);
    EXPECT_EQ(engine.getFrameCounter(), frames);
    EXPECT_TRUE(host.takeCalls().empty());

    pressAndRelease(host, Space);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    host.step();
    // After unpausing the function runs again on the very next update.
    EXPECT_EQ(host.takeCalls(), (Calls{"tick"}));
}

TEST(EngineState, TheGameSpeedFactorScalesEveryStepAndIsKeptWithinBounds)
{
    struct Case
    {
        float factor;
        TimeSpan perUpdate;
        bool warns;
    };
    // Each update lasts factor x 17 ms: NaN falls back to 1, infinity and 1e30 stop at 1700 ms,
    // which is 100 x 17 ms, and a negative factor gives 0; these three log a warning, 0 does not.
    const Case cases[] = {
        {1.0f, TimeSpan(170000), false},
        {2.0f, TimeSpan(340000), false},
        {0.0f, TimeSpan::Zero, false},
        {0.5f, TimeSpan(90000), false}, // 8.5 ms rounds to 9
        {std::numeric_limits<float>::quiet_NaN(), TimeSpan(170000), true},
        {std::numeric_limits<float>::infinity(), TimeSpan(1700 * TimeSpan::TicksPerMillisecond), true},
        {1e30f, TimeSpan(1700 * TimeSpan::TicksPerMillisecond), true},
        {-3.0f, TimeSpan::Zero, true},
    };
    for (const Case& c : cases)
    {
        EngineTestHost host;
        bk::Engine& engine = host.engine();
        engine.showOptions(false);
        // The preference is set before the steps, so both updates use the factor.
        bk::Locator<bk::Preferences>::get()->setUserPreference("gameSpeedFactor", c.factor);
        host.step(2);
        EXPECT_EQ(engine.getTime(), TimeSpan(2 * c.perUpdate.getTicks())) << c.factor;
        EXPECT_EQ(host.logText().find("gameSpeedFactor") != std::string::npos, c.warns) << c.factor;
    }
}

TEST(EngineFunctions, AFunctionRunsFromTheUpdateAfterItWasAddedAndIsDeletedOnceElapsed)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(false);
    // "a" runs twice and is then elapsed.
    engine.addFunction(std::make_unique<LoggingFunction>(host, "a", 2));
    EXPECT_TRUE(host.takeCalls().empty());
    // A function added between updates first runs in the next one.
    host.step();
    EXPECT_EQ(host.takeCalls(), (Calls{"a"}));

    // the adder adds "b" while the functions run: "b" waits for the next update
    struct Adder : LoggingFunction
    {
        Adder(EngineTestHost& h) : LoggingFunction(h, "adder", 1), host(h) {}
        void operator()(const TimeSpan& elapsed) override
        {
            LoggingFunction::operator()(elapsed);
            host.engine().addFunction(std::make_unique<LoggingFunction>(host, "b", 1));
        }
        EngineTestHost& host;
    };
    engine.addFunction(std::make_unique<Adder>(host));
    host.step();
    // "a" runs its second time and "adder" once; both are then elapsed and deleted.
    EXPECT_EQ(host.takeCalls(), (Calls{"a", "adder"}));
    host.step();
    EXPECT_EQ(host.takeCalls(), (Calls{"b"})) << "added while the functions ran: first runs at the next update";
    host.step();
    // Every function has used its runs, so nothing is left to log.
    EXPECT_TRUE(host.takeCalls().empty());
}

TEST(EngineFunctions, ATimedFunctionFinishesOnTheUpdateThatPassesItsDuration)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(false);
    struct Timed : bk::TimeFunction
    {
        Timed(EngineTestHost& h) : bk::TimeFunction(TimeSpan::seconds(1.0f)), host(h) {}
        ~Timed() override { host.run("_log(\"deleted\")"); }
        void onElapsed() override { host.run("_log(\"elapsed\")"); }
        EngineTestHost& host;
    };
    // One second of time: the function ends on the first update whose total exceeds it.
    engine.addFunction(std::make_unique<Timed>(host));
    host.step(58);
    EXPECT_TRUE(host.takeCalls().empty()) << "58 x 17 ms = 986 ms";
    host.step();
    // onElapsed runs before the function is deleted, in the same update.
    EXPECT_EQ(host.takeCalls(), (Calls{"elapsed", "deleted"})) << "59 x 17 ms = 1003 ms > 1 s";
}

TEST(EngineCallbacks, FireOnceAfterTheirDelayInTheOrderTheyWereAdded)
{
    EngineTestHost host;
    ASSERT_TRUE(host.run(R"(
        function first(...) { _log("first " + vargv.len()) }
        function second(value) { _log("second " + value) }
        function withRoot() { _log("root " + (this == getroottable())) }
    )"));
    bk::Engine& engine = host.engine();
    engine.showOptions(false);

    HSQOBJECT text = bk::ScriptEngine::toSquirrel("hello");
    engine.addCallback(makeCallback("first", 1.0f));
    engine.addCallback(makeCallback("second", 1.0f, text));
    // A zero delay fires in the first update.
    engine.addCallback(makeCallback("withRoot", 0.0f));
    host.step();
    // The callback runs with the root table as its `this`.
    EXPECT_EQ(host.takeCalls(), (Calls{"root true"}));
    host.step(57);
    EXPECT_TRUE(host.takeCalls().empty());
    host.step();
    // 1 + 57 + 1 = 59 updates make 1003 ms, past the 1 s delay; the null argument is not passed,
    // so "first" sees no varargs.
    EXPECT_EQ(host.takeCalls(), (Calls{"first 0", "second hello"}));
    host.step(10);
    EXPECT_TRUE(host.takeCalls().empty()) << "a callback fires once";
    // Each fired callback is removed from the pending list.
    EXPECT_TRUE(engine.getCallbacks().empty());
}

TEST(EngineCallbacks, AMissingFunctionLogsOnceAndIsDeleted)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(false);
    engine.addCallback(makeCallback("nowhere", 0.0f));
    host.step(3);
    const std::string log = host.logText();
    const auto first = log.find("[error] failed to call callback");
    ASSERT_NE(first, std::string::npos);
    // The failing call is logged only once, as the callback is deleted after it.
    EXPECT_EQ(log.find("[error] failed to call callback", first + 1), std::string::npos);
    EXPECT_TRUE(engine.getCallbacks().empty());
}

TEST(EngineCallbacks, ScriptsFiringThemSeeAndRemovePendingCallbacks)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(false);
    auto waiting = makeCallback("waiting", 5.0f);
    auto removed = makeCallback("removed", 0.0f);
    const int removedId = removed->getId();
    ASSERT_TRUE(host.run("function removed() { _log(\"removed ran\") }\nfunction waiting() {}"));
    ASSERT_TRUE(host.run("function remover() { _log(\"remover\"); ::removeIt() }"));

    // a native standing in for the script's removeCallback and addCallback
    static EngineTestHost* pHost = nullptr;
    static int idToRemove = 0;
    pHost = &host;
    idToRemove = removedId;
    bk::ScriptEngine::registerGlobalFunction(
        [](HSQUIRRELVM) -> SQInteger {
            // The pending list is copied before the callback is removed and another added.
            const auto pending = pHost->engine().getCallbacks();
            pHost->run("_log(\"pending " + std::to_string(pending.size()) + "\")");
            pHost->engine().removeCallback(idToRemove);
            pHost->engine().addCallback(makeCallback("waiting", 9.0f));
            return 0;
        },
        "removeIt");

    engine.addCallback(makeCallback("remover", 0.0f));
    engine.addCallback(std::move(removed));
    engine.addCallback(std::move(waiting));
    const int waitingId = engine.getCallbacks().back()->getId();
    host.step();
    // While "remover" runs, all three callbacks, itself included, are still in the pending list.
    EXPECT_EQ(host.takeCalls(), (Calls{"remover", "pending 3"})) << "the firing callbacks stay visible";
    const auto pending = engine.getCallbacks();
    // "removed" was dropped before it fired and "remover" is gone, leaving the new 9 s callback
    // and the old 5 s one.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[1]->getId(), waitingId) << "one added while firing goes before the older waiting one";
}

TEST(EngineCallbacks, ARunningCallbackMayRemoveItselfOrEveryCallback)
{
    struct Case
    {
        const char* what;
        bool clearAll;
        EngineTestHost::Calls calls;
        std::size_t pendingAfter;
    };
    const Case cases[] = {
        {"removes itself", false, {"first", "first goes on", "second"}, 1},
        {"clears every callback, as a loaded game does", true, {"first", "first goes on"}, 0},
    };
    for (const Case& c : cases)
    {
        EngineTestHost host;
        bk::Engine& engine = host.engine();
        engine.showOptions(false);
        // The statics are set again for each case, as each case has its own host.
        static EngineTestHost* pHost = nullptr;
        static int firstId = 0;
        static bool clearAll = false;
        pHost = &host;
        clearAll = c.clearAll;
        bk::ScriptEngine::registerGlobalFunction(
            [](HSQUIRRELVM) -> SQInteger {
                // The clearing path goes through the impl, clearing the pending list in the middle
                // of a firing.
                if (clearAll)
                    pHost->engine().getImpl().clearCallbacks();
                else
                    pHost->engine().removeCallback(firstId);
                return 0;
            },
            "dropCallbacks");
        ASSERT_TRUE(host.run("function first() { _log(\"first\"); ::dropCallbacks(); _log(\"first goes on\") }\n"
                             "function second() { _log(\"second\") }\nfunction later() {}"));
        auto first = makeCallback("first", 0.0f);
        firstId = first->getId();
        engine.addCallback(std::move(first));
        engine.addCallback(makeCallback("second", 0.0f));
        engine.addCallback(makeCallback("later", 5.0f));
        host.step();
        EXPECT_EQ(host.takeCalls(), c.calls) << c.what;
        // Removing itself lets "second" still fire and leaves "later"; clearing all stops "second"
        // and leaves none.
        EXPECT_EQ(engine.getCallbacks().size(), c.pendingAfter) << c.what;
        // "later" waits 5 s, far past these two updates, so nothing more may fire.
        host.step(2);
        EXPECT_TRUE(host.takeCalls().empty()) << c.what << ": nothing fires twice";
    }
}

TEST(EngineSentence, AStepMayStopOrReplaceItsOwnSentence)
{
    struct StopsItsSentence : bk::Function
    {
        StopsItsSentence(bk::Engine& e, bool replace) : engine(e), replaceIt(replace) {}
        // The step never ends on its own; only dropping the sentence ends it.
        bool isElapsed() override { return false; }
        void operator()(const TimeSpan&) override
        {
            if (replaceIt)
                engine.setSentence(std::make_unique<bk::Sentence>());
            else
                engine.stopSentence();
            alive = true; // still running on a live object
        }
        bk::Engine& engine;
        bool replaceIt;
        bool alive{false};
    };
    for (const bool replace : {false, true})
    {
        EngineTestHost host;
        bk::Engine& engine = host.engine();
        engine.showOptions(false);
        auto sentence = std::make_unique<bk::Sentence>();
        sentence->push_back(std::make_unique<StopsItsSentence>(engine, replace));
        engine.setSentence(std::move(sentence));
        // With replacing, a new sentence stands after the update; with stopping, none is left.
        host.step();
        if (replace)
            EXPECT_NE(engine.getSentence(), nullptr);
        else
            EXPECT_EQ(engine.getSentence(), nullptr);
    }
}

TEST(EngineSentence, StopSentenceDeletesTheStepsAtOnce)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    // Stopping with no sentence does nothing.
    engine.stopSentence(); // nothing to stop
    auto sentence = std::make_unique<bk::Sentence>();
    sentence->push_back(std::make_unique<LoggingFunction>(host, "step"));
    engine.setSentence(std::move(sentence));
    engine.stopSentence();
    // The sentence and its steps are gone without any update in between.
    EXPECT_EQ(engine.getSentence(), nullptr);
}

TEST(EngineSlots, SelectableSlotsAreNumberedOneToSix)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Actor& joe = host.addActor("Joe");
    bk::Actor& ann = host.addActor("Ann");
    // Slots run from 1 to 6; 0 and 7 throw std::out_of_range.
    EXPECT_THROW(engine.addSelectableActor(0, &joe), std::out_of_range);
    EXPECT_THROW(engine.addSelectableActor(7, &joe), std::out_of_range);
    EXPECT_THROW(engine.actorSlotSelectable(7, true), std::out_of_range);
    engine.addSelectableActor(6, &joe);
    // Slot 6 is index 5 in the icon slots.
    EXPECT_EQ(engine.getActorsIconSlots()[5].pActor, &joe);
    EXPECT_TRUE(engine.isActorSelectable(&joe));
    EXPECT_FALSE(engine.isActorSelectable(&ann));
    engine.actorSlotSelectable(&joe, false);
    EXPECT_FALSE(engine.isActorSelectable(&joe));
    engine.actorSlotSelectable(6, true);
    EXPECT_TRUE(engine.isActorSelectable(&joe));
    // Ann is in no slot, so making her selectable changes nothing.
    engine.actorSlotSelectable(&ann, true); // in no slot: nothing
    EXPECT_FALSE(engine.isActorSelectable(&ann));

    engine.setCurrentActor(&ann, false);
    EXPECT_EQ(engine.getHud().getCurrentActorIndex(), -1) << "an actor in no slot";
    engine.setCurrentActor(&joe, true);
    EXPECT_EQ(engine.getHud().getCurrentActorIndex(), 5);
    engine.setCurrentActor(nullptr, false);
    // Slot 1 is empty, so no actor matches index 0.
    EXPECT_EQ(engine.getHud().getCurrentActorIndex(), 0) << "no actor matches the first empty slot";
    // Each setCurrentActor call reports to the scripts, null included, with the flag it was given.
    EXPECT_EQ(host.takeCalls(),
              (Calls{"onActorSelected(Ann,false)", "onActorSelected(Joe,true)", "onActorSelected(null,false)"}));
}

TEST(EngineText, GetEntityAndTexts)
{
    EngineTestOptions options;
    options.texts = {{1, "(whispers) Hello"}, {2, "(no end"}, {3, "plain"}};
    EngineTestHost host(options);
    bk::Engine& engine = host.engine();
    bk::Actor& joe = host.addActor("Joe");
    ASSERT_TRUE(host.run("::player <- ::Joe"));
    // The script alias "player" does not resolve while there is no current actor.
    EXPECT_EQ(engine.getEntity("player"), nullptr) << "no current actor";
    engine.setCurrentActor(&joe, false);
    // "agent" names the current actor.
    EXPECT_EQ(engine.getEntity("agent"), &joe);
    EXPECT_EQ(engine.getEntity("Joe"), &joe);
    EXPECT_EQ(engine.getEntity("nobody"), nullptr);

    // A leading parenthesized part is cut off; without a closing parenthesis the text stays whole;
    // "@3" looks up text 3 by its string form.
    EXPECT_EQ(bk::Engine::getText(1), L" Hello");
    EXPECT_EQ(bk::Engine::getText(2), L"(no end");
    EXPECT_EQ(bk::Engine::getText("@3"), L"plain");
}

TEST(EngineMouse, HoldingTheLeftButtonPastHalfASecondMakesTheActorRun)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Actor& joe = host.addActor("Joe");
    ASSERT_TRUE(host.run("Joe.run <- function(running) { _log(\"run \" + running) }"));
    engine.setCurrentActor(&joe, false);
    engine.showOptions(false);
    // steps of 25 ms: the held time reaches exactly 0.5 s after 21 updates
    bk::Locator<bk::Preferences>::get()->setUserPreference("gameSpeedFactor", 25.0f / 17.0f);
    host.takeCalls();

    host.input().leftButton = true;
    host.step(21);
    EXPECT_TRUE(host.takeCalls().empty()) << "held exactly 0.5 s";
    host.step();
    // Only the update after the held time passes 0.5 s starts the run.
    EXPECT_EQ(host.takeCalls(), (Calls{"run true"}));
    host.step(5);
    // Running is reported once, not on each update while the button stays held.
    EXPECT_TRUE(host.takeCalls().empty());
    host.input().leftButton = false;
    host.step();
    // Releasing the button reports the end of the run.
    EXPECT_EQ(host.takeCalls(), (Calls{"run false"}));
}

/// The names of a localised picture and of a verb's picture as the game shows them now.
std::vector<std::string> shownPictureNames()
{
    // checkLanguage rewrites the picture name in place to the shown language.
    std::string picture = "HelpScreen_03_en";
    bk::checkLanguage(picture);
    return {picture, bk::Hud::getVerbName(bk::Verb{1, "walkto", "", "", ""})};
}

TEST(EngineLanguage, AMissingOrUnusableTableKeepsTheTextsAndStillTellsTheScripts)
{
    EngineTestOptions options;
    options.texts = {{1, "one"}};
    options.packEntries = {{"MarrowfenText_de.tsv", "1\teins\n"}};
    options.preferences = "language: \"../x\"\n";
    EngineTestHost host(options);
    // A name like "../x" is refused with a warning, and the engine uses English.
    EXPECT_TRUE(host.logHas("warning", "Language '../x' is not a valid language name: using 'en'"));
    EXPECT_EQ(bk::Engine::getText(1), L"one");

    auto& preferences = *bk::Locator<bk::Preferences>::get();
    EXPECT_EQ(shownPictureNames(), (std::vector<std::string>{"HelpScreen_03_en", "walkto_en"}));
    // A valid language with a packed table switches both the texts and the picture names.
    preferences.setUserPreference("language", "de");
    EXPECT_EQ(bk::Engine::getText(1), L"eins");
    EXPECT_EQ(shownPictureNames(), (std::vector<std::string>{"HelpScreen_03_de", "walkto_de"}));
    // the pictures stay in the language of the texts, or the verbs would vanish
    preferences.setUserPreference("language", "it");
    EXPECT_EQ(bk::Engine::getText(1), L"eins");
    EXPECT_TRUE(host.logHas("error", "Cannot load the text table 'MarrowfenText_it.tsv'"));
    EXPECT_EQ(shownPictureNames(), (std::vector<std::string>{"HelpScreen_03_de", "walkto_de"}));
    // A path-like name keeps the German texts and pictures as well.
    preferences.setUserPreference("language", "../../etc/x");
    EXPECT_EQ(bk::Engine::getText(1), L"eins");
    EXPECT_EQ(shownPictureNames(), (std::vector<std::string>{"HelpScreen_03_de", "walkto_de"}));
    // Every one of the three changes tells the scripts, including the two that failed.
    EXPECT_EQ(host.takeCalls(), (Calls{"onLanguageChange()", "onLanguageChange()", "onLanguageChange()"}));
}

TEST(EngineLanguage, AtStartALanguageWithoutATextTableFallsBackToEnglish)
{
    const struct
    {
        const char* language;
        const wchar_t* text;
        bool warned;
    } cases[] = {{"xx", L"one", true}, {"de", L"eins", false}, {"en", L"one", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        EngineTestOptions options;
        options.texts = {{1, "one"}};
        options.packEntries = {{"MarrowfenText_de.tsv", "1\teins\n"}};
        options.preferences = std::string("language: \"") + c.language + "\"\n";
        EngineTestHost host(options);
        EXPECT_EQ(bk::Engine::getText(1), c.text);
        EXPECT_EQ(host.logHas("warning", std::string("Language '") + c.language + "' has no text table: using 'en'"),
                  c.warned);
        auto& preferences = *bk::Locator<bk::Preferences>::get();
        // The stored preference keeps what was asked for even when English is shown.
        EXPECT_EQ(preferences.getUserPreference("language", std::string()), c.language) << "the stored choice stays";
        const std::string shown = c.warned ? "en" : c.language;
        EXPECT_EQ(shownPictureNames(), (std::vector<std::string>{"HelpScreen_03_" + shown, "walkto_" + shown}));
    }
}

/// Root functions that stand in for the scripts' room call of the boot.
const char* const BootStandIns = "StartScreen <- \"StartScreen\"\n"
                                 "function cameraInRoom(room) { _log(\"cameraInRoom(\" + room + \")\") }\n";

TEST(EngineBoot, WithoutBrelkNutTheBootScriptsRunDespiteAFailingOneAndTheStartScreenStays)
{
    EngineTestOptions options;
    options.packEntries = {{"Boot.bnut", BnutWriter().scramble(std::string(BootStandIns) + "_log(\"Boot\")\n")}};
    EngineTestHost host(options);
    // The Defines.nut written to the folder does not parse, yet the boot goes on.
    std::ofstream(host.folder() / "Defines.nut") << "local broken = ;\n";

    host.engine().run();
    // The boot script runs and the start screen's camera call follows; the broken script logs
    // nothing.
    EXPECT_EQ(host.takeCalls(), (Calls{"Boot", "cameraInRoom(StartScreen)"}));
    EXPECT_EQ(host.engine().getState(), bk::EngineState::StartScreen);
    EXPECT_TRUE(host.logHas("info", "execute boot script"));
    EXPECT_NE(host.scriptErrors(), "") << "the broken script is reported";
}

TEST(EngineBoot, BrelkNutAloneRunsInTheGameState)
{
    EngineTestOptions options;
    options.packEntries = {{"Boot.bnut", BnutWriter().scramble("_log(\"Boot\")\n")}};
    EngineTestHost host(options);
    std::ofstream(host.folder() / "Defines.nut") << "_log(\"Defines\")\n";
    // With brelk.nut in the folder only it runs: neither the packed boot script nor Defines.nut
    // logs anything.
    std::ofstream(host.folder() / "brelk.nut") << BootStandIns << "_log(\"brelk\")\n";

    host.engine().run();
    EXPECT_EQ(host.takeCalls(), (Calls{"brelk"}));
    // Booting through brelk.nut puts the engine in the game state rather than on the start screen.
    EXPECT_EQ(host.engine().getState(), bk::EngineState::Game);
    EXPECT_TRUE(host.logHas("info", "execute brelk.nut"));
}

TEST(EngineState, TheStartScreenStartsANewGameFromNoRoom)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    ASSERT_TRUE(host.run("Hall.exit <- function() { _log(\"Hall.exit\") }"));
    engine.setRoom(&hall);
    host.takeCalls();
    engine.getImpl().onNewGame();
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    // A new game first leaves the current room, with its exit and exitedRoom, and then calls
    // start(true).
    EXPECT_EQ(host.takeCalls(), (Calls{"Hall.exit", "exitedRoom(Hall)", "start(true)"}));

    engine.showOptions(true);
    // Closing the options puts the engine back in the game state.
    engine.getImpl().onOptionsClosed();
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
}

TEST(EngineVerbs, DefaultVerbColoursAndSentencesFollowTheCurrentActorsSlot)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Actor& joe = host.addActor("Joe");
    bk::Hud& hud = engine.getHud();
    // Verbs are set on HUD slot index 2, which slot 3 below maps to.
    hud.setVerb(2, 0, bk::Verb{1, "walkto", "", "", ""});
    hud.setVerb(2, 1, bk::Verb{2, "lookat", "", "", ""});
    bk::VerbUiColors colors;
    colors.sentence = bkf::Colors::Red;
    hud.setVerbUiColors(2, colors);

    // With no current actor the colours of the first empty slot, index 0, are used.
    EXPECT_EQ(engine.getVerbUiColors(""), &hud.getVerbUiColors(0)) << "no actor: the first empty slot";
    engine.addSelectableActor(3, &joe);
    engine.setCurrentActor(&joe, true);
    // Slot 3 is index 2, whose sentence colour was set to red.
    EXPECT_EQ(engine.getVerbUiColors("")->sentence, bkf::Colors::Red);
    EXPECT_EQ(engine.getVerbUiColors("Joe"), &hud.getVerbUiColors(2));
    EXPECT_EQ(engine.getVerbUiColors("Nobody"), nullptr);

    engine.setUseFlag(bk::UseFlag::GiveTo, &joe);
    // Setting the default verb goes back to verb 1 and clears the use flag and use object.
    engine.setDefaultVerb();
    ASSERT_NE(engine.getActiveVerb(), nullptr);
    EXPECT_EQ(engine.getActiveVerb()->id, 1);
    EXPECT_EQ(engine.getUseFlag(), bk::UseFlag::None);
    EXPECT_EQ(engine.getUseObject(), nullptr);

    engine.pushSentence(9, &joe, nullptr); // the slot has no verb 9: nothing happens
    EXPECT_EQ(engine.getSentence(), nullptr);
}

} // namespace
} // namespace brelk::testing
