/*
 * Tests of room changes, doors, threads, fades, room scaling, following and the camera, run on an
 * EngineTestHost that builds rooms, actors and script tables and records each script `_log` call
 * for takeCalls to drain. Most tests change the engine's room or current actor and compare the
 * ordered script calls with an expected list, so the order of the room, actor and global callbacks
 * is what they pin down. makeObject binds an Object to its own root-table script entry, and
 * logRoomFunctions gives a room table logging callbacks. CameraTest places a 2560 x 720 room
 * behind a 1280 x 720 view, so the camera centre can range over x 640..1920 with y fixed at 360.
 */
#include <EngineTestHost.h>
#include <SpriteSheetFixture.h>

#include <core/Camera.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/Hud.h>
#include <core/FadeEffectParameters.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <scripting/ThreadBase.h>
#include <world/Costume.h>
#include <services/Facing.h>
#include <services/Input.h>
#include <services/InterpolationMethod.h>
#include <world/Actor.h>
#include <world/Animation.h>
#include <world/Object.h>
#include <world/ObjectType.h>
#include <world/Room.h>
#include <world/RoomScaling.h>
#include <world/SpriteSheet.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brelk::testing {
namespace {

using bkf::TimeSpan;
using Calls = EngineTestHost::Calls;

/// A 2560 x 720 room shown through a 1280 x 720 screen.
constexpr glm::ivec2 WideRoom{2560, 720};
constexpr int WideScreenHeight = 512; // 512 x 180 / 128 = 720 rows, 1280 columns

/// An object of its own script table `::name`, in no room's list.
std::unique_ptr<bk::Object> makeObject(EngineTestHost& host, const std::string& name)
{
    // The table is created by script first and then fetched from the root table, so the Object
    // wraps the same table that scripts reach as `::name`.
    EXPECT_TRUE(host.run("::" + name + " <- { name = \"" + name + "\" }"));
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    // The guard restores the VM stack after the root table, the key and the fetched table are
    // pushed.
    bk::ScriptStackGuard guard(v);
    sq_pushroottable(v);
    sq_pushstring(v, name.c_str(), -1);
    sq_get(v, -2);
    HSQOBJECT table;
    sq_getstackobj(v, -1, &table);
    // The caller owns the object: tests that need a room to see it move it into that room's
    // getObjects() list.
    return std::make_unique<bk::Object>(table);
}

/// Script functions of a room table that log their calls as "Room.function(args)".
void logRoomFunctions(EngineTestHost& host, const std::string& room)
{
    // All four functions come from one script string; as a gtest ASSERT in a void helper, a
    // failure returns only from this helper, and the caller's test goes on.
    ASSERT_TRUE(host.run(room + ".enter <- function() { _log(\"" + room + ".enter\") }\n" + room +
                         ".exit <- function() { _log(\"" + room + ".exit\") }\n" + room +
                         ".actorEnter <- function(a) { _log(\"" + room + ".actorEnter(\" + _name(a) + \")\") }\n" +
                         room + ".actorExit <- function(a) { _log(\"" + room + ".actorExit(\" + _name(a) + \")\") }"));
}

TEST(EngineRooms, RoomChangesCallTheScriptsInOrder)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& yard = host.addRoom("Yard");
    bk::Actor& joe = host.addActor("Joe");
    logRoomFunctions(host, "Hall");
    logRoomFunctions(host, "Yard");
    engine.addSelectableActor(1, &joe);

    engine.setRoom(&hall);
    // With no current actor only the room's enter and the global enteredRoom run; no actorEnter is
    // called.
    EXPECT_EQ(host.takeCalls(), (Calls{"Hall.enter", "enteredRoom(Hall)"})) << "no current actor yet";
    EXPECT_EQ(host.eval("_name(currentRoom)"), "Hall");

    engine.setCurrentActor(&joe, false);
    host.takeCalls();
    engine.setRoom(&hall);
    EXPECT_TRUE(host.takeCalls().empty()) << "the current room again calls nothing";

