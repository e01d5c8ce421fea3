// The quit question: its answers, its frame and its rebuild.

#include "MenuTestHost.h"

#include <menus/BackButton.h>
#include <menus/QuitDialog.h>
#include <menus/QuitDialogImpl.h>
#include <services/GlobalBounds.h>

#include <bkf/RenderTexture.h>

#include <gtest/gtest.h>

#include <vector>

namespace brelk::testing {
namespace {

// Fixture around a standalone QuitDialog that records every answer, true for yes.
class QuitDialogGl : public MenuTest
{
protected:
    QuitDialogGl()
    {
        dialog.setEngine(&engine);
        dialog.setCallback([this](bool yes) { answers.push_back(yes); });
    }

    /// Presses and releases the left button over the point.
    void click(glm::vec2 at)
    {
        // The dialog takes no pointer argument; each update reads the press and release from the
        // engine's input.
        pointer(at, true);
        dialog.update(EngineTestHost::Step);
        pointer(at, false);
        dialog.update(EngineTestHost::Step);
    }

    glm::vec2 centreOf(int button)
    {
        // The middle of the answer's text, where a click hits it.
        const bkf::Rect<float> bounds = bk::getGlobalBounds(dialog.getImpl().buttons.at(button).getText());
        return (bounds.min + bounds.max) / 2.0f;
    }

    bk::QuitDialog dialog;
    std::vector<bool> answers;
};

TEST_F(QuitDialogGl, TheAnswersSitEitherSideOfTheMiddleAndEachReportsOnce)
{
    const bk::QuitDialog::Impl& impl = dialog.getImpl();
    // "YES" (18 x 8) ends at x 580, "NO" starts at x 700, both centred on y 400
    EXPECT_EQ(bk::getGlobalBounds(impl.buttons.at(0).getText()), bkf::Rect<float>({562.0f, 396.0f}, {580.0f, 404.0f}));
    EXPECT_EQ(bk::getGlobalBounds(impl.buttons.at(1).getText()), bkf::Rect<float>({700.0f, 396.0f}, {712.0f, 404.0f}));
    // "QUIT?" is centred at the top y 260
    EXPECT_EQ(bk::getGlobalBounds(impl.question), bkf::Rect<float>({625.0f, 260.0f}, {655.0f, 268.0f}));

    click(centreOf(0));
    EXPECT_EQ(answers, std::vector<bool>{true});
    click(centreOf(1));
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // x 640 lies between 580 and 700, in neither answer's text, so nothing more is reported.
    click({640.0f, 400.0f});
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(QuitDialogGl, ALanguageChangeBuildsFreshAnswers)
{
    pointer(centreOf(0), false);
    dialog.update(EngineTestHost::Step);
    // Hovered without a press, to check that the rebuild below resets this state.
    ASSERT_EQ(dialog.getImpl().buttons.at(0).getState(), bk::Control::Hovered);
    // New answer buttons come back Normal and still, with no hover or shake carried over.
    dialog.updateLanguage();
    for (const bk::BackButton& button : dialog.getImpl().buttons)
    {
        EXPECT_EQ(button.getState(), bk::Control::Normal);
        EXPECT_FALSE(button.isShaking());
    }
}

TEST_F(MenuTest, TheQuitFrameOfOddSizeIsCentredOnWholePixels)
{
    // 51 x 51 art pixels get the origin (25, 25): x 135..186 of 320, that is 540..744 of 1280
    writeMenuAssets(host.folder(), {{"error_dialog_small", {{51, 51}, {0, 128, 255, 255}}}});
    bk::QuitDialog dialog;
    dialog.setEngine(&engine);
    // The dialog is drawn alone onto a black target the size of the screen.
    bkf::RenderTexture target({1280, 720});
    target.clear(bkf::Colors::Black);
    dialog.draw(target, {});
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    const Rgba frame{0, 128, 255, 255};
    const Rgba shade{0, 0, 0, 255};
    // At scale 4 the frame covers columns 540..743: the first and last columns are frame-coloured,
    // and their outer neighbours 539 and 744 are black.
    EXPECT_TRUE(nearPixel(glPixel(image, 540, 300), frame));
    EXPECT_TRUE(nearPixel(glPixel(image, 743, 300), frame));
    EXPECT_TRUE(nearPixel(glPixel(image, 539, 300), shade));
    EXPECT_TRUE(nearPixel(glPixel(image, 744, 300), shade));
}

} // namespace
} // namespace brelk::testing
