// The engine's dialog manager without a display: starting dialogs for the engine, the public state,
// the texts of the offered lines, choices by number and the script hooks.

#include "dialogs/DialogManager.h"

#include "EngineTestHost.h"
#include "VornWriter.h"

#include <core/Engine.h>
#include <dialogs/Ast.h>
#include <dialogs/DialogPlayer.h>
#include <services/CommandManager.h>
#include <services/Locator.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bk::DialogState;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;
using brelk::testing::VornWriter;
using Calls = EngineTestHost::Calls;

// Stores each dialog's bytes as a pack entry named name + ".bvorn", the name startDialog later
// finds. texts pairs a number with a text, which the "@100" line of ShownTextTest reads back.
EngineTestOptions withDialogs(std::vector<std::pair<std::string, VornWriter>> dialogs,
                              std::vector<std::pair<int, std::string>> texts = {})
{
    EngineTestOptions options;
    for (const auto& [name, writer] : dialogs)
        options.packEntries.emplace_back(name + ".bvorn", writer.bytes());
    options.texts = std::move(texts);
    return options;
}

/// A host with a room, the current actor wren and the dialogs; the engine runs the game.
class DialogManagerTest : public ::testing::Test
{
protected:
    explicit DialogManagerTest(EngineTestOptions options = withDialogs({}))
        : host(std::move(options)), engine(host.engine()), manager(engine.getDialogManager())
    {
        engine.showOptions(false);
        bk::Room& hall = host.addRoom("Hall");
        wren = &host.addActor("wren");
        engine.setRoom(&hall);
        // wren becomes the current actor, which startDialog takes as the dialog's actor
        // (AStartedDialogOffersItsLinesAtOnce checks "wren").
        engine.setCurrentActor(wren, false);
        // Drops the calls made during setup, so each test's takeCalls sees only the hooks of its
        // own actions.
        host.takeCalls();
    }

    /// The texts of the filled slots, "" for the empty ones up to the last filled.
    std::vector<std::wstring> shown() const
    {
        std::vector<std::wstring> texts;
        for (const bk::DialogSlot& slot : manager.getSlots())
            texts.push_back(slot.pStatement != nullptr ? slot.text : L"");
        // Trailing empty slots are cut, so expected vectors list slots only up to the last filled
        // one.
        while (!texts.empty() && texts.back().empty())
            texts.pop_back();
        return texts;
    }

    /// Steps until wren is silent and the dialog waits for a choice or is over.
    void settle()
    {
        // The cap of 1000 steps keeps a dialog that never settles from hanging the test. The
        // test's own state checks then fail.
        for (int i = 0; i < 1000; ++i)
        {
            // Ending the talk before each step lets every waiting say finish, so the dialog moves
            // on one statement per step.
            engine.stopTalking();
            host.step();
            if (manager.getState() != DialogState::Active)
                return;
        }
    }

    EngineTestHost host;
    bk::Engine& engine;
    bk::DialogManager& manager;
    bk::Actor* wren{nullptr};
};

VornWriter chat()
{
    VornWriter writer;
    writer.label("start")
        .choice(1, "Hello", "hello")
        .choice(2, "Goodbye", "bye")
        .label("hello")
        .say("wren", "Hi")
        .gotoLabel("start")
        .label("bye")
        .line("shutup");
    return writer;
}

class ChatTest : public DialogManagerTest
{
protected:
    ChatTest() : DialogManagerTest(withDialogs({{"chat", chat()}})) {}
};

TEST_F(ChatTest, AStartedDialogOffersItsLinesAtOnce)
{
    engine.startDialog("chat", "start");
    // The choices are offered inside startDialog itself, before any step.
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Hello", L"Goodbye"}));
    EXPECT_EQ(manager.getPlayer()->getActor(), "wren");
    host.step();
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(host.takeCalls(), Calls{});
}

TEST_F(ChatTest, AChoiceParrotsTheLineAndTheDialogEndsOnceWithItsHook)
{
    engine.startDialog("chat", "start");
    manager.choose(1);
    // onChoiceClick is called inside choose. The chosen line is only said during the next step,
    // which is why the state is then Active.
    EXPECT_EQ(host.takeCalls(), Calls{"onChoiceClick()"});
    host.step();
    EXPECT_EQ(manager.getState(), DialogState::Active);
    EXPECT_TRUE(wren->isTalking()); // says the chosen line
    settle();
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);

    manager.choose(2);
    settle();
    EXPECT_EQ(manager.getState(), DialogState::None);
    // onDialogEnded comes only after more steps, and the three steps still yield it once.
    host.step(3);
    EXPECT_EQ(host.takeCalls(), (Calls{"onChoiceClick()", "onDialogEnded()"}));
}

TEST_F(ChatTest, OnlyChoiceNumbersOneToNineReachTheScript)
{
    engine.startDialog("chat", "start");
    // Numbers 0 and 10 are rejected without even the click hook. Number 3 does call the click hook
    // although no third line exists.
    manager.choose(0);
    manager.choose(10);
    EXPECT_EQ(host.takeCalls(), Calls{});
    manager.choose(3); // no third line: the click is heard, nothing is taken
    EXPECT_EQ(host.takeCalls(), Calls{"onChoiceClick()"});
    host.step();
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    EXPECT_FALSE(wren->isTalking());
}

TEST_F(ChatTest, TheChoiceCommandsTakeALine)
{
    engine.startDialog("chat", "start");
    // The command "SelectChoice2" takes the second line, Goodbye. Its label runs shutup, and the
    // dialog ends.
    bk::Locator<bk::CommandManager>::get()->execute("SelectChoice2");
    EXPECT_EQ(host.takeCalls(), Calls{"onChoiceClick()"});
    settle();
    EXPECT_EQ(manager.getState(), DialogState::None);
}

