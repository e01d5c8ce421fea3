// The object pack on the engine test host: creating and finding objects, their positions, hotspots and
// relations, the inventory, states and look, and the motors over whole updates.

#include <EngineTestHost.h>
#include <EntityScene.h>
#include <NativeCases.h>

#include <core/Engine.h>
#include <core/Interpolations.h>
#include <scripting/ScriptEngine.h>
#include <services/Util.h>
#include <world/Actor.h>
#include <world/AnimControl.h>
#include <world/Animation.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/RoomLayer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {
namespace {

// Allowed difference when positions computed through float curves are compared.
constexpr float Tolerance = 0.01f;

/// The entity scene, its objects placed for these tests: door (100, 50) with the hotspot (-10, 0)-(15, 40)
/// and no use position; lamp (200, 60), use position (20, 20); spot (10.7, 20.2), no use position; Joe
/// (current) at (30.7, 40.2).
class ObjectPackTest : public ::testing::Test
{
protected:
    // Use positions are set or cleared here, so each test starts from the layout described above,
    // whatever the scene set before.
    ObjectPackTest()
    {
        door.setPosition({100.0f, 50.0f});
        door.setUsePosition(std::nullopt);
        door.setHotspot({{-10, 0}, {15, 40}});
        lamp.setPosition({200.0f, 60.0f});
        lamp.setUsePosition(glm::vec2(20.0f, 20.0f));
        spot.setPosition({10.7f, 20.2f});
        spot.setUsePosition(std::nullopt);
        joe.setPosition({30.7f, 40.2f});
    }

    // Adds the object to the kitchen, the room the tests' creating natives treat as current.
    bk::Object& addObject(const std::string& name) { return host.addObject(kitchen, name); }

