// The verb panel's highlight and button positions, the inventory's slots, hovering and scrolling, and
// the actor icons' hovering, opening, flashing and clicks, on the interface sheets of the test host.

#include "core/ActorIcons.h"
#include "core/Engine.h"
#include "core/EngineState.h"
#include "core/Hud.h"
#include "core/Inventory.h"

#include <EngineTestHost.h>
#include <InterfaceSheets.h>

#include <services/Locator.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/ResourceManager.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <vector>

namespace brelk::testing {
namespace {

/// Slot 0 of the panel holds the fixture's ten verbs with ids 1..10 (walk to, then buttons 1..9).
void fillVerbs(bk::Hud& hud, int slot = 0)
{
    // Verb k gets id k + 1 and the k-th image of the fixture's list, so index 0 (walk to) has id 1
    // and button 5, at index 5, has id 6. The fourth field is "@1000" followed by k, e.g. "@10003"
    // for k = 3. The image list must hold at least ten entries.
    const auto& images = InterfaceSheets::verbImages();
    for (int k = 0; k < 10; ++k)
        hud.setVerb(slot, k, bk::Verb{k + 1, images[static_cast<std::size_t>(k)], "", "@1000" + std::to_string(k), ""});
}

TEST(HudHighlight, FollowsTheOverrideTheHoveredEntityAndTheButtons)
{
    EngineTestHost host;
    bk::Actor& bob = host.addActor("Bob");
    ASSERT_TRUE(host.run("Bob.defaultVerb <- 7"));
    bk::Hud hud;
    fillVerbs(hud);
    hud.setCurrentActorIndex(0);
    // getVerb looks a verb up by id here: ids 1 and 2 are the verbs at slot indices 0 and 1, and
    // getVerb(4) in the rows is the verb at index 3.
    const bk::Verb* walkTo = hud.getVerb(1);
    const bk::Verb* open = hud.getVerb(2);
    struct Case
    {
        const char* what;
        const bk::Verb* current;
        const bk::Verb* override;
        bk::Entity* hovered;
        glm::vec2 mouse;
        int expected;
    };
    // (800, 100) lies off every button and (300, 640) over button 5, whose verb has id 6. Taken
    // together the rows give this order: walk to over an entity beats the button under the mouse,
    // the button beats both the override and the current verb, and the override beats the current
    // verb. A current verb other than walk to ignores the hovered entity.
    const Case cases[] = {
        {"nothing current", nullptr, nullptr, nullptr, {800, 100}, 0},
        {"the current verb", open, nullptr, nullptr, {800, 100}, 2},
        {"the override wins over the current verb", open, hud.getVerb(4), nullptr, {800, 100}, 4},
        {"walk to over an entity shows its default verb", walkTo, nullptr, &bob, {800, 100}, 7},
        {"walk to over an entity even over a button", walkTo, nullptr, &bob, {300, 640}, 7},
        {"the button under the mouse", open, nullptr, nullptr, {300, 640}, 6},
        {"an override over button 5 still shows verb 5", open, hud.getVerb(3), nullptr, {300, 640}, 6},
        {"another verb over an entity", open, nullptr, &bob, {800, 100}, 2},
    };
    for (const Case& c : cases)
    {
        hud.setCurrentVerb(c.current);
        hud.setVerbOverride(c.override);
        hud.setHoveredEntity(c.hovered);
        hud.setMousePosition(c.mouse);
        EXPECT_EQ(hud.getHighlightedVerbId(), c.expected) << c.what;
    }
}

// Bob has no defaultVerb here, so hovering him with walk to current falls back to id 2, the verb
// at index 1.
TEST(HudHighlight, AnEntityWithoutADefaultVerbHighlightsLookAt)
{
    EngineTestHost host;
    bk::Actor& bob = host.addActor("Bob");
    bk::Hud hud;
    fillVerbs(hud);
    hud.setCurrentActorIndex(0);
    hud.setCurrentVerb(hud.getVerb(1));
    hud.setHoveredEntity(&bob);
    EXPECT_EQ(hud.getHighlightedVerbId(), 2);
}

TEST(HudScreenPosition, IsTheCentreOfTheVerbsFrameWithYUpward)
{
    EngineTestHost host;
    bk::Hud hud;
    hud.setTextureManager(bk::Locator<bk::ResourceManager>::get());
    // With no verb slot filled yet the result is (0, 0) turned against the 720-pixel height, the
    // same answer every failed lookup below gives.
    EXPECT_EQ(hud.findScreenPosition(6), glm::vec2(0, 720)) << "no current slot";
    fillVerbs(hud);
    hud.setCurrentActorIndex(0);
    // verb 6 sits on button 5: its frame is placed at (213, 617) + (10, 10), 100 x 30
    EXPECT_EQ(hud.findScreenPosition(6), glm::vec2(273, 720 - 642));
    // Worked from the frame above: x is 213 + 10 + 100 / 2 = 273 and y is 617 + 10 + 30 / 2 = 642,
    // and y turns upward as 720 - 642 = 78. The walk-to frame's centre (60, 25) likewise lands at
    // y 695.
    EXPECT_EQ(hud.findScreenPosition(1), glm::vec2(60, 720 - 25)) << "the walk-to frame";
    EXPECT_EQ(hud.findScreenPosition(42), glm::vec2(0, 720)) << "a verb the slot lacks";
    // Index 3 now holds id 4 with an image name the sheets lack, so verb 4 is found but has no
    // frame to measure.
    hud.setVerb(0, 3, bk::Verb{4, "nosuchimage", "", "", ""});
    EXPECT_EQ(hud.findScreenPosition(4), glm::vec2(0, 720)) << "a verb without a frame";
}

/// The test host with an actor in a room and an inventory panel on the interface sheets.
class InventoryTest : public ::testing::Test
{
protected:
    // room and joe are references to objects the host creates. host is therefore declared before
    // them, because members are built in declaration order and these initialisers call into it.
    InventoryTest() : room(host.addRoom("Hall")), joe(host.addActor("Joe"))
    {
        joe.setRoom(&room);
        inventory.setTextureManager(bk::Locator<bk::ResourceManager>::get());
        inventory.setCurrentActor(&joe);
        inventory.setCurrentActorIndex(0);
    }

