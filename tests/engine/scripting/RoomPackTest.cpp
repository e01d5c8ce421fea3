// The room pack on the engine test host: rooms, fades, overlay, rotation, effects, layers, triggers
// and lights.

#include <EngineTestHost.h>
#include <NativeCases.h>
#include <RoomDescriptions.h>
#include <SpriteSheetFixture.h>

#include <core/Engine.h>
#include <core/FadeEffectParameters.h>
#include <world/Actor.h>
#include <services/Facing.h>
#include <world/Costume.h>
#include <world/Light.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/RoomLayer.h>
#include <world/RoomTrigger.h>

#include <bkf/Walkbox.h>

#include <gtest/gtest.h>

#include <string>

namespace brelk::testing {
namespace {

// Each test gets a fresh engine host; cases compares snippet results and the host's new log text.
class RoomPackTest : public ::testing::Test
{
protected:
    RoomPackTest() { engine.showOptions(false); }

    EngineTestHost host;
    bk::Engine& engine = host.engine();
    NativeCases cases{[this] { return host.logText(); }};
};

TEST_F(RoomPackTest, RoomsAreFoundByNameAndListed)
{
    // Hall is given a size so that roomSize has numbers to report; Attic takes the host's default.
    bk::Room& hall = host.addRoom("Hall", {1600, 900});
    bk::Room& attic = host.addRoom("Attic");
    bk::Actor& joe = host.addActor("Joe");
    bk::Actor& ann = host.addActor("Ann");
    host.addActor("Bob");
    joe.setRoom(&attic);
    ann.setRoom(&attic);
    (void)hall;
    // masterRoomArray lists rooms in the order they were added. roomActors lists only the actors
    // placed in that room, in placement order, and the third actor is in no room. A name string or
    // an actor where a room is expected fails.
    cases.run({
        {"findRoom(\"Attic\") == Attic", "true"},
        {"findRoom(\"Cellar\")", "null", "[info] findRoom(Cellar) -> null\n"},
        {"findRoom(5)", "error: failed to get room name"},
        {"local k = []; foreach (r in masterRoomArray()) k.append(r._key); return k", "[\"Hall\", \"Attic\"]"},
        {"local k = []; foreach (a in roomActors(Attic)) k.append(a._key); return k", "[\"Joe\", \"Ann\"]"},
        {"roomActors(Hall)", "[]"},
        {"roomActors(Joe)", "error: failed to get room"},
        {"roomSize(Hall)", "{x=1600, y=900}"},
        {"roomSize(\"Hall\")", "error: failed to get room"},
        {"enterRoomFromDoor(Joe)", "error: failed to get object"},
        {"enterRoomFromDoor()", "error: failed to get object"},
    });
}

TEST_F(RoomPackTest, TriggersAreAttachedToObjectsAndSwitchedOffByObjectOrByEitherClosure)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Object& lamp = host.addObject(hall, "Lamp");
    bk::Object& door = host.addObject(hall, "Door");
    engine.setRoom(&hall);
    // Lamp gets only an inside closure; Door gets both an inside and an outside closure.
    ASSERT_TRUE(host.run(R"(
        ::lampIn <- function() {}
        ::doorIn <- function() {}
        ::doorOut <- function() {}
        addTrigger(::Lamp, ::lampIn)
        addTrigger(::Door, ::doorIn, ::doorOut)
    )"));
    auto* lampTrigger = dynamic_cast<bk::RoomTrigger*>(lamp.getTrigger());
    auto* doorTrigger = dynamic_cast<bk::RoomTrigger*>(door.getTrigger());
    ASSERT_NE(lampTrigger, nullptr);
    ASSERT_NE(doorTrigger, nullptr);
    // A trigger made without an outside closure holds null there.
    EXPECT_EQ(sq_type(lampTrigger->getOutside()), OT_NULL) << "no outside closure given";
    EXPECT_EQ(sq_type(doorTrigger->getOutside()), OT_CLOSURE);

    // Removing by a closure matches only triggers made with that closure; a fresh closure matches
    // none, so nothing changes.
    ASSERT_TRUE(host.run("removeTrigger(function() {})"));
    EXPECT_TRUE(lampTrigger->isEnabled() && doorTrigger->isEnabled()) << "a closure no trigger was made with";
    // Removing by the door's outside closure disables only the door's trigger.
    ASSERT_TRUE(host.run("removeTrigger(::doorOut)"));
    EXPECT_FALSE(doorTrigger->isEnabled());
    EXPECT_EQ(door.getTrigger(), doorTrigger) << "switched off, still attached";
    // Removing by object disables that object's trigger.
    ASSERT_TRUE(host.run("removeTrigger(::Lamp)"));
    EXPECT_FALSE(lampTrigger->isEnabled());

    cases.run({
        {"addTrigger({}, function() {})", "error: failed to get object"},
        {"removeTrigger(3)", "error: failed to get object"},
    });
}

TEST_F(RoomPackTest, FadesOfTheFirstThreeTypes)
{
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    // Types outside 0 to 2 log an error and leave the fade unchanged; a type or time that is not a
    // number fails the call.
    cases.run({
        {"roomFade(3, 1.0)", "null", "[error] roomFade not implemented\n"},
        {"roomFade(-1, 1.0)", "null", "[error] roomFade not implemented\n"},
        {"roomFade(\"out\", 1.0)", "error: failed to get type"},
        {"roomFade(1, \"soon\")", "error: failed to get time"},
    });
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::None);
    // Type 1 is a fade out, and the time is given in seconds, so 1.5 becomes 1500 ms.
    cases.run({{"roomFade(1, 1.5)", "null"}});
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::Out);
    EXPECT_EQ(engine.getFadeParameters().duration, bkf::TimeSpan::milliseconds(1500));
    cases.run({{"roomFade(2, 0.25)", "null"}});
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::Wobble);
    // A NaN time raises a script error; only the error prefix is checked.
    EXPECT_TRUE(NativeCases::evaluate("roomFade(0, 0.0 / 0.0)").rfind("error: ", 0) == 0);
}

