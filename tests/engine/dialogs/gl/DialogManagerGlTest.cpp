// The choice display on a display: the lines' layout, the highlighted line, clicks, scrolling of wide
// lines and the speaker's colours, in a generated game font.

#include "dialogs/DialogManager.h"

#include "EngineTestHost.h"
#include "GlTestContext.h"
#include "SpriteSheetFixture.h"
#include "VornWriter.h"

#include <core/Engine.h>
#include <core/Hud.h>
#include <core/VerbUiColors.h>
#include <world/Actor.h>
#include <world/Room.h>

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using bk::DialogState;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;
using brelk::testing::glPixel;
using brelk::testing::nearPixel;
using brelk::testing::Rgba;
using brelk::testing::SpriteSheetWriter;
using brelk::testing::VornWriter;
using Calls = EngineTestHost::Calls;

// Every glyph of the font is 20 x 30 and advances 20; the space advances 6. A line "● X" is thus 46
// wide and 30 high, and each next line starts 20 (two thirds of 30) below the one before.
constexpr int GlyphWidth = 20;
constexpr int GlyphHeight = 30;

std::string fontGlyphs() { return "ABCDx"; }

EngineTestOptions withFontAndDialog(const VornWriter& dialog)
{
    // white glyphs, so that the drawn pixels take the text's colour
    SpriteSheetWriter font;
    const auto glyph = [&font](unsigned code, int width) {
        font.add(std::to_string(code), width, GlyphHeight, {255, 255, 255, 255}, {width + 4, GlyphHeight}, {0, 0});
    };
    glyph(32, 6);
    glyph(0x25CF, GlyphWidth);
    for (char c : fontGlyphs())
        glyph(static_cast<unsigned>(c), GlyphWidth);
    EngineTestOptions options;
    options.packEntries = {{"FontModernSheet.json", font.json()},
                           {"FontModernSheet.png", font.pngBytes()},
                           {"talk.bvorn", dialog.bytes()}};
    return options;
}

class DialogManagerGl : public brelk::testing::GlTest
{
protected:
    explicit DialogManagerGl(const VornWriter& dialog)
        : host(withFontAndDialog(dialog)), engine(host.engine()), manager(engine.getDialogManager())
    {
        engine.showOptions(false);
        bk::Room& hall = host.addRoom("Hall");
        wren = &host.addActor("wren");
        engine.setRoom(&hall);
        engine.setCurrentActor(wren, false);
        host.takeCalls();
    }

    void mouseAt(int x, int y) { host.input().mousePosition = {x, y}; }

    /// Presses the left button there for one update and lets the game go on for three more.
    void clickAt(int x, int y)
    {
        mouseAt(x, y);
        host.input().leftButton = true;
        host.step();
        host.input().leftButton = false;
        host.step(3);
    }

    bkf::Image drawn()
    {
        bkf::RenderTexture target({1280, 720});
        target.clear(bkf::Colors::Black);
        manager.draw(target, {});
        return target.captureFramebuffer(target.getHandle());
    }

    EngineTestHost host;
    bk::Engine& engine;
    bk::DialogManager& manager;
    bk::Actor* wren{nullptr};
};

/// A choice: its number, its text and the label it leads to.
struct LoggedChoice
{
    int number;
    std::string text;
    std::string label;
};

/// The choices at "start", each leading to its label, which logs the label's name and ends the dialog.
VornWriter loggedChoices(const std::vector<LoggedChoice>& choices)
{
    VornWriter writer;
    writer.label("start").line("parrot no");
    for (const LoggedChoice& choice : choices)
        writer.choice(choice.number, choice.text, choice.label);
    for (const LoggedChoice& choice : choices)
        writer.label(choice.label).code("_log(\"" + choice.label + "\")").line("-> end");
    writer.label("end");
    return writer;
}

/// Choices in slots 2, 5 and 7.
class SpreadChoicesGl : public DialogManagerGl
{
protected:
    SpreadChoicesGl() : DialogManagerGl(loggedChoices({{2, "A", "two"}, {5, "B", "five"}, {7, "C", "seven"}})) {}
};

