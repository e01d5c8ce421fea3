// The real program with its window, driven through SDL's event queue as a player's mouse and keyboard
// drive it: quick clicks on a menu and in the room, clicks that act where they were made though the
// mouse moves on before their update, a click on an inventory item the mouse just reached, a button held
// on the panel and on the floor, a left and a right click between two updates, the cursor drawn where
// the mouse is while a click made elsewhere is taken, key chords let go in any order, the window's
// resize and close while the debug console takes the keys, quick key taps in the console's input field,
// a line typed there with Shift as fast as a player types, and clicks on the debug tools.

#include <EngineTestHost.h>
#include <EntityScene.h>
#include <GlTestContext.h>
#include <InterfaceSheets.h>
#include <MenuFixture.h>
#include <ProgramScript.h>
#include <PushedInput.h>

#include <core/BrelkApplication.h>
#include <core/Camera.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <core/Hud.h>
#include <core/InputSource.h>
#include <menus/StartScreenDialog.h>
#include <menus/StartScreenDialogImpl.h>
#include <tools/DebugTools.h>
#include <world/Actor.h>
#include <world/Room.h>

#include <bkf/Image.h>
#include <bkf/RenderTarget.h>
#include <bkf/RenderTexture.h>
#include <bkf/View.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {
namespace {

/// "start" makes the kitchen of the entity scene with Joe in it, current and taking input; the
/// kitchen's "clickedAt" logs each click it is asked about and leaves it to the game.
const char* const BootScript = R"nut(
function start(newGame) {
    _log("start(" + newGame + ")")
    ::Kitchen <- { background = "Kitchen", door = { name = "door" }, spot = { name = "spot" }, lamp = { name = "lamp" } }
    defineRoom(::Kitchen)
    ::Kitchen.clickedAt <- function(x, y) { _log("clickedAt"); return false }
    ::Joe <- { _key = "Joe", name = "Joe" }
    createActor(::Joe)
    actorCostume(::Joe, "ActorCostume")
    actorUseWalkboxes(::Joe, YES)
    actorAt(::Joe, ::Kitchen, 200, 100)
    selectActor(::Joe)
    cameraInRoom(::Kitchen)
    inputOn()
}
)nut";

using Script = ProgramScript;

class ProgramInput : public ::testing::Test
{
protected:
    ProgramInput() { writeMenuAssets(host.folder()); }