    // The references below bind to the scene's members, so the scene must be declared first,
    // because members are initialised in declaration order.
    EntityScene scene;
    EngineTestHost& host = scene.host;
    bk::Engine& engine = scene.engine;
    bk::Room& kitchen = scene.kitchen;
    bk::Object& door = scene.door;
    bk::Object& lamp = scene.lamp;
    bk::Object& spot = scene.spot;
    bk::Actor& joe = scene.joe;
    bk::Actor& ann = scene.ann;
    NativeCases& cases = scene.cases;
};

TEST_F(ObjectPackTest, PositionsAndUsePositionsAreReadInWholePixels)
{
    // objectCenter adds the use position to the position and drops the fraction. Lamp (200, 60) +
    // (20, 20) gives (220, 80), and spot (10.7, 20.2) + (0, 0) gives (10, 20).
    spot.setUsePosition(glm::vec2(0.0f, 0.0f));
    // objectPosY adds half the hotspot's height: door 50 + 40 / 2 = 70. The lamp's 95 is 60 + 20
    // for the use position + 15, half its 30-pixel-high hotspot.
    cases.run({
        {"objectPosX(door)", "102"}, // 100 - 10 + 25 / 2
        {"objectPosY(door)", "70"},
        {"objectPosX(lamp)", "230"}, // with the use position
        {"objectPosY(lamp)", "95"},
        {"objectPosX(Joe)", "error: failed to get object"},
        {"objectPosY()", "error: failed to get object"},
        {"objectUsePosX(lamp)", "20"},
        {"objectUsePosX(door)", "0"},
        {"objectUsePosY(lamp)", "700"}, // the room's height less the use position
        {"objectUsePosY(door)", "720"},
        {"objectUsePosY(1)", "error: failed to get object"},
        {"objectValidUsePos(door)", "true"},
        {"objectValidUsePos(lamp)", "true"},
        {"objectValidUsePos(spot)", "false"},
        {"objectCenter(lamp)", "{x=220, y=80}"},
        {"objectCenter(spot)", "{x=10, y=20}"},
        {"objectCenter(Joe)", "{x=30, y=40}"},
        {"objectCenter(Kitchen)", "error: failed to get object or actor"},
    });
}

TEST_F(ObjectPackTest, ObjectsAreToldFromOtherValuesAndKnowTheirRoomAndOwner)
{
    // Actors, tables whose _id names no object, and null are not objects, and both spellings
    // isObject and is_object are registered. Picking the door up afterwards makes objectOwner
    // return the actor.
    cases.run({
        {"isObject(door)", "true"},
        {"is_object(lamp)", "true"},
        {"isObject(Joe)", "false"},
        {"isObject({_id = 99999})", "false"},
        {"isObject(null)", "false"},
        {"isObject()", "false"},
        {"objectRoom(door) == Kitchen", "true"},
        {"objectRoom(Joe)", "error: failed to get object"},
        {"objectOwner(door)", "null"},
        {"objectOwner(\"door\")", "error: failed to get object"},
    });
    joe.pickupObject(&door);
    cases.run({{"objectOwner(door) == Joe", "true"}});
}

TEST_F(ObjectPackTest, TouchabilityIsAnIntegerAndVerbsAreFoundThroughDelegates)
{
    // The lamp's verb lives only in a delegate, so objectValidVerb must follow delegates and not
    // just the object's own slots.
    ASSERT_TRUE(host.run(R"(
        door.verbOpen <- function() {}
        door.verbPull <- null
        lamp.setdelegate({ verbLookAt = function() {} })
    )"));
    // Touchability reads back as an integer, and true sets it like 1. Verb numbers 0 and 11 lie
    // outside the verbs and give 0 rather than an error.
    cases.run({
        {"objectTouchable(door)", "1"},
        {"objectTouchable(door, 0); return objectTouchable(door)", "0"},
        {"objectTouchable(door, true); return objectTouchable(door)", "1"},
        {"objectTouchable(Joe)", "1"},
        {"objectTouchable(door, \"no\")", "error: failed to get isTouchable"},
        {"objectTouchable(5)", "error: failed to get object or actor"},
        {"objectValidVerb(door, VERB_OPEN)", "1"},
        {"objectValidVerb(door, VERB_PULL)", "1"}, // the slot exists, whatever it holds
        {"objectValidVerb(door, VERB_CLOSE)", "0"},
        {"objectValidVerb(lamp, VERB_LOOKAT)", "1"},
        {"objectValidVerb(lamp, VERB_USE)", "0"},
        {"objectValidVerb(door, 0)", "0"},
        {"objectValidVerb(door, 11)", "0"},
        {"objectValidVerb(door, \"open\")", "error: failed to get verb"},
        {"objectValidVerb(1, VERB_OPEN)", "error: failed to get object or actor"},
    });
    // The last touchable case set the door back to 1, so it ends touchable.
    EXPECT_TRUE(door.isTouchable());
}

TEST_F(ObjectPackTest, HotspotsAreReadInRoomCoordinatesAndSetOnObjectsAndActors)
{
    joe.setHotspot({{-5, 0}, {5, 40}});
    // Reading adds the position and drops the fraction. Door (100, 50) + (-10, 0)-(15, 40) gives
    // (90, 50)-(115, 90). Joe 30.7 - 5 = 25.7 gives 25 and 30.7 + 5 = 35.7 gives 35.
    cases.run({
        {"objectHotspot(door)", "{x1=90, x2=115, y1=50, y2=90}"},
        {"objectHotspot(Joe)", "{x1=25, x2=35, y1=40, y2=80}"},
        {"objectHotspot(Kitchen)", "error: failed to get object or actor"},
        {"objectHotspot(door, \"a\", 2, 3, 4)", "error: failed to get left"},
        {"objectHotspot(door, 1, \"b\", 3, 4)", "error: failed to get top"},
        {"objectHotspot(door, 1, 2, \"c\", 4)", "error: failed to get right"},
        {"objectHotspot(door, 1, 2, 3, \"d\")", "error: failed to get bottom"},
        {"objectHotspot(lamp, -1, -2, 3, 4)", "null"},
        {"objectHotspot(Joe, 1, 2, 3.9, 4)", "null"},
    });
    EXPECT_EQ(door.getHotspot(), (bkf::Rect<int>({-10, 0}, {15, 40}))) << "failed setters change nothing";
    // Setting stores the four values as local coordinates, with no position added. Joe's 3.9 is
    // cut to 3.
    EXPECT_EQ(lamp.getHotspot(), (bkf::Rect<int>({-1, -2}, {3, 4})));
    EXPECT_EQ(joe.getHotspot(), (bkf::Rect<int>({1, 2}, {3, 4})));
}

TEST_F(ObjectPackTest, HotspotsAtTheEndsOfTheIntRangeSaturate)
{
    // On reading, x1 moves up by the door's x of 100 without trouble, while x2 would pass the int
    // maximum and stays clamped there. Scaling the lamp by ±1e30 stretches its hotspot toward the
    // int limits instead of wrapping, so points near either end still hit it.
    cases.run({
        {"objectHotspot(door, -2147483648, 0, 2147483647, 40); return objectPosX(door)", "99"},
        {"objectHotspot(door)", "{x1=-2147483548, x2=2147483647, y1=50, y2=90}"},
        {"objectHidden(door, 1); objectScale(lamp, 1e30); return findObjectAt(2147483000, 2147483000) == lamp", "true"},
        {"objectScale(lamp, -1e30); return findObjectAt(-2147483000, -2147483000) == lamp", "true"},
    });
}

TEST_F(ObjectPackTest, UsePositionsSortingLayersAndScreenSpaceAreSet)
{
    // Failed argument reads stop before anything changes. objectParallaxLayer moves the door out
    // of layer 0 into layer 3 and creates that layer.
    cases.run({
        {"objectUsePos(door, 5, -6, DIR_BACK)", "null"},
        {"objectUsePos(lamp, \"x\", 1, 1)", "error: failed to get x"},
        {"objectUsePos(lamp, 1, \"y\", 1)", "error: failed to get y"},
        {"objectUsePos(lamp, 1, 1, \"d\")", "error: failed to get direction"},
        {"objectUsePos(Joe, 1, 1, 1)", "error: failed to get object"},
        {"objectSort(door, 7)", "null"},
        {"objectSort(door, \"z\")", "error: failed to get zOrder"},
        {"objectParallaxLayer(door, 3)", "null"},
        {"objectParallaxLayer(door, \"z\")", "error: failed to get layer number"},
        {"objectParallaxLayer(1, 3)", "error: failed to get object"},
        {"objectScreenSpace(spot)", "null"},
        {"objectScreenSpace(lamp, 1); objectScreenSpace(lamp, 0)", "null"},
        {"objectScreenSpace(Joe)", "error: failed to get object"},
    });
    EXPECT_EQ(door.getUsePosition(), glm::vec2(5.0f, -6.0f));
    EXPECT_EQ(door.getUseDirection(), bk::UseDirection::BACK);
    EXPECT_EQ(lamp.getUsePosition(), glm::vec2(20.0f, 20.0f)) << "failed setters change nothing";
    EXPECT_EQ(door.getZOrder(), 7);
    ASSERT_NE(kitchen.getLayer(3), nullptr);
    const auto& entities = kitchen.getLayer(3)->getEntities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(&entities[0].get(), &door);
    for (const auto& entity : kitchen.getLayer(0)->getEntities())
        EXPECT_NE(&entity.get(), &door) << "the door left layer 0";
    // objectScreenSpace with no second argument gives Screen, and with 0 gives Room.
    EXPECT_EQ(spot.getScreenSpace(), bk::ScreenSpace::Screen);
    EXPECT_EQ(lamp.getScreenSpace(), bk::ScreenSpace::Room);

    // a value that is no number keeps the default
    cases.run({{"objectScreenSpace(lamp, \"no\")", "null"}});
    EXPECT_EQ(lamp.getScreenSpace(), bk::ScreenSpace::Screen);
}

TEST_F(ObjectPackTest, ParentsAndDependenciesJoinObjects)
{
    // Both natives check the child before the parent. objectDependentOn links the spot to the
    // door's state 1 without making the door its parent.
    cases.run({
        {"objectParent(lamp, door)", "null"},
        {"objectParent(Joe, door)", "error: failed to get child object"},
        {"objectParent(spot, Joe)", "error: failed to get parent object"},
        {"objectDependentOn(spot, door, 1)", "null"},
        {"objectDependentOn(1, door, 1)", "error: failed to get childObject"},
        {"objectDependentOn(spot, 1, 1)", "error: failed to get parentObject"},
        {"objectDependentOn(spot, door, \"s\")", "error: failed to get state"},
    });
    EXPECT_EQ(lamp.getParent(), &door);
    EXPECT_EQ(spot.getDependentObject(), &door);
    EXPECT_EQ(spot.getParent(), nullptr);

    // Dependent visibility is applied on update, so a step is needed before each check. The spot
    // is hidden while the door is in state 0 and shown in state 1.
    host.step();
    EXPECT_FALSE(spot.isVisible()) << "the door is in state 0";
    door.setStateAnimIndex(1);
    host.step();
    EXPECT_TRUE(spot.isVisible());
}

TEST_F(ObjectPackTest, FindObjectAtGivesTheVisibleObjectOfLowestZOrderAndSortsTheRoom)
{
    // door: hotspot (90, 50)-(115, 90); lamp: (200, 60)-(220, 90); a wide panel over both
    bk::Object& panel = addObject("panel");
    panel.setHotspot({{0, 0}, {300, 100}});
    door.setZOrder(5);
    lamp.setZOrder(5);
    panel.setZOrder(3);
    spot.setZOrder(9);
    spot.setHotspot({{0, 0}, {300, 100}});
    // The expected order is the room's current order, stably sorted by z-order. It is built before
    // findObjectAt runs because that call reorders the room's objects.
    std::vector<std::pair<int, std::string>> byZOrder;
    for (const auto& object : kitchen.getObjects())
        byZOrder.emplace_back(object->getZOrder(), object->getKey());
    std::stable_sort(byZOrder.begin(), byZOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> expected;
    for (const auto& [z, key] : byZOrder)
        expected.push_back(key);
    cases.run({
        {"findObjectAt(95, 60) == panel", "true"},
        {"objectHidden(panel, 1); return findObjectAt(95, 60) == door", "true"},
        {"findObjectAt(90, 50) == door", "true"},   // the minimum corner is inside
        {"findObjectAt(115, 60) == spot", "true"},  // the maximum corner is not
        {"findObjectAt(219, 89) == lamp", "true"},
        {"findObjectAt(400, 400)", "null"},
        {"findObjectAt(\"x\", 1)", "error: failed to get x"},
        {"findObjectAt(1, \"y\")", "error: failed to get y"},
    });
    std::vector<std::string> order;
    for (const auto& object : kitchen.getObjects())
        order.push_back(object->getKey());
    EXPECT_EQ(order, expected) << "ascending z-order; equal z-orders keep the room's order";
}

TEST_F(ObjectPackTest, TheCurrentRoomMakesAndDeletesObjects)
{
    // Each kind of bad argument fails before an object is made. An array with a non-string frame
    // is rejected as a bad type, while a non-string sheet name fails when the sheet is read.
    cases.run({
        {"local o = createObject(); return [isObject(o), objectRoom(o) == Kitchen]", "[true, true]"},
        {"createObject(5)", "error: createObject called with invalid type"},
        {"createObject({})", "error: createObject called with invalid type"},
        {"createObject([\"a\", 1])", "error: createObject called with invalid type"},
        {"createObject(\"Sheet\", 5)", "error: createObject called with invalid number of arguments"},
        {"createObject(\"Sheet\", [\"a\", null])", "error: createObject called with invalid type"},
        {"createObject(1, [\"a\"])", "error: failed to get sheet"},
    });
    // The scene starts with the door, lamp and spot, so one successful create gives 4.
    ASSERT_EQ(kitchen.getObjects().size(), 4u) << "one object made, none by the failed calls";
    bk::Object& made = *kitchen.getObjects().back();
    EXPECT_TRUE(made.isTemporary());
    EXPECT_EQ(made.getZOrder(), 1);

    // Deleting an actor or a number returns null without an error; only the door is queued for
    // deletion.
    cases.run({
        {"deleteObject(door)", "null"},
        {"deleteObject(Joe)", "null"},
        {"deleteObject(5)", "null"},
    });
    EXPECT_EQ(kitchen.getObjects().size(), 4u) << "deleted at the room's next update";
    host.step();
    EXPECT_EQ(kitchen.getObjects().size(), 3u);
    cases.run({{"isObject(door)", "false"}});
}

TEST_F(ObjectPackTest, CreatedObjectsShowFramesOfTheRoomsSheetOrOfAnother)
{
    struct Row
    {
        std::string call;
        std::vector<std::string> frames;
    };
    const Row rows[] = {
        {"createObject([\"lamp_off\", \"lamp_on\"])", {"lamp_off", "lamp_on"}},
        {"createObject(\"lamp_broken\")", {"lamp_broken"}},
        {"createObject(\"KitchenSheet\", \"lamp_on\")", {"lamp_on"}},
        {"createObject(\"KitchenSheet\", [\"lamp_off\", \"lamp_broken\", \"lamp_off\"])",
         {"lamp_off", "lamp_broken", "lamp_off"}},
        {"createObject(\"KitchenSheet\", [])", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.call);
        // Wrapping the call in objectState checks both that the result is an object and that it
        // starts in state 0. The new object is always the room's last.
        ASSERT_EQ(NativeCases::evaluate("objectState(" + row.call + ")"), "0");
        const bk::Object& made = *kitchen.getObjects().back();
        ASSERT_NE(made.getAnimation(), nullptr);
        EXPECT_EQ(made.getAnimation()->name, "state0");
        EXPECT_EQ(made.getAnimation()->texture, "KitchenSheet.png");
        std::vector<std::string> frames;
        for (const auto& frame : made.getAnimation()->frames)
            frames.push_back(frame.name);
        EXPECT_EQ(frames, row.frames);
        EXPECT_TRUE(made.isTemporary());
    }
    const std::size_t before = kitchen.getObjects().size();
    // The error comes from reading the missing sheet, and the row count checked next shows no
    // object was added before it failed.
    cases.run({{"createObject(\"NoSheet\", [\"lamp_on\"])", "error: File 'NoSheet.json' not found in qzpack files."}});
    EXPECT_EQ(kitchen.getObjects().size(), before) << "a sheet that cannot be read makes no object";
}

TEST_F(ObjectPackTest, AnObjectQueuedForDeletionAsItsRoomIsLeftTakesNoNewObjectWithIt)
{
    bk::Room& garden = scene.garden;
    // The object is made and queued for deletion in the same script, so the queue still holds it
    // when the room changes.
    cases.run({{"deleteObject(createObject())", "null"}});
    engine.setRoom(&garden); // leaving the kitchen deletes its temporary objects, the queued one among them
    engine.setRoom(&kitchen);
    cases.run({{"for (local i = 0; i < 20; ++i) createObject()", "null"}});
    host.step();
    // 3 scene objects + 20 new ones gives 23. The queued deletion, already carried out when the
    // kitchen was left, must remove none of the new objects at this step.
    EXPECT_EQ(kitchen.getObjects().size(), 23u) << "the new objects may reuse the deleted one's memory";
}

TEST_F(ObjectPackTest, AnObjectOfAnotherRoomIsLayeredAndDeletedByItsOwnRoom)
{
    bk::Room& garden = scene.garden;
    host.addObject(garden, "gnome");
    // The gnome belongs to the garden, so layering and deletion go to the garden even though the
    // kitchen is current.
    cases.run({
        {"objectParallaxLayer(gnome, 3)", "null"},
        {"deleteObject(gnome)", "null"},
    });
    ASSERT_NE(garden.getLayer(3), nullptr);
    EXPECT_EQ(garden.getLayer(3)->getEntities().size(), 1u);
    EXPECT_TRUE(kitchen.getLayer(3)->getEntities().empty()) << "the kitchen holds no other room's object";
    host.step();
    // The deletion waits for the garden's own update, which happens only once the garden is the
    // current room.
    cases.run({{"isObject(gnome)", "true"}}); // the garden is not updated while the kitchen is current
    engine.setRoom(&garden);
    host.step();
    cases.run({{"isObject(gnome)", "false"}});
    EXPECT_TRUE(garden.getLayer(3)->getEntities().empty());
}

TEST(ObjectPackNoRoomTest, WithoutACurrentRoomObjectsAreNeitherMadeFoundDeletedNorLayered)
{
    EngineTestHost host;
    host.engine().showOptions(false);
    bk::Room& hall = host.addRoom("Hall");
    bk::Object& door = host.addObject(hall, "door");
    door.setHotspot({{0, 0}, {100, 100}});
    ASSERT_EQ(host.engine().getRoom(), nullptr);
    NativeCases cases{[&host] { return host.logText(); }};
    // Without a current room, creation and finding return null, yet createTextObject still reads
    // its font name first and fails on a number. A layer change still checks its layer number.
    cases.run({
        {"createObject()", "null"},
        {"createObject(\"frame\")", "null"},
        {"createObject(\"Sheet\", [\"a\"])", "null"},
        {"createTextObject(\"Font\", \"text\")", "null"},
        {"createTextObject(5, \"text\")", "error: failed to get fontName"},
        {"findObjectAt(5, 5)", "null"},
        {"deleteObject(door)", "null"},
        {"objectParallaxLayer(door, 7)", "null"},
        {"objectParallaxLayer(door, \"z\")", "error: failed to get layer number"},
    });
    // The hall is updated by hand because no current room exists for host.step to update.
    hall.update(EngineTestHost::Step);
    // Still only the door, so no create added an object and the queued delete removed nothing.
    EXPECT_EQ(hall.getObjects().size(), 1u) << "nothing made, nothing deleted";
    EXPECT_EQ(hall.getLayer(7), nullptr);
}

TEST_F(ObjectPackTest, StatesPlayTheirAnimations)
{
    // State 1 of the lamp plays the animation whose single frame is lamp_on.
    cases.run({{"objectState(lamp, 1); return objectState(lamp)", "1"}});
    ASSERT_NE(lamp.getAnimation(), nullptr);
    ASSERT_EQ(lamp.getAnimation()->frames.size(), 1u);
    EXPECT_EQ(lamp.getAnimation()->frames[0].name, "lamp_on");

    // a sign with state animations of its own and two animations named "blink"
    bk::Object& sign = addObject("sign");
    for (const char* name : {"state0", "state1", "state2", "state3", "blink", "blink"})
    {
        bk::Animation animation;
        animation.name = name;
        sign.getAnims().push_back(animation);
    }
    // A numeric state plays the animation named state followed by that number. playObjectState
    // leaves it unlooped, and objectState reports the number.
    cases.run({
        {"objectState(sign)", "0"},
        {"objectState(sign, 2); return objectState(sign)", "2"},
        {"playObjectState(sign, 3); return objectState(sign)", "3"},
        {"objectState(sign, \"x\")", "error: failed to get state"},
        {"objectState(Joe)", "error: failed to get object"},
    });
    ASSERT_NE(sign.getAnimation(), nullptr);
    EXPECT_EQ(sign.getAnimation()->name, "state3");
    EXPECT_FALSE(sign.getAnimControl().getLoop());

    cases.run({
        {"loopObjectState(sign, 1); return objectState(sign)", "1"},
        {"loopObjectState(sign, [])", "error: failed to get state"},
        {"loopObjectState(null, 1)", "error: failed to get object"},
    });
    EXPECT_EQ(sign.getAnimation()->name, "state1");
    EXPECT_TRUE(sign.getAnimControl().getLoop());

    // A string state picks an animation by name and keeps the last state number. A float or null
    // state is refused, yet a null or missing object returns null quietly.
    cases.run({
        {"playObjectState(sign, \"blink\"); return objectState(sign)", "1"}, // the state number stays
        {"playObjectState(sign, 1.0)", "error: failed to get state"},
        {"playObjectState(sign, null)", "error: failed to get state"},
        {"playObjectState(Joe, 1)", "error: failed to get object"},
        {"playObjectState(null, 1)", "null"},
        {"playObjectState()", "null"},
    });
    EXPECT_EQ(sign.getAnimation(), &sign.getAnims()[4]) << "the first animation of that name";
    EXPECT_FALSE(sign.getAnimControl().getLoop());

    cases.run({
        {"objectFPS(sign, 24)", "null"},
        {"objectFPS(sign, \"f\")", "error: failed to get fps"},
        {"objectFPS(Kitchen, 24)", "error: failed to get object or actor"},
    });
    // objectFPS changed the current animation, the first "blink" at index 4.
    EXPECT_EQ(sign.getAnims()[4].fps, 24);
}

TEST_F(ObjectPackTest, VisibilityColourAlphaLightAndIconsChangeTheLook)
{
    lamp.setColor(bkf::Color(0.0f, 0.0f, 1.0f, 0.5f));
    // Hiding an actor returns null but leaves it visible, and a bad object with a bad flag also
    // returns null. objectColor replaces the colour bits and sets alpha back to full.
    cases.run({
        {"objectHidden(lamp, 1)", "null"},
        {"objectHidden(lamp, \"h\")", "error: failed to get hidden"},
        {"objectHidden(Joe, 1)", "null"},
        {"objectHidden(5, \"h\")", "null"},
        {"objectColor(lamp, 0xFF8000)", "null"},
        {"objectColor(lamp, \"red\")", "error: failed to get color"},
        {"objectColor(Joe, 0)", "error: failed to get object"},
    });
    EXPECT_FALSE(lamp.isVisible());
    EXPECT_TRUE(joe.isVisible());
    EXPECT_EQ(bk::toInteger(lamp.getColor()), static_cast<int>(0xFFFF8000)) << "opaque again";

    // Alpha 2.0 clamps to 1, so the colour is unchanged. Alpha -1 clamps to 0, which clears only
    // the top byte.
    cases.run({
        {"objectAlpha(lamp, 2.0)", "null"},
        {"objectAlpha(lamp, \"a\")", "error: failed to get alpha"},
        {"objectAlpha(Joe, 0.5)", "error: failed to get object"},
        {"objectAlpha(null, 0.5)", "null"},
    });
    EXPECT_EQ(bk::toInteger(lamp.getColor()), static_cast<int>(0xFFFF8000));
    cases.run({{"objectAlpha(lamp, -1)", "null"}});
    EXPECT_EQ(bk::toInteger(lamp.getColor()), 0x00FF8000) << "red, green and blue kept";

    // objectLit lights both objects and actors, while objectShader only logs that it is not
    // implemented.
    cases.run({
        {"objectLit(lamp, 1)", "null"},
        {"objectLit(Joe, 1)", "null"},
        {"objectLit(lamp, \"l\")", "error: failed to get isLit parameter"},
        {"objectLit(Kitchen, 1)", "error: failed to get actor or object"},
        {"objectShader(lamp, 1)", "null", "[error] TODO: objectShader: not implemented\n"},
    });
    EXPECT_TRUE(lamp.isLit());
    EXPECT_TRUE(joe.isLit());

    // An array icon starts with its fps and then lists frames, and the first frame becomes the
    // icon. A non-number first element or an empty array fails at the fps, and a non-string frame
    // fails at the icon.
    cases.run({
        {"objectIcon(lamp, \"lamp_icon\")", "null"},
        {"objectIcon(door, [8, \"door_a\", \"door_b\"])", "null"},
        {"objectIcon(spot, 5)", "null", "[error] TODO: objectIcon with type 83886082 not implemented\n"},
        {"objectIcon(spot, [\"x\", \"a\"])", "error: failed to get fps"},
        {"objectIcon(spot, [])", "error: failed to get fps"},
        {"objectIcon(spot, [8, \"a\", 5])", "error: failed to get icon"},
        {"objectIcon(Joe, \"x\")", "error: failed to get object"},
    });
    EXPECT_EQ(lamp.getIcon(), "lamp_icon");
    EXPECT_EQ(door.getIcon(), "door_a");
    EXPECT_EQ(spot.getIcon(), "") << "failed calls leave no icon";
}

TEST_F(ObjectPackTest, PlacementAndTransformAreSetAtOnce)
{
    // Arguments are read in order, so objectScale fails on the actor first, while scale reads its
    // value before its object. objectAt with a spot needs an object as the spot, not an actor.
    cases.run({
        {"objectAt(lamp, spot)", "null"},
        {"objectAt(door, 5, -6)", "null"},
        {"objectAt(door, Joe)", "error: failed to get spot"},
        {"objectAt(door, \"x\", 1)", "error: failed to get x"},
        {"objectAt(door, 1, \"y\")", "error: failed to get y"},
        {"objectAt(Joe, 1, 1)", "error: failed to get object"},
        {"objectOffset(door, 3, 4)", "null"},
        {"objectOffset(Joe, -3, -4)", "null"},
        {"objectOffset(Kitchen, 3, 4)", "error: failed to get object or actor"},
        {"objectOffset(door, [], 4)", "error: failed to get x"},
        {"objectRenderOffset(door, 7, 8)", "null"},
        {"objectRenderOffset(door, 7, \"y\")", "error: failed to get y"},
        {"objectRenderOffset(Joe, 7, 8)", "error: failed to get object"},
        {"objectRotate(door, 45.9)", "null"},
        {"objectRotate(door, \"r\")", "error: failed to get angle"},
        {"objectScale(lamp, 1.5)", "null"},
        {"objectScale(Joe, \"s\")", "error: failed to get object"},
        {"scale(Joe, \"s\")", "error: failed to get scale"},
        {"scale(Joe, 2)", "error: failed to get object"},
        {"scale(spot, 0.5)", "null"},
        {"objectBumperCycle(door, 0)", "null"},
        {"objectBumperCycle(door, \"b\")", "error: failed to get enabled"},
        {"objectBumperCycle(5, 0)", "error: failed to get object"},
    });
    EXPECT_EQ(lamp.getPosition(), glm::vec2(10.0f, 20.0f)) << "the spot's position truncated";
    EXPECT_EQ(door.getPosition(), glm::vec2(5.0f, -6.0f));
    EXPECT_EQ(door.getOffset(), glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(joe.getOffset(), glm::vec2(-3.0f, -4.0f));
    EXPECT_EQ(door.getRenderOffset(), glm::ivec2(7, 8));
    // objectRotate drops the angle's fraction: 45.9 becomes 45.
    EXPECT_FLOAT_EQ(door.getRotation(), 45.0f) << "whole degrees";
    EXPECT_FLOAT_EQ(lamp.getScale(), 1.5f);
    EXPECT_FLOAT_EQ(spot.getScale(), 0.5f);
    EXPECT_FALSE(door.objectBumperCycle());

    // The spot's position plus its use point is cut after adding: 10.7 + 5.6 = 16.3 gives 16, and
    // 20.2 - 0.7 = 19.5 gives 19.
    spot.setUsePosition(glm::vec2(5.6f, -0.7f));
    cases.run({{"objectAt(lamp, spot)", "null"}});
    EXPECT_EQ(lamp.getPosition(), glm::vec2(16.0f, 19.0f)) << "the spot's use point truncated";
}

TEST_F(ObjectPackTest, InventoryObjectsArePickedUpReplacedAndRemoved)
{
    // The global onPickup gets each pickup. The lamp's own onPickUp runs after it only for the
    // lamp, and the door keeps the flags the script gives it.
    ASSERT_TRUE(host.run(R"nut(
        ::onPickup <- function(object, actor) { _log("onPickup(" + object.name + ", " + actor._key + ")") }
        lamp.onPickUp <- function(actor) { _log("lamp.onPickUp(" + actor._key + ")") }
        door.flags <- GIVEABLE
    )nut"));
    // Without an actor argument, pickupObject gives the object to the current actor, Joe.
    cases.run({
        {"pickupObject(lamp)", "null"},
        {"pickupObject(door, Ann)", "null"},
        {"pickupObject(Joe)", "error: failed to get object to pickup"},
        {"[lamp.flags, door.flags]", "[0, 4096]"},
        {"objectOwner(lamp) == Joe && objectOwner(door) == Ann", "true"},
    });
    EXPECT_EQ(host.takeCalls(), (EngineTestHost::Calls{"onPickup(lamp, Joe)", "lamp.onPickUp(Joe)", "onPickup(door, Ann)"}));

    // The replacement takes the lamp's place in Joe's inventory and the lamp is left unowned.
    // Removing an object held by no one still returns null.
    cases.run({
        {"pickupReplacementObject(spot, lamp)", "null"},
        {"pickupReplacementObject(Joe, lamp)", "error: failed to get object 1"},
        {"pickupReplacementObject(spot, Joe)", "error: failed to get object 2"},
        {"[objectOwner(spot) == Joe, objectOwner(lamp)]", "[true, null]"},
        {"removeInventory(door)", "null"},
        {"removeInventory(lamp)", "null"}, // held by no one
        {"removeInventory(Kitchen)", "error: failed to get object or actor"},
    });
    EXPECT_EQ(joe.getObjects(), (std::vector<bk::Object*>{&spot}));
    EXPECT_TRUE(ann.getObjects().empty());

    // Given an actor, removeInventory empties that actor's whole inventory and clears each owner.
    cases.run({{"removeInventory(Joe)", "null"}});
    EXPECT_TRUE(joe.getObjects().empty());
    EXPECT_EQ(spot.getOwner(), nullptr);

    engine.setCurrentActor(nullptr, false);
    // With no current actor, a pickup without an actor logs an error and gives the object to no
    // one.
    cases.run({{"pickupObject(lamp)", "null", "[error] There is no actor to pickup object\n"}});
    EXPECT_EQ(lamp.getOwner(), nullptr);
}

TEST_F(ObjectPackTest, OnlyTheCurrentActorsVisibleRowsAreOnScreen)
{
    std::vector<bk::Object*> items;
    for (int i = 0; i < 12; ++i)
    {
        items.push_back(&addObject("item" + std::to_string(i)));
        joe.pickupObject(items.back());
    }
    // With an inventory offset of 1, the first four items are off screen and the next eight are on
    // it.
    joe.setInventoryOffset(1);
    std::string onScreen;
    for (int i = 0; i < 12; ++i)
        onScreen += NativeCases::evaluate("isInventoryOnScreen(item" + std::to_string(i) + ") ? 1 : 0");
    EXPECT_EQ(onScreen, "000011111111");

    ann.pickupObject(&lamp);
    // Only objects held by the current actor can be on screen; anything else, or no argument,
    // gives false.
    cases.run({
        {"isInventoryOnScreen(lamp)", "false"}, // Ann is not the current actor
        {"isInventoryOnScreen(door)", "false"},
        {"isInventoryOnScreen(Joe)", "false"},
        {"isInventoryOnScreen()", "false"},
    });
}

TEST_F(ObjectPackTest, PopAndJiggleMarkInventoryIcons)
{
    cases.run({
        {"popInventory(lamp)", "null"},
        {"popInventory(door, 3)", "null"},
        {"popInventory(spot, 3, 9)", "null"}, // the count is read only from exactly two arguments
        {"popInventory(door, \"n\")", "error: failed to get count"},
        {"popInventory(Joe)", "error: failed to get object"},
        {"jiggleInventory(lamp, 1)", "null"},
        {"jiggleInventory(lamp, \"j\")", "error: failed to get enabled"},
        {"jiggleInventory(Joe, 1)", "error: failed to get object"},
    });
    // The lamp and the spot got the default pop count of 1. Only the two-argument call set 3.
    EXPECT_EQ(lamp.getPop(), 1);
    EXPECT_EQ(door.getPop(), 3);
    EXPECT_EQ(spot.getPop(), 1);
    // Only the lamp's jiggle was enabled; the failed calls set nothing.
    EXPECT_TRUE(lamp.getJiggle());
    EXPECT_FALSE(door.getJiggle());
}

TEST_F(ObjectPackTest, TheDefaultObjectHoldsExactlyOneReference)
{
    ASSERT_TRUE(host.run("::first <- { name = \"first\" }; ::second <- { name = \"second\" }"));
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    // The handles are read without sq_addref, so sq_getrefcount counts only references taken
    // through the VM's reference table, such as the engine's hold on its default object.
    const auto rootSlot = [v](const char* name) {
        HSQOBJECT value;
        sq_pushroottable(v);
        sq_pushstring(v, name, -1);
        sq_get(v, -2);
        sq_getstackobj(v, -1, &value);
        sq_pop(v, 2);
        return value;
    };
    HSQOBJECT first = rootSlot("first");
    HSQOBJECT second = rootSlot("second");

    // Setting the same table twice and then another must leave the first with no reference, not
    // one left over from the repeat.
    cases.run({{"setDefaultObject(first); setDefaultObject(first); setDefaultObject(second)", "null"}});
    EXPECT_EQ(sq_getrefcount(v, &first), 0u) << "the previous default object is let go";
    EXPECT_EQ(sq_getrefcount(v, &second), 1u);
    HSQOBJECT& held = engine.getDefaultObject();
    EXPECT_EQ(sq_type(held), OT_TABLE);
    EXPECT_EQ(sq_getrefcount(v, &held), 1u);

    // With no argument the default object is released and set back to null.
    cases.run({{"setDefaultObject()", "null"}});
    EXPECT_EQ(sq_getrefcount(v, &second), 0u);
    EXPECT_EQ(sq_type(engine.getDefaultObject()), OT_NULL);
}

// A step lasts 17 ms by expectedX's formula, so 29 steps make 493 ms and the 30th ends the 500 ms
// move. After 15 steps along the linear curve, x is 200 + (17 × 14 / 500) × 100 = 247.6.
class ObjectMotorTest : public ObjectPackTest
{
protected:
    /// The lamp's x after `updates` updates of a move from 200 to 300 over 500 ms along the curve.
    static float expectedX(int updates, float (*curve)(float))
    {
        // each update applies the value the previous one computed
        return 200.0f + curve(static_cast<float>(17 * (updates - 1)) / 500.0f) * 100.0f;
    }
};

TEST_F(ObjectMotorTest, MovesRunTheirWholeTimeAlongTheirCurve)
{
    struct Case
    {
        const char* call;
        float (*curve)(float);
        bool looping;
    };
    // Each row holds the curve it expects. SLOW_EASE_IN expects easeIn, an unknown string falls
    // back to linear, and EASE_IN with LOOPING expects linear.
    const Case rows[] = {
        {"objectMoveTo(lamp, 300, 60, 0.5)", bk::Interpolations::linear, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, LINEAR)", bk::Interpolations::linear, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, EASE_IN)", bk::Interpolations::easeIn, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, EASE_OUT)", bk::Interpolations::easeOut, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, EASE_INOUT)", bk::Interpolations::easeInOut, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, SLOW_EASE_IN)", bk::Interpolations::easeIn, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, \"fast\")", bk::Interpolations::linear, false},
        {"objectMoveTo(lamp, 300, 60, 0.5, EASE_IN | LOOPING)", bk::Interpolations::linear, true},
    };
    for (const Case& row : rows)
    {
        SCOPED_TRACE(row.call);
        // The move starts from 200 in every row, so each row's expected x holds.
        lamp.setPosition({200.0f, 60.0f});
        ASSERT_EQ(NativeCases::evaluate(row.call), "null");
        host.step(15);
        EXPECT_NEAR(lamp.getPosition().x, expectedX(15, row.curve), Tolerance);
        host.step(14);
        EXPECT_TRUE(lamp.isMotorEnabled(bk::Entity::MotorKind::Position)) << "493 ms of 500";
        host.step();
        if (row.looping)
        {
            EXPECT_TRUE(lamp.isMotorEnabled(bk::Entity::MotorKind::Position)) << "a loop runs until stopped";
            host.step(30);
            EXPECT_LT(lamp.getPosition().x, 260.0f) << "and comes back";
            // Stopping the loop keeps its motor from running into the next row.
            ASSERT_EQ(NativeCases::evaluate("stopObjectMotors(lamp)"), "null");
        }
        else
        {
            EXPECT_FALSE(lamp.isMotorEnabled(bk::Entity::MotorKind::Position));
            EXPECT_EQ(lamp.getPosition(), glm::vec2(300.0f, 60.0f));
        }
    }
}

TEST_F(ObjectMotorTest, EveryMotorReachesItsTargetAfterItsTime)
{
    cases.run({
        {"objectOffsetTo(door, 10, -20, 0.1)", "null"},
        {"objectOffsetTo(Joe, 4, 8, 0.1, EASE_OUT)", "null"},
        {"objectAlphaTo(lamp, 2.0, 0.1)", "null"},
        {"objectAlphaTo(Joe, -1.0, 0.1, EASE_IN)", "null"},
        {"objectScaleTo(spot, 2.0, 0.1)", "null"},
        {"objectRotateTo(door, 45.9, 0.1, EASE_INOUT)", "null"},
        {"objectMoveTo(Joe, 50, 60, 0.1)", "null"},
    });
    // Setting the colour stops the alpha motor, and the 0.25 alpha stays.
    lamp.setColor(bkf::Color(1.0f, 1.0f, 1.0f, 0.25f)); // cancels the lamp's alpha motor
    // Five steps make 85 ms, still short of 100 ms. Two more make 119 ms, past every motor's end.
    host.step(5);
    EXPECT_TRUE(door.isMotorEnabled(bk::Entity::MotorKind::Offset)) << "85 ms of 100";
    EXPECT_FALSE(lamp.isMotorEnabled(bk::Entity::MotorKind::Alpha));
    host.step(2);
    EXPECT_EQ(door.getOffset(), glm::vec2(10.0f, -20.0f));
    EXPECT_EQ(joe.getOffset(), glm::vec2(4.0f, 8.0f));
    EXPECT_NEAR(lamp.getColor().a, 0.25f, 1.0f / 255.0f) << "stored in eight bits";
    // A target of -1 clamps to 0, as a target of 2.0 would clamp to 1.
    EXPECT_FLOAT_EQ(joe.getColor().a, 0.0f) << "alpha clamped to 0..1";
    EXPECT_FLOAT_EQ(spot.getScale(), 2.0f);
    EXPECT_NEAR(door.getRotation(), 45.9f, Tolerance) << "the rotation keeps its fraction";
    EXPECT_EQ(joe.getPosition(), glm::vec2(50.0f, 60.0f));
}

TEST_F(ObjectMotorTest, MotorArgumentsAreCheckedInOrder)
{
    // Each native reads object, values, then time in that order and stops at the first failure.
    // NaN times and times too large for the 64-bit millisecond count raise errors, while a null or
    // missing object returns null for the alpha, shake and jiggle natives.
    cases.run({
        {"objectMoveTo(Kitchen, 1, 2, 1.0)", "error: failed to get object"},
        {"objectMoveTo(lamp, \"x\", 2, 1.0)", "error: failed to get x"},
        {"objectMoveTo(lamp, 1, \"y\", 1.0)", "error: failed to get y"},
        {"objectMoveTo(lamp, 1, 2, \"t\")", "error: failed to get t"},
        {"objectMoveTo(lamp, 1, 2, sqrt(-1))", "error: value cannot be nan (not a number)"},
        {"objectMoveTo(lamp, 1, 2, 1e30)", "error: Specifed time is tool int64_t"},
        {"objectOffsetTo(Kitchen, 1, 2, 1.0)", "error: failed to get entity"},
        {"objectOffsetTo(lamp, 1, 2, [])", "error: failed to get t"},
        {"objectOffsetTo(lamp, 1, 2, -sqrt(-1))", "error: value cannot be nan (not a number)"},
        {"objectAlphaTo(Kitchen, 1, 1.0)", "error: failed to get object/actor"},
        {"objectAlphaTo(lamp, \"a\", 1.0)", "error: failed to get alpha"},
        {"objectAlphaTo(lamp, 1, \"t\")", "error: failed to get time"},
        {"objectAlphaTo(lamp, 1, -1e300)", "error: Specifed time is tool int64_t"},
        {"objectAlphaTo(null, 1, 1.0)", "null"},
        {"objectScaleTo(Joe, 1, 1.0)", "error: failed to get object"},
        {"objectScaleTo(lamp, \"s\", 1.0)", "error: failed to get scale"},
        {"objectScaleTo(lamp, 1, \"t\")", "error: failed to get time"},
        {"objectRotateTo(Joe, 1, 1.0)", "error: failed to get object"},
        {"objectRotateTo(lamp, \"r\", 1.0)", "error: failed to get value"},
        {"objectRotateTo(lamp, 1, {})", "error: failed to get time"},
        {"objectRotateTo(lamp, 1, sqrt(-1))", "error: value cannot be nan (not a number)"},
        {"stopObjectMotors(Kitchen)", "error: failed to get object or actor"},
        {"shakeObject(Kitchen, 1)", "error: failed to get object/actor"},
        {"shakeObject(lamp, \"a\")", "error: failed to get amount"},
        {"shakeObject(null, 2.0)", "null"},
        {"jiggleObject(Kitchen, 1)", "error: failed to get object/actor"},
        {"jiggleObject(lamp, \"a\")", "error: failed to get amount"},
        {"jiggleObject()", "null"},
    });
    for (const auto kind : {bk::Entity::MotorKind::Position, bk::Entity::MotorKind::Offset,
                            bk::Entity::MotorKind::Alpha, bk::Entity::MotorKind::Scale,
                            bk::Entity::MotorKind::Rotation, bk::Entity::MotorKind::Shake,
                            bk::Entity::MotorKind::Jiggle})
        EXPECT_FALSE(lamp.isMotorEnabled(kind)) << "no failed call starts a motor";
}

TEST_F(ObjectMotorTest, ShakesAndJigglesRunUntilStoppedWithTheChildren)
{
    // With the lamp as the door's child, stopping the door's motors also reaches the lamp.
    lamp.setParent(&door);
    cases.run({
        {"shakeObject(door, 2.0)", "null"},
        {"jiggleObject(lamp, 3.0)", "null"},
        {"objectMoveTo(lamp, 0, 0, 10.0)", "null"},
    });
    // 100 steps make 1700 ms, far short of the 10 s move, so all three motors are still running
    // when objectAt is called.
    host.step(100);
    EXPECT_TRUE(door.isMotorEnabled(bk::Entity::MotorKind::Shake));
    EXPECT_TRUE(lamp.isMotorEnabled(bk::Entity::MotorKind::Jiggle));
    cases.run({{"objectAt(lamp, 1, 2)", "null"}});
    EXPECT_FALSE(lamp.isMotorEnabled(bk::Entity::MotorKind::Position)) << "placing cancels the move";
    cases.run({{"stopObjectMotors(door)", "null"}});
    EXPECT_FALSE(door.isMotorEnabled(bk::Entity::MotorKind::Shake));
    EXPECT_FALSE(lamp.isMotorEnabled(bk::Entity::MotorKind::Jiggle)) << "the children's motors stop too";
}

} // namespace
} // namespace brelk::testing