TEST_F(SpreadChoicesGl, AClickTakesTheLineUnderTheMouseCountingFilledSlotsOnly)
{
    engine.startDialog("talk", "start");
    // lines at 504..534, 524..554 and 544..574: y 540 is on the second line only
    clickAt(10, 540);
    EXPECT_EQ(host.takeCalls(), (Calls{"onChoiceClick()", "five", "onDialogEnded()"}));
}

TEST_F(SpreadChoicesGl, AMouseBelowOrRightOfTheLinesTakesNothing)
{
    engine.startDialog("talk", "start");
    host.input().leftButton = true;
    for (const auto& [x, y] : {std::pair{10, 575}, std::pair{46, 510}, std::pair{10, 503}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        mouseAt(x, y);
        host.step();
        EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    }
    EXPECT_EQ(host.takeCalls(), Calls{});
}

TEST_F(SpreadChoicesGl, OnlyTheFirstLineUnderTheMouseIsHighlightedInTheSpeakersColours)
{
    bk::VerbUiColors colors;
    colors.dialogNormal = bkf::Color(0, 0, 255, 255);
    colors.dialogHighlight = bkf::Color(255, 0, 0, 255);
    engine.getHud().setVerbUiColors(0, colors);
    const Rgba blue{0, 0, 255, 255};
    const Rgba red{255, 0, 0, 255};
    const Rgba white{255, 255, 255, 255};
    const Rgba yellow{255, 255, 0, 255};
    const Rgba black{0, 0, 0, 255};

    engine.startDialog("talk", "start");
    mouseAt(10, 530); // on the first line, where the second is drawn over its lowest third
    host.step();

    struct Case
    {
        bool inSlot;
        Rgba normal;
        Rgba highlight;
    };
    for (const Case& c : {Case{false, white, yellow}, Case{true, blue, red}})
    {
        SCOPED_TRACE(c.inSlot ? "in a slot" : "in no slot");
        if (c.inSlot)
            engine.addSelectableActor(1, wren);
        const bkf::Image image = drawn();
        EXPECT_TRUE(nearPixel(glPixel(image, 10, 510), c.highlight));
        EXPECT_TRUE(nearPixel(glPixel(image, 10, 540), c.normal));
        EXPECT_TRUE(nearPixel(glPixel(image, 10, 570), c.normal));
        EXPECT_TRUE(nearPixel(glPixel(image, 10, 580), black));
        EXPECT_TRUE(nearPixel(glPixel(image, 50, 510), black));
    }
}

TEST_F(SpreadChoicesGl, NothingIsDrawnWhileNoChoiceIsOffered)
{
    const bkf::Image image = drawn();
    EXPECT_TRUE(nearPixel(glPixel(image, 10, 510), {0, 0, 0, 255}));
}

/// Lines of different lengths, each drawn over the lowest third of the one above: "● A" 46 wide at
/// 504..534, "● BBBB" 106 wide at 524..554 and "● CC" 66 wide at 544..574.
class UnevenChoicesGl : public DialogManagerGl
{
protected:
    UnevenChoicesGl() : DialogManagerGl(loggedChoices({{1, "A", "one"}, {2, "BBBB", "two"}, {3, "CC", "three"}})) {}

    /// The line drawn lit (0 for the first), read where each line shows above the others; -1 for none.
    int litLine()
    {
        const bkf::Image image = drawn();
        int lit = -1;
        for (const int line : {0, 1, 2})
            if (nearPixel(glPixel(image, 10, 510 + 20 * line), {255, 255, 0, 255}))
            {
                EXPECT_EQ(lit, -1) << "two lines lit";
                lit = line;
            }
        return lit;
    }
};

TEST_F(UnevenChoicesGl, TheLineUnderTheMouseIsTheOneWhoseOwnRowsHoldIt)
{
    engine.startDialog("talk", "start");
    // Each line owns the rows from the bottom of the line above (the first from its own top) down to its
    // own bottom, as far across as it reaches; the mouse may rest between pixels.
    struct Case
    {
        const char* what;
        glm::vec2 mouse;
        int line;
    };
    for (const Case& c : {
             Case{"the first line's top", {10.0f, 504.0f}, 0},
             Case{"just above the first line", {10.0f, 503.9f}, -1},
             Case{"the first line's lowest row, at its end", {45.9f, 533.9f}, 0},
             Case{"just past the first line's end", {46.0f, 510.0f}, -1},
             Case{"level with the first line past its end, on the second line's letters", {60.0f, 530.0f}, -1},
             Case{"level with the first line past its end, on the second line's top row", {60.0f, 524.0f}, -1},
             Case{"the row below the first line", {10.0f, 534.0f}, 1},
             Case{"the row below the first line past its end", {60.0f, 534.0f}, 1},
             Case{"the second line's lowest letters, over the third's top", {10.0f, 550.5f}, 1},
             Case{"the second line's lowest row, at its end", {105.9f, 553.9f}, 1},
             Case{"the row below the second line", {10.0f, 554.0f}, 2},
             Case{"the third line's lowest row, at its end", {65.9f, 573.9f}, 2},
             Case{"below the lines", {10.0f, 574.0f}, -1},
         })
    {
        SCOPED_TRACE(c.what);
        manager.setMousePosition(c.mouse);
        EXPECT_EQ(litLine(), c.line);
    }
}

TEST_F(UnevenChoicesGl, AClickLevelWithAShortLinePastItsEndTakesNothingAndOnTheLineBelowTakesThatLine)
{
    engine.startDialog("talk", "start");
    clickAt(60, 530); // the second line's letters show here, in the first line's rows
    EXPECT_EQ(manager.getState(), DialogState::WaitingForChoice);
    EXPECT_EQ(host.takeCalls(), Calls{});

    clickAt(60, 540);
    EXPECT_EQ(host.takeCalls(), (Calls{"onChoiceClick()", "two", "onDialogEnded()"}));
}

/// One line of "● " and 70 x: 26 + 1400 = 1426 wide, 146 more than the screen.
VornWriter wideChoice()
{
    VornWriter writer;
    writer.label("start").choice(1, std::string(70, 'x'), "start").choice(2, "D", "start");
    return writer;
}

class WideChoiceGl : public DialogManagerGl
{
protected:
    WideChoiceGl() : DialogManagerGl(wideChoice()) {}
    float offset() const { return manager.getSlots()[0].offset.x; }
};

TEST_F(WideChoiceGl, AWideLineScrollsLeftUnderTheMouseUntilItsEndShowsAndBackAfterwards)
{
    engine.startDialog("talk", "start");
    mouseAt(100, 510);
    host.step(100); // 1.7 s at 25 units a second
    EXPECT_NEAR(offset(), -42.5f, 0.01f);
    host.step(300);
    EXPECT_FLOAT_EQ(offset(), 1280.0f - 1426.0f);
    EXPECT_FLOAT_EQ(manager.getSlots()[1].offset.x, 0.0f); // narrow lines never move

    mouseAt(100, 300);
    host.step(100);
    EXPECT_NEAR(offset(), -146.0f + 42.5f, 0.01f);
    host.step(300);
    EXPECT_FLOAT_EQ(offset(), 0.0f);
}

/// A short line above a wide one, which is drawn from 524 over the short line's lowest third.
VornWriter wideBelowShort()
{
    VornWriter writer;
    writer.label("start").choice(1, "A", "start").choice(2, std::string(70, 'x'), "start");
    return writer;
}

class WideBelowShortGl : public DialogManagerGl
{
protected:
    WideBelowShortGl() : DialogManagerGl(wideBelowShort()) {}
};

TEST_F(WideBelowShortGl, AWideLineScrollsOnlyWhileTheMouseIsInItsOwnRows)
{
    // level with the short line past its end and on it, where the wide line's letters show, then in the
    // wide line's own rows
    for (const auto& [x, y, scrolls] : {std::tuple{60, 530, false}, std::tuple{10, 530, false},
                                        std::tuple{60, 534, true}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        engine.startDialog("talk", "start"); // the lines offered afresh, unscrolled
        mouseAt(x, y);
        host.step(10);
        if (scrolls)
            EXPECT_LT(manager.getSlots()[1].offset.x, 0.0f);
        else
            EXPECT_FLOAT_EQ(manager.getSlots()[1].offset.x, 0.0f);
    }
}

} // namespace