    bk::Engine& engine() { return host.engine(); }
    bk::EngineState state() { return engine().getState(); }
    /// The hook calls logged so far in the run (kept after it).
    int count(const std::string& call) { return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), call)); }
    /// The start screen's menu is up.
    bool startScreenShown()
    {
        return state() == bk::EngineState::StartScreen &&
               engine().getImpl().startScreenDialog.getImpl().buttons.size() == 5;
    }
    bool inKitchen() { return engine().getRoom() != nullptr && engine().getRoom()->getName() == "Kitchen"; }
    bool joeWalking() { return host.eval("actorWalking(::Joe)") == "true"; }

    /// Moves the pushed mouse over the room position (room units, y up) of the current room.
    void moveToRoom(glm::vec2 roomPosition)
    {
        const bk::Room& room = *engine().getRoom();
        const glm::vec2 screen(room.getScreenSize());
        const glm::vec2 corner = engine().getCamera().getRect().min;
        const glm::vec2 onScreen(roomPosition.x - corner.x, screen.y - (roomPosition.y - corner.y));
        const glm::vec2 window = onScreen * glm::vec2(1280.0f, 720.0f) / screen;
        PushedInput::moveTo(static_cast<int>(window.x), static_cast<int>(window.y));
    }

    /// Runs the program on the script.
    EngineTestHost::ProgramRun runScript()
    {
        // every step comes within a few updates: a run this long has lost its way
        constexpr int Limit = 800;
        return host.runProgram(
            [this] {
                for (std::string& call : host.takeCalls())
                    m_calls.push_back(std::move(call));
                return script();
            },
            Limit);
    }

    /// Steps that start a new game from the start screen and, in the kitchen (shown from its left edge),
    /// run the scripts and move the mouse to the window position.
    Script& playInKitchen(std::vector<std::string> scripts, glm::ivec2 mouse)
    {
        return script
            .then([&] { return startScreenShown(); },
                  [&] {
                      engine().showOptions(false);
                      host.run("start(true)");
                  })
            .then([&] { return inKitchen(); },
                  [this, scripts = std::move(scripts), mouse] {
                      for (const std::string& code : scripts)
                          ASSERT_TRUE(host.run(code)) << code;
                      ASSERT_EQ(engine().getCamera().getRect().min, glm::vec2(0.0f, 0.0f));
                      PushedInput::moveTo(mouse.x, mouse.y);
                  })
            .wait(3);
    }

    /// The chords the engine holds.
    std::size_t heldChords() { return engine().getImpl().newKeyDowns.size(); }

    /// Steps that open the debug tools from the start screen (Ctrl+D) and the console, and focus its
    /// input field, as a click into it does.
    Script& focusConsoleInput()
    {
        return script.then([&] { return startScreenShown(); }, [&] { engine().showOptions(false); })
            .wait(3)
            .then([] { return true; },
                  [] {
                      PushedInput::key(SDLK_LCTRL, true, KMOD_LCTRL);
                      PushedInput::tap(SDLK_d, KMOD_LCTRL);
                      PushedInput::key(SDLK_LCTRL, false);
                  })
            .then([&] { return host.application()->getDebugTools()->visible; },
                  [&] { host.application()->getDebugTools()->getConsoleTools().open() = true; })
            .then([] { return ImGui::FindWindowByName("Console") != nullptr; },
                  [] {
                      GImGui->NavInputSource = ImGuiInputSource_Keyboard;
                      ImGui::ActivateItem(ImHashStr("Input", 0, ImHashStr("Console", 0, 0)));
                  })
            .then([] { return ImGui::GetIO().WantTextInput; });
    }
    /// The console's log.
    const std::vector<std::string>& consoleLines()
    {
        return host.application()->getDebugTools()->getConsoleTools().getConsole().getLines();
    }
    /// The hook calls logged so far in the run.
    [[nodiscard]] const std::vector<std::string>& calls() const { return m_calls; }

    EngineTestHost host{EntityScene::programOptions(BootScript)};
    Script script;

private:
    std::vector<std::string> m_calls;
};

TEST_F(ProgramInput, APressAndReleaseBetweenTwoUpdatesIsOneClickOnTheMenuAndInTheRoom)
{
    bool walked = false;
    script.then([&] { return startScreenShown(); }, [] { PushedInput::moveTo(640, 239); })
        .wait(3)
        .then([] { return true; }, [] { PushedInput::click(); }) // "NEW"
        .then([&] { return inKitchen(); })
        .wait(3)
        .then([] { return true; }, [&] { moveToRoom({400.0f, 100.0f}); })
        .wait(3)
        .then([] { return true; }, [] { PushedInput::click(); })
        .then([&] { return walked = joeWalking(); })
        .wait(20);
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(walked);
    EXPECT_EQ(count("start(true)"), 1);
    EXPECT_EQ(count("clickedAt"), 1);
}

TEST_F(ProgramInput, AClickOnAMenuEntryActsThereThoughTheMouseMovesOnBeforeItsUpdate)
{
    script.then([&] { return startScreenShown(); }, [] { PushedInput::moveTo(100, 100); })
        .wait(3)
        .then([] { return true; },
              [] {
                  PushedInput::moveTo(640, 239); // "NEW"
                  PushedInput::click();
                  PushedInput::moveTo(100, 100);
              })
        .wait(20);
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count("start(true)"), 1);
}

/// The kitchen with Joe in the first actor slot and the ten verbs (ids 1 to 10) on the panel, shown;
/// verb k runs the function "verbk", which the door and the lamp log with their names ("verb2 lamp").
/// The room's "clickedAt" logs the room position of each click, "onVerbClick" the verb it chose.
const char* const VerbScene = R"nut(
addSelectableActor(1, ::Joe)
selectActor(::Joe)
foreach (i, image in ["walkto", "open", "close", "give", "pickup", "lookat", "talkto", "push", "pull", "use"])
    setVerb(1, i, { verb = i + 1, image = image, text = "", func = "verb" + (i + 1), key = "" })
inputVerbs(true)
foreach (thing in [::Kitchen.door, ::Kitchen.lamp])
    for (local v = 1; v <= 10; v++)
        thing["verb" + v] <- (function(v) { return function() { _log("verb" + v + " " + name) } })(v)
