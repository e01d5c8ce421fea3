// The actor pack on the entity scene: lines said by actors and objects, lines at room positions, the
// actor slots and their verb colours.

#include <EntityScene.h>
#include <NativeCases.h>

#include <core/ActorIcons.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/Hud.h>
#include <core/VerbUiColors.h>
#include <services/Util.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/TalkingState.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelk::testing {
namespace {

// Tests the script natives for speech, talk colours, actor slots and verb colours on an
// EntityScene that provides Joe, Ann, the door, the lamp and the Kitchen room. cases.run takes
// pairs of script text and expected result, where an error is written as "error: " followed by the
// message. NativeCases::evaluate returns one result string for the tests that build calls in
// loops. Joe is the current actor unless a test clears it, so calls that name no speaker act on
// him. The tests then check the C++ side through the entity talking state, the engine's own
// talking state for room-position lines, the actor icon slots and the HUD.
class ActorPackSpeechTest : public ::testing::Test
{
protected:
    EntityScene scene;
    bk::Engine& engine = scene.engine;
    bk::Actor& joe = scene.joe;
    bk::Actor& ann = scene.ann;
    bk::Object& door = scene.door;
    NativeCases& cases = scene.cases;

    /// The line the entity shows now, then the texts of its queue.
    static std::vector<std::string> lines(bk::Entity& entity)
    {
        std::vector<std::string> all;
        const bk::TalkingState& state = entity.getTalkingState();
        if (entity.isTalking())
            all.push_back(bk::toUtf8(state.getText()));
        for (const auto& line : state.getLines())
            all.push_back(line.text);
        return all;
    }

    /// Updates while the entity talks, at most `limit`; the number run.
    int talkToTheEnd(const bk::Entity& entity, int limit = 5000)
    {
        int updates = 0;
        while (entity.isTalking() && updates < limit)
        {
            scene.step();
            ++updates;
        }
        return updates;
    }

