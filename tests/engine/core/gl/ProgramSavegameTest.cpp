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
#include <menus/Control.h>
#include <menus/OptionsDialogImpl.h>
#include <menus/StartScreenDialogImpl.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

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

/// The options' main page buttons (screen y of their text's top) and the middle of slots 1 and 2.
constexpr float SaveGameY = 142.0f;
constexpr float LoadGameY = 196.0f;
constexpr glm::ivec2 Slot1{324, 180};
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

bk::OptionsDialog::Impl& optionsOfTheProgram(EngineTestHost& host)
{
    return host.engine().getImpl().optionsDialog.getImpl();
}

/// Save Game is enabled on the options' main page (shown).
bool saveGameOffered(EngineTestHost& host)
{
    return optionsOfTheProgram(host).buttons.at(0).getState() != bk::Control::Disabled;
}

/// From the start screen, a new game in the kitchen.
ProgramScript& startNewGame(ProgramScript& script, EngineTestHost& host)
{
    return script.then([&host] { return startScreenShown(host.engine()); },
                       [&host] {
                           host.engine().showOptions(false);
                           host.run("start(true)");
                       });
}

/// Ctrl+O once `ready`; on the options' main page Save Game is off (`why`), and a click on it opens no save
/// page, so no slot can be chosen.
ProgramScript& expectSavingRefused(ProgramScript& script, EngineTestHost& host, std::function<bool()> ready,
                                   const char* why)
{
    return script.then(std::move(ready), [] { PushedInput::tap(SDLK_o, KMOD_LCTRL); })
        .then([&host] {
                  return host.engine().getState() == bk::EngineState::Options && !optionsOfTheProgram(host).buttons.empty();
              },
              [&host, why] {
                  EXPECT_FALSE(saveGameOffered(host)) << why;
                  PushedInput::moveTo(640, static_cast<int>(SaveGameY) + 4);
                  PushedInput::click();
              })
        .wait(10)
        .then([] { return true; },
              [&host] { EXPECT_FALSE(optionsOfTheProgram(host).saveLoadShown) << "Save Game opens no save page"; });
}

/// A click on the options' main page button whose text hangs below that y (the options shown), then one on
/// the slot of the page it opens; done once the game runs again.
void chooseSlotInOptions(ProgramScript& script, EngineTestHost& host, float buttonY, glm::ivec2 slot)
{
    script
        .then([&host] { return !optionsOfTheProgram(host).buttons.empty(); },
              [buttonY] {
                  PushedInput::moveTo(640, static_cast<int>(buttonY) + 4);
                  PushedInput::click();
              })
        .then([&host] { return optionsOfTheProgram(host).saveLoadShown; }, [slot] { PushedInput::moveTo(slot.x, slot.y); })
        .wait(3)
        .then([] { return true; }, [] { PushedInput::click(); })
        .then([&host] { return host.engine().getState() == bk::EngineState::Game; });
}

