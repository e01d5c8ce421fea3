// The start screen through the engine: its menu, the new game, loading a slot, options, help and quit.

#include "MenuTestHost.h"

#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <menus/OptionsDialogImpl.h>
#include <menus/SaveLoadDialogImpl.h>
#include <menus/StartScreenDialog.h>
#include <menus/StartScreenDialogImpl.h>
#include <services/Input.h>

#include <SpriteSheetFixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace brelk::testing {
namespace {

// Tests the start screen through the whole engine: each host.step() runs one engine update, and
// pointer() sets the pointer state that update reads. Clicks press, release, and then move the
// pointer away, with one step each. Buttons are addressed by their top y on the column at x 640:
// 155 for load, 235 for new game, 315 for options, 395 for help and 475 for quit, with 628 as back
// on the options pages. Keys go through engine.keyDown and keyUp. host.takeCalls() returns the
// host calls recorded since the last take, such as "start(true)" or "postLoad()".
class StartScreenGl : public MenuTest
{
protected:
    // Throws away the calls made while the engine started. The single step builds the menu, as the
    // first test checks by finding five buttons.
    StartScreenGl()
    {
        host.takeCalls();
        host.step(); // builds the menu
    }

    bk::StartScreenDialog::Impl& impl() { return engine.getImpl().startScreenDialog.getImpl(); }

    // The third step moves the pointer, unpressed, to (5,5). The next click then starts from a
    // released pointer that is not on the previous target.
    void click(glm::vec2 at)
    {
        pointer(at, true);
        host.step();
        pointer(at, false);
        host.step();
        pointer({5.0f, 5.0f}, false);
        host.step();
    }
    // Aims 4 pixels below a button's top. For example, new game at 235 is clicked at 640,239.
    void clickButton(float y) { click({640.0f, y + 4.0f}); }

    /// Presses and releases a key chord over two updates.
    void tap(const bk::Input& key)
    {
        engine.keyDown(key);
        host.step();
        engine.keyUp(key);
        host.step();
    }

    bk::OptionsDialog::Impl& engineOptions() { return engine.getImpl().optionsDialog.getImpl(); }

    const bk::Input ctrlO{bk::MetaKeys::Ctrl, bk::KeyO};
    const bk::Input space{bk::MetaKeys::None, bk::KeySpace};
};

// After the constructor's step the engine is still on the start screen. New game switches it to
// Game and calls start(true) once.
TEST_F(StartScreenGl, TheMenuIsBuiltAtTheFirstUpdateAndNewGameStartsTheGame)
{
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);
    ASSERT_EQ(impl().buttons.size(), 5u);
    clickButton(235.0f);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_EQ(host.takeCalls(), EngineTestHost::Calls{"start(true)"});
}

// Slot 3 gets only a picture. Its centre is 800 + 312 / 2 = 956 across, since the slot columns are
// 312 wide and the third starts at x 800.
TEST_F(StartScreenGl, LoadOpensTheGridInLoadModeOverTheMenu)
{
    std::ofstream(host.folder() / "Savegame3.png", std::ios::binary)
        << SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255});
    clickButton(155.0f);
    ASSERT_TRUE(impl().saveLoadShown);
    EXPECT_FALSE(impl().saveLoadDialog.getSaveMode());
    click({956.0f, 180.0f}); // slot 3
    // the slot has a picture but no savegame: the player stays on the start screen and is told why
    EXPECT_TRUE(host.logHas("warning", "Savegame 3 cannot be loaded: Its savegame file is missing"));
    EXPECT_EQ(impl().saveLoadDialog.getImpl().slots[2].notice, L"Its savegame file is missing");
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);
}

// Saving is the first options button, and it is disabled on the start screen. Back at 628 restores
// the five-button main menu.
TEST_F(StartScreenGl, OptionsNeverOfferSavingAndBackReturnsToTheMenu)
{
    clickButton(315.0f);
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Options);
    EXPECT_EQ(impl().optionsDialog.getImpl().buttons.at(0).getState(), bk::Control::Disabled);
    clickButton(628.0f);
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Main);
    EXPECT_EQ(impl().buttons.size(), 5u);
}