    using Lines = std::vector<std::string>;
};

TEST_F(ActorPackSpeechTest, SayLineQueuesItsTextsOnTheSpeaker)
{
    // "@30001" is a text id shown as "Hello there.". The 5 inside the array is skipped, and
    // arguments after the array are not read.
    cases.run({{"sayLine(Joe, [\"@30001\", 5, \"Second\"], \"ignored\")", "null"}});
    EXPECT_EQ(lines(joe), (Lines{"Hello there.", "Second"})) << "array strings in order, later arguments ignored";
    cases.run({{"sayLine(\"Third\")", "null"}});
    EXPECT_EQ(lines(joe), (Lines{"Hello there.", "Second", "Third"})) << "the current actor, queued";

    // the queue is said line after line, over whole updates (a text id without a voice file ends at once)
    scene.step();
    EXPECT_EQ(lines(joe), (Lines{"Second", "Third"}));
    int updates = 0;
    while (lines(joe).size() == 2 && updates++ < 5000)
        scene.step();
    EXPECT_EQ(lines(joe), (Lines{"Third"}));
    EXPECT_GT(updates, 10);
    talkToTheEnd(joe);
    EXPECT_FALSE(joe.isTalking());
    cases.run({{"actorTalking(Joe)", "false"}});

    // Given as its own argument, a number is an error, unlike the number inside an array. The text
    // before it has already been queued.
    cases.run({{"sayLine(Ann, \"one\", 5, \"three\")", "error: failed to get text"}});
    EXPECT_EQ(lines(ann), (Lines{"one"})) << "the texts before a bad one stay queued";
    // Giving no texts, or an empty array, is accepted and queues nothing. A table or a room as the
    // speaker is an error.
    cases.run({
        {"sayLine(Ann)", "null"},
        {"sayLine(Ann, [])", "null"},
        {"sayLine({}, \"x\")", "error: failed to get actor/object"},
        {"sayLine(Kitchen, \"x\")", "error: failed to get actor/object"},
        {"sayLine(5)", "error: failed to get text"},
    });
}

TEST_F(ActorPackSpeechTest, SayLineStopsEveryOtherTalkerFirstAndMumbleLineNobody)
{
    // Mumbling stops no other talker, so Joe keeps talking while Ann mumbles.
    cases.run({{"sayLine(Joe, \"Joe talks\")", "null"}, {"mumbleLine(Ann, \"Ann mumbles\")", "null"}});
    EXPECT_TRUE(joe.isTalking()) << "mumbling stops nobody";
    EXPECT_TRUE(ann.isTalking());

    // an object speaks: everybody but the current actor stops
    cases.run({{"sayLine(door, \"Creak\")", "null"}});
    EXPECT_TRUE(joe.isTalking());
    EXPECT_FALSE(ann.isTalking());
    EXPECT_EQ(lines(door), (Lines{"Creak"}));

    // Ann speaks: the current actor and the door stop
    cases.run({{"sayLine(Ann, \"Me now\")", "null"}});
    EXPECT_FALSE(joe.isTalking());
    EXPECT_FALSE(door.isTalking());
    EXPECT_EQ(lines(ann), (Lines{"Me now"}));

    // a call that fails has already stopped the others
    cases.run({{"sayLine({}, \"x\")", "error: failed to get actor/object"}});
    EXPECT_FALSE(ann.isTalking());

    // mumbleLine takes several text arguments like sayLine, and it marks its queued lines as
    // mumbles.
    cases.run({
        {"mumbleLine(Ann, \"a\", \"b\")", "null"},
        {"mumbleLine(door, 5)", "error: failed to get text"},
        {"mumbleLine(Kitchen, \"x\")", "error: failed to get actor/object"},
    });
    EXPECT_EQ(lines(ann), (Lines{"a", "b"}));
    ASSERT_FALSE(ann.getTalkingState().getLines().empty());
    EXPECT_TRUE(ann.getTalkingState().getLines().front().mumble);
}

TEST_F(ActorPackSpeechTest, TalkingAndStoppingWithAndWithoutACurrentActor)
{
    // With no argument, actorTalking checks the current actor, Joe. It stays false while only Ann
    // talks, and it refuses an object.
    cases.run({
        {"actorTalking()", "false"},
        {"sayLine(Ann, \"Hi\"); return actorTalking(Ann)", "true"},
        {"actorTalking()", "false"},
        {"actorTalking(door)", "error: failed to get actor"},
        {"sayLine(\"Me\"); return actorTalking()", "true"},
        {"actorTalking(Joe, Ann)", "true"},
        {"stopTalking(); return actorTalking(Joe)", "false"},
    });
    // stopTalking with an object stops only that object. Joe, Ann and the lamp keep talking.
    cases.run({
        {"sayLine(Joe, \"a\"); mumbleLine(Ann, \"b\"); mumbleLine(door, \"c\"); mumbleLine(lamp, \"d\")", "null"},
        {"stopTalking(door); return [actorTalking(Joe), actorTalking(Ann)]", "[true, true]"},
    });
    EXPECT_FALSE(door.isTalking());
    EXPECT_TRUE(scene.lamp.isTalking());
    // stopTalking(0) stops every talker, actors and objects alike. Strings and floats are refused.
    cases.run({
        {"stopTalking(0); return [actorTalking(Joe), actorTalking(Ann)]", "[false, false]"},
        {"stopTalking(\"all\")", "error: failed to get actor/object"},
        {"stopTalking(1.0)", "error: failed to get actor/object"},
    });
    EXPECT_FALSE(scene.lamp.isTalking());

    // With no current actor, the forms without a speaker give false, do nothing, or fail. Naming
    // an actor still works.
    engine.setCurrentActor(nullptr, false);
    cases.run({
        {"actorTalking()", "false"},
        {"stopTalking()", "null"},
        {"sayLine(\"x\")", "error: failed to get actor/object"},
        {"mumbleLine(\"x\")", "error: failed to get actor/object"},
        {"sayLine(Joe, \"x\"); return actorTalking(Joe)", "true"},
    });
}

TEST_F(ActorPackSpeechTest, SayLineAtShowsATimedLineOrAnActorsLine)
{
    const bk::TalkingState& state = engine.getImpl().talkingState;
    struct Case
    {
        const char* seconds;
        long long milliseconds;
    };
    // Seconds become milliseconds rounded to the nearest one: 0.0004 gives 0, 0.0006 gives 1, and
    // 1.25 gives 1250.
    for (const Case& c : {Case{"1.25", 1250}, Case{"0.0004", 0}, Case{"0.0006", 1}, Case{"2", 2000}})
    {
        EXPECT_EQ(NativeCases::evaluate(std::string("sayLineAt(100, 200, 0xff0000, ") + c.seconds + ", \"@30001\")"),
                  "null");
        EXPECT_EQ(state.getDuration(), bkf::TimeSpan::milliseconds(c.milliseconds)) << c.seconds;
    }
    EXPECT_EQ(bk::toUtf8(state.getText()), "Hello there.");
    EXPECT_EQ(state.getTalkColor(), bk::fromRgb(0xff0000));

    // an actor's line: the fourth argument is never read
    cases.run({{"sayLineAt(100, 200, Ann, function() {}, \"Over here\")", "null"}});
    EXPECT_TRUE(state.isTalking());

    // Each bad argument has its own message. A NaN time and a time too large for the millisecond
    // count are refused too.
    cases.run({
        {"sayLineAt(\"a\", 2, 0xff, 1.0, \"t\")", "error: failed to get x"},
        {"sayLineAt(1, \"b\", 0xff, 1.0, \"t\")", "error: failed to get y"},
        {"sayLineAt(1, 2, 0xff, \"soon\", \"t\")", "error: failed to get time"},
        {"sayLineAt(1, 2, 0xff, 1.0, 5)", "error: failed to get text"},
        {"sayLineAt(1, 2, door, 1.0, \"t\")", "error: failed to get actor"},
        {"sayLineAt(1, 2, 255.0, 1.0, \"t\")", "error: failed to get actor"},
        {"sayLineAt(1, 2, Joe, 1.0)", "error: failed to get text"},
        {"sayLineAt(1, 2, 0xff, 0.0 / 0.0, \"t\")", "error: value cannot be nan (not a number)"},
        {"sayLineAt(1, 2, 0xff, 1e30, \"t\")", "error: Specifed time is tool int64_t"},
    });
    EXPECT_EQ(state.getDuration(), bkf::TimeSpan::milliseconds(2000)) << "a refused time changes nothing";
}

TEST_F(ActorPackSpeechTest, TalkColoursAndOffsetsOfActorsAndObjects)
{
    cases.run({
        {"actorTalkColors(Joe, 0x00ff00)", "null"},
        {"actorTalkColors(door, 0x0000ff)", "null"},
        {"actorTalkColors(5, 0x0000ff)", "error: failed to get actor/object"},
        {"actorTalkColors(Joe, \"green\")", "error: failed to get color"},
        {"actorTalkOffset(Joe, 5, -7)", "null"},
        {"actorTalkOffset(door, 1, 2)", "null"},
        {"actorTalkOffset(Kitchen, 1, 2)", "error: failed to get actor/object"},
        {"actorTalkOffset(Joe, \"5\", 2)", "error: failed to get x"},
        {"actorTalkOffset(Joe, 5, \"2\")", "error: failed to get y"},
    });
    EXPECT_EQ(joe.getTalkColor(), bk::fromRgb(0x00ff00));
    EXPECT_EQ(door.getTalkColor(), bk::fromRgb(0x0000ff));
    EXPECT_EQ(joe.getTalkOffset(), glm::ivec2(5, -7));
    EXPECT_EQ(door.getTalkOffset(), glm::ivec2(1, 2));
}

// selectActor makes Ann current and reports it to the host, and it refuses an object.
TEST_F(ActorPackSpeechTest, SelectingActorsAndFillingSlots)
{
    cases.run({
        {"selectActor(Ann)", "null"},
        {"selectActor(door)", "error: failed to get actor"},
    });
    EXPECT_EQ(engine.getCurrentActor(), &ann);
    EXPECT_EQ(scene.host.takeCalls(), (EngineTestHost::Calls{"onActorSelected(Ann,false)"}));

    const auto& slots = engine.getActorsIconSlots();
    // Slots are numbered from 1, so slot 1 is slots[0]. Putting the door in slot 2 leaves that
    // slot selectable with no actor.
    cases.run({
        {"addSelectableActor(1, Joe)", "null"},
        {"addSelectableActor(2, door)", "null"},
        {"addSelectableActor(\"one\", Joe)", "error: failed to get slot"},
    });
    EXPECT_TRUE(slots[0].selectable);
    EXPECT_EQ(slots[0].pActor, &joe);
    EXPECT_TRUE(slots[1].selectable) << "selectable, with no actor";
    EXPECT_EQ(slots[1].pActor, nullptr);
    // The door is not selectable, though the slot it was given is.
    cases.run({
        {"isActorSelectable(Joe)", "true"},
        {"isActorSelectable(Ann)", "false"},
        {"isActorSelectable(door)", "false"}, // not the empty selectable slot
        {"isActorSelectable()", "false"},
    });

    // Slots 0 and 7, the negatives and the int limits all fail with the array bounds error in all
    // three natives. Slots 1 to 6 are accepted, 6 being used below.
    for (const char* slot : {"0", "7", "-1", "-2147483648", "2147483647"})
    {
        SCOPED_TRACE(slot);
        for (const std::string& call : {std::string("addSelectableActor(") + slot + ", Ann)",
                                        std::string("actorSlotSelectable(") + slot + ", 1)",
                                        std::string("verbUIColors(") + slot +
                                            ", { sentence = 1, verbNormal = 2, verbNormalTint = 3, verbHighlight = 4, "
                                            "verbHighlightTint = 5, inventoryFrame = 6, inventoryBackground = 7 })"})
        {
            const std::string result = NativeCases::evaluate(call);
            EXPECT_EQ(result.rfind("error: array::at", 0), 0u) << call << " gave " << result;
        }
    }
    EXPECT_EQ(slots[0].pActor, &joe);
}

TEST_F(ActorPackSpeechTest, SlotModesAndSelectableFlags)
{
    const bk::ActorIcons& icons = engine.getActorIcons();
    struct Case
    {
        const char* command;
        int mode;
    };
    // The mode starts at On, 3. Each command's result depends on the mode before it:
    // TEMP_UNSELECTABLE leaves 3 unchanged but turns 0 into 2, and SELECTABLE turns 2 back into 3.
    ASSERT_EQ(icons.getMode(), bk::ActorSlotSelectableMode::On);
    for (const Case& c : {Case{"TEMP_UNSELECTABLE", 3}, Case{"TEMP_SELECTABLE", 1}, Case{"UNSELECTABLE", 0},
                          Case{"TEMP_UNSELECTABLE", 2}, Case{"SELECTABLE", 3}, Case{"TEMP_SELECTABLE", 1}})
    {
        EXPECT_EQ(NativeCases::evaluate(std::string("actorSlotSelectable(") + c.command + ")"), "null");
        EXPECT_EQ(static_cast<int>(icons.getMode()), c.mode) << c.command;
    }
    // Bad values and wrong argument counts leave the mode at 1, where the loop left it.
    cases.run({
        {"actorSlotSelectable(5)", "error: invalid selectable value"},
        {"actorSlotSelectable(-1)", "error: invalid selectable value"},
        {"actorSlotSelectable(\"on\")", "error: failed to get selectable"},
        {"actorSlotSelectable()", "error: invalid number of arguments"},
        {"actorSlotSelectable(1, 1, 1)", "error: invalid number of arguments"},
    });
    EXPECT_EQ(static_cast<int>(icons.getMode()), 1);

    const auto& slots = engine.getActorsIconSlots();
    // With a slot number, a value of 5 leaves the slot unselectable.
    cases.run({
        {"addSelectableActor(2, Ann); actorSlotSelectable(2, 5)", "null"},
    });
    EXPECT_FALSE(slots[1].selectable) << "only 1 makes a slot selectable";
    cases.run({{"actorSlotSelectable(2, 1)", "null"}});
    EXPECT_TRUE(slots[1].selectable);
    cases.run({{"actorSlotSelectable(Ann, 0)", "null"}});
    EXPECT_FALSE(slots[1].selectable);
    // With an actor, the same value of 5 makes the slot selectable.
    cases.run({{"actorSlotSelectable(Ann, 5)", "null"}});
    EXPECT_TRUE(slots[1].selectable) << "any non-zero value makes an actor selectable";
    // For slot 99 the error names the selectable value, not the slot. So the value is read before
    // the slot index is checked.
    cases.run({
        {"actorSlotSelectable(2.0, 0)", "error: failed to get actor"},
        {"actorSlotSelectable(door, 1)", "error: failed to get actor"},
        {"actorSlotSelectable(Ann, \"no\")", "error: failed to get selectable"},
        {"actorSlotSelectable(99, \"no\")", "error: failed to get selectable"},
    });
    EXPECT_TRUE(slots[1].selectable);

    // While flashing is on the flash alpha rises above zero. Once it is off, the alpha stays at
    // the same value over later updates.
    cases.run({
        {"flashSelectableActor(1)", "null"},
        {"flashSelectableActor(\"yes\")", "error: failed to get on"},
    });
    scene.step(3);
    EXPECT_GT(icons.getFlashAlpha(), 0.0f);
    cases.run({{"flashSelectableActor(0)", "null"}});
    scene.step();
    const float stopped = icons.getFlashAlpha();
    scene.step(5);
    EXPECT_EQ(icons.getFlashAlpha(), stopped);
}

TEST_F(ActorPackSpeechTest, VerbColoursOfASlotWithTheirDefaults)
{
    const bk::Hud& hud = engine.getHud();
    // verbUIColors(1, ...) fills HUD entry 0, since slots are numbered from 1 and entries from 0.
    // The seven keys given here are required.
    ASSERT_TRUE(scene.host.run(R"(
        ::colours <- { sentence = 0x010101, verbNormal = 0x020202, verbNormalTint = 0x030303,
                       verbHighlight = 0x040404, verbHighlightTint = 0x050505, inventoryFrame = 0x080808,
                       inventoryBackground = 0x090909 }
        verbUIColors(1, ::colours)
    )")) << scene.host.scriptErrors();
    const bk::VerbUiColors& first = hud.getVerbUiColors(0);
    EXPECT_EQ(first.sentence, bk::fromRgb(0x010101));
    EXPECT_EQ(first.verbNormal, bk::fromRgb(0x020202));
    EXPECT_EQ(first.verbNormalTint, bk::fromRgb(0x030303));
    EXPECT_EQ(first.verbHighlight, bk::fromRgb(0x040404));
    EXPECT_EQ(first.verbHighlightTint, bk::fromRgb(0x050505));
    // Keys left out take defaults: dialogNormal and retroNormal copy verbNormal, dialogHighlight
    // copies verbHighlight, and retroHighlight copies verbNormalTint.
    EXPECT_EQ(first.dialogNormal, bk::fromRgb(0x020202)) << "verbNormal";
    EXPECT_EQ(first.dialogHighlight, bk::fromRgb(0x040404)) << "verbHighlight";
    EXPECT_EQ(first.inventoryFrame, bk::fromRgb(0x080808));
    EXPECT_EQ(first.inventoryBackground, bk::fromRgb(0x090909));
    EXPECT_EQ(first.retroNormal, bk::fromRgb(0x020202)) << "verbNormal";
    EXPECT_EQ(first.retroHighlight, bk::fromRgb(0x030303)) << "verbNormalTint";

    // The table passed holds only retroHighlight. The other keys, including the three optional
    // ones, are found through its delegate.
    ASSERT_TRUE(scene.host.run(R"(
        local t = clone ::colours
        t.dialogNormal <- 0x0a0a0a
        t.dialogHighlight <- 0x0b0b0b
        t.retroNormal <- 0x0c0c0c
        local withDelegate = {}
        withDelegate.setdelegate(t)
        withDelegate.retroHighlight <- 0x0d0d0d
        verbUIColors(6, withDelegate)
    )")) << scene.host.scriptErrors();
    const bk::VerbUiColors& sixth = hud.getVerbUiColors(5);
    EXPECT_EQ(sixth.sentence, bk::fromRgb(0x010101)) << "keys found through delegates";
    EXPECT_EQ(sixth.dialogNormal, bk::fromRgb(0x0a0a0a));
    EXPECT_EQ(sixth.dialogHighlight, bk::fromRgb(0x0b0b0b));
    EXPECT_EQ(sixth.retroNormal, bk::fromRgb(0x0c0c0c));
    EXPECT_EQ(sixth.retroHighlight, bk::fromRgb(0x0d0d0d));

    for (const char* key : {"sentence", "verbNormal", "verbNormalTint", "verbHighlight", "verbHighlightTint",
                            "inventoryFrame", "inventoryBackground"})
    {
        SCOPED_TRACE(key);
        for (const char* value : {"null", "\"red\""})
        {
            // Sentence is set to white so that any partly applied table would show in slot 2. Then
            // one required key is deleted or set to a string.
            const std::string code = std::string("local t = clone ::colours; t.sentence = 0xffffff; ") +
                                     (std::string(value) == "null" ? std::string("delete t.") + key
                                                                   : std::string("t.") + key + " = " + value) +
                                     "; return verbUIColors(2, t)";
            EXPECT_EQ(NativeCases::evaluate(code), std::string("error: failed to get ") + key);
        }
    }
    // Each refused table left slot 2 at the default colours.
    EXPECT_EQ(hud.getVerbUiColors(1).sentence, bk::VerbUiColors{}.sentence) << "a refused table changes nothing";
    cases.run({
        {"verbUIColors(\"one\", ::colours)", "error: failed to get actor slot"},
        {"verbUIColors(1, 5)", "error: failed to get verb definitionTable"},
        {"verbUIColors(1)", "error: failed to get verb definitionTable"},
        {"local t = clone ::colours; t.retroNormal <- \"x\"; verbUIColors(3, t); return 0", "0"},
    });
    EXPECT_EQ(hud.getVerbUiColors(2).retroNormal, bk::fromRgb(0x020202)) << "an optional key that is no number";
}

} // namespace
} // namespace brelk::testing
