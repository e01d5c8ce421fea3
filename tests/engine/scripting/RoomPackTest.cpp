// The room pack on the engine test host: rooms, fades, overlay, rotation, effects, layers, triggers
// and lights.

#include <EngineTestHost.h>
#include <NativeCases.h>

#include <core/Engine.h>
#include <core/FadeEffectParameters.h>
#include <world/Actor.h>
#include <world/Light.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/RoomLayer.h>

#include <gtest/gtest.h>

#include <string>

namespace brelk::testing {
namespace {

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
    bk::Room& hall = host.addRoom("Hall", {1600, 900});
    bk::Room& attic = host.addRoom("Attic");
    bk::Actor& joe = host.addActor("Joe");
    bk::Actor& ann = host.addActor("Ann");
    host.addActor("Bob");
    joe.setRoom(&attic);
    ann.setRoom(&attic);
    (void)hall;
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

TEST_F(RoomPackTest, FadesOfTheFirstThreeTypes)
{
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({
        {"roomFade(3, 1.0)", "null", "[error] roomFade not implemented\n"},
        {"roomFade(-1, 1.0)", "null", "[error] roomFade not implemented\n"},
        {"roomFade(\"out\", 1.0)", "error: failed to get type"},
        {"roomFade(1, \"soon\")", "error: failed to get time"},
    });
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::None);
    cases.run({{"roomFade(1, 1.5)", "null"}});
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::Out);
    EXPECT_EQ(engine.getFadeParameters().duration, bkf::TimeSpan::milliseconds(1500));
    cases.run({{"roomFade(2, 0.25)", "null"}});
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::Wobble);
    EXPECT_TRUE(NativeCases::evaluate("roomFade(0, 0.0 / 0.0)").rfind("error: ", 0) == 0);
}

TEST_F(RoomPackTest, OverlayColourChangesLinearlyAndEndsOnItsEndColour)
{
    cases.run({{"roomOverlayColor(0x80000000)", "null"}}); // no room: nothing
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({
        {"roomOverlayColor(\"x\")", "error: failed to get startColor"},
        {"roomOverlayColor(0, \"x\", 1.0)", "error: failed to get endColor"},
        {"roomOverlayColor(0, 0xff000000, \"x\")", "error: failed to get duration"},
        {"roomOverlayColor(0x80000000)", "null"},
    });
    EXPECT_NEAR(hall.getOverlayColor().a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(hall.getOverlayColor().r, 0.0f);

    cases.run({{"roomOverlayColor(0x00000000, 0xff000000, 2.0)", "null"}});
    EXPECT_EQ(hall.getOverlayColor().a, 0.0f);
    float previous = 0.0f;
    for (int i = 0; i < 110; ++i)
    {
        host.step();
        const float alpha = hall.getOverlayColor().a;
        EXPECT_GE(alpha, previous);
        EXPECT_LE(alpha, 1.0f);
        previous = alpha;
    }
    EXPECT_NEAR(previous, 0.935f, 0.02f); // 1.87 s of 2
    host.step(10);
    EXPECT_EQ(hall.getOverlayColor().a, 1.0f);
    host.step();
    EXPECT_EQ(hall.getOverlayColor().a, 1.0f);
}

TEST_F(RoomPackTest, RotationTurnsTheCurrentRoomIn200Milliseconds)
{
    cases.run({{"roomRotateTo(90)", "null"}, {"roomRotateTo(\"x\")", "error: failed to get rotation"}});
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({{"roomRotateTo(90)", "null"}});
    host.step(6); // 102 ms: the value computed at 85 ms
    EXPECT_NEAR(hall.getRotation(), 90.0f * 85.0f / 200.0f, 0.5f);
    host.step(8);
    EXPECT_EQ(hall.getRotation(), 90.0f);
}

TEST_F(RoomPackTest, EffectsAndGhostParameters)
{
    cases.run({{"roomEffect(\"x\")", "error: failed to get effect"}, {"roomEffect(4, 0.5)", "null"}});
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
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
    ASSERT_NE(hall.getLayer(2), nullptr);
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
    cases.run({{"createLight(0xff0000, 10, 20)", "null"}}); // no room
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({
        {"createLight(\"red\", 10, 20)", "error: failed to get color"},
        {"createLight(0xff0000, \"x\", 20)", "error: failed to get x"},
        {"createLight(0xff0000, 10, [])", "error: failed to get y"},
    });
    ASSERT_TRUE(host.run("g_light <- createLight(0x80ff8000, 10, 20)"));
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
    cases.run({{"createLight(0x000000, 1, 1)", "null"}});
    EXPECT_NE(host.logText().find("[error] createLight: all 50 lights of room Hall are in use"), std::string::npos);
    EXPECT_EQ(hall.getLights()[0].pos, glm::ivec2(10, 20));
}

} // namespace
} // namespace brelk::testing