    engine.setRoom(&yard);
    // The current actor is reported to the old room before its exit and to the new room after its
    // enter, and the global exitedRoom and enteredRoom come after the room's own exit and enter.
    EXPECT_EQ(host.takeCalls(), (Calls{"Hall.actorExit(Joe)", "Hall.exit", "exitedRoom(Hall)", "Yard.enter",
                                       "actorEnter(Joe)", "Yard.actorEnter(Joe)", "enteredRoom(Yard)"}));
    EXPECT_EQ(engine.getRoom(), &yard);
    EXPECT_EQ(host.eval("_name(currentRoom)"), "Yard");
}

TEST(EngineRooms, EnteringSwapsEnglishFramesForTheLanguageAndCallsTheLastingObjects)
{
    EngineTestOptions options;
    // German is chosen and a German text table is packed, so entering a room swaps the sprite
    // frames whose names end in "_en".
    options.preferences = "language: \"de\"\n";
    options.packEntries = {{"MarrowfenText_de.tsv", "1\tEins\n"}};
    EngineTestHost host(options);
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    // The sheet has a German sign but no German door, so only the sign has a frame to swap to.
    hall.getSpriteSheet().parse(SpriteSheetWriter()
                                    .add("sign_en", 10, 10, {255, 0, 0, 255})
                                    .add("sign_de", 20, 12, {0, 255, 0, 255})
                                    .add("door_en", 10, 10, {0, 0, 255, 255})
                                    .json());
    const bk::SpriteSheetItem german = hall.getSpriteSheet().getItem("sign_de");

    auto sign = makeObject(host, "Sign");
    bk::Animation animation;
    // One frame with a German counterpart, one without, and one with no "_en" suffix; layer frames
    // are checked separately below.
    animation.frames = {bk::SpriteSheetItem{"sign_en"}, bk::SpriteSheetItem{"door_en"}, bk::SpriteSheetItem{"plain"}};
    animation.layers.push_back(bk::Animation{});
    animation.layers[0].frames = {bk::SpriteSheetItem{"sign_en"}};
    sign->getAnims().push_back(animation);
    bk::Object& signObject = *sign;
    auto temporary = makeObject(host, "Temporary");
    // The temporary object gets an enter function too, but the expected calls show that only the
    // sign's runs.
    temporary->setTemporary(true);
    ASSERT_TRUE(host.run("Sign.enter <- function() { _log(\"Sign.enter\") }\n"
                         "Temporary.enter <- function() { _log(\"Temporary.enter\") }"));
    hall.getObjects().push_back(std::move(sign));
    hall.getObjects().push_back(std::move(temporary));

    engine.setRoom(&hall);
    EXPECT_EQ(host.takeCalls(), (Calls{"Sign.enter", "enteredRoom(Hall)"}));
    const bk::Animation& swapped = signObject.getAnims().front();
    EXPECT_EQ(swapped.frames[0].name, "sign_de");
    // The swapped frame takes the German item's frame rectangle from the sheet, not only its name.
    EXPECT_EQ(swapped.frames[0].frame, german.frame);
    EXPECT_EQ(swapped.frames[1].name, "door_en") << "the sheet has no German door: the frame stays";
    EXPECT_EQ(swapped.frames[2].name, "plain");
    EXPECT_EQ(swapped.layers[0].frames[0].name, "sign_de");
}