TEST_F(RoomPackTest, OverlayColourChangesLinearlyAndEndsOnItsEndColour)
{
    // Without a current room the call returns null and changes nothing.
    cases.run({{"roomOverlayColor(0x80000000)", "null"}}); // no room: nothing
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    // With one argument the colour is set at once. Alpha is the top byte, so 0x80 gives 128/255,
    // and the zero red byte gives 0.
    cases.run({
        {"roomOverlayColor(\"x\")", "error: failed to get startColor"},
        {"roomOverlayColor(0, \"x\", 1.0)", "error: failed to get endColor"},
        {"roomOverlayColor(0, 0xff000000, \"x\")", "error: failed to get duration"},
        {"roomOverlayColor(0x80000000)", "null"},
    });
    EXPECT_NEAR(hall.getOverlayColor().a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(hall.getOverlayColor().r, 0.0f);

    // Starts at alpha 0 and moves to 0xff over 2 s.
    cases.run({{"roomOverlayColor(0x00000000, 0xff000000, 2.0)", "null"}});
    EXPECT_EQ(hall.getOverlayColor().a, 0.0f);
    float previous = 0.0f;
    // Each step advances 17 ms, so 110 steps reach 1870 ms; on the way, alpha must never fall or
    // pass 1.
    for (int i = 0; i < 110; ++i)
    {
        host.step();
        const float alpha = hall.getOverlayColor().a;
        EXPECT_GE(alpha, previous);
        EXPECT_LE(alpha, 1.0f);
        previous = alpha;
    }
    EXPECT_NEAR(previous, 0.935f, 0.02f); // 1.87 s of 2
    // Ten more steps make 2040 ms, past the end, so alpha lands exactly on the end value and stays
    // there on later steps.
    host.step(10);
    EXPECT_EQ(hall.getOverlayColor().a, 1.0f);
    host.step();
    EXPECT_EQ(hall.getOverlayColor().a, 1.0f);
}

TEST_F(RoomPackTest, RotationTurnsTheCurrentRoomIn200Milliseconds)
{
    // Without a room the call is accepted and does nothing; a rotation that is not a number fails.
    cases.run({{"roomRotateTo(90)", "null"}, {"roomRotateTo(\"x\")", "error: failed to get rotation"}});
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({{"roomRotateTo(90)", "null"}});
    host.step(6); // 102 ms: the value computed at 85 ms
    // The rotation is linear: 90 degrees times 85/200 is about 38.25.
    EXPECT_NEAR(hall.getRotation(), 90.0f * 85.0f / 200.0f, 0.5f);
    // Eight more steps reach 238 ms, past 200, so the rotation ends exactly at 90.
    host.step(8);
    EXPECT_EQ(hall.getRotation(), 90.0f);
}

TEST_F(RoomPackTest, EffectsAndGhostParameters)
{
    // Without a room the effect call still returns null.
    cases.run({{"roomEffect(\"x\")", "error: failed to get effect"}, {"roomEffect(4, 0.5)", "null"}});
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    // The thirteen arguments are the effect, the fade, the wobble intensity and a value this test
    // does not check. They are followed by x, y and z of shadows, midtones and highlights in turn,
    // so shadows.x is 0.1, midtones.y is 0.5 and highlights.z is 0.9.
    cases.run({{"roomEffect(4, 0.5, 0.25, 99, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9)", "null"}});
    EXPECT_EQ(hall.getEffect(), 4);
    EXPECT_FLOAT_EQ(engine.fade, 0.5f);
    EXPECT_FLOAT_EQ(engine.wobbleIntensity, 0.25f);
    EXPECT_FLOAT_EQ(engine.shadows.x, 0.1f);
    EXPECT_FLOAT_EQ(engine.midtones.y, 0.5f);
    EXPECT_FLOAT_EQ(engine.highlights.z, 0.9f);
    // a value that is no number keeps its parameter
    cases.run({{"roomEffect(4, 1, 1, 0, \"x\", 0, 0, 0, 0, 0, 0, 0, 0)", "null"}});
    EXPECT_FLOAT_EQ(engine.shadows.x, 0.1f);
    EXPECT_FLOAT_EQ(engine.shadows.y, 0.0f);
    // any other count restores the defaults
    cases.run({{"roomEffect(1)", "null"}});
    EXPECT_EQ(hall.getEffect(), 1);
    EXPECT_FLOAT_EQ(engine.fade, 1.0f);
    EXPECT_FLOAT_EQ(engine.shadows.x, -0.3f);
    EXPECT_FLOAT_EQ(engine.midtones.z, 0.1f);
    EXPECT_FLOAT_EQ(engine.highlights.z, 0.2f);
}

TEST_F(RoomPackTest, LayersOfARoom)
{
    bk::Room& hall = host.addRoom("Hall");
    // The host's rooms carry a layer 2 for this test to toggle.
    ASSERT_NE(hall.getLayer(2), nullptr);
    // The third argument is read as a number: 0 hides the layer and 7 shows it, while a value that
    // is no number fails.
    cases.run({
        {"roomLayer(Hall, 2, 0)", "null"},
        {"roomLayer(5, 2, 0)", "error: failed to get room"},
        {"roomLayer(Hall, \"2\", 0)", "error: failed to get layer"},
        {"roomLayer(Hall, 2, [])", "error: failed to get enabled"},
    });
    EXPECT_FALSE(hall.getLayer(2)->visible);
    cases.run({{"roomLayer(Hall, 2, 7)", "null"}});
    EXPECT_TRUE(hall.getLayer(2)->visible);
}

TEST_F(RoomPackTest, TriggersAreEnabledOnObjects)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Object& door = host.addObject(hall, "Door");
    // Any nonzero number enables the object's trigger, and 0 disables it.
    cases.run({
        {"enableTrigger(Door, 0)", "null"},
        {"enableTrigger(5, 0)", "error: failed to get object"},
        {"enableTrigger(Door, \"x\")", "error: failed to get enabled"},
    });
    EXPECT_FALSE(door.isTriggerEnabled());
    cases.run({{"enableTrigger(Door, 2)", "null"}});
    EXPECT_TRUE(door.isTriggerEnabled());
}