::Kitchen.clickedAt <- function(x, y) { _log("clickedAt " + x.tointeger() + "," + y.tointeger()); return false }
::onVerbClick <- function() { _log("onVerbClick " + activeVerb()) }
)nut";

/// The door and the lamp in Joe's pockets: inventory slots 0 and 1.
const char* const PocketScene = R"nut(
pickupObject(::Kitchen.door, ::Joe)
pickupObject(::Kitchen.lamp, ::Joe)
)nut";

/// The hook calls that tell what the clicks did: "clickedAt", "onVerbClick", "onObjectClick" and the
/// verbs' logs.
std::vector<std::string> clickCalls(const std::vector<std::string>& calls, std::size_t from, std::size_t to)
{
    std::vector<std::string> clicks;
    std::copy_if(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.begin() + static_cast<std::ptrdiff_t>(to),
                 std::back_inserter(clicks), [](const std::string& call) {
                     return call.rfind("clickedAt", 0) == 0 || call.rfind("onVerbClick", 0) == 0 ||
                            call.rfind("onObjectClick", 0) == 0 || call.rfind("verb", 0) == 0;
                 });
    return clicks;
}

TEST_F(ProgramInput, ClicksActWhereTheyWereMadeThoughTheMouseMovesOnBeforeTheirUpdates)
{
    const auto centre = [](const bkf::Rect<int>& rect) { return (rect.min + rect.max) / 2; };
    const glm::ivec2 button5 = centre(bk::Hud::verbRects[4]); // verb 6
    const glm::ivec2 button2 = centre(bk::Hud::verbRects[1]); // verb 3
    const glm::ivec2 slot0{697, 573};                          // the door
    const glm::ivec2 slot1{744, 573};                          // the lamp
    const glm::ivec2 roomA{400, 450};
    const glm::ivec2 roomB{250, 500};
    const glm::ivec2 rest{900, 450}; // the bare room, where the mouse goes after the clicks
    struct Case
    {
        const char* what;
        std::vector<glm::ivec2> clicks; // window pixels
        std::vector<std::string> expected;
    };
    // the clicks' room positions: the camera shows the kitchen from its left edge
    const auto at = [](glm::ivec2 window) {
        return "clickedAt " + std::to_string(window.x) + "," + std::to_string(720 - window.y);
    };
    const std::vector<Case> cases = {
        {"the room", {roomA}, {at(roomA)}},
        {"the room twice", {roomA, roomB}, {at(roomA), at(roomB)}},
        // with walk to chosen, a click on an inventory item looks at it (verb 2)
        {"an inventory slot", {slot0}, {at(slot0), "onObjectClick(door)", "verb2 door"}},
        {"two inventory slots",
         {slot0, slot1},
         {at(slot0), "onObjectClick(door)", "verb2 door", at(slot1), "onObjectClick(lamp)", "verb2 lamp"}},
        // a verb button is chosen on the press and on the click
        {"a verb button", {button5}, {"onVerbClick 6", at(button5), "onVerbClick 6"}},
        {"two verb buttons",
         {button5, button2},
         {"onVerbClick 6", at(button5), "onVerbClick 6", "onVerbClick 3", at(button2), "onVerbClick 3"}},
    };
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
    playInKitchen({VerbScene, PocketScene}, rest);
    for (const Case& c : cases)
    {
        script
            .then([] { return true; },
                  [&] {
                      starts.push_back(calls().size());
                      for (const glm::ivec2 click : c.clicks)
                      {
                          PushedInput::moveTo(click.x, click.y);
                          PushedInput::click();
                      }
                      PushedInput::moveTo(rest.x, rest.y);
                  })
            .wait(15)
            .then([] { return true; }, [&] { ends.push_back(calls().size()); });
    }
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
    ASSERT_EQ(ends.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(clickCalls(calls(), starts[k], ends[k]), cases[k].expected) << cases[k].what;
}

TEST_F(ProgramInput, AMoveOntoAnInventoryItemAndAClickInOneGapLookAtTheItemAndWalkNobody)
{
    const glm::ivec2 rest{900, 450}; // the bare room
    struct Case
    {
        const char* what;
        glm::ivec2 at; // on the door in inventory slot 0
        bool movesOn;  // the mouse goes on to the room after the click, in the same gap
    };
    const Case cases[] = {
        {"the mouse stays on the item", {697, 573}, false},
        {"the mouse moves on to the room", {697, 573}, true},
        // the slot's top rim lies above the verb panel's top
        {"on the item's top rim", {697, 556}, false},
    };
    glm::vec2 joeAt{};
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
    std::vector<bool> walked;
    playInKitchen({VerbScene, PocketScene}, rest);
    for (const Case& c : cases)
    {
        script.then([] { return true; }, [&] { PushedInput::moveTo(rest.x, rest.y); })
            .wait(3)
            .then([] { return true; },
                  [&] {
                      joeAt = engine().getCurrentActor()->getPosition();
                      starts.push_back(calls().size());
                      walked.push_back(false);
                      PushedInput::moveTo(c.at.x, c.at.y);
                      PushedInput::click();
                      if (c.movesOn)
                          PushedInput::moveTo(rest.x, rest.y);
                  });
        for (int reading = 0; reading < 20; ++reading)
            script.then([&] {
                walked.back() = walked.back() || joeWalking() || engine().getCurrentActor()->getPosition() != joeAt;
                return true;
            });
        script.then([] { return true; }, [&] { ends.push_back(calls().size()); });
    }
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
    ASSERT_EQ(ends.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k)
    {
        // with walk to chosen, a click on an inventory item looks at it (verb 2)
        const std::string clickedAt = "clickedAt 697," + std::to_string(720 - cases[k].at.y);
        EXPECT_EQ(clickCalls(calls(), starts[k], ends[k]),
                  (std::vector<std::string>{clickedAt, "onObjectClick(door)", "verb2 door"}))
            << cases[k].what;
        EXPECT_FALSE(walked[k]) << cases[k].what;
    }
}

TEST_F(ProgramInput, AButtonHeldAndLetGoOnThePanelWalksNobodyAndOnTheFloorItWalks)
{
    struct Case
    {
        const char* what;
        glm::ivec2 at; // window pixels
        bool walks;
    };
    const Case cases[] = {
        {"an empty inventory slot", {791, 573}, false}, // slot 2, right of the door and the lamp
        {"the top of an empty inventory slot, above the verb buttons' row", {791, 557}, false},
        {"the row between two verb buttons", {100, 616}, false},
        {"the actor icons", {1250, 30}, false},
        {"the floor above the panel", {400, 540}, true},
    };
    glm::vec2 joeAt{};
    std::vector<bool> walked;
    playInKitchen({VerbScene, PocketScene}, {900, 450});
    for (const Case& c : cases)
    {
        script.then([] { return true; },
                    [&] {
                        // each case from a standing start
                        ASSERT_TRUE(host.run("actorStopWalking(::Joe)"));
                        joeAt = engine().getCurrentActor()->getPosition();
                        walked.push_back(false);
                        PushedInput::moveTo(c.at.x, c.at.y);
                        PushedInput::button(true);
                    });
        // held for 40 updates, longer than it takes to start running, then let go: a click there
        const auto reading = [&] {
            walked.back() = walked.back() || joeWalking() || engine().getCurrentActor()->getPosition() != joeAt;
            return true;
        };
        for (int update = 0; update < 40; ++update)
            script.then(reading);
        script.then([] { return true; }, [] { PushedInput::button(false); });
        for (int update = 0; update < 3; ++update)
            script.then(reading);
    }
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(walked.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(walked[k], cases[k].walks) << cases[k].what;
}

TEST_F(ProgramInput, ALeftAndARightClickOnTwoThingsInOneGapBothActEachOnItsThing)
{
    // the door and the lamp stand in the room above the panel
    const glm::ivec2 door{300, 300};
    const glm::ivec2 lamp{610, 305};
    const glm::ivec2 floor{400, 540};
    struct Click
    {
        glm::ivec2 at;
        std::uint8_t button;
    };
    struct Case
    {
        const char* what;
        std::vector<Click> clicks;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"left on the door, then right on the lamp",
         {{door, SDL_BUTTON_LEFT}, {lamp, SDL_BUTTON_RIGHT}},
         {"clickedAt 300,420", "onObjectClick(door)", "onObjectClick(lamp)"}},
        {"right on the lamp, then left on the door",
         {{lamp, SDL_BUTTON_RIGHT}, {door, SDL_BUTTON_LEFT}},
         {"onObjectClick(lamp)", "clickedAt 300,420", "onObjectClick(door)"}},
    };
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
    playInKitchen({VerbScene, "objectAt(::Kitchen.door, 300, 400); objectAt(::Kitchen.lamp, 600, 400)"}, floor);
    for (const Case& c : cases)
    {
        script
            .then([] { return true; },
                  [&] {
                      starts.push_back(calls().size());
                      for (const Click& click : c.clicks)
                      {
                          PushedInput::moveTo(click.at.x, click.at.y);
                          PushedInput::click(click.button);
                      }
                      PushedInput::moveTo(floor.x, floor.y);
                  })
            .wait(15)
            .then([] { return true; }, [&] { ends.push_back(calls().size()); });
    }
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.boxes.empty());
    ASSERT_EQ(ends.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        std::vector<std::string> clicks;
        for (const std::string& call : clickCalls(calls(), starts[k], ends[k]))
            if (call.rfind("verb", 0) != 0)
                clicks.push_back(call);
        EXPECT_EQ(clicks, cases[k].expected) << cases[k].what;
    }
}