TEST(EngineRooms, EnterAndExitWithAParameterGetTheDoorOrNull)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& yard = host.addRoom("Yard", WideRoom, WideScreenHeight);
    bk::Actor& joe = host.addActor("Joe");
    ASSERT_TRUE(host.run(R"(
        Hall.exit <- function(door) { _log("Hall.exit " + _name(door)) }
        Yard.enter <- function(door) { _log("Yard.enter " + _name(door) + " " + ::Joe.position()) }
    )"));
    // the actor's position as the room's "enter" sees it
    bk::ScriptEngine::registerGlobalFunction(
        [](HSQUIRRELVM v) -> SQInteger {
            // The native reads the current actor's position at call time, so Yard.enter logs where
            // the actor already stands while the room's enter runs.
            const glm::vec2 pos = bk::Locator<bk::Engine>::get()->getCurrentActor()->getPosition();
            const std::string text = std::to_string(static_cast<int>(pos.x)) + "," + std::to_string(static_cast<int>(pos.y));
            sq_pushstring(v, text.c_str(), -1);
            return 1;
        },
        "joePosition");
    ASSERT_TRUE(host.run("Joe.position <- function() { return ::joePosition() }"));
    engine.setCurrentActor(&joe, false);
    engine.setRoom(&hall);
    host.takeCalls();

    auto door = makeObject(host, "YardDoor");
    door->setRoom(&yard);
    door->setPosition({1500.0f, 100.0f});
    // Use position = position + offset = (1500 + 10, 100 - 20) = (1510, 80), which the logged
    // "1510,80" shows.
    door->setUsePosition(glm::vec2(10.0f, -20.0f));
    door->setUseDirection(bk::UseDirection::BACK);
    engine.enterRoomFromDoor(door.get());
    // The old room's exit gets null as its door, and only the new room's enter gets the door
    // object.
    EXPECT_EQ(host.takeCalls(), (Calls{"Hall.exit null", "exitedRoom(Hall)", "Yard.enter YardDoor 1510,80",
                                       "actorEnter(Joe)", "enteredRoom(Yard)"}));
    EXPECT_EQ(joe.getRoom(), &yard);
    EXPECT_EQ(joe.getCostume().getFacing(), bk::Facing::BACK) << "turned to the door's use direction";
    // x follows the actor at 1510, inside the yard's range 640..1920; y is 360 because the room is
    // exactly as tall as the view.
    EXPECT_EQ(engine.getCamera().getAt(), glm::vec2(1510.0f, 360.0f));
}

TEST(EngineRooms, ADoorThatLeadsNowhereIsNoDoor)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    host.takeCalls();
    auto door = makeObject(host, "Nowhere");
    // A door that has no room and a null door both return 0, and neither leaves the room nor calls
    // any script.
    EXPECT_EQ(engine.enterRoomFromDoor(door.get()), 0);
    EXPECT_EQ(engine.enterRoomFromDoor(nullptr), 0);
    EXPECT_EQ(engine.getRoom(), &hall);
    EXPECT_TRUE(host.takeCalls().empty());
}

TEST(EngineRooms, LeavingARoomStopsLocalThreadsAndEndsFadesButNotAWobble)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    bk::Room& yard = host.addRoom("Yard");
    engine.setRoom(&hall);
    // The second argument decides which thread survives a room change: only the one made with
    // false is stopped below.
    bk::ThreadBase& local = host.addThread("suspend()", false);
    bk::ThreadBase& global = host.addThread("suspend()", true);
    ASSERT_FALSE(local.isStopped());

    engine.fadeTo(bk::FadeEffect::Out, TimeSpan::seconds(2.0f));
    // A fade out has no movement; a wobble below has 0.005.
    EXPECT_FLOAT_EQ(engine.getFadeParameters().movement, 0.0f);
    engine.setRoom(&yard);
    EXPECT_TRUE(local.isStopped());
    EXPECT_FALSE(global.isStopped());
    // Leaving the room ends the running fade out at once.
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::None);

    engine.fadeTo(bk::FadeEffect::Wobble, TimeSpan::seconds(2.0f));
    EXPECT_FLOAT_EQ(engine.getFadeParameters().movement, 0.005f);
    EXPECT_EQ(engine.getFadeParameters().room, &yard);
    engine.setRoom(&hall);
    // The wobble is tied to the yard, yet it stays after the engine goes back to the hall.
    EXPECT_EQ(engine.getFadeParameters().effect, bk::FadeEffect::Wobble);

    // The update runs only in the game state; there it deletes the stopped local thread and keeps
    // the global one.
    engine.showOptions(false);
    host.step();
    ASSERT_EQ(engine.getThreads().size(), 1u) << "the update deletes stopped threads";
    EXPECT_EQ(engine.getThreads().front().get(), &global);
}

