// The natives of the system, general and sound packs that act on the engine, on the engine test host.

#include <EngineTestHost.h>
#include <InterfaceSheets.h>
#include <NativeCases.h>
#include <VornWriter.h>
#include <WavWriter.h>

#include <core/ActorIconSlot.h>
#include <core/Camera.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <core/Hud.h>
#include <core/Verb.h>
#include <dialogs/DialogManager.h>
#include <dialogs/DialogPlayer.h>
#include <menus/OptionsDialog.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelk::testing {
namespace {

EngineTestOptions withTexts()
{
    EngineTestOptions options;
    // Id 0 is what translate falls back to when no number can be read. Id 12345 keeps a
    // parenthesised lead-in, which translate drops to give "Hello".
    options.texts = {{0, "nothing"}, {7, "seven"}, {12345, "(aside)Hello"}};
    // These bytes become the pack entry Beep.wav that SoundsOfEntities loads with defineSound.
    const auto bytes = bktest::makeToneWav(22050, 2205);
    // The dialog chat has three labels. At start it offers Hello, which leads back to start, and
    // Goodbye, which leads to bye. At more it offers Again. At bye it runs shutup.
    // StartDialogRunsTheNamedDialogForTheCurrentActor reads which choices each label shows.
    VornWriter chat;
    chat.label("start")
        .choice(1, "Hello", "start")
        .choice(2, "Goodbye", "bye")
        .label("more")
        .choice(1, "Again", "start")
        .label("bye")
        .line("shutup");
    options.packEntries = {{"Beep.wav", std::string(bytes.begin(), bytes.end())}, {"chat.bvorn", chat.bytes()}};
    return options;
}

class EngineNativesTest : public ::testing::Test
{
protected:
    // Declared before engine and cases on purpose: members are built in declaration order, and
    // both of those read host, so moving this line below them would bind to an unbuilt host.
    EngineTestHost host{withTexts()};
    bk::Engine& engine = host.engine();
    // The lambda hands NativeCases the host's log, so a case's optional third field is matched
    // against the log text that case produced.
    NativeCases cases{[this] { return host.logText(); }};