TEST_F(ProgramInput, InAnUpdateThatTakesAClickTheCursorIsDrawnWhereTheMouseIsNotAtTheClick)
{
    const glm::ivec2 clicked{150, 300}; // the bare room, and beside the options' entries
    const glm::ivec2 pointer{900, 250}; // where the mouse went before the click's updates ran
    // the cursor's frame (68 x 68 around the pointer) shows at the pixel beside the pointer
    const auto cursorAt = [](const bkf::Image& image, glm::ivec2 at) {
        return nearPixel(glPixel(image, static_cast<unsigned>(at.x + 20), static_cast<unsigned>(at.y - 20)),
                         InterfaceSheets::Cursor, 8);
    };
    struct Seen
    {
        int frames{0};            // drawn after an update that took an event made elsewhere
        int atPointer{0};         // of those, with the cursor at the pointer
        int atClick{0};           // with the cursor at the click
        int sentenceAtPointer{0}; // with the sentence line placed above the pointer
    };
    Seen inRoom;
    Seen onOptions;
    const auto look = [&](Seen& seen) {
        return [&] {
            const bk::InputSource& input = engine().getInputSource();
            if (input.getSnapshotPosition() == input.getMousePosition())
                return true;
            bkf::RenderTexture target({1280, 720});
            target.clear(bkf::Colors::White);
            engine().draw(target, false);
            const bkf::Image image = target.captureFramebuffer(target.getHandle());
            ++seen.frames;
            seen.atPointer += cursorAt(image, pointer) ? 1 : 0;
            seen.atClick += cursorAt(image, clicked) ? 1 : 0;
            seen.sentenceAtPointer +=
                engine().getImpl().getSentencePosition({0.0f, 0.0f}) == glm::vec2(pointer.x, pointer.y - 40) ? 1 : 0;
            return true;
        };
    };
    const auto clickAndMoveOn = [&] {
        PushedInput::moveTo(clicked.x, clicked.y);
        PushedInput::click();
        PushedInput::moveTo(pointer.x, pointer.y);
    };
    bool optionsStayed = false;
    playInKitchen({}, {100, 100}).then([] { return true; }, clickAndMoveOn);
    for (int reading = 0; reading < 6; ++reading)
        script.then(look(inRoom));
    // the options over the room, and a click beside their entries
    script.then([] { return true; }, [&] { engine().showOptions(true); })
        .then([&] { return state() == bk::EngineState::Options; }, [] { PushedInput::moveTo(100, 100); })
        .wait(3)
        .then([] { return true; }, clickAndMoveOn);
    for (int reading = 0; reading < 6; ++reading)
        script.then(look(onOptions));
    script.then([&] { return optionsStayed = state() == bk::EngineState::Options; });
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    const std::pair<const char*, const Seen&> places[] = {{"in the room", inRoom}, {"on the options", onOptions}};
    for (const auto& [what, seen] : places)
    {
        EXPECT_GT(seen.frames, 0) << what << ": no update took the click";
        EXPECT_EQ(seen.atPointer, seen.frames) << what;
        EXPECT_EQ(seen.atClick, 0) << what;
    }
    EXPECT_EQ(inRoom.sentenceAtPointer, inRoom.frames);
    EXPECT_TRUE(optionsStayed) << "the click beside the entries chose one";
}

