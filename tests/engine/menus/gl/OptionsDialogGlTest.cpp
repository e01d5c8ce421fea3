// The options menu driven through the engine with a scripted pointer: pages, edits and what reaches
// the preferences, the sound volumes and "Prefs.json" when, the inner dialogs.

#include "MenuTestHost.h"

#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <menus/HelpDialogImpl.h>
#include <menus/OptionsDialog.h>
#include <menus/OptionsDialogImpl.h>
#include <menus/SaveLoadDialogImpl.h>
#include <menus/Slider.h>
#include <services/GlobalBounds.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>
#include <services/SoundManager.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brelk::testing {
namespace {

// Fixture that opens the options through the engine and clicks them as a user would, with one host
// step per pointer change.
class OptionsDialogGl : public MenuTest
{
protected:
    OptionsDialogGl()
    {
        // Hidden first, so that input is switched on over the game before the options are shown
        // again.
        engine.showOptions(false); // over a game that takes clicks
        engine.setInputActive(true);
        engine.showOptions(true);
        host.step(); // builds the main page
    }

    bk::OptionsDialog::Impl& impl() { return engine.getImpl().optionsDialog.getImpl(); }

    /// Presses and releases over the point, then lets the next update build a requested page.
    void click(glm::vec2 at)
    {
        pointer(at, true);
        host.step();
        pointer(at, false);
        host.step();
        // The third update runs with the pointer at (5, 5), away from every control, so a freshly
        // built page is not hovered or pressed at the point just clicked.
        pointer({5.0f, 5.0f}, false);
        host.step();
    }
    /// The button whose text hangs below that y.
    void clickButton(float y) { click({640.0f, y + 4.0f}); }
    // 820 is the x at which a checkbox's box is centred.
    void clickBox(float y) { click({820.0f, y}); }