TEST(EngineRooms, UnpausingWakesNoThreadThatWaits)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    engine.showOptions(false);
    // The thread logs "started" when added and then suspends, so only a later wake could log
    // "woken".
    host.addThread("_log(\"started\"); suspend(); _log(\"woken\")");
    EXPECT_EQ(host.takeCalls(), (Calls{"started"}));
    const bk::Input space{0, bk::KeySpace};
    // Two presses of space pause and then unpause the game.
    for (int i = 0; i < 2; ++i)
    {
        engine.keyDown(space);
        host.step();
        engine.keyUp(space);
        host.step();
    }
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_TRUE(host.takeCalls().empty()) << "the thread waits for its wait, not for the pause";
}

TEST(EngineRooms, TheRoomScalingFollowsTheTriggerUnderTheCurrentActor)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall");
    // Builds a scaling named by its trigger, holding a single scaling entry.
    const auto scaling = [](const std::string& trigger, float scale) {
        bk::RoomScaling result;
        result.setTrigger(trigger);
        result.getScalings().push_back({scale, 0.0f});
        return result;
    };
    // The first scaling has an empty trigger: it is the one chosen when no trigger under the actor
    // names a scaling.
    hall.getScalings() = {scaling("", 1.0f), scaling("stairs", 0.5f), scaling("porch", 0.8f)};
    // "rug" names no scaling and lies under the stairs; "porch" is an ordinary object, no trigger
    const struct
    {
        const char* name;
        bk::ObjectType type;
        bkf::Rect<int> hotspot;
    } objects[] = {
        {"rug", bk::ObjectType::Trigger, {{0, 0}, {200, 100}}},
        {"stairs", bk::ObjectType::Trigger, {{100, 0}, {300, 100}}},
        {"porch", bk::ObjectType::Object, {{400, 0}, {500, 100}}},
    };
    for (const auto& o : objects)
    {
        auto object = makeObject(host, o.name);
        object->setType(o.type);
        object->setHotspot(o.hotspot);
        hall.getObjects().push_back(std::move(object));
    }
    bk::Actor& joe = host.addActor("Joe");
    joe.setRoom(&hall);
    engine.showOptions(false);
    engine.setRoom(&hall);
    // The update below does not touch the scaling while there is no current actor.
    hall.setRoomScaling(scaling("before", 2.0f));
    host.step();
    EXPECT_EQ(hall.getRoomScaling().getName(), "before") << "no current actor: the scaling stays";

    engine.setCurrentActor(&joe, false);
    const struct
    {
        glm::vec2 position;
        const char* scaling;
    } cases[] = {
        {{50.0f, 50.0f}, ""},         // only in the rug, which names no scaling: the room's first
        {{150.0f, 50.0f}, "stairs"},  // the rug is passed over
        {{299.9f, 99.9f}, "stairs"},  // truncated to the last pixel inside
        {{300.0f, 50.0f}, ""},        // on the stairs' maximum edge: outside
        {{450.0f, 50.0f}, ""},        // the porch is no trigger
    };
    // Each case moves the actor and runs one update, which picks the scaling from the trigger
    // hotspots under the actor's position.
    for (const auto& c : cases)
    {
        joe.setPosition(c.position);
        host.step();
        EXPECT_EQ(hall.getRoomScaling().getName(), c.scaling) << c.position.x << "," << c.position.y;
    }
}