TEST_F(ProgramInput, CtrlOAsATapOrWithCtrlLetGoFirstOpensTheOptionsAndLeavesNoChordHeld)
{
    std::vector<std::size_t> held;
    const auto optionsOpened = [&] {
        if (state() != bk::EngineState::Options)
            return false;
        held.push_back(heldChords());
        engine().showOptions(false);
        return true;
    };
    script.then([&] { return startScreenShown(); }, [&] { engine().showOptions(false); })
        .wait(3)
        // a tap inside one update
        .then([] { return true; },
              [] {
                  PushedInput::key(SDLK_LCTRL, true, KMOD_LCTRL);
                  PushedInput::tap(SDLK_o, KMOD_LCTRL);
                  PushedInput::key(SDLK_LCTRL, false);
              })
        .then(optionsOpened)
        .wait(3)
        // Ctrl pressed first and let go first, each an update or more apart
        .then([] { return true; }, [] { PushedInput::key(SDLK_LCTRL, true, KMOD_LCTRL); })
        .wait(2)
        .then([] { return true; }, [] { PushedInput::key(SDLK_o, true, KMOD_LCTRL); })
        .wait(2)
        .then([] { return true; }, [] { PushedInput::key(SDLK_LCTRL, false); })
        .wait(2)
        .then([&] { return state() == bk::EngineState::Game; }, [] { PushedInput::key(SDLK_o, false); })
        .then(optionsOpened)
        .wait(3)
        .then([&] { return state() == bk::EngineState::Game && heldChords() == 0; });
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(held, (std::vector<std::size_t>{0, 0}));
}

