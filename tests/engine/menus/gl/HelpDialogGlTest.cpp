// The help pages: paging, the buttons' visibility and places, the picture names and missing pictures.

#include "MenuTestHost.h"

#include <menus/HelpDialog.h>
#include <menus/HelpDialogImpl.h>
#include <services/GlobalBounds.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>

#include <SpriteSheetFixture.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace brelk::testing {
namespace {

// Fixture that drives a HelpDialog directly, without the engine's menus, feeding it the pointer
// and one update per button state, with pictures written into the host's folder before each test.
class HelpDialogGl : public MenuTest
{
protected:
    HelpDialogGl()
    {
        // Full-target background plus page pictures for pages 1, 2 and 15 in English and page 3 in
        // German only; no page-7 picture is written, so the missing-picture test relies on that
        // gap.
        picture("HelpScreen_bg", {1280, 720});
        for (const char* name : {"HelpScreen_01_en", "HelpScreen_02_en", "HelpScreen_15_en", "HelpScreen_03_de"})
            picture(name, {640, 360});
    }

    void picture(const std::string& name, glm::ivec2 size)
    {
        // Each picture is a solid-colour PNG stored under the bare name, with no extension, in the
        // folder the engine loads from.
        std::ofstream(host.folder() / name, std::ios::binary) << SpriteSheetWriter::solidPng(size, {10, 20, 30, 255});
    }

    /// Presses and releases the left button on the middle of the button's text.
    void click(const bk::HelpButton& button)
    {
        const bkf::Rect<float> bounds = bk::getGlobalBounds(button.getText());
        // The middle of the text's bounds, because a button is hit only inside its text.
        const glm::vec2 at = (bounds.min + bounds.max) / 2.0f;
        // Two updates are needed: a click is reported on the update that sees the button up over
        // the control after one saw it down.
        for (bool down : {true, false})
        {
            pointer(at, down);
            dialog.update(EngineTestHost::Step);
        }
    }

    bk::HelpDialog::Impl& impl() { return dialog.getImpl(); }

    bk::HelpDialog dialog;
    int closed{0};
};

TEST_F(HelpDialogGl, PreviousAndNextShowOnlyWhereThereIsAPageToGoTo)
{
    // With three pages the dialog opens on the first, so only next is offered.
    dialog.init(&engine, [this] { ++closed; }, {1, 2, 15});
    EXPECT_FALSE(impl().previous.isVisible());
    EXPECT_TRUE(impl().next.isVisible());
    click(impl().next);
    click(impl().next);
    // current counts positions in the page list, not page numbers: two nexts give 2, which is page
    // 15, the last.
    EXPECT_EQ(impl().current, 2);
    EXPECT_TRUE(impl().previous.isVisible());
    EXPECT_FALSE(impl().next.isVisible());
    // A hidden button takes no hit even just beside where its text sits.
    EXPECT_FALSE(impl().next.contains(impl().next.getText().getTransform().getPosition() - glm::vec2(2.0f)));
    click(impl().previous);
    EXPECT_EQ(impl().current, 1);
    // Back on the page-2 entry, whose picture exists, so a texture is loaded.
    EXPECT_NE(impl().pictureTexture, nullptr);
    click(impl().back);
    EXPECT_EQ(closed, 1);
}

TEST_F(HelpDialogGl, TheTextsKeepTheirCornersWhereverTheyAre)
{
    dialog.init(&engine, nullptr, {1, 2, 15});
    impl().displayPage(1); // no pointer near: no shake
    // Back is placed by its top-left corner, previous by its bottom-left and next by its
    // bottom-right.
    EXPECT_EQ(bk::getGlobalBounds(impl().back.getText()).min, glm::vec2(50.0f, 16.0f));
    const bkf::Rect<float> previous = bk::getGlobalBounds(impl().previous.getText());
    EXPECT_EQ(glm::vec2(previous.min.x, previous.max.y), glm::vec2(30.0f, 690.0f));
    const bkf::Rect<float> next = bk::getGlobalBounds(impl().next.getText());
    EXPECT_EQ(next.max, glm::vec2(1248.0f, 688.0f));
}

TEST_F(HelpDialogGl, AOnePageTopicOnlyGoesBack)
{
    dialog.init(&engine, [this] { ++closed; }, {15});
    EXPECT_FALSE(impl().previous.isVisible());
    EXPECT_FALSE(impl().next.isVisible());
}

TEST_F(HelpDialogGl, PicturesAreNamedByTwoDigitPageNumbersInTheLanguage)
{
    // Page numbers are padded to two digits and followed by the language: 1 gives "01", 15 gives
    // "15".
    EXPECT_EQ(bk::HelpDialog::Impl::pictureName(1), "HelpScreen_01_en");
    EXPECT_EQ(bk::HelpDialog::Impl::pictureName(15), "HelpScreen_15_en");
    engine.getPreferences().setUserPreference(bk::PreferenceNames::Language, std::string("de"));
    // Without a German text table the language falls back to English for the picture names.
    EXPECT_EQ(bk::HelpDialog::Impl::pictureName(3), "HelpScreen_03_en") << "no German texts: English pictures";
    // A one-entry German text table; the language is then set again so that it takes effect now
    // that the table exists.
    std::ofstream(host.folder() / "MarrowfenText_de.tsv") << "1\tx\n";
    engine.getPreferences().setUserPreference(bk::PreferenceNames::Language, std::string("de"));
    EXPECT_EQ(bk::HelpDialog::Impl::pictureName(3), "HelpScreen_03_de");
    dialog.init(&engine, nullptr, {3});
    EXPECT_NE(impl().pictureTexture, nullptr);
}

TEST_F(HelpDialogGl, AMissingPictureShowsTheBackgroundAndAnEmptyTopicOnlyGoesBack)
{
    // Page 7 has no picture file: nothing is shown for it, but the background still loads.
    dialog.init(&engine, [this] { ++closed; }, {7});
    EXPECT_EQ(impl().pictureTexture, nullptr);
    EXPECT_NE(impl().backgroundTexture, nullptr);

    // An empty topic has no picture and no paging buttons, yet back still reports the close.
    dialog.init(&engine, [this] { ++closed; }, {});
    EXPECT_EQ(impl().pictureTexture, nullptr);
    EXPECT_FALSE(impl().previous.isVisible());
    EXPECT_FALSE(impl().next.isVisible());
    click(impl().back);
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace brelk::testing