// The help press needs one more update before the options dialog shows its help page.
TEST_F(StartScreenGl, HelpShowsTheOptionsOnTheirHelpTopics)
{
    clickButton(395.0f);
    host.step();
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Help);
    EXPECT_EQ(impl().optionsDialog.getImpl().page, bk::OptionsDialog::Impl::HelpPage);
}

// Space pauses a game, but on the start screen it changes nothing. Ctrl+O opens the engine's own
// options dialog, not the start menu's.
TEST_F(StartScreenGl, OptionsOpenedByKeyOfferNoSavingAndCloseBackToTheStartScreen)
{
    tap(space); // no game to pause
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);

    tap(ctrlO);
    ASSERT_EQ(engine.getState(), bk::EngineState::Options);
    host.step(); // builds the main page
    EXPECT_EQ(engineOptions().buttons.at(0).getState(), bk::Control::Disabled) << "a save of the title screen";
    // The first button at 142 is save, and since it is disabled the click opens no save grid.
    clickButton(142.0f);
    EXPECT_FALSE(engineOptions().saveLoadShown);
    clickButton(628.0f); // back
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);

    tap(ctrlO);
    tap(space); // the pause key closes them too
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);

    host.takeCalls();
    clickButton(235.0f); // the start menu still starts a new game
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_EQ(host.takeCalls(), EngineTestHost::Calls{"start(true)"});

    // over the game (once it takes clicks) they offer saving again and close back to it
    engine.setInputActive(true);
    tap(ctrlO);
    host.step();
    EXPECT_NE(engineOptions().buttons.at(0).getState(), bk::Control::Disabled);
    clickButton(628.0f);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
}

// engine.saveGame(3) writes both the savegame and its picture. Loading slot 3 from options opened
// over the start screen runs postLoad() and switches to Game.
TEST_F(StartScreenGl, AGameLoadedThroughTheOptionsOverTheStartScreenRuns)
{
    engine.saveGame(3);
    ASSERT_TRUE(std::filesystem::exists(host.folder() / "Savegame3.png"));
    tap(ctrlO);
    host.step();
    clickButton(196.0f); // load
    ASSERT_TRUE(engineOptions().saveLoadShown);
    host.takeCalls();
    click({956.0f, 180.0f}); // slot 3
    const EngineTestHost::Calls calls = host.takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "postLoad()"), calls.end());
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
}

// In the quit question, No at 706,400 returns to the main menu, and Yes at 575,400 sets the engine
// state to Quit.
TEST_F(StartScreenGl, QuitNoReturnsToTheMenuAndYesQuits)
{
    clickButton(475.0f);
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Quit);
    click({706.0f, 400.0f});
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Main);
    clickButton(475.0f);
    click({575.0f, 400.0f});
    EXPECT_EQ(engine.getState(), bk::EngineState::Quit);
}

// Without the menu fixture's host, a test can build its own host with other preferences.
class StartScreenLanguageGl : public GlTest
{
};

TEST_F(StartScreenLanguageGl, ALanguageWithoutATextTableShowsTheMenuInEnglish)
{
    // The preference names a language with no text table. The menu still builds in English and
    // logs a warning about the fallback.
    EngineTestOptions options = menuOptions();
    options.preferences = "language: \"xx\"\n";
    EngineTestHost host(options);
    writeMenuAssets(host.folder());
    bk::Engine& engine = host.engine();
    host.step();
    const bk::StartScreenDialog::Impl& menu = engine.getImpl().startScreenDialog.getImpl();
    ASSERT_EQ(menu.buttons.size(), 5u);
    EXPECT_EQ(menu.buttons.at(1).getText().getWideString(), L"NEW");
    EXPECT_TRUE(host.logHas("warning", "Language 'xx' has no text table: using 'en'"));

    host.takeCalls();
    // Drives the raw host input rather than pointer(). The press and release at 640,239 fall on
    // new game, at 235 + 4.
    for (bool down : {true, false})
    {
        host.input().mousePosition = {640, 239};
        host.input().leftButton = down;
        host.step();
    }
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_EQ(host.takeCalls(), EngineTestHost::Calls{"start(true)"});
}

} // namespace
} // namespace brelk::testing
