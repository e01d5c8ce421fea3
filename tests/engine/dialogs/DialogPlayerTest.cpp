/*
 * Tests the dialog player on its own against a script that records every call it receives as text.
 * Each test adds dialog source to an in-memory file set and starts a dialog for an actor and a
 * label. It then drives the player with update, choose, parrot and next, and checks the recorded
 * calls, the public and player states and the offered slots. Waits the player starts stay open
 * until the test ends them through the script, which is how the tests step through says, pauses
 * and waits. Other tests cover choice numbering, limit, the once-style conditions and their
 * records, label cycles, failed starts, loaded states, and scripts that start another dialog or
 * throw.
 */
#include "dialogs/DialogPlayer.h"

#include "RecordingDialogScript.h"
#include "TestNames.h"
#include "VornWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bk::DialogConditionMode;
using bk::DialogPlayerState;
using bk::DialogState;
using Calls = std::vector<std::string>;

class DialogPlayerTest : public ::testing::Test
{
protected:
    // Files are stored under the dialog name plus ".bvorn", the name start() looks up.
    void add(const std::string& name, const std::string& bytes) { files.add(name + ".bvorn", bytes); }

    /// Ends the running waits and steps until the player calls the script or its state changes.
    Calls next()
    {
        script.endWaits();
        // The first loop updates until the player state leaves what it was, e.g. when an ended
        // wait lets it run again. It stops early once the script is called.
        const auto state = player.getPlayerState();
        for (int i = 0; i < 10 && script.calls.empty() && player.getPlayerState() == state; ++i)
            player.update();
        // The second loop keeps updating while the player is Running, because a statement after a
        // finished wait only runs at a later update. Both loops stop after ten updates, so a stuck
        // player shows up as a failed expectation rather than a hang.
        for (int i = 0; i < 10 && script.calls.empty() && player.getPlayerState() == DialogPlayerState::Running; ++i)
            player.update();
        return script.takeCalls();
    }

    /// The texts of the offered choices, in slot order ("" for an empty slot, up to the last filled).
    std::vector<std::string> offered() const
    {
        std::vector<std::string> texts;
        for (const auto* slot : player.getSlots())
        {
            // A slot may be empty or hold an expression that is not a choice. Both show as "".
            const auto* choice = slot != nullptr ? dynamic_cast<const bk::Ast::Choice*>(slot->expression.get()) : nullptr;
            texts.push_back(choice != nullptr ? choice->text : "");
        }
        while (!texts.empty() && texts.back().empty())
            texts.pop_back();
        return texts;
    }

    brelk::testing::RecordingDialogScript script;
    brelk::testing::DialogFileSet files;
    // Declared after script and files, so both exist when the player is built from them.
    bk::DialogPlayer player{script, files.files()};
};

TEST_F(DialogPlayerTest, SaysRunOnePerCompletedWaitAndFallThroughIntoTheNextLabel)
{
    add("talk", ":a\nkestrel: \"one\"\nwren: \"two\"\n:b\nkestrel: \"three\"\n");
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), Calls{"say kestrel: one"});
    EXPECT_EQ(player.getState(), DialogState::Active);

    // While the say's wait is open, updates call nothing.
    player.update();
    player.update();
    EXPECT_EQ(script.takeCalls(), Calls{}); // the say still runs

    script.endWaits();
    player.update(); // the wait is over: the next statement runs at the next update
    EXPECT_EQ(script.takeCalls(), Calls{});
    player.update();
    EXPECT_EQ(script.takeCalls(), Calls{"say wren: two"});
    EXPECT_EQ(next(), Calls{"say kestrel: three"});
    EXPECT_EQ(next(), Calls{});
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, AGotoRunsItsTargetWithinTheSameStep)
{
    add("talk", ":a\n!before()\n-> b\n!never()\n:b\n!target()\nkestrel: \"hi\"\n");
    player.start("kestrel", "talk", "a");
    // The goto runs b inside start, so "!never()" after the goto is skipped. The player then waits
    // for the say.
    EXPECT_EQ(script.takeCalls(), (Calls{"execute before()", "execute target()", "say kestrel: hi"}));
    EXPECT_EQ(player.getPlayerState(), DialogPlayerState::WaitingForFunction);
    EXPECT_EQ(next(), Calls{});
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, LabelsResolveToTheLastOfTheirNameAlsoWhenFallingThrough)
{
    add("talk", ":p\n!first p\n:q\n!q\n:p\n!second p\n");
    player.start("kestrel", "talk", "q");
    // Both starts reach the later label named p, so "!first p" never runs.
    EXPECT_EQ(script.takeCalls(), (Calls{"execute q", "execute second p"}));
    EXPECT_EQ(player.getState(), DialogState::None);

    player.start("kestrel", "talk", "p");
    EXPECT_EQ(script.takeCalls(), Calls{"execute second p"});
}