TEST_F(ChatTest, AMissingDialogLeavesTheRunningOneAsItWas)
{
    engine.startDialog("chat", "start");
    // The failed start throws before anything of the running chat is touched: state, name and
    // shown lines all stay.
    EXPECT_THROW(engine.startDialog("absent", "start"), std::logic_error);
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(manager.getPlayer()->getDialogName(), "chat");
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Hello", L"Goodbye"}));
}

TEST_F(ChatTest, AMissingLabelEndsTheHookOnlyForADialogThatRan)
{
    // A missing label with nothing running ends with no hook call.
    engine.startDialog("chat", "nowhere");
    EXPECT_EQ(manager.getState(), DialogState::None);
    host.step();
    EXPECT_EQ(host.takeCalls(), Calls{});

    // This time chat is running, so ending it through the missing label calls onDialogEnded on the
    // next step.
    engine.startDialog("chat", "start");
    engine.startDialog("chat", "nowhere");
    EXPECT_EQ(manager.getState(), DialogState::None);
    host.step();
    EXPECT_EQ(host.takeCalls(), Calls{"onDialogEnded()"});
}

VornWriter quick()
{
    VornWriter writer;
    // "parrot no" turns off saying the chosen line, so a choice jumps to its target at once.
    writer.label("start").line("parrot no").choice(1, "Ask", "more").label("more").choice(1, "Again", "start");
    return writer;
}

class QuickTest : public DialogManagerTest
{
protected:
    QuickTest() : DialogManagerTest(withDialogs({{"quick", quick()}})) {}
};

TEST_F(QuickTest, WithoutParrotingAChoiceShowsTheNextLinesAtOnce)
{
    engine.startDialog("quick", "start");
    ASSERT_EQ(shown(), std::vector<std::wstring>{L"Ask"});
    manager.choose(1);
    // no update between: the slots already show the new set
    EXPECT_EQ(shown(), std::vector<std::wstring>{L"Again"});
}

class ShownTextTest : public DialogManagerTest
{
protected:
    static VornWriter lines()
    {
        VornWriter writer;
        // Each line checks one rule of the shown text. A leading "{...}" or "(...)" part is
        // dropped. Text up to a closing brace is dropped when an opening brace comes before it,
        // e.g. "Say {this} now" shows " now" and "At the end{x}" shows "". "@100" reads text 100
        // from the table. An opening brace alone, or braces in reverse order, stay as written.
        writer.label("start")
            .line("limit 9")
            .choice(1, "{angry}Go away", "x")
            .choice(2, "Say {this} now", "x")
            .choice(3, "At the end{x}", "x")
            .choice(4, "@100", "x")
            .choice(5, "(WREN) Polite", "x")
            .line("6 $pick(2) -> x")
            .choice(7, "Open { only", "x")
            .choice(8, "Braces } { reversed", "x")
            .label("x");
        return writer;
    }

    ShownTextTest() : DialogManagerTest(withDialogs({{"lines", lines()}}, {{100, "(WREN)From the table"}})) {}
};

TEST_F(ShownTextTest, EachLineShowsItsTextResolvedAndCut)
{
    // pick must be defined before the start, since the texts are resolved while the lines are
    // offered.
    host.run("function pick(n) { return \"@\" + (98 + n) }");
    engine.startDialog("lines", "start");
    EXPECT_EQ(shown(), (std::vector<std::wstring>{
                           L"Go away",
                           L" now",
                           L"",
                           L"From the table",
                           L" Polite",
                           L"From the table",
                           L"Open { only",
                           L"Braces } { reversed",
                       }));
}

VornWriter longText()
{
    // With '{' at index 10 and '}' at 150000, everything through index 150000 is cut. That leaves
    // 200000 - 150001 = 49999 'x'.
    std::string text(200000, 'x');
    text[10] = '{';
    text[150000] = '}';
    VornWriter writer;
    writer.label("start").choice(1, text, "start");
    return writer;
}

class LongTextTest : public DialogManagerTest
{
protected:
    LongTextTest() : DialogManagerTest(withDialogs({{"long", longText()}})) {}
};

TEST_F(LongTextTest, AVeryLongBracedTextIsCutWithoutExhaustingTheStack)
{
    engine.startDialog("long", "start");
    EXPECT_EQ(manager.getSlots()[0].text, std::wstring(49999, L'x'));
}

VornWriter lampTalk()
{
    VornWriter writer;
    writer.label("start").say("lamp", "I glow").say("wren", "It went out").choice(1, "Bye", "start");
    return writer;
}

/// The lamp, an object of the room, speaks the dialog's first line.
class SpeakingObjectTest : public DialogManagerTest
{
protected:
    SpeakingObjectTest() : DialogManagerTest(withDialogs({{"lamp", lampTalk()}})) {}

    // Members start in declaration order after the base constructor has set the room, so hall is
    // valid before lamp is added to it.
    bk::Room& hall{*engine.getRoom()};
    bk::Object& lamp{host.addObject(hall, "lamp")};
};

TEST_F(SpeakingObjectTest, AnObjectDeletedWhileItSpeaksALineLetsTheDialogGoOn)
{
    engine.startDialog("lamp", "start");
    host.step();
    ASSERT_TRUE(lamp.isTalking());
    ASSERT_FALSE(wren->isTalking());

    // The lamp is deleted while it still speaks. Within two steps the dialog moves on to wren's
    // line instead of waiting on the gone object.
    hall.deleteObject(lamp);
    host.step(2);
    EXPECT_EQ(manager.getState(), DialogState::Active);
    EXPECT_TRUE(wren->isTalking()); // the next line

    settle();
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(shown(), std::vector<std::wstring>{L"Bye"});
}

} // namespace