    void give(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Each object is created in the room, given the "key" icon, picked up by Joe and
            // appended in pickup order, so objects[i] is the panel's i-th item.
            bk::Object* pObject = room.createObject();
            pObject->setIcon("key");
            joe.pickupObject(pObject);
            objects.push_back(pObject);
        }
    }

    /// One update with the mouse there and the left button as given.
    bool update(glm::vec2 mouse, bool left)
    {
        host.input().leftButton = left;
        host.input().takeButtonSnapshot();
        inventory.setMousePosition(mouse);
        return inventory.update(EngineTestHost::Step);
    }

    /// A press and a release there; true when the release scrolled.
    bool click(glm::vec2 mouse)
    {
        update(mouse, true);
        return update(mouse, false);
    }

    // Slots sit 47 pixels apart, four to a row. For k = 5 that is column 1 and row 1, giving (697
    // + 47, 573 + 47) = (744, 620). getPosition returns this point for a visible object.
    static glm::vec2 slotCentre(int k) { return {697.0f + 47.0f * static_cast<float>(k % 4), 573.0f + 47.0f * static_cast<float>(k / 4)}; }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& joe;
    bk::Inventory inventory;
    std::vector<bk::Object*> objects;
};

TEST_F(InventoryTest, GeometryComesFromTheArrowAndSlotFrames)
{
    EXPECT_EQ(inventory.getArrowUpRect(), bkf::Rect<float>({653, 553}, {673, 593}));
    EXPECT_EQ(inventory.getArrowDownRect(), bkf::Rect<float>({653, 647}, {673, 687}));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(inventory.getSlotRects()[static_cast<std::size_t>(k)],
                  bkf::Rect<float>(slotCentre(k), slotCentre(k) + glm::vec2(40, 40)))
            << k;
}

TEST_F(InventoryTest, NineObjectsScrollByWholeRows)
{
    give(9);
    EXPECT_FALSE(inventory.hasUpArrow());
    EXPECT_TRUE(inventory.hasDownArrow());
    EXPECT_EQ(inventory.getPosition(objects[5]), slotCentre(5));
    EXPECT_EQ(inventory.getPosition(objects[8]), glm::vec2(0, 0)) << "out of view";

    EXPECT_TRUE(click({660, 660})) << "the down arrow";
    EXPECT_EQ(joe.getInventoryOffset(), 1);
    EXPECT_TRUE(inventory.hasUpArrow());
    EXPECT_FALSE(inventory.hasDownArrow());
    // The offset counts whole rows: at offset 1 object i sits in slot i - 4. Object 4 therefore
    // moves into slot 0, object 8 into slot 4, and object 0 scrolls out.
    EXPECT_EQ(inventory.getPosition(objects[4]), slotCentre(0));
    EXPECT_EQ(inventory.getPosition(objects[8]), slotCentre(4));
    EXPECT_EQ(inventory.getPosition(objects[0]), glm::vec2(0, 0));
    // Rows 1 and 2 now cover objects 4 to 11, more than the nine given, so the down arrow is gone
    // and a click there does nothing.
    EXPECT_FALSE(click({660, 660})) << "no more rows below";

    // only the position at release counts
    update({100, 100}, true);
    EXPECT_TRUE(update({653, 553}, false)) << "the up arrow's top-left corner is inside";
    EXPECT_EQ(joe.getInventoryOffset(), 0);
}

TEST_F(InventoryTest, EightObjectsHaveNoDownArrow)
{
    give(8);
    EXPECT_FALSE(inventory.hasDownArrow());
    EXPECT_FALSE(click({660, 660}));
    EXPECT_EQ(joe.getInventoryOffset(), 0);
}

TEST_F(InventoryTest, HoverFindsTheObjectOfTheSlotUnderTheMouse)
{
    give(6);
    struct Case
    {
        glm::vec2 mouse;
        int expected; // -1: none
    };
    // The rows show the hit area starts 20 pixels before the slot's point, with that corner
    // inside, and ends 20 pixels after it, with that edge outside. Slots are 47 apart, so the 7
    // pixels from +20 to +27 lie over no slot.
    const Case cases[] = {
        {slotCentre(0), 0},
        {slotCentre(5), 5},
        {slotCentre(6), -1},                         // an empty slot
        {slotCentre(1) - glm::vec2(20, 20), 1},      // the top-left corner is inside
        {slotCentre(1) + glm::vec2(20, 0), -1},      // the right edge is outside, in the gap
        {{500, 100}, -1},
    };
    for (const Case& c : cases)
    {
        update(c.mouse, false);
        EXPECT_EQ(inventory.getObjectUnderMouse(),
                  c.expected < 0 ? nullptr : objects[static_cast<std::size_t>(c.expected)])
            << c.mouse.x << "," << c.mouse.y;
    }
}

TEST_F(InventoryTest, APressOverAnObjectIsNotRemembered)
{
    give(9);
    // The press starts over object 0. Unlike a press over empty space in
    // NineObjectsScrollByWholeRows, the release over the down arrow that follows it does not
    // scroll.
    update(slotCentre(0), true);
    EXPECT_FALSE(update({660, 660}, false)) << "the press was over an object";
    EXPECT_EQ(joe.getInventoryOffset(), 0);
}

TEST_F(InventoryTest, TheJigglePhaseAdvancesTwentyPerSecondAlsoWithoutAnActor)
{
    inventory.setCurrentActor(nullptr);
    inventory.update(bkf::TimeSpan::seconds(0.5f));
    EXPECT_FLOAT_EQ(inventory.getJiggleAngle(), 10.0f);
    EXPECT_EQ(inventory.getPosition(nullptr), glm::vec2(0, 0));
}

/// Two actors in slots 1 and 2 of the engine, both in a room, the first current.
class ActorIconsTest : public ::testing::Test
{
protected:
    ActorIconsTest()
        : room(host.addRoom("Hall")), a(host.addActor("A")), b(host.addActor("B")), icons(host.engine().getActorIcons())
    {
        a.setRoom(&room);
        b.setRoom(&room);
        host.engine().addSelectableActor(1, &a);
        host.engine().addSelectableActor(2, &b);
        host.engine().setCurrentActor(&a, false);
        host.engine().showOptions(false);
    }