TEST(EngineRooms, FollowingGlidesInTheSameRoomAndJumpsAcrossRooms)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall", WideRoom, WideScreenHeight);
    bk::Room& yard = host.addRoom("Yard", WideRoom, WideScreenHeight);
    bk::Actor& joe = host.addActor("Joe");
    bk::Actor& ann = host.addActor("Ann");
    bk::Actor& bob = host.addActor("Bob");
    joe.setRoom(&hall);
    joe.setPosition({700.0f, 360.0f});
    ann.setRoom(&hall);
    ann.setPosition({1800.0f, 360.0f});
    bob.setRoom(&yard);
    bob.setPosition({2000.0f, 360.0f});

    // The first follow enters the actor's room and places the camera on the actor without a pan.
    engine.follow(&joe);
    EXPECT_EQ(engine.getRoom(), &hall) << "the first follow enters the actor's room";
    EXPECT_EQ(engine.getCamera().getAt(), glm::vec2(700.0f, 360.0f));
    EXPECT_FALSE(engine.getCamera().isMoving());

    engine.follow(&ann);
    // Following another actor in the same room starts a pan; the camera has not moved yet.
    EXPECT_TRUE(engine.getCamera().isMoving()) << "another actor in the same room: a pan";
    EXPECT_EQ(engine.getCamera().getAt(), glm::vec2(700.0f, 360.0f));

    engine.follow(&bob);
    EXPECT_EQ(engine.getRoom(), &yard);
    EXPECT_FALSE(engine.getCamera().isMoving());
    // Bob stands at x 2000, but the centre can reach only 2560 - 640 = 1920.
    EXPECT_EQ(engine.getCamera().getAt(), glm::vec2(1920.0f, 360.0f)) << "placed at once, clamped";

    // Following nobody clears the follow actor and keeps the current room.
    engine.follow(nullptr);
    EXPECT_EQ(engine.getFollowActor(), nullptr);
    EXPECT_EQ(engine.getRoom(), &yard);
}

TEST(EngineRooms, TheCameraFollowsAnActorThatLeavesTheMiddleQuarter)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall", WideRoom, WideScreenHeight);
    bk::Actor& joe = host.addActor("Joe");
    joe.setRoom(&hall);
    joe.setPosition({640.0f, 360.0f});
    engine.follow(&joe);
    engine.showOptions(false);

    // 960 - 640 = 320, a quarter of the 1280-wide view: this distance alone starts no pan.
    joe.setPosition({960.0f, 360.0f}); // exactly a quarter of the screen width away
    host.step();
    EXPECT_FALSE(engine.getCamera().isMoving());
    joe.setPosition({961.0f, 360.0f});
    host.step();
    EXPECT_TRUE(engine.getCamera().isMoving());
    // 4 x 59 updates of 17 ms cover just over 4 s, by which the pan has ended on the actor.
    host.step(4 * 59);
    EXPECT_FALSE(engine.getCamera().isMoving());
    EXPECT_EQ(engine.getCamera().getAt(), glm::vec2(961.0f, 360.0f));
}

TEST(EngineRooms, SayLineAtAndFadesWithoutARoomKeepWhatTheyHave)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& hall = host.addRoom("Hall", {2560, 1440});
    engine.setRoom(&hall);
    engine.sayLineAt({1280, 720}, bkf::Colors::White, TimeSpan::seconds(1.0f), "Hello");
    const glm::vec2 placed = engine.getImpl().talkingState.getPosition();

    // From here the engine has no room.
    engine.getImpl().setCurrentRoom(nullptr);
    engine.sayLineAt({10, 10}, bkf::Colors::Red, TimeSpan::seconds(1.0f), "Again");
    EXPECT_EQ(engine.getImpl().talkingState.getPosition(), placed) << "no room: the position stays";
    EXPECT_EQ(engine.getImpl().talkingState.getTalkColor(), bkf::Colors::Red);
    EXPECT_EQ(engine.getImpl().talkingState.getText(), L"Again");

    engine.getCamera().at({100.0f, 50.0f});
    const bkf::Rect<float> rect = engine.getCamera().getRect();
    EXPECT_EQ(rect.min, glm::vec2(100.0f, 50.0f)) << "no room: an empty rectangle at the centre";
    EXPECT_EQ(rect.max, glm::vec2(100.0f, 50.0f));
    engine.fadeTo(bk::FadeEffect::Out, TimeSpan::seconds(1.0f));
    EXPECT_EQ(engine.getFadeParameters().room, nullptr);
    // Without a room the camera's rectangle collapses onto its centre, so the fade's top-left is
    // the centre itself.
    EXPECT_EQ(engine.getFadeParameters().cameraTopLeft, glm::vec2(100.0f, 50.0f));
}