TEST_F(DialogPlayerTest, AMissingLabelEndsTheDialogQuietly)
{
    add("talk", ":a\n-> nowhere\n");
    // A missing start label and a goto to a missing label both end the dialog without throwing.
    player.start("kestrel", "talk", "missing");
    EXPECT_EQ(player.getState(), DialogState::None);
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, ParrotedChoiceIsSaidBeforeItsGoto)
{
    add("talk", ":start\n1 \"Yes\" -> yes\n2 \"No\" -> no\n:yes\n!yes()\n:no\n!no()\n");
    player.start("kestrel", "talk", "start");
    EXPECT_EQ(player.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(offered(), (std::vector<std::string>{"Yes", "No"}));

    player.choose(2);
    // Parroting is on by default: the chosen text is said by the dialog's actor, and its goto
    // waits until that say ends.
    EXPECT_EQ(script.takeCalls(), Calls{"say kestrel: No"});
    EXPECT_EQ(player.getPlayerState(), DialogPlayerState::WaitingForParrot);
    player.update();
    EXPECT_EQ(script.takeCalls(), Calls{});
    script.endWaits();
    player.update();
    EXPECT_EQ(script.takeCalls(), Calls{"execute no()"});
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, WithoutParrotTheGotoRunsWithinChoose)
{
    add("talk", ":start\nparrot no\n1 \"Yes\" -> yes\n:yes\n!yes()\n1 \"Again\" -> start\n");
    player.start("kestrel", "talk", "start");
    player.choose(1);
    EXPECT_EQ(script.takeCalls(), Calls{"execute yes()"});
    EXPECT_EQ(player.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(offered(), std::vector<std::string>{"Again"});
}

TEST_F(DialogPlayerTest, ChooseCountsFilledSlotsAndTheFirstChoiceOfANumberWins)
{
    add("talk", ":a\n2 \"first two\" -> b\n2 \"second two\" -> b\n5 \"five\" -> c\n:b\n!b\n:c\n!c\n");
    player.start("kestrel", "talk", "a");
    // Slots are placed by choice number, slot n - 1 for number n. The second choice numbered 2 is
    // dropped, so slot 2 shows "first two".
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "first two", "", "", "five"}));
    player.parrot(false);
    // choose counts filled slots, not choice numbers. Here 2 takes the second filled slot, "five",
    // and its goto to c runs.
    player.choose(3); // no third line: nothing happens
    EXPECT_EQ(player.getState(), DialogState::WaitingForChoice);
    player.choose(2);
    EXPECT_EQ(script.takeCalls(), Calls{"execute c"});
}

TEST_F(DialogPlayerTest, ChoiceNumbersOutsideOneToNineAreNotOffered)
{
    add("talk", ":a\n0 \"zero\" -> b\n10 \"ten\" -> b\n-1 \"minus\" -> b\n9 \"nine\" -> b\n:b\n");
    player.start("kestrel", "talk", "a");
    // Numbers 0, 10 and -1 get no slot. Number 9 fills the ninth slot.
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "", "", "", "", "", "", "", "nine"}));
}

