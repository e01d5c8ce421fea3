// The real program with its window, driven through SDL's event queue as a player's mouse and keyboard
// drive it: quick clicks on a menu and in the room, key chords let go in any order, the window's resize
// and close while the debug console takes the keys, and clicks on the debug tools.

#include <EngineTestHost.h>
#include <EntityScene.h>
#include <MenuFixture.h>
#include <ProgramScript.h>
#include <PushedInput.h>

#include <core/BrelkApplication.h>
#include <core/Camera.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <menus/StartScreenDialog.h>
#include <menus/StartScreenDialogImpl.h>
#include <tools/DebugTools.h>
#include <world/Room.h>

#include <bkf/RenderTarget.h>
#include <bkf/View.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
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

EngineTestOptions programOptions()
{
    EngineTestOptions options = EntityScene::options();
    for (auto& text : menuTexts())
        options.texts.push_back(std::move(text));
    options.files = {{"Defines.nut", ""}, {"Boot.nut", BootScript}};
    options.program = true;
    return options;
}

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

    /// The chords the engine holds.
    std::size_t heldChords() { return engine().getImpl().newKeyDowns.size(); }

    EngineTestHost host{programOptions()};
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
    script.then([&] { return startScreenShown(); }, [&] { engine().showOptions(false); })
        .wait(3)
        .then([] { return true; }, [] { PushedInput::tap(SDLK_d, KMOD_LCTRL); }) // the debug tools
        .then([&] { return host.application()->getDebugTools()->visible; },
              [&] { host.application()->getDebugTools()->getConsoleTools().open() = true; })
        .then([] { return ImGui::FindWindowByName("Console") != nullptr; },
              [] {
                  // the console's input field takes the keys, as a click into it does
                  GImGui->NavInputSource = ImGuiInputSource_Keyboard;
                  ImGui::ActivateItem(ImHashStr("Input", 0, ImHashStr("Console", 0, 0)));
              })
        .then([] { return ImGui::GetIO().WantTextInput; },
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