    bk::Preferences& preferences() { return engine.getPreferences(); }
    std::filesystem::path prefsFile() const { return host.folder() / "Prefs.json"; }
    std::string prefsText() const
    {
        std::ifstream in(prefsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(OptionsDialogGl, TheFirstUpdateBuildsTheMainPageAndItsButtonsOpenThePages)
{
    EXPECT_EQ(impl().page, bk::OptionsDialog::Impl::Main);
    // The main page has nine buttons 54 apart: save game at 142, load at 196, the pages from 250
    // to 466, quit at 520 and back at 628.
    EXPECT_EQ(impl().buttons.size(), 9u);
    EXPECT_EQ(impl().heading.getWideString(), L"OPTIONS");
    const struct
    {
        float y;
        int page;
    } pages[] = {{250.0f, 2}, {304.0f, 3}, {358.0f, 4}, {412.0f, 5}, {466.0f, 6}};
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.page);
        clickButton(p.y);
        EXPECT_EQ(impl().page, p.page);
        clickButton(628.0f); // back
        EXPECT_EQ(impl().page, bk::OptionsDialog::Impl::Main);
    }
    // Back on the main page closes the options and returns the engine to the game.
    clickButton(628.0f);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
}

TEST_F(OptionsDialogGl, SavingRefusedByTheScriptsDisablesSaveGameOnTheBuiltMainPage)
{
    engine.allowSaveGames(false);
    // One update is enough to rebuild the main page with save game disabled, so a click on it
    // opens no save page.
    host.step();
    EXPECT_EQ(impl().buttons.at(0).getState(), bk::Control::Disabled);
    clickButton(142.0f);
    EXPECT_FALSE(impl().saveLoadShown);
    engine.allowSaveGames(true);
    host.step();
    EXPECT_NE(impl().buttons.at(0).getState(), bk::Control::Disabled);
}

TEST_F(OptionsDialogGl, VolumesChangeAtOnceAndLeavingTheSoundPageWritesThePreferences)
{
    clickButton(250.0f);
    ASSERT_FALSE(std::filesystem::exists(prefsFile()));
    // the music bar: 40 x 4 at scale 4, x 560..720 below y 304
    pointer({560.0f, 310.0f}, true);
    // A press at the bar's left end sets the music volume during that same update, before any
    // release.
    host.step();
    EXPECT_FLOAT_EQ(engine.getSoundManager().getMusicVolume(), 0.0f);
    pointer({5.0f, 5.0f}, false);
    host.step();
    // Releasing writes nothing; only leaving the page writes the preferences.
    EXPECT_FALSE(std::filesystem::exists(prefsFile()));
    clickButton(628.0f);
    // Back from the sound page writes Prefs.json and clears the unsaved-edits flag.
    EXPECT_TRUE(std::filesystem::exists(prefsFile()));
    EXPECT_FALSE(impl().dirty);
}

TEST_F(OptionsDialogGl, EitherTextOrVoiceStaysOn)
{
    clickButton(412.0f);
    // Voice is set off in the preferences and in its box without a write, so the page starts with
    // text on and voice off.
    preferences().setUserPreference(bk::PreferenceNames::HearVoice, false);
    impl().checkboxes.at(1).setChecked(false);
    impl().dirty = false;
    clickBox(304.0f); // show text off
    EXPECT_FALSE(impl().checkboxes.at(0).isChecked());
    EXPECT_TRUE(impl().checkboxes.at(1).isChecked());
    // The defaults passed to the getters are the opposite of the expected values, so the
    // assertions read stored values; a click stores its change at once.
    EXPECT_FALSE(preferences().getUserPreference(bk::PreferenceNames::DisplayText, true));
    EXPECT_TRUE(preferences().getUserPreference(bk::PreferenceNames::HearVoice, false));

    // Turning voice off while text is off turns text back on, in both the box and the preferences.
    clickBox(358.0f); // hear voice off while text is off: text comes back
    EXPECT_FALSE(impl().checkboxes.at(1).isChecked());
    EXPECT_TRUE(impl().checkboxes.at(0).isChecked());
    EXPECT_TRUE(preferences().getUserPreference(bk::PreferenceNames::DisplayText, false));
}

TEST_F(OptionsDialogGl, RetroVerbsTickRetroFontsAndTheClassicSentence)
{
    clickButton(358.0f);
    // Ticking the box at 466 also ticks boxes 3 and 5 and stores both of their preferences.
    clickBox(466.0f);
    EXPECT_TRUE(impl().checkboxes.at(3).isChecked());
    EXPECT_TRUE(impl().checkboxes.at(5).isChecked());
    EXPECT_TRUE(preferences().getUserPreference(bk::PreferenceNames::RetroFonts, false));
    EXPECT_TRUE(preferences().getUserPreference(bk::PreferenceNames::ClassicSentence, false));
    clickBox(466.0f); // off: the others stay
    EXPECT_TRUE(impl().checkboxes.at(3).isChecked());
    // the disabled controller boxes take no click
    clickBox(196.0f);
    // The controller preference stays false, the default given to the getter.
    EXPECT_FALSE(preferences().getUserPreference(bk::PreferenceNames::Controller, false));
}

TEST_F(OptionsDialogGl, AnUnknownLanguageShowsTheFirstAndStoresNothingUntilClicked)
{
    preferences().setUserPreference(bk::PreferenceNames::Language, std::string("xx"));
    clickButton(412.0f);
    // An unknown stored language shows the switch's first text but leaves the stored "xx"
    // untouched.
    EXPECT_EQ(impl().switchButtons.at(0).getText().getWideString(), L"EN");
    EXPECT_EQ(preferences().getUserPreference(bk::PreferenceNames::Language, ""), "xx");
    // Already on that page, y 412 hits the language switch; one click moves it to the second text
    // and stores "fr".
    clickButton(412.0f);
    EXPECT_EQ(preferences().getUserPreference(bk::PreferenceNames::Language, ""), "fr");
}

TEST_F(OptionsDialogGl, StoredValuesBeyondASlidersRangeShowTheHandleAtTheNearerEndAndStayStored)
{
    const struct
    {
        const char* key;
        float stored;
        // The y of the main-page button that opens the page holding the slider.
        float page;
        bool atEnd; // else at the start of the bar
    } cases[] = {{"safeScale", -5.0f, 304.0f, false}, {"sayLineSpeed", 1000.0f, 412.0f, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        preferences().setUserPreference(c.key, c.stored);
        clickButton(c.page);
        ASSERT_EQ(impl().sliders.size(), 1u);
        const bk::Slider& slider = impl().sliders.front();
        const float end = c.atEnd ? slider.getMaxX() : slider.getMinX();
        EXPECT_FLOAT_EQ(slider.getHandle().getTransform().getPosition().x, end);
        // hovering (the enabled one) keeps it on the bar, shaken by less than a pixel
        const bkf::Rect<float> bar = bk::getGlobalBounds(slider.getBar());
        // The pointer hovers the bar's middle without pressing, so the handle shakes but does not
        // move to the pointer.
        pointer((bar.min + bar.max) / 2.0f, false);
        host.step(3);
        EXPECT_NEAR(slider.getHandle().getTransform().getPosition().x, end, 1.0f);
        clickButton(628.0f);
        // Leaving the page stores the original out-of-range value, not the clamped one.
        EXPECT_FLOAT_EQ(preferences().getUserPreference(c.key, 0.5f), c.stored);
    }
}

TEST_F(OptionsDialogGl, AFailedWriteKeepsTheEditsForTheNextPageChange)
{
    // A directory at the file's path makes the write fail.
    std::filesystem::create_directory(prefsFile()); // cannot be replaced by a file
    clickButton(304.0f);
    clickBox(412.0f); // jokes on
    clickButton(628.0f);
    // After the failed write the edits stay marked unsaved and the options stay open.
    EXPECT_TRUE(impl().dirty);
    EXPECT_EQ(engine.getState(), bk::EngineState::Options);
    std::filesystem::remove(prefsFile());
    // Once the directory is gone, the next page change writes the edits that were kept.
    clickButton(304.0f);
    EXPECT_FALSE(impl().dirty);
    EXPECT_NE(prefsText().find("annoyingInJokes"), std::string::npos);
}

TEST_F(OptionsDialogGl, QuitYesQuitsTheEngineAndNoHidesTheQuestion)
{
    // The quit button on the main page opens the question.
    clickButton(520.0f);
    EXPECT_TRUE(impl().quitShown);
    click({706.0f, 400.0f}); // "NO" starts at x 700
    EXPECT_FALSE(impl().quitShown);
    clickButton(520.0f);
    click({575.0f, 400.0f}); // "YES" ends at x 580
    // "YES" puts the engine into the quit state.
    EXPECT_EQ(engine.getState(), bk::EngineState::Quit);
}

TEST_F(OptionsDialogGl, AChosenSlotClosesTheOptions)
{
    clickButton(142.0f);
    ASSERT_TRUE(impl().saveLoadShown);
    // Opened from save game, the dialog is in save mode.
    EXPECT_TRUE(impl().saveLoadDialog.getSaveMode());
    click({640.0f, 180.0f}); // slot 2
    EXPECT_FALSE(impl().saveLoadShown);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
}

TEST_F(OptionsDialogGl, ASaveThatFailsSaysWhyInItsSlotAndTheSavePageStaysForAnotherTry)
{
    // A directory named like slot 2's file makes saving into that slot fail.
    std::filesystem::create_directory(host.folder() / "Savegame2.save"); // cannot be replaced by a file
    clickButton(142.0f);
    ASSERT_TRUE(impl().saveLoadShown);
    click({640.0f, 180.0f}); // slot 2
    // The failed save keeps the save page open in save mode, with the options still shown.
    EXPECT_TRUE(impl().saveLoadShown);
    EXPECT_TRUE(impl().saveLoadDialog.getSaveMode());
    EXPECT_EQ(engine.getState(), bk::EngineState::Options);
    const auto& slots = impl().saveLoadDialog.getImpl().slots;
    EXPECT_EQ(slots[1].notice, L"The game was not saved: its file cannot be written (Is a directory)");
    EXPECT_FALSE(slots[1].noticeLines.empty());
    // The failure notice sits only in the failed slot, not in the one next to it.
    EXPECT_TRUE(slots[2].notice.empty());
    // No success line appears in the log.
    EXPECT_EQ(host.logText().find("Save game in"), std::string::npos);

    // Slot 3, to the right of slot 2 at x 956.
    click({956.0f, 180.0f}); // slot 3 takes it
    EXPECT_FALSE(impl().saveLoadShown);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
    EXPECT_TRUE(std::filesystem::is_regular_file(host.folder() / "Savegame3.save"));
}

TEST_F(OptionsDialogGl, AMomentWithoutClicksClosesTheSavePageAndSaveGameIsOfferedAgainOnlyAtItsEnd)
{
    // the game goes on under the options: one of its threads takes the clicks away while a page is open
    const struct
    {
        const char* what;
        const char* code;
    } moments[] = {
        {"a cutscene", "startthread(function() { cutscene(function() { breakhere(10) }) })"},
        {"a script's input off", "startthread(function() { inputOff(); breakhere(10); inputOn() })"},
    };
    for (const auto& moment : moments)
    {
        SCOPED_TRACE(moment.what);
        clickButton(142.0f);
        ASSERT_TRUE(impl().saveLoadShown);
        ASSERT_TRUE(host.run(moment.code));
        // A single update makes the script's thread take clicks away.
        host.step();
        ASSERT_FALSE(engine.getImpl().takesClicks());
        EXPECT_FALSE(impl().saveLoadShown) << "a slot chosen there now would save a game with its input off";
        // The save page is closed and save game is disabled, so it cannot be reopened while clicks
        // are off.
        EXPECT_EQ(impl().buttons.at(0).getState(), bk::Control::Disabled);
        clickButton(142.0f);
        EXPECT_FALSE(impl().saveLoadShown);
        // Fifteen updates are enough for the thread to end and clicks to return, which re-enables
        // save game.
        host.step(15);
        ASSERT_TRUE(engine.getImpl().takesClicks());
        EXPECT_NE(impl().buttons.at(0).getState(), bk::Control::Disabled);
        clickButton(142.0f);
        EXPECT_TRUE(impl().saveLoadShown);
        EXPECT_TRUE(impl().saveLoadDialog.getSaveMode());
        // Back on the save page closes it, so the next moment starts from the main page.
        click({640.0f, 660.0f}); // back
        ASSERT_FALSE(impl().saveLoadShown);
    }

    // loading is still offered: the load page stays open
    clickButton(196.0f);
    ASSERT_TRUE(impl().saveLoadShown);
    // A cutscene started while the load page is open leaves that page open, still in load mode.
    ASSERT_TRUE(host.run(moments[0].code));
    host.step();
    ASSERT_TRUE(engine.inCutscene());
    EXPECT_TRUE(impl().saveLoadShown);
    EXPECT_FALSE(impl().saveLoadDialog.getSaveMode());
}

TEST_F(OptionsDialogGl, AHelpTopicOpensItsPagesAndBackClosesThem)
{
    clickButton(466.0f);
    // The help page, opened from 466, lists its topics; the one at 358 has only page 15.
    clickButton(358.0f); // the one-page topic
    EXPECT_TRUE(impl().helpShown);
    EXPECT_EQ(impl().helpDialog.getImpl().pages, std::vector<int>{15});
    // A point inside back's text, whose top-left corner is at (50, 16).
    click({55.0f, 20.0f}); // back at (50, 16)
    EXPECT_FALSE(impl().helpShown);
}

TEST_F(MenuTest, AnOptionsDialogGoingWithUnsavedEditsWritesThem)
{
    {
        // A standalone dialog: its first update builds the main page, and the next update builds
        // the page requested in between.
        bk::OptionsDialog dialog;
        dialog.setEngine(&engine);
        dialog.update(EngineTestHost::Step);
        dialog.getImpl().requestedPage = bk::OptionsDialog::Impl::VideoPage;
        dialog.update(EngineTestHost::Step);
        // Unchecking the box records an unsaved edit that has not yet been written.
        dialog.getImpl().checkboxes.at(1).setChecked(false); // toilet paper
        ASSERT_FALSE(std::filesystem::exists(host.folder() / "Prefs.json"));
    }
    // Destroying the dialog at the end of the scope wrote the unsaved edit.
    EXPECT_TRUE(std::filesystem::exists(host.folder() / "Prefs.json"));
}

} // namespace
} // namespace brelk::testing
