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

/// Choices in slots 2, 5 and 7, each leading to a label that logs it and ends the dialog.
VornWriter spreadChoices()
{
    VornWriter writer;
    writer.label("start").line("parrot no");
    writer.choice(2, "A", "two").choice(5, "B", "five").choice(7, "C", "seven");
    for (const char* name : {"two", "five", "seven"})
        writer.label(name).code("_log(\"" + std::string(name) + "\")").line("-> end");
    writer.label("end");
    return writer;
}

class SpreadChoicesGl : public DialogManagerGl
{
protected:
    SpreadChoicesGl() : DialogManagerGl(spreadChoices()) {}
};

TEST_F(SpreadChoicesGl, AClickTakesTheLineUnderTheMouseCountingFilledSlotsOnly)
{
    engine.startDialog("talk", "start");
    // lines at 504..534, 524..554 and 544..574: y 540 is on the second line only
    mouseAt(10, 540);
    host.input().leftButton = true;
    host.step();
    host.input().leftButton = false;
    host.step(3);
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
    mouseAt(10, 530); // over the first and the second line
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

} // namespace