TEST_F(RoomPackTest, LightsOfTheCurrentRoom)
{
    // With no current room the call returns null and creates no light.
    cases.run({{"createLight(0xff0000, 10, 20)", "null"}}); // no room
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({
        {"createLight(\"red\", 10, 20)", "error: failed to get color"},
        {"createLight(0xff0000, \"x\", 20)", "error: failed to get x"},
        {"createLight(0xff0000, 10, [])", "error: failed to get y"},
    });
    // The colour is ARGB: alpha 0x80 gives 128/255 and red 0xff gives 1.
    ASSERT_TRUE(host.run("g_light <- createLight(0x80ff8000, 10, 20)"));
    // A 0 in place of the light is accepted and does nothing, while a table or a string fails.
    // Each setter names its failing argument.
    cases.run({
        {"g_light._id >= 100000", "true"},
        {"lightBrightness(g_light, 0.5)", "null"},
        {"lightConeDirection(g_light, 90)", "null"},
        {"lightConeAngle(g_light, 45)", "null"},
        {"lightConeFalloff(g_light, 0.25)", "null"},
        {"lightCutOffRadius(g_light, 300)", "null"},
        {"lightHalfRadius(g_light, 0.75)", "null"},
        {"lightTurnOn(g_light, 0)", "null"},
        {"lightZRange(g_light, 10, 20)", "null"},
        {"lightTurnOn(0, 1)", "null"},
        {"lightBrightness(0, \"x\")", "null"},
        {"lightTurnOn({}, 1)", "error: failed to get light"},
        {"lightBrightness(\"l\", 1)", "error: failed to get light"},
        {"lightBrightness(g_light, \"x\")", "error: failed to get brightness"},
        {"lightConeDirection(g_light, \"x\")", "error: failed to get direction"},
        {"lightConeAngle(g_light, \"x\")", "error: failed to get angle"},
        {"lightConeFalloff(g_light, \"x\")", "error: failed to get falloff"},
        {"lightCutOffRadius(g_light, \"x\")", "error: failed to get cutOffRadius"},
        {"lightHalfRadius(g_light, \"x\")", "error: failed to get halfRadius"},
        {"lightTurnOn(g_light, \"x\")", "error: failed to get on"},
        {"lightZRange(g_light, \"x\", 1)", "error: failed to get nearY"},
        {"lightZRange(g_light, 1, \"x\")", "error: failed to get farY"},
    });
    // The room's first light is the one created above, with every setter applied.
    const bk::Light& light = hall.getLights()[0];
    EXPECT_EQ(light.pos, glm::ivec2(10, 20));
    EXPECT_FLOAT_EQ(light.color.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(light.color.r, 1.0f);
    EXPECT_FLOAT_EQ(light.brightness, 0.5f);
    EXPECT_FLOAT_EQ(light.coneDirection, 90.0f);
    EXPECT_FLOAT_EQ(light.coneAngle, 45.0f);
    EXPECT_FLOAT_EQ(light.coneFalloff, 0.25f);
    EXPECT_FLOAT_EQ(light.cutOffRadius, 300.0f);
    EXPECT_FLOAT_EQ(light.halfRadius, 0.75f);
    EXPECT_FALSE(light.on);

    // every record taken: no light, a logged error, nothing overwritten
    ASSERT_TRUE(host.run("for (local i = 1; i < 50; ++i) createLight(0xffffff, i, i)"));
    // The 51st request returns null and logs an error instead of replacing a light.
    cases.run({{"createLight(0x000000, 1, 1)", "null"}});
    EXPECT_NE(host.logText().find("[error] createLight: all 50 lights of room Hall are in use"), std::string::npos);
    EXPECT_EQ(hall.getLights()[0].pos, glm::ivec2(10, 20));
}

} // namespace
} // namespace brelk::testing