    /// One update of the icons with the mouse there and the left button as given; the clock moves a step.
    void update(glm::vec2 mouse, bool left)
    {
        host.input().leftButton = left;
        host.input().takeButtonSnapshot();
        icons.setMousePosition(mouse);
        host.clock().advance(EngineTestHost::Step);
        icons.update(EngineTestHost::Step);
    }

    /// Opens the column, presses inside it and releases there.
    void releaseAt(glm::vec2 mouse)
    {
        // The hover opens the column and the press lands inside it. Only the third call's position
        // decides what the release hits.
        update({1250, 30}, false);
        update({1250, 30}, true);
        update(mouse, false);
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& a;
    bk::Actor& b;
    bk::ActorIcons& icons;
};

TEST_F(ActorIconsTest, HoverOpensTheColumnOverAQuarterSecondAndStopsTheFlashing)
{
    EXPECT_TRUE(icons.isFlashing());
    update({1225, 30}, false);
    EXPECT_FALSE(icons.isMouseOver()) << "left of the column";
    update({1250, 30}, false);
    EXPECT_TRUE(icons.isMouseOver());
    EXPECT_FALSE(icons.isFlashing());
    EXPECT_FLOAT_EQ(icons.getFlashAlpha(), 0.5f);
    EXPECT_NEAR(icons.getPosition(), 0.0f, 1e-6f);
    host.clock().advance(bkf::TimeSpan::seconds(0.1f));
    update({1250, 170}, false);
    // The column opens at four times the elapsed time, reaching 1 after a quarter second. The
    // extra 0.1 s plus this update's 0.017 s step give 0.117 * 4 = 0.468.
    EXPECT_NEAR(icons.getPosition(), (0.1f + 0.017f) * 4.0f, 1e-4f);
    EXPECT_TRUE(icons.isMouseOver()) << "the gear's band keeps it open";
    EXPECT_FLOAT_EQ(icons.getOffsetY(1), 91.0f * icons.getPosition());
    host.clock().advance(bkf::TimeSpan::seconds(1.0f));
    update({1250, 100}, false);
    EXPECT_FLOAT_EQ(icons.getPosition(), 1.0f);
    update({1250, 178}, false);
    // y 170 is still inside the column of two icons and the gear, but y 178 is not. A third icon
    // extends the column to 238, 60 further down.
    EXPECT_FALSE(icons.isMouseOver()) << "below the gear";
    EXPECT_FLOAT_EQ(icons.getOffsetY(1), 91.0f) << "closing is immediate";
}

TEST_F(ActorIconsTest, ReleasesSelectOnBandsThenTheGear)
{
    struct Case
    {
        float y;
        bk::Actor* expectedCurrent;
        bk::EngineState expectedState;
    };
    // With the column open, y 100 is B's band, y 160 the gear's, y 60 lies between the bands, and
    // y 30 is A's own icon.
    const Case cases[] = {
        {100, &b, bk::EngineState::Game},
        {160, &a, bk::EngineState::Options},
        {60, &a, bk::EngineState::Game}, // between the bands
        {30, &a, bk::EngineState::Game}, // the current actor's own icon
    };
    for (const Case& c : cases)
    {
        // Each row starts with A current and the game running, and moves the mouse away so the
        // column closes before releaseAt opens it again.
        host.engine().setCurrentActor(&a, false);
        host.engine().showOptions(false);
        update({0, 0}, false);
        releaseAt({1250, c.y});
        EXPECT_EQ(host.engine().getCurrentActor(), c.expectedCurrent) << c.y;
        EXPECT_EQ(host.engine().getState(), c.expectedState) << c.y;
    }
}

TEST_F(ActorIconsTest, AReleaseOutsideTheColumnSelectsNothing)
{
    releaseAt({1000, 100});
    EXPECT_EQ(host.engine().getCurrentActor(), &a);
}

TEST_F(ActorIconsTest, TheModeStopsActorClicksButNotTheGear)
{
    // Both Off and On combined with TemporaryUnselectable keep A current after a release on B's
    // band, while a release on the gear still opens the options.
    for (const auto mode : {bk::ActorSlotSelectableMode::Off,
                            bk::ActorSlotSelectableMode::On | bk::ActorSlotSelectableMode::TemporaryUnselectable})
    {
        host.engine().setActorSlotSelectable(mode);
        host.engine().showOptions(false);
        update({0, 0}, false);
        releaseAt({1250, 100});
        EXPECT_EQ(host.engine().getCurrentActor(), &a);
        update({0, 0}, false);
        releaseAt({1250, 160});
        EXPECT_EQ(host.engine().getState(), bk::EngineState::Options);
    }
}

TEST_F(ActorIconsTest, AnActorOutOfRoomsGetsNoBandButWidensTheColumn)
{
    bk::Actor& c = host.addActor("C");
    host.engine().addSelectableActor(3, &c); // in no room
    EXPECT_EQ(icons.getIconsNum(), 3);
    // y 220 lies past where two icons end (178) but inside the 238 of three, so the column stays
    // open. C has no band there to select.
    releaseAt({1250, 220});
    EXPECT_TRUE(icons.isMouseOver()) << "three icons and the gear reach y 238";
    EXPECT_EQ(host.engine().getState(), bk::EngineState::Game) << "no band there";
    update({0, 0}, false);
    releaseAt({1250, 160});
    EXPECT_EQ(host.engine().getState(), bk::EngineState::Options) << "the gear follows B directly";
}

TEST_F(ActorIconsTest, FlashingPulsesForFortySeconds)
{
    icons.flash(true);
    update({0, 0}, false);
    const float seconds = 0.017f;
    // After one 0.017 s step, sin(0.017 * 4 * pi) is about 0.212, so the alpha is (0.212 * 96 +
    // 160) / 255, about 0.707.
    EXPECT_NEAR(icons.getFlashAlpha(), (std::sin(seconds * 4.0f * 3.14159265f) * 96.0f + 160.0f) / 255.0f, 1e-4f);
    // 2400 updates of 0.017 s make 40.8 s, just past forty. The host clock is not advanced in this
    // loop, so the flash runs on the time passed to update.
    for (int i = 0; i < 2400; ++i)
        icons.update(EngineTestHost::Step);
    EXPECT_FALSE(icons.isFlashing());
    EXPECT_FLOAT_EQ(icons.getFlashAlpha(), 0.5f);
}

TEST_F(ActorIconsTest, KnowsTheCurrentActorsSlot)
{
    EXPECT_EQ(icons.getCurrentActorIndex(), 0);
    host.engine().setCurrentActor(&b, false);
    EXPECT_EQ(icons.getCurrentActorIndex(), 1);
    host.engine().setCurrentActor(nullptr, false);
    EXPECT_EQ(icons.getCurrentActorIndex(), -1);
}

} // namespace
} // namespace brelk::testing