TEST(EngineRooms, ARoomWithoutAScreenSizeIsShownAsTheFullScreen)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    // A room sized 0 x 0 has no screen size of its own.
    bk::Room& empty = host.addRoom("Empty", {0, 0});
    engine.showOptions(false);
    engine.setRoom(&empty);
    host.input().mousePosition = {640, 360};
    host.step(3);
    // The mouse position is read after the steps, with half a pixel added to reach the pixel's
    // centre.
    EXPECT_EQ(engine.getHud().getMousePosition(), glm::vec2(640.5f, 360.5f)) << "the centre of the pixel";
    EXPECT_EQ(engine.getCamera().getAt(), glm::vec2(0.0f, 0.0f));
    engine.sayLineAt({10, 10}, bkf::Colors::White, TimeSpan::seconds(1.0f), "Hello");
    // With a 0 x 0 room the talk position ends at the origin rather than at the given (10, 10).
    EXPECT_EQ(engine.getImpl().talkingState.getPosition(), glm::vec2(0.0f, 0.0f));
}

TEST(EngineRooms, TheHudShowsTheSlotOfTheCurrentActor)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Actor& joe = host.addActor("Joe");
    bk::Actor& ann = host.addActor("Ann");
    engine.addSelectableActor(1, &ann);
    // Slots are numbered from 1, while the HUD index counts from 0: slot 4 is index 3.
    engine.addSelectableActor(4, &joe);

    engine.setCurrentActor(&joe, true);
    EXPECT_EQ(engine.getHud().getCurrentActorIndex(), 3);
    EXPECT_EQ(host.takeCalls(), (Calls{"onActorSelected(Joe,true)"}));
    EXPECT_EQ(engine.getFollowActor(), &joe);

    bk::Actor& bob = host.addActor("Bob");
    engine.setCurrentActor(&bob, false);
    EXPECT_EQ(engine.getHud().getCurrentActorIndex(), -1) << "an actor in no slot";

    engine.setCurrentActor(nullptr, false);
    // Slot 1 holds Ann, so the first slot without an actor is slot 2, index 1.
    EXPECT_EQ(engine.getHud().getCurrentActorIndex(), 1) << "no actor: the first slot without one";
    EXPECT_EQ(engine.getFollowActor(), &bob) << "the camera stays with the last actor";
}

// Each test starts with the wide room entered, so the camera clamps its centre to x 640..1920 and
// y 360.
class CameraTest : public ::testing::Test
{
protected:
    CameraTest()
    {
        bk::Room& room = host.addRoom("Wide", WideRoom, WideScreenHeight);
        host.engine().setRoom(&room);
    }

    bk::Camera& camera() { return host.engine().getCamera(); }

    EngineTestHost host;
};

TEST_F(CameraTest, ClampsToTheRoomAndTheBounds)
{
    camera().at({100.0f, 50.0f});
    // (100, 50) is below both lowest centres and clamps to (640, 360).
    EXPECT_EQ(camera().getAt(), glm::vec2(640.0f, 360.0f));
    camera().at({3000.0f, 360.0f});
    EXPECT_EQ(camera().getAt(), glm::vec2(1920.0f, 360.0f));
    EXPECT_EQ(camera().getRect(), bkf::Rect<float>({1280.0f, 0.0f}, {2560.0f, 720.0f}));

    camera().setBounds({{0, 0}, {200, 0}});
    // With bounds (0, 0)-(200, 0) the centre at 1920 is pulled back to 840, that is 200 past the
    // lowest centre 640.
    EXPECT_EQ(camera().getAt(), glm::vec2(840.0f, 360.0f)) << "setting bounds clamps at once";
    camera().at({500.0f, 900.0f});
    // Within these bounds (500, 900) clamps to the lowest centre, (640, 360).
    EXPECT_EQ(camera().getAt(), glm::vec2(640.0f, 360.0f));
    camera().resetBounds();
    camera().at({1000.0f, 360.0f});
    EXPECT_EQ(camera().getAt(), glm::vec2(1000.0f, 360.0f));
}