namespace brelk::testing {
namespace {

/// A pack with the room description "Cellar" (640 x 360 on a sheet of one tile, a door object and the
/// walkboxes "floor" and "step").
EngineTestOptions cellarOptions()
{
    // The sheet's one tile becomes the room background. The description gives a 640 x 360 room, a
    // door, and two walkboxes: floor spanning x 0 to 100 and step spanning x 200 to 300, both over
    // y 0 to 50.
    EngineTestOptions options;
    SpriteSheetWriter sheet;
    sheet.add("tile", 8, 8, {9, 9, 9, 255});
    options.packEntries.emplace_back("CellarSheet.json", sheet.json());
    options.packEntries.emplace_back("CellarSheet.png", sheet.pngBytes());
    DescriptionRecord cellar = roomDescription("CellarSheet", "{640,360}");
    cellar.set("background", DescriptionRecord::strings({"tile"}));
    cellar.add("objects", roomObject("door", "{100,50}", "{10,-20}").value());
    cellar.add("walkboxes", roomWalkbox("{0,0};{100,0};{100,50};{0,50}", "floor").value());
    cellar.add("walkboxes", roomWalkbox("{200,0};{300,0};{300,50};{200,50}", "step").value());
    options.packEntries.push_back(roomDescriptionEntry("Cellar", cellar));
    return options;
}

// The host is built from the cellar pack, so defineRoom can find the Cellar description.
class RoomDescriptionNativesTest : public ::testing::Test
{
protected:
    EngineTestHost host{cellarOptions()};
    bk::Engine& engine = host.engine();
    NativeCases cases{[this] { return host.logText(); }};
};

TEST_F(RoomDescriptionNativesTest, RoomsAndPseudoRoomsAreDefinedOnTheirTables)
{
    // defineRoom keys the room by its background. definePseudoRoom copies the one shared template
    // under each new name.
    ASSERT_TRUE(host.run("g_cellar <- defineRoom({ background = \"Cellar\" }); "
                         "g_template <- { background = \"Cellar\", lamp = { flags = 1 } }; "
                         "g_crypt1 <- definePseudoRoom(\"Crypt1\", g_template); "
                         "g_crypt2 <- definePseudoRoom(\"Crypt2\", g_template)"))
        << host.scriptErrors();
    // The template itself gets no key, and defineRoom({}) returns null without making a room.
    cases.run({
        {"g_cellar._key", "\"Cellar\""},
        {"findRoom(\"Cellar\") == g_cellar && ::Cellar == g_cellar", "true"},
        {"g_crypt1._key + \" \" + g_crypt2._key", "\"Crypt1 Crypt2\""},
        {"g_crypt1 != g_crypt2 && g_crypt1 != g_template", "true"},
        {"findRoom(\"Crypt2\") == ::Crypt2 && ::Crypt2 == g_crypt2", "true"},
        {"\"_key\" in g_template", "false"},
        {"roomSize(g_crypt1)", "{x=640, y=360}"},
        {"defineRoom({})", "null"},
        {"defineRoom(5)", "error: failed to get table"},
        {"definePseudoRoom(5, {})", "error: failed to get name"},
        {"definePseudoRoom(\"X\", 5)", "error: failed to get table"},
    });
    // Cellar plus the two pseudo rooms; the failed calls added none.
    EXPECT_EQ(engine.getRooms().size(), 3u);
    EXPECT_NE(host.logText().find("Define room Crypt1"), std::string::npos);
    // every pseudo room's objects have tables of their own
    ASSERT_TRUE(host.run("g_crypt1.lamp.flags = 7"));
    // Changing one copy leaves the other at the template's 1.
    cases.run({{"g_crypt2.lamp.flags", "1"}});
}

TEST_F(RoomDescriptionNativesTest, WalkboxesHideAndClampPoints)
{
    // Without a current room, clamping logs an error and returns the point unchanged; hiding a
    // walkbox by name is still accepted.
    cases.run({
        {"clampInWalkbox(50, 10)", "{x=50, y=10}", "[error] Actor's walkbox has not been found.\n"},
        {"walkboxHidden(\"floor\", true)", "null"},
        {"walkboxHidden(5, true)", "error: failed to get walkbox name"},
    });
    ASSERT_TRUE(host.run("defineRoom({ background = \"Cellar\" })"));
    bk::Room& cellar = *engine.getRooms().back();
    engine.setRoom(&cellar);
    // With four arguments, the second point picks the walkbox. (250, 25) lies in step, so x = 20
    // moves to its edge at 200. A reference outside every walkbox returns the point unchanged and
    // logs an error. Wrong counts and values that are not numbers fail, each naming its argument.
    cases.run({
        {"clampInWalkbox(50, 10, 50, 25)", "{x=50, y=0}"},
        {"clampInWalkbox(20, 40, 250, 25)", "{x=200, y=40}"},
        {"clampInWalkbox(150, 100, 500, 500)", "{x=150, y=100}", "[error] Actor's walkbox has not been found.\n"},
        {"clampInWalkbox(1)", "error: Invalid argument number in clampInWalkbox"},
        {"clampInWalkbox(1, 2, 3)", "error: Invalid argument number in clampInWalkbox"},
        {"clampInWalkbox(\"a\", 2)", "error: failed to get x"},
        {"clampInWalkbox(1, \"b\")", "error: failed to get y"},
        {"clampInWalkbox(1, 2, \"c\", 4)", "error: failed to get x2"},
        {"clampInWalkbox(1, 2, 3, \"d\")", "error: failed to get y2"},
        {"clampInWalkbox(\"a\", 2, 3, 4)", "error: failed to get x1"},
        {"clampInWalkbox(1, \"b\", 3, 4)", "error: failed to get y1"},
    });
    // With two arguments, the current actor's position picks the walkbox, here step at (250, 25).
    bk::Actor& joe = host.addActor("Joe");
    joe.setRoom(&cellar);
    joe.setPosition({250.0f, 25.0f});
    engine.setCurrentActor(&joe, false);
    cases.run({{"clampInWalkbox(290, 10)", "{x=290, y=0}"}});

    cases.run({{"walkboxHidden(\"step\", 1)", "null"}});
    // Walkboxes keep the description's order: floor first, step second.
    EXPECT_FALSE(cellar.getWalkboxes()[1].isEnabled());
    EXPECT_TRUE(cellar.getWalkboxes()[0].isEnabled());
    // disabled walkboxes are still searched
    cases.run({{"clampInWalkbox(290, 10)", "{x=290, y=0}"}, {"walkboxHidden(\"step\", null)", "null"}});
    // Passing null shows the walkbox again.
    EXPECT_TRUE(cellar.getWalkboxes()[1].isEnabled());
}


TEST_F(RoomPackTest, EnteringFromADoorPlacesTheCurrentActorAtItsUsePositionInItsRoom)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& yard = host.addRoom("Yard", {2560, 720});
    bk::Actor& joe = host.addActor("Joe");
    bk::Object& door = host.addObject(yard, "YardDoor");
    door.setPosition({1500.0f, 100.0f});
    door.setUsePosition(glm::vec2(10.0f, -20.0f));
    door.setUseDirection(bk::UseDirection::BACK);
    joe.setRoom(&hall);
    joe.setPosition({50.0f, 50.0f});
    engine.setRoom(&hall);
    engine.setCurrentActor(&joe, false);
    // Clears the calls recorded during setup, so only those made by the entry remain.
    host.takeCalls();