TEST_F(DialogPlayerTest, LimitCountsChoicesInTheOrderTheyAreMet)
{
    add("talk", ":a\nlimit 2\n3 \"c\" -> x\n2 \"b\" -> x\n1 \"a\" -> x\n:six\n"
                "6 \"6\" -> x\n5 \"5\" -> x\n4 \"4\" -> x\n3 \"3\" -> x\n2 \"2\" -> x\n1 \"1\" -> x\n7 \"7\" -> x\n"
                ":none\nlimit 0\n1 \"a\" -> x\n:after\n!after\n");
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "b", "c"}));
    player.start("kestrel", "talk", "six"); // a start sets the limit back to 6
    EXPECT_EQ(offered(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // limit 0 offers no choice, so the player goes on into after, runs it and ends.
    player.start("kestrel", "talk", "none");
    EXPECT_EQ(script.takeCalls(), Calls{"execute after"});
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, OnceChoicesVanishForTheActorThatChoseThem)
{
    add("talk", ":a\nparrot no\n1 \"once\" -> a [once]\n2 \"ever\" -> a [onceever]\n3 \"always\" -> a\n");
    player.start("kestrel", "talk", "a");
    player.choose(1);
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "ever", "always"}));
    player.choose(1); // now "ever"
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "", "always"}));

    player.start("wren", "talk", "a");
    // For wren the once choice is back, while the onceever choice stays gone. The two records are
    // the once for kestrel and the onceever.
    EXPECT_EQ(offered(), (std::vector<std::string>{"once", "", "always"}));
    EXPECT_EQ(player.getStates().size(), 2u);
    EXPECT_EQ(player.getStates()[0].mode, DialogConditionMode::Once);
    EXPECT_EQ(player.getStates()[0].actor, "kestrel");
    EXPECT_EQ(player.getStates()[0].dialog, "talk");
    EXPECT_EQ(player.getStates()[0].line, 3);
}

TEST_F(DialogPlayerTest, ShowOnceAndTempOnceStatementsRunOnce)
{
    add("talk", ":a\n!shown() [showonce]\n!temp() [temponce]\n!always()\n1 \"x\" -> a [showonce]\n");
    player.start("kestrel", "talk", "a");
    // The recorded code keeps the space before its bracketed condition.
    EXPECT_EQ(script.takeCalls(), (Calls{"execute shown() ", "execute temp() ", "execute always()"}));
    player.parrot(false);
    player.choose(1); // back to a within the same run
    EXPECT_EQ(script.takeCalls(), Calls{"execute always()"});
    EXPECT_EQ(player.getState(), DialogState::None);

    player.start("kestrel", "talk", "a"); // temponce counts again after a start
    EXPECT_EQ(script.takeCalls(), (Calls{"execute temp() ", "execute always()"}));
    player.start("wren", "talk", "a"); // showonce counts per actor
    EXPECT_EQ(script.takeCalls(), (Calls{"execute shown() ", "execute temp() ", "execute always()"}));
}

TEST_F(DialogPlayerTest, AShowOnceChoiceIsRecordedEvenWhenTheLimitHidesIt)
{
    add("talk", ":a\nlimit 1\n1 \"shown\" -> a\n2 \"hidden\" -> a [showonce]\n");
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(offered(), std::vector<std::string>{"shown"});
    ASSERT_EQ(player.getStates().size(), 1u);
    EXPECT_EQ(player.getStates()[0].mode, DialogConditionMode::ShowOnce);
    EXPECT_EQ(player.getStates()[0].line, 4);
}

TEST_F(DialogPlayerTest, CodeConditionsAskTheScriptAndStopAtTheFirstFailure)
{
    // "no" is set to fail, while "yes", not set, passes. x() is skipped and "[never]" is not even
    // asked. y() then checks "yes" and runs.
    add("talk", ":a\n!x() [yes] [no] [never]\n!y() [yes]\n");
    script.conditions["no"] = false;
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), (Calls{"condition yes", "condition no", "condition yes", "execute y() "}));
}

TEST_F(DialogPlayerTest, TheDialogInstructionSwitchesTheActor)
{
    // After "dialog wren" the choice is said by wren, and its once record names wren instead of
    // the starting actor.
    add("talk", ":a\ndialog wren\n1 \"hello\" -> b [once]\n:b\n");
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(player.getActor(), "wren");
    player.choose(1);
    EXPECT_EQ(script.takeCalls(), Calls{"say wren: hello"});
    ASSERT_EQ(player.getStates().size(), 1u);
    EXPECT_EQ(player.getStates()[0].actor, "wren");
}