TEST_F(ProgramInput, WithTheConsoleTypingAResizeRescalesAndAQuitEndsTheProgram)
{
    bkf::View view;
    focusConsoleInput()
        .then([] { return true; },
              [] {
                  SDL_Event resized{};
                  resized.type = SDL_WINDOWEVENT;
                  resized.window.event = SDL_WINDOWEVENT_RESIZED;
                  resized.window.data1 = 960;
                  resized.window.data2 = 540;
                  SDL_PushEvent(&resized);
              })
        .then([&] {
            view = host.application()->getRenderTarget().getView();
            return view.getSize() != glm::vec2(1280.0f, 720.0f);
        })
        .wait(3)
        .then([] { return ImGui::GetIO().WantTextInput; });
    const EngineTestHost::ProgramRun run = runScript();

    EXPECT_FALSE(run.quitIgnored) << "the quit event while the console takes the keys";
    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(view.getSize(), glm::vec2(960.0f, 540.0f));
    EXPECT_EQ(view.getCenter(), glm::vec2(480.0f, 270.0f));
    EXPECT_EQ(run.status, 0);
}

TEST_F(ProgramInput, KeysTappedBetweenTwoFramesReachTheConsolesInputField)
{
    struct Case
    {
        const char* label;
        void (*push)();
        /// Pushed frames before the case's own events, where those need something typed already.
        void (*typedFirst)() = nullptr;
    };
    const Case cases[] = {
        {"\"help\" and a Return tap",
         [] {
             PushedInput::type("help");
             PushedInput::tap(SDLK_RETURN);
         }},
        {"a BackSpace tap takes back the last letter",
         [] {
             PushedInput::type("helpp");
             PushedInput::tap(SDLK_BACKSPACE);
             PushedInput::tap(SDLK_RETURN);
         }},
        {"a Ctrl+A tap selects what was typed, and the letters typed next replace it",
         [] {
             PushedInput::type("junk");
             PushedInput::key(SDLK_LCTRL, true, KMOD_LCTRL);
             PushedInput::tap(SDLK_a, KMOD_LCTRL);
             PushedInput::key(SDLK_LCTRL, false);
             PushedInput::type("help");
             PushedInput::tap(SDLK_RETURN);
         }},
        {"a Return tap, and then the window loses its focus before the next frame",
         [] {
             PushedInput::tap(SDLK_RETURN);
             PushedInput::loseFocus();
         },
         [] { PushedInput::type("help"); }},
    };
    // the lines each case logged
    std::vector<std::vector<std::string>> logged(std::size(cases));
    std::size_t before = 0;
    int framesBefore = 0;
    focusConsoleInput();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        if (cases[i].typedFirst != nullptr)
        {
            script
                .then([] { return true; },
                      [&, i] {
                          framesBefore = host.application()->getRenderedFrameCount();
                          cases[i].typedFirst();
                      })
                .then([&] { return host.application()->getRenderedFrameCount() - framesBefore >= 30; });
        }
        // every event of a case is pushed at once, so that all arrive between two frames
        script
            .then([] { return true; },
                  [&, i] {
                      before = consoleLines().size();
                      framesBefore = host.application()->getRenderedFrameCount();
                      cases[i].push();
                  })
            // a frame for each change is plenty
            .then([&] { return host.application()->getRenderedFrameCount() - framesBefore >= 30; },
                  [&, i] {
                      const std::vector<std::string>& lines = consoleLines();
                      logged[i].assign(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
                  });
    }
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        std::vector<std::string> echoes;
        for (const std::string& line : logged[i])
            if (line.rfind("> ", 0) == 0)
                echoes.push_back(line);
        EXPECT_EQ(echoes, std::vector<std::string>{"> help\n"}) << cases[i].label;
        EXPECT_NE(std::find(logged[i].begin(), logged[i].end(), "Commands:"), logged[i].end()) << cases[i].label;
    }
}