/// Ctrl+O, then as `chooseSlotInOptions` with slot 2.
void chooseSlot2(ProgramScript& script, EngineTestHost& host, float buttonY)
{
    script.then([] { return true; }, [] { PushedInput::tap(SDLK_o, KMOD_LCTRL); })
        .then([&host] { return host.engine().getState() == bk::EngineState::Options; });
    chooseSlotInOptions(script, host, buttonY, Slot2);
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
    startNewGame(script, host)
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

TEST(ProgramSavegame, DuringACutsceneNothingIsSavedAndTheAutomaticSaveMadeAtItsEndLoadsIntoALiveGame)
{
    const struct
    {
        const char* what;
        /// Run before the cutscene starts.
        const char* before;
        bool offeredAfter;
    } cases[] = {
        {"the game allows saving", "", true},
        {"the game refuses saving", "exCommand(EX_ALLOW_SAVEGAMES, NO)", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineTestHost host{EntityScene::programOptions(BootScript)};
        writeMenuAssets(host.folder());
        const std::filesystem::path autoSlot = host.folder() / "Savegame1.save";
        ProgramScript script;
        startNewGame(script, host)
            .then([&host] { return counter(host, "::ticks") > 5; },
                  [&host, &c] {
                      // the cutscene asks for the automatic save at once, then waits for the test
                      EXPECT_TRUE(host.run(std::string(c.before) +
                                           "\n::go <- false\nstartthread(function() { cutscene(function() {"
                                           " exCommand(EX_AUTOSAVE); while (!::go) breakhere(1) }) })"));
                  });
        expectSavingRefused(script, host, [&host] { return host.engine().inCutscene(); },
                            "no saving while the cutscene runs")
            .then([] { return true; },
                  [&] {
                      EXPECT_FALSE(std::filesystem::exists(autoSlot)) << "the automatic save waits";
                      EXPECT_TRUE(host.run("::go <- true"));
                  })
            // the cutscene ends under the options
            .then([&host] { return !host.engine().inCutscene(); })
            .wait(5)
            .then([] { return true; },
                  [&] {
                      EXPECT_EQ(saveGameOffered(host), c.offeredAfter);
                      EXPECT_TRUE(std::filesystem::exists(autoSlot)) << "the automatic save, made at the end";
                      EXPECT_EQ(host.eval("isInputOn()"), "1") << "the cutscene gave the input back";
                      // the game the player leaves has its input off: the loaded one must bring its own
                      EXPECT_TRUE(host.run("inputOff()"));
                  });
        chooseSlotInOptions(script, host, LoadGameY, Slot1);
        script.wait(5).then([] { return true; }, [&host] {
            EXPECT_EQ(host.eval("isInputOn()"), "1") << "the loaded game takes clicks";
        });
        const int status = host.runProgram([&script] { return script(); }, 1500).status;
        ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
        EXPECT_EQ(status, 0);
    }
}

TEST(ProgramSavegame, NoSaveMadeWhileAScriptHasTheInputOffLoadsIntoAGameThatTakesNoClicks)
{
    EngineTestHost host{EntityScene::programOptions(BootScript)};
    writeMenuAssets(host.folder());
    const std::filesystem::path autoSlot = host.folder() / "Savegame1.save";
    const std::filesystem::path slot2 = host.folder() / "Savegame2.save";
    ProgramScript script;
    startNewGame(script, host)
        .then([&host] { return counter(host, "::ticks") > 5; },
              [&host] {
                  // a script's moment with the input off, outside any cutscene
                  EXPECT_TRUE(host.run("::moment <- startthread(function() { inputOff(); breaktime(30.0); inputOn() })"));
              });
    // refused
    expectSavingRefused(script, host, [&host] { return host.eval("isInputOn()") == "0"; },
                        "no saving while the input is off")
        .then([] { return true; },
              [&] {
                  host.engine().showOptions(false);
                  // that moment ends as its script would, sooner
                  EXPECT_TRUE(host.run("stopthread(::moment); inputOn()"));
                  // the automatic save of a cutscene whose parent turns the input off at once
                  EXPECT_TRUE(host.run("startthread(function() { cutscene(function() { exCommand(EX_AUTOSAVE); "
                                       "breakhere(2) }); inputOff(); breakhere(400); inputOn() })"));
              })
        .then([&] { return !host.engine().inCutscene() && std::filesystem::exists(autoSlot); })
        .then([] { return true; },
              [&] {
                  EXPECT_EQ(host.eval("isInputOn()"), "0") << "the parent has turned the input off";
                  EXPECT_FALSE(std::filesystem::exists(slot2)) << "nothing was saved through the options";
              });
    // the player loads slot 1 at once, through the options (which stay open to loading)
    script.then([] { return true; }, [] { PushedInput::tap(SDLK_o, KMOD_LCTRL); })
        .then([&host] { return host.engine().getState() == bk::EngineState::Options; });
    chooseSlotInOptions(script, host, LoadGameY, Slot1);
    script.wait(5).then([] { return true; },
                        [&host] { EXPECT_EQ(host.eval("isInputOn()"), "1") << "the loaded game takes clicks"; });
    const int status = host.runProgram([&script] { return script(); }, 1500).status;
    ASSERT_TRUE(script.done()) << "stopped at step " << script.reached();
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace brelk::testing