    cases.run({{"enterRoomFromDoor(YardDoor)", "null"}});
    EXPECT_EQ(engine.getRoom(), &yard);
    EXPECT_EQ(joe.getRoom(), &yard);
    // The door at (1500, 100) plus its use offset (10, -20) gives (1510, 80), and its BACK use
    // direction becomes the actor's facing.
    EXPECT_EQ(joe.getPosition(), glm::vec2(1510.0f, 80.0f));
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::BACK);
    // The old room is exited before the actor enters, and the new room is entered last.
    EXPECT_EQ(host.takeCalls(), (EngineTestHost::Calls{"exitedRoom(Hall)", "actorEnter(Joe)", "enteredRoom(Yard)"}));
    cases.run({{"roomActors(Yard)[0] == Joe", "true"}});
}

TEST_F(RoomPackTest, TriggerFunctionsThatAreNoClosuresAreTakenAndFailOnlyWhenCalled)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Actor& joe = host.addActor("Joe");
    bk::Object& rug = host.addObject(hall, "Rug");
    rug.setPosition({100.0f, 100.0f});
    rug.setHotspot(bkf::Rect<int>({0, 0}, {10, 10}));
    joe.setRoom(&hall);
    joe.setPosition({50.0f, 50.0f});
    engine.setRoom(&hall);
    engine.setCurrentActor(&joe, false);
    host.takeCalls();
    // With no function, or with a number and a string in their place, addTrigger still attaches a
    // trigger; the string is kept as the outside value.
    cases.run({
        {"addTrigger(Rug)", "null"},
        {"addTrigger(Rug, 5, \"away\")", "null"},
    });
    auto* trigger = dynamic_cast<bk::RoomTrigger*>(rug.getTrigger());
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(sq_type(trigger->getOutside()), OT_STRING);

    // Moves the actor, steps once and returns only the log written during that step.
    auto walkTo = [&](glm::vec2 position) {
        const auto before = host.logText().size();
        joe.setPosition(position);
        host.step();
        return host.logText().substr(before);
    };
    // Entering the 10 x 10 hotspot at (100, 100) calls the inside value, which is no function, so
    // an error is logged; leaving does the same for the outside value.
    EXPECT_NE(walkTo({105.0f, 105.0f}).find("[error] failed to call room inside trigger"), std::string::npos);
    EXPECT_NE(walkTo({50.0f, 50.0f}).find("[error] failed to call room outside trigger"), std::string::npos);
    // The failed calls made no engine callbacks.
    EXPECT_TRUE(host.takeCalls().empty());
    EXPECT_EQ(rug.getTrigger(), trigger) << "the trigger stays";

    // a missing function reads as null: nothing is called
    cases.run({{"addTrigger(Rug)", "null"}});
    EXPECT_EQ(walkTo({105.0f, 105.0f}).find("failed to call room"), std::string::npos);
}

TEST_F(RoomPackTest, OverlayColourChangesWithNanOrOversizedTimesAreScriptErrors)
{
    const std::string nan = "error: value cannot be nan (not a number)";
    const std::string huge = "error: Specifed time is tool int64_t";
    // A NaN duration fails before the room is checked.
    cases.run({{"roomOverlayColor(0, 0xff000000, 0.0 / 0.0)", nan}}); // even without a room
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    // Sets alpha to 64/255 at once as the baseline.
    cases.run({{"roomOverlayColor(0x40000000)", "null"}});
    // 1e30 seconds is too large for the duration type in either sign, so the call fails.
    cases.run({
        {"roomOverlayColor(0, 0xff000000, 0.0 / 0.0)", nan},
        {"roomOverlayColor(0, 0xff000000, 1e30)", huge},
        {"roomOverlayColor(0, 0xff000000, -1e30)", huge},
    });
    // The baseline holds after stepping, because the failed calls started no change.
    host.step(3);
    EXPECT_NEAR(hall.getOverlayColor().a, 64.0f / 255.0f, 1e-6f) << "a failed call does nothing";
}

} // namespace
} // namespace brelk::testing
