// The start screen through the engine: its menu, the new game, loading a slot, options, help and quit.

#include "MenuTestHost.h"

#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <menus/OptionsDialogImpl.h>
#include <menus/StartScreenDialog.h>
#include <menus/StartScreenDialogImpl.h>

#include <SpriteSheetFixture.h>

#include <gtest/gtest.h>

#include <fstream>

namespace brelk::testing {
namespace {

class StartScreenGl : public MenuTest
{
protected:
    StartScreenGl()
    {
        host.takeCalls();
        host.step(); // builds the menu
    }

    bk::StartScreenDialog::Impl& impl() { return engine.getImpl().startScreenDialog.getImpl(); }

    void click(glm::vec2 at)
    {
        pointer(at, true);
        host.step();
        pointer(at, false);
        host.step();
        pointer({5.0f, 5.0f}, false);
        host.step();
    }
    void clickButton(float y) { click({640.0f, y + 4.0f}); }
};

TEST_F(StartScreenGl, TheMenuIsBuiltAtTheFirstUpdateAndNewGameStartsTheGame)
{
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);
    ASSERT_EQ(impl().buttons.size(), 5u);
    clickButton(235.0f);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_EQ(host.takeCalls(), EngineTestHost::Calls{"start(true)"});
}

TEST_F(StartScreenGl, LoadOpensTheGridInLoadModeOverTheMenu)
{
    std::ofstream(host.folder() / "Savegame3.png", std::ios::binary)
        << SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255});
    clickButton(155.0f);
    ASSERT_TRUE(impl().saveLoadShown);
    EXPECT_FALSE(impl().saveLoadDialog.getSaveMode());
    click({956.0f, 180.0f}); // slot 3
    // the slot's savegame is asked for; there is none, so the player stays on the start screen
    EXPECT_TRUE(host.logHas("warning", "Cannot load savegame version 0"));
    EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen);
}

TEST_F(StartScreenGl, OptionsNeverOfferSavingAndBackReturnsToTheMenu)
{
    clickButton(315.0f);
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Options);
    EXPECT_EQ(impl().optionsDialog.getImpl().buttons.at(0).getState(), bk::Control::Disabled);
    clickButton(628.0f);
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Main);
    EXPECT_EQ(impl().buttons.size(), 5u);
}

TEST_F(StartScreenGl, HelpShowsTheOptionsOnTheirHelpTopics)
{
    clickButton(395.0f);
    host.step();
    EXPECT_EQ(impl().state, bk::StartScreenDialog::Impl::Help);
    EXPECT_EQ(impl().optionsDialog.getImpl().page, bk::OptionsDialog::Impl::HelpPage);
}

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

} // namespace
} // namespace brelk::testing