TEST_F(DialogPlayerTest, WaitingInstructionsGoToTheScript)
{
    add("talk", ":a\npause 2.5\nwaitfor wren\nwaitwhile busy()\nshutup\noverride b\nallowobjects\n");
    player.start("kestrel", "talk", "a");
    // The pause of 2.5 is passed on as 2500. Each later wait only begins after next() ends the one
    // before.
    EXPECT_EQ(script.takeCalls(), Calls{"pause 2500"});
    EXPECT_EQ(next(), Calls{"waitfor wren"});
    EXPECT_EQ(next(), Calls{"waitwhile busy()"});
    EXPECT_EQ(next(), Calls{"shutup"});
    EXPECT_TRUE(player.isAllowObjects());
    EXPECT_EQ(player.getOverride(), "b");
}

TEST_F(DialogPlayerTest, ASayAfterAGotoTargetsStartIsWaitedFor)
{
    add("talk", ":a\n!x\n-> b\n:b\nkestrel: \"hi\"\n!after\n");
    player.start("kestrel", "talk", "a");
    // A say reached through a goto during start is still waited for: a plain update calls nothing
    // until next() ends the wait.
    EXPECT_EQ(script.takeCalls(), (Calls{"execute x", "say kestrel: hi"}));
    player.update();
    EXPECT_EQ(script.takeCalls(), Calls{});
    EXPECT_EQ(next(), Calls{"execute after"});
}

struct CycleCase
{
    const char* name;
    std::string bytes;
};

class DialogPlayerCycles : public DialogPlayerTest, public ::testing::WithParamInterface<CycleCase>
{
};

TEST_P(DialogPlayerCycles, EndTheDialogInsteadOfRecursingForEver)
{
    add("talk", GetParam().bytes);
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(player.getState(), DialogState::None);
    // Each case must end within the label cap, which keeps the recorded calls to at most twice
    // MaxLabelSelections.
    EXPECT_LE(script.calls.size(), static_cast<std::size_t>(bk::DialogPlayer::MaxLabelSelections) * 2);
}