    /// Joe at `position` in the current room, twice the screen's width; the options hidden.
    bk::Actor& followedInAWideRoom(const glm::vec2& position)
    {
        engine.showOptions(false);
        bk::Room& wide = host.addRoom("Wide", {2560, 720}, 512);
        bk::Actor& joe = host.addActor("Joe");
        joe.setRoom(&wide);
        joe.setPosition(position);
        // The room is made current only after Joe is placed in it, so Joe is already in the
        // current room when the test starts.
        engine.setRoom(&wide);
        return joe;
    }
};

TEST_F(EngineNativesTest, InputSwitchesAndState)
{
    engine.showOptions(false);
    // Each native that takes a typed argument fails on a wrong kind with "failed to get" plus the
    // name of that argument. inputSilentOff turns input off just as inputOff does.
    cases.run({
        {"inputOff()", "null"},
        {"isInputOn()", "0"},
        {"inputOn()", "null"},
        {"isInputOn()", "1"},
        {"inputSilentOff()", "null"},
        {"isInputOn()", "0"},
        {"inputHUD(0)", "null"},
        {"inputVerbs(0)", "null"},
        {"inputHUD(\"on\")", "error: failed to get on"},
        {"inputVerbs([])", "error: failed to get isActive"},
        {"inputState(\"x\")", "error: failed to get state"},
        {"inputState(1, 2)", "null", "[error] TODO: inputState: not implemented\n"},
    });
    // Set to 0 by the inputHUD(0) and inputVerbs(0) cases above; the failed calls after them left
    // both off.
    EXPECT_FALSE(engine.getInputHUD());
    EXPECT_FALSE(engine.getInputVerbs());
    // Any non-zero number counts as on, as the 2 given to inputVerbs shows.
    cases.run({{"inputHUD(1); inputVerbs(2)", "null"}});
    EXPECT_TRUE(engine.getInputHUD());
    EXPECT_TRUE(engine.getInputVerbs());

    // the state read back is what the engine made of the state given
    const int state = engine.getInputState();
    cases.run({{"inputState()", std::to_string(state)}});
    // The expected value is read from the engine after the call, because the engine may keep a
    // different state than 0x10.
    ASSERT_TRUE(host.run("inputState(0x10)"));
    cases.run({{"inputState()", std::to_string(engine.getInputState())}});
}

TEST_F(EngineNativesTest, CursorPositionIsScaledFromTheRoomToTheScreen)
{
    engine.showOptions(false);
    // With no current room there is nothing to scale from, and both readers give 0.
    cases.run({{"cursorPosX()", "0"}, {"cursorPosY()", "0"}}); // no room
    bk::Room& wide = host.addRoom("Wide", {2560, 1440});
    engine.setRoom(&wide);
    // The mouse is set in screen pixels, and step lets the engine turn it into a room position.
    host.input().mousePosition = {640, 200};
    host.step();
    const glm::vec2 mouse = engine.getMousePositionInRoom();
    // The room is 2560 by 1440 and the screen 1280 by 720, so both axes are halved. For example, a
    // room point at x 1280 reads back as 640.
    cases.run({
        {"cursorPosX()", std::to_string(static_cast<int>(mouse.x * 1280.0f / 2560.0f))},
        {"cursorPosY()", std::to_string(static_cast<int>(mouse.y * 720.0f / 1440.0f))},
    });
}

TEST_F(EngineNativesTest, GameTimeIsTheEngineTimeInSeconds)
{
    engine.showOptions(false);
    host.step(60);
    // Ticks times 1e-7 gives seconds, so 10,000,000 ticks make one second. Sixty updates are
    // expected to pass more than 0.9 s.
    const float seconds = static_cast<float>(engine.getTime().getTicks()) * 0.0000001f;
    EXPECT_GT(seconds, 0.9f);
    ASSERT_TRUE(host.run("g_game <- gameTime(); g_micro <- microTime()"));
    // Both readers give the same engine time, in seconds.
    EXPECT_EQ(NativeCases::evaluate("g_game == g_micro"), "true");
    EXPECT_FLOAT_EQ(std::stof(host.eval("g_game")), seconds);
}

TEST_F(EngineNativesTest, CallbacksCallTheRootFunctionOfTheClosureName)
{
    engine.showOptions(false);
    ASSERT_TRUE(host.run("function ring(arg = \"none\") { _log(\"ring \" + arg) }\n"
                         "g_object <- { function ring(arg = \"none\") { _log(\"member\") } }\n"
                         "function silent() { _log(\"silent \" + vargv.len()) }"));
    // Ids come back one apart in the order the callbacks were added. g_object.ring resolves by its
    // name to the root ring, so it logs "ring none" and not "member". Native closures such as
    // print are refused. Removing an unknown id such as 12 is no error.
    cases.run({
        {"addCallback(0.05, ring, \"first\")", "8000000"},
        {"addCallback(0.05, g_object.ring)", "8000001"},
        {"addCallback(0.05, ring, 1, 2)", "8000002"},
        {"addCallback(\"soon\", ring)", "error: failed to get duration"},
        {"addCallback(1, 5)", "error: failed to get method"},
        {"addCallback(1, print)", "error: failed to get method"},
        {"removeCallback(\"x\")", "error: failed to get callback"},
        {"removeCallback(8000002)", "null"},
        {"removeCallback(12)", "null"},
    });
    host.step(5);
    // Only the first two callbacks fire, since the third was removed. Each fires once with its own
    // argument or the default.
    EXPECT_EQ(host.takeCalls(), (EngineTestHost::Calls{"ring first", "ring none"}));
    // Callbacks that have fired are dropped from the engine's list.
    EXPECT_EQ(engine.getCallbacks().size(), 0u);
    // A NaN duration is refused as well.
    EXPECT_TRUE(NativeCases::evaluate("addCallback(0.0 / 0.0, ring)").rfind("error: ", 0) == 0);
}

TEST_F(EngineNativesTest, AmbientLightOfTheCurrentRoom)
{
    // Without a current room the call is accepted but changes nothing.
    cases.run({{"setAmbientLight(0x336699)", "null"}, {"setAmbientLight(\"red\")", "error: failed to get color"}});
    bk::Room& hall = host.addRoom("Hall");
    engine.setRoom(&hall);
    cases.run({{"setAmbientLight(0x336699)", "null"}});
    // 0x336699 is split into one byte per channel, each divided by 255. For example, 0x33 = 51
    // gives 0.2. Alpha is always 1.
    const bkf::Color light = hall.getAmbientLight();
    EXPECT_FLOAT_EQ(light.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(light.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(light.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(light.a, 1.0f);
}

TEST_F(EngineNativesTest, SentencesReadTheirVerbAndObjects)
{
    // Joe must exist as an actor so that the script name Joe resolves to an entity for obj1.
    host.addActor("Joe");
    // Verb 13 takes an integer choice as its second argument. For other verbs the second and third
    // arguments must be entities, and either may be left out.
    cases.run({
        {"pushSentence(\"walk\")", "error: Failed to get verb id"},
        {"pushSentence(13, \"x\")", "error: Failed to get choice"},
        {"pushSentence(13, 2)", "null"},
        {"pushSentence(2, \"door\")", "error: Failed to get obj1"},
        {"pushSentence(2, Joe, {})", "error: Failed to get obj2"},
        {"pushSentence(2, Joe)", "null"},
        {"pushSentence(2)", "null"},
    });
}

TEST_F(EngineNativesTest, ExtendedCommandsOfTheEngine)
{
    // Command 1 accepts null as its value. Command 9 needs an integer to switch auto-saving.
    cases.run({
        {"exCommand(9, \"on\")", "error: Failed to get enabled"},
        {"exCommand(1, null, 1)", "null"},
        {"exCommand(1, [])", "error: Failed to get enabled"},
        {"exCommand(9, 1)", "null"},
    });
    EXPECT_TRUE(engine.getAutoSave());
    // Command 9 with 0 turns auto-saving off, and command 8 does not turn it back on.
    cases.run({{"exCommand(9, 0)", "null"}, {"exCommand(8)", "null"}});
    EXPECT_FALSE(engine.getAutoSave());
    EXPECT_NE(engine.getState(), bk::EngineState::Options);
    // Command 11 puts the engine into its options state.
    cases.run({{"exCommand(11)", "null"}});
    EXPECT_EQ(engine.getState(), bk::EngineState::Options);
}

TEST_F(EngineNativesTest, CameraPlacementBoundsAndFollowing)
{
    bk::Room& wide = host.addRoom("Wide", {2560, 720}, 512);
    bk::Room& other = host.addRoom("Other", {2560, 720}, 512);
    bk::Actor& joe = host.addActor("Joe");
    joe.setRoom(&other);
    joe.setPosition({1500.7f, 300.2f});
    engine.setRoom(&wide);
    // Clears the calls logged while the rooms and Joe were set up.
    host.takeCalls();
    // cameraAt(Joe) takes Joe's x with the fraction dropped, 1500.7 to 1500, yet y stays at 360
    // instead of Joe's 300.2. cameraFollow(Joe) also moves the current room to Joe's room, Other.
    cases.run({
        {"cameraAt(1000, 360); return cameraPos()", "{x=1000, y=360}"},
        {"cameraAt(\"a\", 1)", "error: failed to get x"},
        {"cameraAt(1, \"b\")", "error: failed to get y"},
        {"cameraAt(\"spot\")", "error: failed to get spot or actor"},
        {"cameraAt(Joe); return cameraPos()", "{x=1500, y=360}"},
        {"cameraBounds(\"a\", 1, 2, 3)", "error: failed to get xMin"},
        {"cameraBounds(0, \"a\", 2, 3)", "error: failed to get xMax"},
        {"cameraBounds(0, 1, \"a\", 3)", "error: failed to get yMin"},
        {"cameraBounds(0, 1, 2, \"a\")", "error: failed to get yMax"},
        {"cameraFollow(Joe)", "null"},
    });
    EXPECT_EQ(engine.getRoom(), &other);
    EXPECT_EQ(engine.getFollowActor(), &joe);
    // A number instead of an actor ends following. cameraInRoom needs a room or an entity that has
    // one.
    cases.run({{"cameraFollow(3)", "null"}, {"cameraInRoom(5)", "error: failed to get room"}});
    EXPECT_EQ(engine.getFollowActor(), nullptr);
    cases.run({{"cameraInRoom(Wide)", "null"}});
    EXPECT_EQ(engine.getRoom(), &wide);
    // Given an actor, cameraInRoom uses the room that actor stands in.
    cases.run({{"cameraInRoom(Joe)", "null"}});
    EXPECT_EQ(engine.getRoom(), &other);
    // With xMin set to 100, a camera placed at x 0 is held at 100 or more.
    cases.run({{"cameraBounds(100, 200, 0, 720); cameraAt(0, 360); return cameraPos().x >= 100", "true"}});
}

TEST_F(EngineNativesTest, CameraPansStopFollowingAndKeepTheirFormsApart)
{
    // Joe's x has a fraction so that the pan's end position shows the truncation, 1700.9 to 1700.
    followedInAWideRoom({1700.9f, 360.0f});
    ASSERT_TRUE(host.run("cameraAt(640, 360); cameraFollow(Joe)"));
    // The number and kinds of arguments pick the form of the pan: an entity with a time, x with a
    // time, or x and y with a time. Each form reports its own failing argument.
    cases.run({
        {"cameraPanTo(Joe, \"soon\")", "error: failed to get time"},
        {"cameraPanTo({}, 1)", "error: failed to get actor/object"},
        {"cameraPanTo(\"x\", 1, 0)", "error: failed to get x"},
        {"cameraPanTo(1, \"y\", 2, 0, 0)", "error: failed to get y"},
        {"cameraPanTo(Joe, 1.0)", "null"},
    });
    // Starting a pan ends following Joe.
    EXPECT_EQ(engine.getFollowActor(), nullptr);
    EXPECT_TRUE(engine.getCamera().isMoving());
    // Seventy updates are enough for the one-second pan to reach Joe.
    host.step(70);
    cases.run({{"cameraPos()", "{x=1700, y=360}"}});
    // The x-only form moves x alone, and y stays at 360.
    cases.run({{"cameraPanTo(900, 0.5, 0)", "null"}});
    host.step(40);
    cases.run({{"cameraPos()", "{x=900, y=360}"}});
}

TEST_F(EngineNativesTest, DistancesOfNumbersAndEntities)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Actor& joe = host.addActor("Joe");
    bk::Actor& ann = host.addActor("Ann");
    joe.setRoom(&hall);
    ann.setRoom(&hall);
    joe.setPosition({100.0f, 100.0f});
    ann.setPosition({130.0f, 140.0f});
    // Two numbers give their absolute difference, in either order. A float first argument is taken
    // as an entity, so 1.5 fails as object1. Entities give a float Euclidean distance. For
    // example, Joe to Ann is (30, 40), which gives 50.0.
    cases.run({
        {"distance(3, 10)", "7"},
        {"distance(10, 3)", "7"},
        {"distance(3, \"x\")", "error: failed to get num2"},
        {"distance(1.5, 2)", "error: failed to get object1 or actor1"},
        {"distance(Joe, 2)", "error: failed to get object2 or actor2"},
        {"distance(Joe, Ann)", "50.0"},
        {"distance(Joe, Joe)", "0.0"},
    });
}

TEST_F(EngineNativesTest, ScreenSizeAndScreenPositionsOfEntities)
{
    bk::Actor& joe = host.addActor("Joe");
    // Without a current room neither the screen size nor an entity's screen position can be found,
    // and both return null.
    cases.run({
        {"screenSize()", "null"},
        {"findScreenPosition(\"x\")", "error: failed to get object or actor"},
        {"findScreenPosition(Joe)", "null"},
    });
    bk::Room& wide = host.addRoom("Wide", {2560, 1440}, 720);
    joe.setRoom(&wide);
    joe.setPosition({700.0f, 500.0f});
    engine.setRoom(&wide);
    ASSERT_TRUE(host.run("cameraAt(640, 360)"));
    // The camera's rectangle and the room's screen size are read back from the engine, so the
    // expected values follow whatever the engine made of cameraAt.
    const bkf::Rect<float> view = engine.getCamera().getRect();
    const glm::ivec2 screen = wide.getScreenSize();
    // The screen position is the entity's offset from the camera rectangle's minimum, scaled from
    // the room's screen size to 1280 by 720 and truncated to an integer.
    cases.run({
        {"screenSize()", "{x=" + std::to_string(screen.x) + ", y=" + std::to_string(screen.y) + "}"},
        {"findScreenPosition(Joe)",
         "{x=" + std::to_string(static_cast<int>((700.0f - view.min.x) * 1280.0f / screen.x)) +
             ", y=" + std::to_string(static_cast<int>((500.0f - view.min.y) * 720.0f / screen.y)) + "}"},
    });
}

TEST_F(EngineNativesTest, GameStateReaders)
{
    // A fresh host is in no cutscene and no dialog and has no active verb. cutscene needs a
    // closure.
    cases.run({
        {"frameCounter()", std::to_string(engine.getFrameCounter())},
        {"incutscene()", "0"},
        {"indialog()", "0"},
        {"activeVerb()", "0"},
        {"stopSentence()", "null"},
        {"cutsceneOverride()", "null"},
        {"cutscene()", "error: failed to get cutscene closure"},
    });
}

TEST_F(EngineNativesTest, VerbsAreSetInOneBasedActorSlots)
{
    const std::string verb = "{verb = 3, image = \"open\", text = \"@100\", func = \"verbOpen\", key = \"o\"}";
    // The first argument is a one-based actor slot, the second a zero-based verb slot. Each
    // missing field of the definition table is reported by its name.
    cases.run({
        {"setVerb(1, 2, " + verb + ")", "null"},
        {"setVerb(\"a\", 2, " + verb + ")", "error: failed to get actor slot"},
        {"setVerb(1, \"b\", " + verb + ")", "error: failed to get verb slot"},
        {"setVerb(1, 2, [])", "error: failed to get verb definitionTable"},
        {"setVerb(1, 2, {image = \"a\", text = \"b\", func = \"c\", key = \"d\"})", "error: failed to get verb"},
        {"setVerb(1, 2, {verb = 1, text = \"b\", func = \"c\", key = \"d\"})", "error: failed to get image"},
        {"setVerb(1, 2, {verb = 1, image = \"a\", func = \"c\", key = \"d\"})", "error: failed to get text"},
        {"setVerb(1, 2, {verb = 1, image = \"a\", text = \"b\", key = \"d\"})", "error: failed to get func"},
        {"setVerb(1, 2, {verb = 1, image = \"a\", text = \"b\", func = \"c\"})", "error: failed to get key"},
    });
    // Actor slot 1 lands in HUD slot 0. The text "@100" is kept as written, not translated.
    const bk::Verb& set = engine.getHud().getVerbSlot(0)[2];
    EXPECT_EQ(set.id, 3);
    EXPECT_EQ(set.image, "open");
    EXPECT_EQ(set.text, "@100");
    EXPECT_EQ(set.func, "verbOpen");
    EXPECT_EQ(set.key, "o");
    // slots outside the HUD are script errors, and a delegate's slots are read
    EXPECT_TRUE(NativeCases::evaluate("setVerb(7, 0, " + verb + ")").rfind("error: ", 0) == 0);
    EXPECT_TRUE(NativeCases::evaluate("setVerb(0, 0, " + verb + ")").rfind("error: ", 0) == 0);
    // the lowest int (2147483648 read as an int) has no slot before it
    EXPECT_TRUE(NativeCases::evaluate("setVerb(-2147483648, 0, " + verb + ")").rfind("error: ", 0) == 0);
    // 2147483648 does not fit an int and is refused as well.
    EXPECT_TRUE(NativeCases::evaluate("setVerb(2147483648, 0, " + verb + ")").rfind("error: ", 0) == 0);
    // The definition fields are read through the table's delegate, and actor slot 6 with verb slot
    // 9 are both in range.
    cases.run({{"local d = {verb = 9, image = \"a\", text = \"b\", func = \"c\", key = \"d\"};"
                "local t = {}; t.setdelegate(d); setVerb(6, 9, t)",
                "null"}});
    EXPECT_EQ(engine.getHud().getVerbSlot(5)[9].id, 9);
}

TEST_F(EngineNativesTest, TranslateReadsTheNumberAfterTheFirstCharacter)
{
    // The number is read after the first character. Leading blanks are skipped and trailing
    // non-digits ignored, so "@ 7x" gives 7. Text with no number, and the empty string, read as id
    // 0. The "(aside)" lead-in of 12345 is dropped.
    cases.run({
        {"translate(\"@12345\")", "\"Hello\""},
        {"translate(\"#7\")", "\"seven\""},
        {"translate(\"@ 7x\")", "\"seven\""},
        {"translate(\"@abc\")", "\"nothing\""},
        {"translate(\"\")", "\"nothing\""},
        {"translate(7)", "error: failed to get idText"},
        {"startDialog(5)", "error: failed to get dialog"},
    });
}

TEST_F(EngineNativesTest, SoundsOfEntities)
{
    bk::Room& hall = host.addRoom("Hall");
    bk::Actor& joe = host.addActor("Joe");
    joe.setRoom(&hall);
    ASSERT_TRUE(host.run("g_beep <- defineSound(\"Beep.wav\")"));
    // the host has no mixer: no channel takes a sound
    cases.run({
        {"playObjectSound(g_beep, Joe)", "{_id=0}"},
        {"loopObjectSound(g_beep, Joe, 2, 0.5)", "null"},
        {"playObjectSound(5, Joe)", "error: failed to get sound"},
        {"playObjectSound(g_beep, 5)", "error: failed to get actor or object"},
        {"loopObjectSound(g_beep)", "error: failed to get actor or object"},
        {"actorSound(5, 1, g_beep)", "error: failed to get actor or object"},
        {"actorSound(Joe, \"x\", g_beep)", "error: failed to get triggerNumber"},
        {"actorSound(Joe, 1, g_beep, 5)", "error: failed to get sounds"},
        {"actorSound(Joe, 1, 5)", "error: failed to get sounds"},
        {"actorSound(Joe, 1, [g_beep])", "error: failed to get sounds"},
        {"actorSound(Joe, 1)", "null"},
    });
    const std::string noChannel = "[error] cannot play sound no more channel available\n";
    // Fires Joe's trigger 1 and reports whether a play was tried, seen as the no-channel error
    // logged after this point. The search starts at the old log length so that earlier errors
    // don't count.
    auto plays = [&] {
        const auto before = host.logText().size();
        joe.trig("@1");
        return host.logText().find(noChannel, before) != std::string::npos;
    };
    // Trigger 1 has no sounds yet, since actorSound(Joe, 1) gave none.
    EXPECT_FALSE(plays());
    cases.run({{"actorSound(Joe, 1, g_beep, g_beep)", "null"}});
    EXPECT_TRUE(plays());
    // Passing 0 as the only sound clears trigger 1 again.
    cases.run({{"actorSound(Joe, 1, 0)", "null"}});
    EXPECT_FALSE(plays());
}


TEST_F(EngineNativesTest, ScreenPositionsOfVerbsAreTheCentresOfTheirFramesWithYUpward)
{
    bk::Actor& joe = host.addActor("Joe");
    // Without a current actor the position is the origin flipped to y upward, so y is 720 - 0 =
    // 720.
    cases.run({{"findScreenPosition(6)", "{x=0, y=720}"}}); // no current actor
    const auto& images = InterfaceSheets::verbImages();
    // Verb slot 0 is filled with ids 1 to 10, each with a frame from the interface sheet.
    for (int k = 0; k < 10; ++k)
        engine.getHud().setVerb(0, k, bk::Verb{k + 1, images[static_cast<std::size_t>(k)], "", "", ""});
    // Icon slot 0 is given to Joe so that Joe's verbs are the ones in slot 0.
    engine.getActorsIconSlots()[0].pActor = &joe;
    engine.setCurrentActor(&joe, false);
    cases.run({
        {"findScreenPosition(6)", "{x=273, y=78}"},
        {"findScreenPosition(1)", "{x=60, y=695}"},
        {"findScreenPosition(42)", "{x=0, y=720}"}, // a verb the slot lacks
    });
    // Verb index 3 is replaced with id 4 and an image that has no frame.
    cases.run({{"setVerb(1, 3, {verb = 4, image = \"nosuchimage\", text = \"\", func = \"\", key = \"\"})", "null"}});
    cases.run({{"findScreenPosition(4)", "{x=0, y=720}"}}); // a verb without a frame
}

TEST_F(EngineNativesTest, ScreenPositionsOfInventoryObjectsAreTheirSlotsWithYUpward)
{
    engine.showOptions(false);
    bk::Room& hall = host.addRoom("Hall");
    bk::Actor& joe = host.addActor("Joe");
    joe.setRoom(&hall);
    engine.getActorsIconSlots()[0].pActor = &joe;
    engine.setCurrentActor(&joe, false);
    // All five items take the same icon, and their order fixes their inventory slots.
    std::vector<bk::Object*> items;
    for (const char* name : {"Key", "Coin", "Gem", "Cup", "Pen"})
    {
        bk::Object& item = host.addObject(hall, name);
        item.setIcon("key");
        joe.pickupObject(&item);
        items.push_back(&item);
    }
    // The step lets the pickups take effect before inventory membership is checked.
    host.step();
    ASSERT_TRUE(items[0]->isInventoryObject());
    // slot k sits at (697 + 47 (k % 4), 573 + 47 (k / 4)) in the view, y downward
    cases.run({
        {"findScreenPosition(Key)", "{x=697, y=147}"},
        {"findScreenPosition(Gem)", "{x=791, y=147}"},
        {"findScreenPosition(Pen)", "{x=697, y=100}"},
    });
}

TEST_F(EngineNativesTest, AllowingSaveGamesSwitchesSavingInTheOptions)
{
    const bk::OptionsDialog& options = engine.getImpl().optionsDialog;
    ASSERT_TRUE(options.getSaveEnabled()) << "allowed from the start";
    engine.setInputActive(true); // a game that takes clicks: only the game's own switch is left
    ASSERT_TRUE(options.getSaveEnabled());
    cases.run({{"exCommand(1, 0)", "null"}});
    EXPECT_FALSE(options.getSaveEnabled());
    cases.run({{"exCommand(1, \"off\")", "error: Failed to get enabled"}});
    EXPECT_FALSE(options.getSaveEnabled()) << "a failed command changes nothing";
    cases.run({{"exCommand(1, 1)", "null"}});
    EXPECT_TRUE(options.getSaveEnabled());
    // false is accepted as off, like 0.
    cases.run({{"exCommand(1, false)", "null"}});
    EXPECT_FALSE(options.getSaveEnabled());
    EXPECT_TRUE(engine.getAutoSave()) << "auto-saving is another switch";
}

TEST_F(EngineNativesTest, CameraPansWithNanOrOversizedTimesAreScriptErrors)
{
    bk::Actor& joe = followedInAWideRoom({1700.0f, 360.0f});
    ASSERT_TRUE(host.run("cameraAt(640, 360); cameraFollow(Joe)"));
    const std::string nan = "error: value cannot be nan (not a number)";
    const std::string huge = "error: Specifed time is tool int64_t";
    // Every form of the pan checks its time. A NaN time and a time too large either way, 1e30 or
    // -1e30, are each refused with their own message.
    cases.run({
        {"cameraPanTo(Joe, 0.0 / 0.0)", nan},
        {"cameraPanTo(Joe, 1e30)", huge},
        {"cameraPanTo(900, 0.0 / 0.0, 0)", nan},
        {"cameraPanTo(900, -1e30, 0)", huge},
        {"cameraPanTo(900, 300, 0.0 / 0.0, 0)", nan},
        {"cameraPanTo(900, 300, 1e30, 0)", huge},
    });
    EXPECT_EQ(engine.getFollowActor(), &joe) << "a failed pan does nothing";
    // No pan was started, so the camera is still.
    EXPECT_FALSE(engine.getCamera().isMoving());
}

TEST_F(EngineNativesTest, StartDialogRunsTheNamedDialogForTheCurrentActor)
{
    engine.showOptions(false);
    bk::Room& hall = host.addRoom("Hall");
    bk::Actor& wren = host.addActor("wren");
    wren.setRoom(&hall);
    engine.setRoom(&hall);
    engine.setCurrentActor(&wren, false);
    const bk::DialogManager& manager = engine.getDialogManager();
    // Collects the texts of the dialog slots that hold a statement, in slot order.
    auto shown = [&] {
        std::vector<std::wstring> texts;
        for (const bk::DialogSlot& slot : manager.getSlots())
        {
            if (slot.pStatement != nullptr)
                texts.push_back(slot.text);
        }
        return texts;
    };
    cases.run({{"indialog()", "0"}, {"startDialog(\"chat\")", "null"}});
    EXPECT_EQ(manager.getState(), bk::DialogState::WaitingForChoice);
    EXPECT_EQ(manager.getPlayer()->getDialogName(), "chat");
    // The player runs for the current actor, wren.
    EXPECT_EQ(manager.getPlayer()->getActor(), "wren");
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Hello", L"Goodbye"})) << "from the label start";
    // indialog returns the dialog manager's state as an integer.
    cases.run({{"indialog()", std::to_string(static_cast<int>(bk::DialogState::WaitingForChoice))}});

    // Starting again while a dialog runs replaces its choices with those of the label given.
    cases.run({{"startDialog(\"chat\", \"more\")", "null"}});
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Again"})) << "from the label given";
    cases.run({{"startDialog(\"chat\", 5)", "null"}});
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Hello", L"Goodbye"})) << "a label that is no string reads start";

    // a missing dialog is a script error and leaves the running one as it was
    EXPECT_TRUE(NativeCases::evaluate("startDialog(\"absent\")").rfind("error: ", 0) == 0);
    EXPECT_EQ(manager.getPlayer()->getDialogName(), "chat");
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"Hello", L"Goodbye"}));
}

} // namespace
} // namespace brelk::testing