TEST_F(CameraTest, PansEaseOutAndRetargetFromTheFirstStart)
{
    camera().at({640.0f, 360.0f});
    camera().panTo({1920.0f, 360.0f}, TimeSpan::seconds(2.0f), bk::InterpolationMethod::EaseOut);
    camera().update(TimeSpan::seconds(1.0f));
    // At half the time an ease-out pan has covered 1 - 0.0625 of the 1280 units.
    EXPECT_FLOAT_EQ(camera().getAt().x, 640.0f + (1.0f - 0.0625f) * 1280.0f);
    EXPECT_TRUE(camera().isMoving());
    camera().update(TimeSpan::seconds(1.0f));
    EXPECT_EQ(camera().getAt(), glm::vec2(1920.0f, 360.0f));
    EXPECT_FALSE(camera().isMoving());

    // a second pan during the first keeps its start and elapsed time; 0x12 is linear
    camera().at({640.0f, 360.0f});
    camera().panTo({1920.0f, 360.0f}, TimeSpan::seconds(2.0f), static_cast<bk::InterpolationMethod>(0x12));
    camera().update(TimeSpan::seconds(1.0f));
    EXPECT_FLOAT_EQ(camera().getAt().x, 1280.0f);
    // The new pan keeps the start 640 and the 1 s already passed; after 2 of its 4 s it is halfway
    // to 1640, at 640 + 0.5 x 1000 = 1140.
    camera().panTo({1640.0f, 360.0f}, TimeSpan::seconds(4.0f), static_cast<bk::InterpolationMethod>(0x12));
    camera().update(TimeSpan::seconds(1.0f));
    EXPECT_FLOAT_EQ(camera().getAt().x, 640.0f + 0.5f * 1000.0f);
    // 1 + 1 + 2 = 4 s, the whole duration of the new pan: the camera stands on its target.
    camera().update(TimeSpan::seconds(2.0f));
    EXPECT_EQ(camera().getAt(), glm::vec2(1640.0f, 360.0f));
}

TEST_F(CameraTest, MovingEndsAPan)
{
    camera().at({640.0f, 360.0f});
    camera().panTo({1920.0f, 360.0f}, TimeSpan::seconds(2.0f), bk::InterpolationMethod::Linear);
    camera().update(TimeSpan::seconds(1.0f));
    // After 1 of 2 s the linear pan stands at 1280; moving by -100 puts it at 1180 and stops the
    // pan.
    camera().move({-100.0f, 0.0f});
    EXPECT_FALSE(camera().isMoving());
    const glm::vec2 moved = camera().getAt();
    EXPECT_EQ(moved, glm::vec2(1180.0f, 360.0f));
    camera().update(TimeSpan::seconds(0.5f));
    EXPECT_EQ(camera().getAt(), moved) << "the old pan no longer pulls the camera";
}

TEST(Camera, WithoutARoomOnlyNegativeCoordinatesAreClamped)
{
    bk::Camera camera;
    camera.at({-5.0f, 10.0f});
    EXPECT_EQ(camera.getAt(), glm::vec2(0.0f, 10.0f));
    camera.at({5000.5f, 3.25f});
    EXPECT_EQ(camera.getAt(), glm::vec2(5000.5f, 3.25f));
    // Without a room the camera's rectangle is empty at its centre.
    EXPECT_EQ(camera.getRect(), bkf::Rect<float>(camera.getAt(), camera.getAt()));
}

} // namespace
} // namespace brelk::testing
