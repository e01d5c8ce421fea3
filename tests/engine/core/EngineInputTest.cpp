// Keys, clicks and hovering as the engine's update handles them: the key chords of window events,
// the commands of released and held keys, the room's "pressedKey" and the verb shortcut keys, actor
// cycling, the camera drag, the entity under the mouse, override verbs and what a click hands to the
// scripts and the verb executor.

#include "core/ActorIcons.h"
#include "core/Engine.h"
#include "core/EngineImpl.h"
#include "core/EngineState.h"
#include "core/EventHandler.h"
#include "core/Hud.h"
#include "core/InputSource.h"
#include "core/InputStateFlags.h"

#include "EngineInputFixture.h"

#include <VornWriter.h>

#include <scripting/ScriptEngine.h>
#include <services/Input.h>
#include <dialogs/DialogManager.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <bkf/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelk::testing {
namespace {


// Each case feeds one scan code to the static key mapping. The table shows how codes group:
// letters run contiguously from 4 ('a') to 29 ('z'). 30 to 38 give KeyMainRow1 to KeyMainRow9, but
// 39 right after them gives 0. The keypad run 89 to 97 gives '1' to '9' and 98 gives '0'. Codes
// below the table (negative, 0, 3), above it (99) and the gaps 56 and 83 all map to 0, meaning no
// key.
TEST(EventHandlerKeys, ScanCodesGiveTheEngineKeyCodes)
{
    struct Case
    {
        int scanCode;
        int expected;
    };
    // The scan code is streamed after each failure so that a failing row can be told apart from
    // the others.
    const Case cases[] = {
        {4, 'a'}, {29, 'z'}, {30, bk::KeyMainRow1}, {38, bk::KeyMainRow9}, {39, 0}, {40, 13}, {41, 8},
        {42, 27}, {43, 9}, {44, 32}, {55, '.'}, {58, bk::KeyF1}, {69, bk::KeyF12}, {79, bk::KeyRight},
        {82, bk::KeyUp}, {89, '1'}, {97, '9'}, {98, '0'}, {0, 0}, {3, 0}, {56, 0}, {83, 0}, {99, 0}, {-5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bk::EventHandler::toKeyCode(c.scanCode), c.expected) << c.scanCode;
}

// The single-bit rows give each bit's value: 0x1 and 0x2 give 3, 0x40 and 0x80 give 2, 0x100 and
// 0x200 give 1, 0x400 and 0x800 give 4, and 0x1000 gives 0. The mixed rows agree with ORing those
// values: 0x41 gives 3 | 2 = 3, 0x301 gives 3 | 1 | 1 = 3, and 0x440 gives 4 | 2 = 6.
TEST(EventHandlerKeys, ModifierBitsGiveTheChordsModifierValue)
{
    struct Case
    {
        std::uint32_t modifiers;
        int expected;
    };
    // The mask is printed in hex on failure so it can be matched to the bit values in this table.
    const Case cases[] = {
        {0, 0},     {0x1, 3},   {0x2, 3},   {0x40, 2},  {0x80, 2}, {0x100, 1}, {0x200, 1},
        {0x400, 4}, {0x800, 4}, {0x41, 3},  {0x301, 3}, {0x1000, 0}, {0x440, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bk::EventHandler::toMetaKey(c.modifiers), c.expected) << std::hex << c.modifiers;
}

// Button events are queued between updates, and each takeButtonSnapshot applies at most one change
// from that queue, taken in arrival order. The snapshot position is that event's position. When no
// event is applied, the position is the live mouse position. A release of a button that is already
// up is dropped without using up an update.
TEST(InputSourceSnapshot, CarriesThePositionOfTheEventItTookElseWhereTheMouseIsNow)
{
    constexpr auto L = bkf::Mouse::Button::Left;
    constexpr auto R = bkf::Mouse::Button::Right;
    struct Event
    {
        bkf::Mouse::Button button;
        bool pressed;
        glm::ivec2 at;
    };
    struct Update
    {
        bool left;
        bool right;
        glm::ivec2 at;
    };
    struct Case
    {
        const char* label;
        std::vector<Event> before; // each taken by an update before the checked ones
        std::vector<Event> gap;    // then all between two updates
        std::vector<Update> updates;
    };
    const glm::ivec2 mouse{9, 9}; // where the mouse is when the updates run
    const glm::ivec2 a{100, 110};
    const glm::ivec2 b{200, 210};
    const glm::ivec2 h{300, 310}; // where the buttons held before were pressed
    // Worked case "a press let go elsewhere": the press at a is applied on update 1, so left is
    // down and the position is a. The release at b is applied on update 2, so left is up and the
    // position is b.
    const Case cases[] = {
        {"no event: where the mouse is", {}, {}, {{false, false, mouse}}},
        {"a click, then the mouse moves on",
         {},
         {{L, true, a}, {L, false, a}},
         {{true, false, a}, {false, false, a}, {false, false, mouse}}},
        {"two clicks at two places",
         {},
         {{L, true, a}, {L, false, a}, {L, true, b}, {L, false, b}},
         {{true, false, a}, {false, false, a}, {true, false, b}, {false, false, b}, {false, false, mouse}}},
        {"a press let go elsewhere", {}, {{L, true, a}, {L, false, b}}, {{true, false, a}, {false, false, b}}},
        {"a held button follows the mouse", {}, {{L, true, a}}, {{true, false, a}, {true, false, mouse}}},
        {"a release of a button that is up changes nothing", {}, {{R, false, a}}, {{false, false, mouse}}},
        // the buttons' events are taken in the order they came, one change per update
        {"a left and a right click, each in updates of its own",
         {},
         {{L, true, a}, {L, false, a}, {R, true, b}, {R, false, b}},
         {{true, false, a}, {false, false, a}, {false, true, b}, {false, false, b}, {false, false, mouse}}},
        {"two buttons' clicks interleaved",
         {},
         {{L, true, a}, {R, true, b}, {L, false, a}, {R, false, b}},
         {{true, false, a}, {true, true, b}, {false, true, a}, {false, false, b}, {false, false, mouse}}},
        {"the other button's press before the release that came after it",
         {{L, true, h}},
         {{R, true, b}, {L, false, a}},
         {{true, true, b}, {false, true, a}, {false, true, mouse}}},
        {"of two releases the earlier first",
         {{L, true, h}, {R, true, h}},
         {{R, false, b}, {L, false, a}},
         {{true, false, b}, {false, false, a}, {false, false, mouse}}},
        {"of two presses the earlier first",
         {},
         {{R, true, b}, {L, true, a}},
         {{false, true, b}, {true, true, a}, {true, true, mouse}}},
        {"a release that changes nothing is passed over, not waited for",
         {},
         {{R, false, b}, {L, true, a}, {L, false, a}},
         {{true, false, a}, {false, false, a}, {false, false, mouse}}},
    };
    // A fresh source per case keeps the queue and the button state of one case out of the next.
    for (const Case& c : cases)
    {
        ScriptedInputSource input;
        for (const Event& event : c.before)
        {
            input.onButtonEvent(event.button, event.pressed, event.at);
            // Taking a snapshot after each "before" event applies that event on the spot, so those
            // buttons are already held when the gap events arrive.
            input.takeButtonSnapshot();
        }
        for (const Event& event : c.gap)
            input.onButtonEvent(event.button, event.pressed, event.at);
        // The mouse position is set only after all events are queued, so any snapshot that reports
        // (9, 9) cannot have taken it from an event.
        input.mousePosition = mouse;
        for (std::size_t k = 0; k < c.updates.size(); ++k)
        {
            // Exactly one snapshot per expected update; expected.at is compared with the snapshot
            // position, not with the live mouse.
            input.takeButtonSnapshot();
            const Update& expected = c.updates[k];
            EXPECT_EQ(input.isButtonDown(L), expected.left) << c.label << ", update " << k + 1;
            EXPECT_EQ(input.isButtonDown(R), expected.right) << c.label << ", update " << k + 1;
            EXPECT_EQ(input.getSnapshotPosition(), expected.at) << c.label << ", update " << k + 1;
        }
    }
}

// The queue has a fixed capacity, and events arriving while it is full are dropped. A dropped
// press must still end up matching the button's real state once the queue has drained.
TEST(InputSourceSnapshot, EventsBeyondTheQueueAreDroppedAndTheButtonsEndAsTheyAreHeld)
{
    constexpr auto L = bkf::Mouse::Button::Left;
    constexpr auto R = bkf::Mouse::Button::Right;
    const glm::ivec2 at{100, 110};
    // twice as many quick left clicks' events as the queue keeps, then the right button pressed and held
    const int clicks = static_cast<int>(bk::InputSource::QueuedEventCount);
    ScriptedInputSource input;
    for (int k = 0; k < clicks; ++k)
    {
        input.onButtonEvent(L, true, at);
        input.onButtonEvent(L, false, at);
    }
    // This press arrives after the queue is already full, so it is one of the dropped events.
    input.onButtonEvent(R, true, at);
    int taken = 0;
    bool wasDown = false;
    // 4 * clicks updates is far more than the kept events need, since each kept event uses one
    // update.
    for (int update = 0; update < 4 * clicks; ++update)
    {
        input.takeButtonSnapshot();
        // A down-then-up edge of the left button between two snapshots counts as one click taken
        // out of the queue.
        taken += wasDown && !input.isButtonDown(L) ? 1 : 0;
        wasDown = input.isButtonDown(L);
    }
    EXPECT_EQ(taken, clicks / 2) << "the clicks the queue kept";
    EXPECT_FALSE(input.isButtonDown(L));
    // Even though its press was never queued, the right button reads as down after draining
    // because the source reports it as held.
    EXPECT_TRUE(input.isButtonDown(R)) << "the button whose press was dropped is as it is held";
}

class EngineInputTest : public EngineInputFixture
{
};

// Pausing acts on the release, not on the press. It happens once, on the first update after the
// release, and holding Space for any number of updates does nothing.
TEST_F(EngineInputTest, SpacePausesOnceOnTheUpdateAfterItsRelease)
{
    feeder.keyDown(EventFeeder::ScanSpace);
    host.step(5);
    EXPECT_EQ(engine().getState(), bk::EngineState::Game) << "held";
    feeder.keyUp(EventFeeder::ScanSpace);
    // keyUp alone does not change state; the release only takes effect inside the engine's update.
    EXPECT_EQ(engine().getState(), bk::EngineState::Game) << "not before the update";
    host.step();
    EXPECT_EQ(engine().getState(), bk::EngineState::Paused);
    host.step(3);
    EXPECT_EQ(engine().getState(), bk::EngineState::Paused) << "once per press";
    // Pressing Space again while paused switches back to Game, so key handling keeps running in
    // the Paused state.
    tap(EventFeeder::ScanSpace);
    EXPECT_EQ(engine().getState(), bk::EngineState::Game) << "the paused game still reads keys";
}

// The hotspot display is a temporary preference, not a user preference. Holding Tab sets it to 1,
// and releasing Tab sets it to 0.
TEST_F(EngineInputTest, HoldingTabShowsHotspotsFromTheSecondUpdateUntilItsRelease)
{
    auto& preferences = engine().getPreferences();
    // -1 is the fallback returned while the preference has never been written, so it tells "unset"
    // apart from "off" (0).
    const auto shown = [&] { return preferences.getTempPreference(bk::TempPreferenceNames::ShowHotspot, -1); };
    feeder.keyDown(EventFeeder::ScanTab);
    host.step();
    // Holding Tab takes effect only from the second update, so the first update leaves the
    // preference unwritten.
    EXPECT_EQ(shown(), -1) << "nothing on the first update";
    host.step();
    EXPECT_EQ(shown(), 1);
    host.step();
    EXPECT_EQ(shown(), 1);
    feeder.keyUp(EventFeeder::ScanTab);
    host.step();
    EXPECT_EQ(shown(), 0);
}

// The chord is built from the modifier value and the key code together. Ctrl with O opens the
// options, but adding Shift changes the chord to {3, 'o'}, which matches no binding.
TEST_F(EngineInputTest, ModifiersAreKeptInTheChord)
{
    tap(EventFeeder::ScanO, EventFeeder::LeftCtrl | EventFeeder::LeftShift);
    EXPECT_EQ(engine().getState(), bk::EngineState::Game) << "{3, 'o'} is bound to nothing";
    tap(EventFeeder::ScanO, EventFeeder::LeftCtrl);
    EXPECT_EQ(engine().getState(), bk::EngineState::Options);
}

// Each released key calls the room's pressedKey with the mapped engine key code. 'a' arrives as 97
// and main-row 1 as the KeyMainRow1 value.
TEST_F(EngineInputTest, ReleasedKeysReachTheRoomsPressedKey)
{
    ASSERT_TRUE(host.run("Hall.pressedKey <- function(key) { _log(\"pressedKey(\" + key + \")\") }"));
    tap(EventFeeder::ScanA);
    EXPECT_EQ(host.takeCalls(), (Calls{"pressedKey(97)"}));
    tap(EventFeeder::ScanMainRow1);
    EXPECT_EQ(host.takeCalls(), (Calls{"pressedKey(" + std::to_string(bk::KeyMainRow1) + ")"}));
    tap(EventFeeder::ScanA, EventFeeder::LeftCtrl);
    // With Ctrl held, pressedKey still receives the bare key code, even though the chord that
    // bindings match on includes the modifier.
    EXPECT_EQ(host.takeCalls(), (Calls{"pressedKey(97)"})) << "without the modifiers";

    // Once input is inactive, released keys no longer reach pressedKey.
    engine().setInputActive(false);
    tap(EventFeeder::ScanA);
    EXPECT_TRUE(host.takeCalls().empty()) << "input off";
}

// When the debug UI wants text, the Space tap neither pauses nor calls pressedKey.
TEST_F(EngineInputTest, WhileTheDebugUiTakesTextNoKeyDoesAnything)
{
    ASSERT_TRUE(host.run("Hall.pressedKey <- function(key) { _log(\"pressedKey(\" + key + \")\") }"));
    host.input().debugUiWantsText = true;
    tap(EventFeeder::ScanSpace);
    EXPECT_EQ(engine().getState(), bk::EngineState::Game);
    EXPECT_TRUE(host.takeCalls().empty());
}

// A verb's fifth text is "@" plus a text id. When that text is exactly one character, tapping the
// matching key without modifiers selects the verb and calls onVerbClick.
TEST_F(EngineInputTest, AVerbsShortcutKeyIsItsOneCharacterText)
{
    // Text 123 is "q" in the fixture's options, so this verb (id 6) gets Q. Text 124 is "pq",
    // which is too long, so verb 7 gets no key.
    hud().setVerb(0, 5, bk::Verb{6, "lookat", "", "", "@123"});
    hud().setVerb(0, 6, bk::Verb{7, "talkto", "", "", "@124"}); // two characters
    hud().setVerb(0, 7, bk::Verb{8, "push", "", "", "@x1"});   // no number
    hud().setVerb(0, 8, bk::Verb{9, "pull", "", "", "@"});
    tap(EventFeeder::ScanQ);
    EXPECT_EQ(host.takeCalls(), (Calls{"onVerbClick()"}));
    EXPECT_EQ(hud().getCurrentVerb(), hud().getVerb(6));
    tap(EventFeeder::ScanQ, EventFeeder::LeftShift);
    EXPECT_TRUE(host.takeCalls().empty()) << "shortcuts answer only without modifiers";
    // Tapping every letter from A to Z, Q included, produces exactly one onVerbClick. So "@x1" and
    // a bare "@" give no shortcut key.
    for (int scan = EventFeeder::ScanA; scan <= EventFeeder::ScanA + 25; ++scan)
        tap(scan);
    EXPECT_EQ(host.takeCalls(), (Calls{"onVerbClick()"})) << "only Q is a shortcut";
}

// Actor slots are numbered from 1, and the icon-slot array is indexed by slot number minus one.
// Cycling moves through the slots in order and wraps around at both ends. A slot is skipped if it
// is not selectable or holds no actor.
TEST_F(EngineInputTest, SelectActorKeysAndCyclingSkipSlotsThatCannotBeSelected)
{
    bk::Actor& ann = host.addActor("Ann");
    bk::Actor& bea = host.addActor("Bea");
    engine().addSelectableActor(3, &ann);
    engine().addSelectableActor(6, &bea);
    // Slot 2 is marked selectable but has no actor, so cycling and selectActor(2) must both pass
    // it by.
    engine().actorSlotSelectable(2, true); // selectable but empty
    auto& slots = engine().getActorsIconSlots();

    // Going forward from Joe in slot 1, empty slot 2 is skipped and Ann in slot 3 is chosen.
    impl().selectNextActor();
    EXPECT_EQ(engine().getCurrentActor(), &ann) << "slot 2 holds no actor";
    impl().selectPreviousActor();
    EXPECT_EQ(engine().getCurrentActor(), &joe);
    impl().selectPreviousActor();
    EXPECT_EQ(engine().getCurrentActor(), &bea) << "around from slot 1 to slot 6";

    // Selecting a slot that holds no actor is a no-op rather than clearing the current actor.
    impl().selectActor(2);
    EXPECT_EQ(engine().getCurrentActor(), &bea) << "an empty slot keeps the current actor";
    tap(EventFeeder::ScanPad1);
    EXPECT_EQ(engine().getCurrentActor(), &joe) << "keypad 1";
    tap(EventFeeder::ScanMainRow1);
    EXPECT_EQ(engine().getCurrentActor(), &joe);

    // Indices 2 and 5 are slots 3 and 6, the slots of Ann and Bea. That leaves slot 1 (Joe) and
    // the empty slot 2 as the only selectable slots.
    slots[2].selectable = false;
    slots[5].selectable = false;
    impl().selectNextActor();
    impl().selectPreviousActor();
    EXPECT_EQ(engine().getCurrentActor(), &joe) << "only the current actor's slot is selectable";
}

// With Space held, dragging with the left button moves the camera by the mouse delta negated in
// both coordinates. For example, a move of (+10, -5) moves the camera by (-10, +5). A step of 60
// in one event is ignored, but it still becomes the reference point for the next move.
TEST_F(EngineInputTest, DraggingWithSpaceHeldMovesTheCamera)
{
    bk::Room& wide = host.addRoom("Wide", {4000, 2000}, 512);
    engine().setRoom(&wide);
    // The wide room and the central camera position leave room to pan in every direction, so the
    // expected positions are not clamped at the room's edges.
    engine().getCamera().at({2000, 1000});
    // The update after pressing Space puts Space in the held state before the drag begins.
    feeder.keyDown(EventFeeder::ScanSpace);
    host.step();
    const glm::vec2 start = engine().getCamera().getAt();
    feeder.mouseDown(bkf::Mouse::Button::Left, 100, 100);
    feeder.mouseMove(110, 95);
    EXPECT_EQ(engine().getCamera().getAt(), start + glm::vec2(-10, 5));
    feeder.mouseMove(170, 95);
    EXPECT_EQ(engine().getCamera().getAt(), start + glm::vec2(-10, 5)) << "a jump of 60 moves nothing";
    // From (170, 95) to (160, 100) is a delta of (-10, +5), so the camera moves by (+10, -5). That
    // exactly undoes the first move, which proves the ignored jump still set the reference point.
    feeder.mouseMove(160, 100);
    EXPECT_EQ(engine().getCamera().getAt(), start + glm::vec2(0, 0));
    // After the button is released, mouse moves no longer pan the camera, even though Space is
    // still held.
    feeder.mouseUp(bkf::Mouse::Button::Left, 160, 100);
    feeder.mouseMove(100, 100);
    EXPECT_EQ(engine().getCamera().getAt(), start) << "the button is up";
    feeder.keyUp(EventFeeder::ScanSpace);
    host.step();
    EXPECT_EQ(engine().getState(), bk::EngineState::Paused) << "Space is the pause key too";
}

TEST_F(EngineInputTest, ToggleHudHidesTheInterfaceUntilTheNextClick)
{
    // This is the scan code for U, found from the letters' contiguous run. Ctrl+U hides both the
    // HUD and the actor icons.
    tap('U' - 'A' + EventFeeder::ScanA, EventFeeder::LeftCtrl);
    EXPECT_FALSE(hud().getVisible());
    EXPECT_FALSE(engine().getActorIcons().getVisible());
    leftClick();
    EXPECT_TRUE(hud().getVisible());
    EXPECT_TRUE(engine().getActorIcons().getVisible());
}

// Hovering picks the touchable object whose hotspot contains the mouse. The lowest z-order wins,
// and when z-orders tie, the object created later wins. A hotspot includes its minimum edges and
// excludes its maximum edges, in window pixels.
TEST_F(EngineInputTest, TheTopmostEntityIsHovered)
{
    bk::Object& low = addObject("Low", 100, 100, 100, 100, 5);
    bk::Object& high = addObject("High", 150, 100, 100, 100, 2);
    bk::Object& same = addObject("Same", 180, 100, 100, 100, 2);
    struct Case
    {
        glm::ivec2 mouse;
        bk::Entity* expected;
    };
    // "Same" covers window x from 180 to 280, so x = 279 is inside and x = 280 is outside. "Low"
    // covers y from 100 to 200, so y = 199 is still inside.
    const Case cases[] = {
        {{120, 150}, &low},
        {{160, 150}, &high},  // a lower z-order wins
        {{190, 150}, &same},  // of two with the same z-order the later one
        {{100, 199}, &low},   // the hotspot's minimum edges are inside
        {{99, 150}, nullptr},
        {{279, 150}, &same},
        {{280, 150}, nullptr}, // the maximum edge is outside
        {{500, 500}, nullptr},
    };
    for (const Case& c : cases)
    {
        moveTo(c.mouse.x, c.mouse.y);
        EXPECT_EQ(hud().getHoveredEntity(), c.expected) << c.mouse.x << "," << c.mouse.y;
    }
    // An untouchable object is skipped entirely, so the next object in the order ("Low") is
    // hovered instead.
    high.setTouchable(false);
    moveTo(160, 150);
    EXPECT_EQ(hud().getHoveredEntity(), &low) << "untouchable objects are skipped";
}

// A left click on an object first calls onObjectClick. The executor then receives {verb, object,
// second object}. If the current verb is walk-to (verb 1), the object's defaultVerb replaces it.
TEST_F(EngineInputTest, AClickOnAnObjectCallsOnObjectClickThenTheExecutorWithTheDefaultVerb)
{
    bk::Object& door = addObject("Door", 100, 100, 100, 100);
    // Writing defaultVerb through the script engine is what the click reads; here verb 5 is in the
    // fixture's slot.
    bk::ScriptEngine::set(&door, "defaultVerb", 5);
    moveTo(150, 150);
    leftClick();
    EXPECT_EQ(host.takeCalls(), (Calls{"onObjectClick(Door)"}));
    EXPECT_EQ(*executed, (std::vector<Call>{{5, &door, nullptr}})) << "walk to becomes the default verb";

    executed->clear();
    // With verb 7 current, the object's defaultVerb is ignored.
    hud().setCurrentVerb(hud().getVerb(7));
    leftClick();
    EXPECT_EQ(*executed, (std::vector<Call>{{7, &door, nullptr}})) << "any other verb stays";
}

// A right click ignores the current verb (8 here). It uses the hovered object's defaultVerb, or
// verb 2 when the object has none.
TEST_F(EngineInputTest, ARightClickUsesTheEntitysDefaultVerb)
{
    bk::Object& door = addObject("Door", 100, 100, 100, 100);
    bk::ScriptEngine::set(&door, "defaultVerb", 5);
    bk::Object& box = addObject("Box", 300, 100, 100, 100);
    hud().setCurrentVerb(hud().getVerb(8));
    moveTo(150, 150);
    rightClick();
    moveTo(350, 150);
    rightClick();
    EXPECT_EQ(*executed, (std::vector<Call>{{5, &door, nullptr}, {2, &box, nullptr}}))
        << "look at without a default verb";
}

// Verb 42 is in none of slot 0's buttons, so the default verb is not used. Both a left and a right
// click fall back to walk-to (verb 1).
TEST_F(EngineInputTest, ADefaultVerbTheSlotLacksKeepsTheVerbOfTheClick)
{
    bk::Object& door = addObject("Door", 100, 100, 100, 100);
    bk::ScriptEngine::set(&door, "defaultVerb", 42);
    moveTo(150, 150);
    leftClick();
    rightClick();
    EXPECT_EQ(*executed, (std::vector<Call>{{1, &door, nullptr}, {1, &door, nullptr}}));
}

// For verb 3, only an object carrying the flag bit set here is talkable. The executor then
// receives the actor whose name matches the object's name, not the object itself.
TEST_F(EngineInputTest, TalkToNeedsATalkableEntityAndAnActorOfItsName)
{
    addObject("Statue", 100, 100, 100, 100);
    bk::Object& bob = addObject("Bob", 300, 100, 100, 100);
    // Bob and Ghost both carry the flag, but only Bob has an actor with a matching name, so only
    // Bob reaches the executor.
    bk::ScriptEngine::set(&bob, "flags", 0x2000);
    bk::Object& ghost = addObject("Ghost", 500, 100, 100, 100);
    bk::ScriptEngine::set(&ghost, "flags", 0x2000);
    bk::Actor& bobActor = host.addActor("BobActor");
    bobActor.setName("Bob");
    hud().setCurrentVerb(hud().getVerb(3));

    moveTo(150, 150);
    leftClick();
    EXPECT_EQ(host.takeCalls(), (Calls{"onObjectClick(Statue)"}));
    EXPECT_TRUE(executed->empty()) << "not talkable";
    moveTo(550, 150);
    leftClick();
    EXPECT_TRUE(executed->empty()) << "talkable, but no actor has its name";
    moveTo(350, 150);
    leftClick();
    EXPECT_EQ(*executed, (std::vector<Call>{{3, &bobActor, nullptr}}));
}

// For give (verb 9) with a GiveTo use pending, hovering an object that carries the flag bit set on
// Bob makes it the second object. A click then hands the actor named like that object to the
// executor. An object without the flag is never kept as the second object.
TEST_F(EngineInputTest, GiveKeepsOnlyAGiveableSecondObjectAndGivesToTheActorOfItsName)
{
    bk::Object* pApple = room.createObject();
    pApple->setName("Apple");
    joe.pickupObject(pApple);
    bk::Object& bob = addObject("Bob", 300, 100, 100, 100);
    bk::ScriptEngine::set(&bob, "flags", 0x1000);
    bk::Object& rock = addObject("Rock", 500, 100, 100, 100);
    bk::Actor& bobActor = host.addActor("BobActor");
    bobActor.setName("Bob");
    hud().setCurrentVerb(hud().getVerb(9));
    // The apple is in Joe's inventory but not placed in the room, so it is only the used object
    // and can never be hovered.
    engine().setUseFlag(bk::UseFlag::GiveTo, pApple);

    moveTo(350, 150);
    // Hovering alone is enough to fill objId1 (the used object) and pObj2 (the target), before any
    // click.
    EXPECT_EQ(impl().pObj2, &bob);
    EXPECT_EQ(impl().objId1, pApple->getId());
    leftClick();
    moveTo(550, 150);
    EXPECT_EQ(impl().pObj2, nullptr) << "not giveable";
    // GiveTo is set on the apple again before the click on the rock, so the second expected call
    // again has the apple as its first object.
    engine().setUseFlag(bk::UseFlag::GiveTo, pApple);
    leftClick();
    // The second call has no second object because Rock lacks the giveable flag.
    EXPECT_EQ(*executed, (std::vector<Call>{{9, pApple, &bobActor}, {9, pApple, nullptr}}));
    (void)rock;
}

// A left click first calls the room's clickedAt. If it returns true, the click is consumed: no
// onObjectClick and no executor call. If it returns false, the current actor's clickedAt is tried
// next. Right clicks skip clickedAt completely.
TEST_F(EngineInputTest, ARoomsClickedAtTakesTheLeftClickFirst)
{
    ASSERT_TRUE(host.run("Hall.clickedAt <- function(x, y) { _log(\"clickedAt\"); return true }"));
    addObject("Door", 100, 100, 100, 100);
    moveTo(150, 150);
    leftClick();
    EXPECT_EQ(host.takeCalls(), (Calls{"clickedAt"}));
    EXPECT_TRUE(executed->empty());
    rightClick();
    EXPECT_EQ(host.takeCalls(), (Calls{"onObjectClick(Door)"})) << "right clicks never reach clickedAt";
    EXPECT_EQ(executed->size(), 1u);

    // Both handlers are redefined. The room now declines the click and Joe's clickedAt takes it,
    // so the log order shows the room being asked before the actor.
    ASSERT_TRUE(host.run("Hall.clickedAt <- function(x, y) { _log(\"room\"); return false }; "
                         "Joe.clickedAt <- function(x, y) { _log(\"actor\"); return true }"));
    leftClick();
    EXPECT_EQ(host.takeCalls(), (Calls{"room", "actor"}));
    EXPECT_EQ(executed->size(), 1u);
}

// Pressing and releasing between the same two updates still counts as a click, exactly as when the
// button is held across one update. Both buttons behave the same way.
TEST_F(EngineInputTest, APressAndItsReleaseBetweenTwoUpdatesAreOneClick)
{
    bk::Object& door = addObject("Door", 100, 100, 100, 100);
    bk::ScriptEngine::set(&door, "defaultVerb", 5);
    moveTo(150, 150);
    struct Case
    {
        bkf::Mouse::Button button;
        bool held; // the press and the release an update apart
        const char* label;
    };
    const Case cases[] = {
        {bkf::Mouse::Button::Left, false, "left, between two updates"},
        {bkf::Mouse::Button::Right, false, "right, between two updates"},
        {bkf::Mouse::Button::Left, true, "left, held for an update"},
        {bkf::Mouse::Button::Right, true, "right, held for an update"},
    };
    for (const Case& c : cases)
    {
        feeder.mouseDown(c.button, 150, 150);
        if (c.held)
            host.step();
        feeder.mouseUp(c.button, 150, 150);
        // Three updates give the queued press and release time to be applied one per update, and
        // then let the click act.
        host.step(3);
        EXPECT_EQ(host.takeCalls(), (Calls{"onObjectClick(Door)"})) << c.label;
        EXPECT_EQ(*executed, (std::vector<Call>{{5, &door, nullptr}})) << c.label;
        executed->clear();
    }
}

// Each click needs two updates, one for the press and one for the release. So 2 * clicks + 1
// updates are enough to drain the queue. For example, three clicks in one gap need seven updates
// and give three onObjectClick calls.
TEST_F(EngineInputTest, QuickClicksInOneGapOrInTheGapsOfConsecutiveUpdatesAreEachAClick)
{
    bk::Object& door = addObject("Door", 100, 100, 100, 100);
    bk::ScriptEngine::set(&door, "defaultVerb", 5);
    moveTo(150, 150);
    struct Case
    {
        int clicks;
        bool updateBetween; // each click in the gap before its own update
        const char* label;
    };
    const Case cases[] = {
        {2, false, "two clicks between two updates"},
        {3, false, "three clicks between two updates"},
        {2, true, "two clicks in the gaps of consecutive updates"},
    };
    for (const Case& c : cases)
    {
        for (int click = 0; click < c.clicks; ++click)
        {
            feeder.mouseDown(bkf::Mouse::Button::Right, 150, 150);
            feeder.mouseUp(bkf::Mouse::Button::Right, 150, 150);
            if (c.updateBetween)
                host.step();
        }
        // For example, two clicks give 2 * 2 + 1 = 5 updates: four to apply the queued press and
        // release events, and one more.
        host.step(2 * c.clicks + 1);
        EXPECT_EQ(host.takeCalls(), Calls(static_cast<std::size_t>(c.clicks), "onObjectClick(Door)")) << c.label;
        EXPECT_EQ(executed->size(), static_cast<std::size_t>(c.clicks)) << c.label;
        executed->clear();
    }
}

// A click acts on the object at the position recorded with its events, not at the live mouse
// position. Clicks made in one gap act in the order they were made.
TEST_F(EngineInputTest, AClickActsWhereItWasMadeThoughTheMouseMovesOnBeforeItsUpdate)
{
    addObject("Door", 100, 100, 100, 100);
    addObject("Window", 400, 100, 100, 100);
    struct Case
    {
        std::vector<glm::ivec2> clicks; // window coordinates, all between two updates
        float dpiScale;
        Calls expected;
    };
    const Case cases[] = {
        {{{150, 150}}, 1.0f, {"onObjectClick(Door)"}},
        {{{150, 150}, {450, 150}}, 1.0f, {"onObjectClick(Door)", "onObjectClick(Window)"}},
        {{{450, 150}, {150, 150}}, 1.0f, {"onObjectClick(Window)", "onObjectClick(Door)"}},
        // the events' window coordinates scaled to the pixels the mouse is read in
        {{{75, 75}}, 2.0f, {"onObjectClick(Door)"}},
    };
    for (const Case& c : cases)
    {
        // Event coordinates are multiplied by the DPI scale. At scale 2, the click at (75, 75)
        // lands at (150, 150) over the Door.
        bkf::Window::dpiScale = c.dpiScale;
        for (const glm::ivec2 at : c.clicks)
        {
            feeder.mouseDown(bkf::Mouse::Button::Left, at.x, at.y);
            feeder.mouseUp(bkf::Mouse::Button::Left, at.x, at.y);
        }
        bkf::Window::dpiScale = 1.0f;
        // The live mouse is parked over nothing, so any object clicked must have been found from
        // the event positions.
        host.input().mousePosition = {800, 150}; // the bare floor
        // The update count follows the two-updates-per-click rule, plus one.
        host.step(2 * static_cast<int>(c.clicks.size()) + 1);
        EXPECT_EQ(host.takeCalls(), c.expected)
            << c.clicks.size() << " clicks, the first at " << c.clicks[0].x << ", dpi scale " << c.dpiScale;
    }
}

// While the actor-icon column is open under the mouse, clicks, held buttons and keys are all
// stopped there. There is no clickedAt call, no object click, no verb shortcut, no walk and no
// switch to the options.
TEST_F(EngineInputTest, OverTheOpenActorIconsTheClickStepStops)
{
    ASSERT_TRUE(host.run("Hall.clickedAt <- function(x, y) { _log(\"clickedAt\"); return false }; "
                         "Hall.pressedKey <- function(key) { _log(\"pressedKey\") }"));
    hud().setVerb(0, 5, bk::Verb{6, "lookat", "", "", "@123"}); // Q
    bk::Object& corner = addObject("Corner", 1200, 0, 80, 200);
    const glm::vec2 joeAt = joe.getPosition();

    // the column is closed: the icons' x and the gear's band are the game's
    moveTo(1250, 100);
    ASSERT_FALSE(engine().getActorIcons().isMouseOver());
    leftClick();
    EXPECT_EQ(host.takeCalls(), (Calls{"clickedAt", "onObjectClick(Corner)"}));
    EXPECT_EQ(*executed, (std::vector<Call>{{1, &corner, nullptr}}));
    executed->clear();

    EXPECT_EQ(engine().getState(), bk::EngineState::Game);

    // hovering the current actor's icon opens the column; between it and the gear it stays open (a
    // release on the gear would open the options)
    for (const glm::ivec2 mouse : {glm::ivec2(1250, 30), glm::ivec2(1250, 61)})
    {
        // These points are inside the column because hovering the current actor's icon opened it.
        // y = 61 lies between that icon and the gear.
        moveTo(mouse.x, mouse.y);
        ASSERT_TRUE(engine().getActorIcons().isMouseOver()) << mouse.y;
        leftClick();
        rightClick();
        // Holding the button for 40 updates would otherwise start a walk toward the mouse; Joe's
        // unchanged position proves no walk began.
        host.input().leftButton = true; // held: no walk toward the mouse either
        host.step(40);
        host.input().leftButton = false;
        tap(EventFeeder::ScanQ);
        EXPECT_EQ(host.takeCalls(), Calls{}) << mouse.y;
        EXPECT_TRUE(executed->empty()) << mouse.y;
        EXPECT_FALSE(joe.isWalking()) << mouse.y;
        EXPECT_EQ(joe.getPosition(), joeAt) << mouse.y;
        EXPECT_NE(hud().getCurrentVerb(), hud().getVerb(6)) << mouse.y;
        EXPECT_EQ(engine().getState(), bk::EngineState::Game) << mouse.y;
    }
}

// Window point (300, 640) lies on verb button 5, which holds verb 6 in the fixture. onVerbClick
// fires twice: once on the press and once on the click.
TEST_F(EngineInputTest, AClickOnAVerbButtonChoosesTheVerb)
{
    moveTo(300, 640); // button 5: verb 6
    leftClick();
    EXPECT_EQ(hud().getCurrentVerb(), hud().getVerb(6));
    EXPECT_EQ(host.takeCalls(), (Calls{"onVerbClick()", "onVerbClick()"})) << "on the press and on the click";
}

// The cursor frame is taken from the hovered object's door flags and from the screen edges. A
// plain object gives "hotspot_cursor" and empty floor gives "cursor". At the right edge, the door
// flag of "WideLeft" takes precedence over the edge's "cursor_right".
TEST_F(EngineInputTest, TheCursorShowsDoorsAndTheScreenEdges)
{
    bk::Object& left = addObject("Left", 100, 100, 100, 100);
    bk::ScriptEngine::set(&left, "flags", 0x140);
    bk::Object& front = addObject("Front", 0, 300, 100, 100);
    bk::ScriptEngine::set(&front, "flags", 0x840);
    addObject("Plain", 500, 100, 100, 100);
    bk::Object& wideLeft = addObject("WideLeft", 1200, 500, 80, 100);
    bk::ScriptEngine::set(&wideLeft, "flags", 0x140);
    struct Case
    {
        glm::ivec2 mouse;
        const char* expected;
    };
    // (10, 700) hovers no object and gives "cursor_left" from the left edge alone. (10, 350) is
    // over Front, yet the edge's left direction beats Front's front flag.
    const Case cases[] = {
        {{150, 150}, "cursor_left"},    {{10, 350}, "cursor_left"},  // left | front: left wins
        {{50, 350}, "cursor_front"},    {{550, 150}, "hotspot_cursor"}, {{700, 600}, "cursor"},
        {{10, 700}, "cursor_left"},     {{1270, 300}, "cursor_right"}, {{1270, 550}, "cursor_left"},
    };
    for (const Case& c : cases)
    {
        moveTo(c.mouse.x, c.mouse.y);
        host.step(); // the direction reads the entity hovered at the previous update
        EXPECT_EQ(impl().getCursorFrame(), c.expected) << c.mouse.x << "," << c.mouse.y;
    }
    // With the options showing, the plain "cursor" frame is returned no matter what is hovered.
    engine().showOptions(true);
    EXPECT_EQ(impl().getCursorFrame(), "cursor");
}

// A leading '^' is removed, then a trailing '#' followed by digits. A part is left alone when
// removing it would leave nothing, or when the '#' has no digits after it.
TEST(EngineDisplayName, DropsTheLeadingCaretAndATrailingNumber)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* expected;
    };
    // "^#1" becomes "#1": after the caret is removed, "#1" is all that remains and is kept whole,
    // just as "#2" is.
    const Case cases[] = {
        {L"^Bob", L"Bob"}, {L"Chair#2", L"Chair"}, {L"#2", L"#2"}, {L"^", L"^"},
        {L"^Door#1", L"Door"}, {L"", L""}, {L"A#", L"A#"}, {L"^#1", L"#1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bk::Engine::Impl::getDisplayName(c.name), c.expected);
}

// The sentence is the verb's text (its fourth field, "@500" -> "Walk to") followed by the hovered
// object's display name. With a UseWith pending, it also includes the used object and the joiner
// before the hovered object. Walk-to over nothing gives an empty string, and inactive input gives
// no sentence at all (nullopt).
TEST_F(EngineInputTest, TheSentenceLineNamesTheVerbTheObjectAndTheJoiner)
{
    hud().setVerb(0, 0, bk::Verb{1, "walkto", "", "@500", ""});
    hud().setVerb(0, 9, bk::Verb{10, "use", "", "@501", ""});
    addObject("^Door#1", 100, 100, 100, 100);
    EXPECT_EQ(impl().getSentenceText(), std::wstring()) << "walk to over nothing";
    moveTo(150, 150);
    EXPECT_EQ(impl().getSentenceText(), std::wstring(L"Walk to Door"));
    hud().setCurrentVerb(hud().getVerb(10));
    // The first object in the room is "^Door#1", so the used object appears as "Door" in the
    // sentence.
    engine().setUseFlag(bk::UseFlag::UseWith, room.getObjects().front().get());
    addObject("Chair#2", 300, 100, 100, 100);
    moveTo(350, 150);
    EXPECT_EQ(impl().getSentenceText(), std::wstring(L"Use Door with Chair"));
    // Inactive input switches the cursor off, which is why the sentence is nullopt rather than an
    // empty string.
    engine().setInputActive(false);
    EXPECT_EQ(impl().getSentenceText(), std::nullopt) << "the cursor is off";
}

// If the object in use is deleted, the next update clears both the use object and the use flag.
// The hovered Chair then becomes the first object again, and there is no second object.
TEST_F(EngineInputTest, AnObjectInUseThatIsDeletedEndsTheUse)
{
    hud().setVerb(0, 9, bk::Verb{10, "use", "", "@501", ""});
    bk::Object& door = addObject("Door", 100, 100, 100, 100);
    const bk::Object& chair = addObject("Chair", 300, 100, 100, 100);
    hud().setCurrentVerb(hud().getVerb(10));
    engine().setUseFlag(bk::UseFlag::UseWith, &door);
    moveTo(350, 150);
    ASSERT_EQ(impl().objId1, door.getId());
    ASSERT_EQ(impl().pObj2, &chair);

    // A step must run before checking, because the cleanup happens during the update, not in
    // deleteObject.
    room.deleteObject(door);
    host.step();
    EXPECT_EQ(engine().getUseObject(), nullptr);
    EXPECT_EQ(engine().getUseFlag(), bk::UseFlag::None);
    EXPECT_EQ(impl().objId1, chair.getId()) << "the hovered object is the one acted on again";
    EXPECT_EQ(impl().pObj2, nullptr);
}

// Only "@" followed by a text id that exists in the options gives verb text. An empty text, a bare
// "@", trailing non-digits and an id with no text entry all leave only the object's display name.
TEST_F(EngineInputTest, AVerbWithoutAUsableTextShowsNoVerbText)
{
    addObject("^Door#1", 100, 100, 100, 100);
    moveTo(150, 150);
    struct Case
    {
        const char* text;
        const wchar_t* expected;
    };
    // "@1234567890" still fits in an int, but the fixture has no text with that id, so the verb
    // text is omitted.
    const Case cases[] = {
        {"", L"Door"},           {"@", L"Door"},         {"@12x", L"Door"},
        {"@1234567890", L"Door"}, {"@500", L"Walk to Door"},
    };
    for (const Case& c : cases)
    {
        for (const int id : {1, 7}) // walk to names the object only; any other verb names itself first
        {
            hud().setVerb(0, id - 1, bk::Verb{id, "verb", "", c.text, ""});
            hud().setCurrentVerb(hud().getVerb(id));
            host.step();
            EXPECT_EQ(impl().getSentenceText(), std::wstring(c.expected)) << id << " '" << c.text << "'";
        }
    }
    // A verb 1 whose text is empty, over empty floor, still gives an empty string, so the display
    // name is never replaced by nothing at all.
    hud().setVerb(0, 0, bk::Verb{1, "verb", "", "", ""});
    hud().setCurrentVerb(hud().getVerb(1));
    moveTo(700, 400);
    EXPECT_EQ(impl().getSentenceText(), std::wstring()) << "walk to over nothing";
}

// Escape calls the cutscene's override function. Backspace maps to 27 (see the key table), which
// no binding uses, so the cutscene keeps running.
TEST_F(EngineInputTest, EscapeSkipsACutsceneAndBackspaceDoesNot)
{
    ASSERT_TRUE(host.run("startthread(function() { cutscene(function() { breakhere(1000) }, "
                         "function() { _log(\"override\") }) })"));
    host.step();
    ASSERT_TRUE(engine().inCutscene());
    // The extra updates after each tap give the override time to run, so an empty log really means
    // it never ran.
    tap(EventFeeder::ScanBackspace);
    host.step(2);
    EXPECT_TRUE(host.takeCalls().empty()) << "Backspace gives 27, bound to nothing";
    tap(EventFeeder::ScanEscape);
    host.step(2);
    EXPECT_EQ(host.takeCalls(), (Calls{"override"}));
}

// Escape in a cutscene with no override restarts the no-override icon's timer and leaves the
// cutscene running.
TEST_F(EngineInputTest, EscapeInACutsceneWithoutOverrideShowsTheNoOverrideIcon)
{
    ASSERT_TRUE(host.run("startthread(function() { cutscene(function() { breakhere(1000) }) })"));
    host.step();
    ASSERT_TRUE(engine().inCutscene());
    // At the start, the timer is already past 2 s, so the icon is not showing before Escape is
    // pressed.
    EXPECT_GT(impl().noOverrideElapsed.getTotalSeconds(), 2.0f);
    tap(EventFeeder::ScanEscape);
    EXPECT_LT(impl().noOverrideElapsed.getTotalSeconds(), 0.1f);
    EXPECT_TRUE(engine().inCutscene());
}

/// A dialog whose one choice, "Goodbye", is said back by the current actor before the dialog ends.
EngineTestOptions withFarewell()
{
    // The fixture's default texts and costume are kept, and a compiled dialog is added as a pack
    // entry named farewell.bvorn.
    EngineTestOptions options = EngineInputFixture::options();
    VornWriter farewell;
    // The "start" label offers choice 1, "Goodbye", which jumps to "bye". That label has one line
    // for the current actor.
    farewell.label("start").choice(1, "Goodbye", "bye").label("bye").line("shutup");
    options.packEntries.emplace_back("farewell.bvorn", farewell.bytes());
    return options;
}

// Gives the dialog tests the fixture plus the farewell dialog in its pack, which
// startDialog("farewell", ...) loads.
class DialogInputTest : public EngineInputFixture
{
protected:
    DialogInputTest() : EngineInputFixture(withFarewell()) {}

    /// Starts the dialog and takes its choice: Joe says it back.
    void sayGoodbye()
    {
        // Choosing right after starting and then taking one update makes Joe begin the line while
        // the dialog is still active.
        engine().startDialog("farewell", "start");
        engine().getDialogManager().choose(1);
        host.step();
        ASSERT_EQ(engine().getDialogManager().getState(), bk::DialogState::Active);
        ASSERT_TRUE(joe.isTalking());
    }

    /// Updates until the dialog is over; the number of updates it took (at most `limit`).
    int updatesUntilTheEnd(int limit = 600)
    {
        // The loop stops at `limit` even if the dialog never ends, so a stuck dialog fails an
        // assertion instead of hanging.
        int updates = 0;
        while (engine().getDialogManager().getState() != bk::DialogState::None && updates < limit)
        {
            host.step();
            ++updates;
        }
        return updates;
    }
};

// Without the RightClickSkipsDialog preference, a right click leaves Joe talking. The dialog then
// runs for more than 10 updates before ending.
TEST_F(DialogInputTest, WithoutASkipTheLineIsSaidToItsEnd)
{
    sayGoodbye();
    rightClick();
    EXPECT_TRUE(joe.isTalking()) << "right clicks skip nothing unless the preference says so";
    EXPECT_GT(updatesUntilTheEnd(), 10);
}

// The period key cuts the spoken line short straight away, and the dialog ends within three
// updates.
TEST_F(DialogInputTest, ThePeriodKeyEndsTheSpokenLine)
{
    sayGoodbye();
    tap(EventFeeder::ScanPeriod);
    EXPECT_FALSE(joe.isTalking());
    EXPECT_LE(updatesUntilTheEnd(), 3);
}

// With RightClickSkipsDialog set, a right click ends the line just as the period key does.
TEST_F(DialogInputTest, ARightClickEndsTheSpokenLineWhenThePreferenceSaysSo)
{
    engine().getPreferences().setUserPreference(bk::PreferenceNames::RightClickSkipsDialog, true);
    sayGoodbye();
    rightClick();
    EXPECT_FALSE(joe.isTalking());
    EXPECT_LE(updatesUntilTheEnd(), 3);
}

} // namespace
} // namespace brelk::testing