const CycleCase CycleCases[] = {
    {"two gotos", ":a\n-> b\n:b\n-> a\n"},
    {"a goto to itself", ":a\n!x\n-> a\n"},
    {"falling through into a goto", ":a\n!x\n:b\n-> a\n"},
    {"an empty label falling through", ":a\n:b\n-> a\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DialogPlayerCycles, ::testing::ValuesIn(CycleCases),
                         [](const auto& testInfo) { return brelk::testing::testName(testInfo.param.name); });

TEST_F(DialogPlayerTest, ACycleReachedByAChoiceOrAWaitEndsToo)
{
    // A cycle between b and c is reached once through a choice and once after a say's wait. Both
    // paths must end the dialog too.
    add("talk", ":a\nparrot no\n1 \"loop\" -> b\n:w\nkestrel: \"x\"\n-> b\n:b\n-> c\n:c\n-> b\n");
    player.start("kestrel", "talk", "a");
    player.choose(1);
    EXPECT_EQ(player.getState(), DialogState::None);
    player.start("kestrel", "talk", "w");
    EXPECT_EQ(script.takeCalls(), Calls{"say kestrel: x"});
    next();
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, ALongChainOfLabelsWithoutWaitsStillRuns)
{
    brelk::testing::VornWriter writer;
    // 100 labels falling into one another without a wait stay below the 256 labels named in the
    // log message, so all 100 codes run.
    for (int i = 0; i < 100; ++i)
        writer.label("l" + std::to_string(i)).code("step" + std::to_string(i));
    add("talk", writer.bytes());
    player.start("kestrel", "talk", "l0");
    EXPECT_EQ(script.calls.size(), 100u);
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, AFailedStartLeavesTheRunningDialogUntouched)
{
    add("talk", ":a\nlimit 3\nparrot no\n!x [temponce]\n1 \"one\" -> a\n");
    // "foo" begins no known statement, so this dialog fails with domain_error. "missing" is not
    // found at all and fails with logic_error.
    add("broken", ":a\nfoo\n");
    player.start("kestrel", "talk", "a");
    ASSERT_EQ(player.getState(), DialogState::WaitingForChoice);
    const auto slots = player.getSlots();

    EXPECT_THROW(player.start("wren", "missing", "a"), std::logic_error);
    EXPECT_THROW(player.start("wren", "broken", "a"), std::domain_error);

    EXPECT_EQ(player.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(player.getActor(), "kestrel");
    EXPECT_EQ(player.getDialogName(), "talk");
    EXPECT_EQ(player.getLimit(), 3);
    EXPECT_FALSE(player.isParrot());
    EXPECT_EQ(player.getStates().size(), 1u); // the temponce record stays
    // The slots compare equal to the copy taken before the failed starts, so they were left as
    // they were.
    EXPECT_EQ(player.getSlots(), slots);
    script.takeCalls();
    player.choose(1);
    EXPECT_EQ(player.getState(), DialogState::WaitingForChoice);
}

TEST_F(DialogPlayerTest, AScriptStartingAnotherDialogEndsTheInterruptedPass)
{
    add("talk", ":a\n!switch()\n!never()\nkestrel: \"never\"\n");
    add("other", ":b\n!other()\nwren: \"other line\"\n");
    // The start from inside execute replaces the pass: "!never()" and talk's say are dropped, and
    // other runs up to its say.
    script.onExecute = [&](const std::string& code) {
        if (code == "switch()")
            player.start("wren", "other", "b");
    };
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), (Calls{"execute switch()", "execute other()", "say wren: other line"}));
    EXPECT_EQ(player.getDialogName(), "other");
    EXPECT_EQ(player.getPlayerState(), DialogPlayerState::WaitingForFunction);
    EXPECT_EQ(next(), Calls{});
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, AConditionStartingAnotherDialogEndsTheInterruptedPass)
{
    add("talk", ":a\n!never() [switch]\n1 \"never\" -> a\n");
    add("other", ":b\n1 \"other\" -> b\n");
    // The start from inside a condition drops "!never()" and talk's choice, and the offered slots
    // are other's.
    script.onCondition = [&](const std::string& code) {
        if (code == "switch")
            player.start("wren", "other", "b");
    };
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), Calls{"condition switch"});
    EXPECT_EQ(offered(), std::vector<std::string>{"other"});
}

TEST_F(DialogPlayerTest, AWaitFunctionStartingAnotherDialogLeavesItRunning)
{
    add("talk", ":a\nwaitwhile x\n!never()\n");
    add("other", ":b\n!other()\nwren: \"other\"\n");
    // Starting other while the wait is checked runs other at that update. Afterwards one wait is
    // still running.
    script.nextWait = [this] {
        player.start("wren", "other", "b");
        return true;
    };
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), Calls{"waitwhile x"});
    player.update();
    EXPECT_EQ(script.takeCalls(), (Calls{"execute other()", "say wren: other"}));
    EXPECT_EQ(player.getPlayerState(), DialogPlayerState::WaitingForFunction);
    EXPECT_EQ(script.runningWaits(), 1);
    EXPECT_EQ(next(), Calls{});
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, ScriptFailuresEndTheDialogInsteadOfLeavingTheStep)
{
    add("talk", ":a\nkestrel: \"x\"\n!fail()\n!never()\n");
    // Every execute throws. The failure ends the dialog inside the update, and next() itself does
    // not throw.
    script.onExecute = [](const std::string&) { throw std::runtime_error("script failed"); };
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), Calls{"say kestrel: x"});
    EXPECT_NO_THROW(next());
    EXPECT_EQ(player.getState(), DialogState::None);
}

TEST_F(DialogPlayerTest, LoadedStatesReplaceEveryRecordTempOnceIncluded)
{
    add("talk", ":a\nparrot no\n!x [temponce]\n!y [once]\n1 \"again\" -> a\n");
    player.start("kestrel", "talk", "a");
    EXPECT_EQ(script.takeCalls(), (Calls{"execute x ", "execute y "}));
    ASSERT_EQ(player.getStates().size(), 1u);
    player.setStates({{DialogConditionMode::Once, "kestrel", "talk", 4}});
    player.choose(1);
    EXPECT_EQ(script.takeCalls(), Calls{"execute x "});
}

} // namespace
