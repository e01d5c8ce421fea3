// The real program with its window, saved and loaded as a player does it through SDL's event queue: the
// options' save page, then their load page, in the room the game was saved in or from another.

#include <EngineTestHost.h>
#include <EntityScene.h>
#include <MenuFixture.h>
#include <ProgramScript.h>
#include <PushedInput.h>

#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <menus/OptionsDialogImpl.h>
#include <menus/StartScreenDialogImpl.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace brelk::testing {
namespace {

/// "start" makes the kitchen of the entity scene with Joe in it; the kitchen's "enter" starts a thread that
/// counts every update in ::ticks.
const char* const BootScript = R"nut(
::ticks <- 0
::stray <- 0
function start(newGame) {
    ::Kitchen <- { background = "Kitchen", door = { name = "door" }, spot = { name = "spot" }, lamp = { name = "lamp" },
                   enter = function() { startthread(function() { while (true) { ::ticks++; breakhere(1) } }) } }
    defineRoom(::Kitchen)
    ::Joe <- { _key = "Joe", name = "Joe" }
    createActor(::Joe)
    actorCostume(::Joe, "ActorCostume")
    actorAt(::Joe, ::Kitchen, 200, 100)
    selectActor(::Joe)
    cameraInRoom(::Kitchen)
    inputOn()
}
)nut";

/// The options' main page buttons (screen y of their text's top) and the middle of slot 2.
constexpr float SaveGameY = 142.0f;
constexpr float LoadGameY = 196.0f;
constexpr glm::ivec2 Slot2{640, 180};

/// What a save in the kitchen and a load through the menus left running.
struct Outcome
{
    bool done{false};
    std::size_t reached{0};
    int status{-1};
    /// Updates run over 20 readings after the load, and how far the counters moved meanwhile.
    int updates{0};
    int ticksMoved{-1};
    int strayMoved{-1};
    bool strayCounted{false};
    std::string roomLoaded;
};

/// The boot scripts have run and the start screen's menu is up.
bool startScreenShown(bk::Engine& engine)
{
    return engine.getState() == bk::EngineState::StartScreen &&
           engine.getImpl().startScreenDialog.getImpl().buttons.size() == 5;
}

int counter(EngineTestHost& host, const char* name)
{
    return std::stoi(host.eval(name));
}

/// Ctrl+O, then a click on the options' main page button whose text hangs below that y, then one on slot 2
/// of the page it opens; done once the game runs again.
void chooseSlot2(ProgramScript& script, EngineTestHost& host, float buttonY)
{
    const auto options = [&host]() -> bk::OptionsDialog::Impl& {
        return host.engine().getImpl().optionsDialog.getImpl();
    };
    script.then([] { return true; }, [] { PushedInput::tap(SDLK_o, KMOD_LCTRL); })
        .then([&host, options] {
                  return host.engine().getState() == bk::EngineState::Options && !options().buttons.empty();
              },
              [buttonY] {
                  PushedInput::moveTo(640, static_cast<int>(buttonY) + 4);
                  PushedInput::click();
              })
        .then([options] { return options().saveLoadShown; }, [] { PushedInput::moveTo(Slot2.x, Slot2.y); })
        .wait(3)
        .then([] { return true; }, [] { PushedInput::click(); })
        .then([&host] { return host.engine().getState() == bk::EngineState::Game; });
}

/// A new game in the kitchen, saved into slot 2 through the options; then `goOn` runs and the game starts a
/// thread of its own; then slot 2 is loaded through the options.
Outcome saveAndLoad(EngineTestHost& host, const std::string& goOn)
{
    Outcome outcome;
    ProgramScript script;
    int ticksAtLoad = 0;
    int strayAtLoad = 0;
    int framesAtLoad = 0;
    script
        .then([&host] { return startScreenShown(host.engine()); },
              [&host] {
                  host.engine().showOptions(false);
                  host.run("start(true)");
              })
        .then([&host] {
            const bk::Room* room = host.engine().getRoom();
            return room != nullptr && room->getName() == "Kitchen" && counter(host, "::ticks") > 5;
        });
    chooseSlot2(script, host, SaveGameY);
    script
        .then([&host] { return std::filesystem::exists(host.folder() / "Savegame2.save"); },
              [&host, goOn] {
                  EXPECT_TRUE(host.run(goOn));
                  EXPECT_TRUE(host.run("startthread(function() { while (true) { ::stray++; breakhere(1) } })"));
              })
        .wait(10)
        .then([&] { return outcome.strayCounted = counter(host, "::stray") > 5; });
    chooseSlot2(script, host, LoadGameY);
    script
        .then([&] {
            ticksAtLoad = counter(host, "::ticks");
            strayAtLoad = counter(host, "::stray");
            framesAtLoad = host.engine().getFrameCounter();
            outcome.roomLoaded = host.engine().getRoom() != nullptr ? host.engine().getRoom()->getName() : "";
            return true;
        })
        .wait(20)
        .then([&] {
            outcome.ticksMoved = counter(host, "::ticks") - ticksAtLoad;
            outcome.strayMoved = counter(host, "::stray") - strayAtLoad;
            outcome.updates = host.engine().getFrameCounter() - framesAtLoad;
            return true;
        });
    outcome.status = host.runProgram([&script] { return script(); }, 1500).status;
    outcome.done = script.done();
    outcome.reached = script.reached();
    return outcome;
}

TEST(ProgramSavegame, ALoadKeepsTheThreadTheSavedRoomsEnterStartsAndStopsTheReplacedGamesOwn)
{
    const struct
    {
        const char* what;
        /// Run once the game is saved, before the thread of the replaced game starts.
        const char* goOn;
    } cases[] = {
        {"in the room shown", ""},
        {"from another room",
         "::Porch <- definePseudoRoom(\"Porch\", { background = \"Kitchen\", door = { name = \"door\" }, "
         "spot = { name = \"spot\" }, lamp = { name = \"lamp\" } }); cameraInRoom(::Porch)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineTestHost caseHost{EntityScene::programOptions(BootScript)};
        writeMenuAssets(caseHost.folder());
        const Outcome outcome = saveAndLoad(caseHost, c.goOn);
        ASSERT_TRUE(outcome.done) << "stopped at step " << outcome.reached;
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.strayCounted);
        EXPECT_EQ(outcome.roomLoaded, "Kitchen");
        EXPECT_GE(outcome.updates, 10);
        EXPECT_EQ(outcome.ticksMoved, outcome.updates) << "the enter's thread counts after the load, alone";
        EXPECT_EQ(outcome.strayMoved, 0) << "the thread the replaced game started is stopped";
    }
}

} // namespace
} // namespace brelk::testing