TEST_F(ProgramInput, ALineTypedWithShiftAtTenKeysASecondKeepsUpAtTwentyFramesASecond)
{
    // Each frame stands for 50 ms and a key comes every 100 ms: its events are pushed after every second
    // frame, all at once (Shift's press, the key's press, its text, its release, Shift's release).
    const std::string line = "::SHOUT <- \"TYPED WITH SHIFT\"";
    const auto frames = [&] { return host.application()->getRenderedFrameCount(); };
    int start = 0;
    std::size_t typed = 0;
    int returnPushed = 0;
    int submitted = 0;
    std::size_t before = 0;
    std::string shout;
    focusConsoleInput()
        .then([] { return true; },
              [&] {
                  start = frames();
                  before = consoleLines().size();
              })
        .then([&] {
            if (frames() - start < 2 * static_cast<int>(typed))
                return false;
            if (typed == line.size())
            {
                PushedInput::tap(SDLK_RETURN);
                returnPushed = frames();
                return true;
            }
            PushedInput::stroke(line[typed++]);
            return false;
        })
        .then([&] {
            const std::vector<std::string>& lines = consoleLines();
            const bool echoed = std::find(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                          "> " + line + "\n") != lines.end();
            if (echoed)
                submitted = frames();
            // far behind: the check below tells by how much
            return echoed || frames() - returnPushed > 100;
        })
        .then([] { return true; }, [&] { shout = host.eval("::SHOUT"); });
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    ASSERT_NE(submitted, 0) << "the line never came";
    EXPECT_LE(submitted - returnPushed, 2) << "frames between the Return and the line's run";
    EXPECT_EQ(shout, "TYPED WITH SHIFT");
}

TEST_F(ProgramInput, AClickTheDebugToolsTakeNeverWalksThePlayer)
{
    ImVec2 onTools;
    bool toolsClickReachedTheGame = true;
    bool walked = false;
    script
        .then([&] { return startScreenShown(); },
              [&] {
                  engine().showOptions(false);
                  host.run("start(true)");
              })
        .then([&] { return inKitchen(); }, [] { PushedInput::tap(SDLK_d, KMOD_LCTRL); })
        .then([&] {
            const ImGuiWindow* pTools = ImGui::FindWindowByName("Debug");
            if (pTools == nullptr || !pTools->Active)
                return false;
            onTools = pTools->Rect().GetCenter();
            return true;
        })
        .then([] { return true; },
              [&] {
                  PushedInput::moveTo(static_cast<int>(onTools.x), static_cast<int>(onTools.y));
                  PushedInput::click();
              })
        .wait(20)
        .then([] { return true; },
              [&] {
                  toolsClickReachedTheGame = joeWalking() || count("clickedAt") != 0;
                  // beside the tools the click is the game's
                  moveToRoom({400.0f, 100.0f});
                  PushedInput::click();
              })
        .then([&] { return walked = joeWalking(); })
        .wait(3);
    const EngineTestHost::ProgramRun run = runScript();

    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(toolsClickReachedTheGame);
    EXPECT_TRUE(walked);
    EXPECT_EQ(count("clickedAt"), 1);
}

} // namespace
} // namespace brelk::testing
