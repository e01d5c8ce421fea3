// Frames of the engine read back: the room composed through its effect, overlay colour, fade and
// rotation, and the overlays on top (panel, cursor, sentence line, pause sign, no-override icon).

#include "core/Engine.h"
#include "core/EngineImpl.h"
#include "core/FrameResources.h"
#include "core/Hud.h"
#include "core/InputStateFlags.h"
#include "core/VerbUiColors.h"

#include <EngineTestHost.h>
#include <GlTestContext.h>
#include <InterfaceSheets.h>
#include <RoomBackdrop.h>
#include <SpriteSheetFixture.h>

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <bkf/Walkbox.h>
#include <services/Facing.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/RoomLayer.h>

#include <gtest/gtest.h>

namespace brelk::testing {
namespace {

constexpr Rgba8 Red{255, 0, 0, 255};
constexpr Rgba8 Blue{0, 0, 255, 255};

::testing::AssertionResult rgbNear(const bkf::Image& image, int x, int y, Rgba expected, int tolerance = 3)
{
    const Rgba actual = glPixel(image, static_cast<unsigned>(x), static_cast<unsigned>(y));
    expected[3] = actual[3];
    return nearPixel(actual, expected, tolerance) << " at (" << x << ", " << y << ")";
}

/// How many pixels of the rectangle (x0, y0)-(x1, y1) (top-left origin, ends excluded) have the colour.
int countColour(const bkf::Image& image, int x0, int y0, int x1, int y1, Rgba colour)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += nearPixel(glPixel(image, static_cast<unsigned>(x), static_cast<unsigned>(y)), colour, 8) ? 1 : 0;
    return n;
}

/// A backdrop whose left half is red and right half blue.
SpriteSheetWriter backdrop()
{
    SpriteSheetWriter sheet;
    sheet.add("left", 640, 720, Red).add("right", 640, 720, Blue);
    return sheet;
}

EngineTestOptions withBackdrop()
{
    EngineTestOptions options;
    options.packEntries = {{"Backdrop.png", backdrop().pngBytes()}};
    options.texts = {{500, "Walk to"}, {509, "Use"}};
    return options;
}

/// The engine in its game state showing "Hall", a 1280 x 720 room whose backdrop is red left and blue
/// right, with the current actor Joe and the fixture's verbs.
class FrameDrawGl : public GlTest
{
protected:
    FrameDrawGl() : host(withBackdrop()), room(host.addRoom("Hall")), joe(host.addActor("Joe"))
    {
        setBackdrop(*room.getLayer(0), "Backdrop.png", backdrop());
        joe.setRoom(&room);
        engine().addSelectableActor(1, &joe);
        const auto& images = InterfaceSheets::verbImages();
        for (int k = 0; k < 10; ++k)
            engine().getHud().setVerb(0, k, bk::Verb{k + 1, images[static_cast<std::size_t>(k)], "", "@50" + std::to_string(k), ""});
    }

    void enter()
    {
        engine().setRoom(&room);
        engine().setCurrentActor(&joe, false);
        engine().setDefaultVerb();
        engine().showOptions(false);
        engine().setInputState(bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_CURSOR_ON);
    }

    bk::Engine& engine() { return host.engine(); }

    bkf::Image frame(bool capture = false)
    {
        bkf::RenderTexture target({1280, 720});
        target.clear(bkf::Colors::White);
        engine().draw(target, capture);
        return target.captureFramebuffer(target.getHandle());
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& joe;
};

TEST_F(FrameDrawGl, NothingIsDrawnWithoutARoom)
{
    EXPECT_TRUE(rgbNear(frame(), 640, 360, {255, 255, 255, 255}));
}

TEST_F(FrameDrawGl, TheRoomIsComposedUprightUnderItsOverlayColour)
{
    enter();
    const bkf::Image plain = frame(true);
    EXPECT_TRUE(rgbNear(plain, 100, 100, {255, 0, 0, 255}));
    EXPECT_TRUE(rgbNear(plain, 1200, 600, {0, 0, 255, 255}));
    room.setOverlayColor(bkf::Color(0, 255, 0, 128));
    EXPECT_TRUE(rgbNear(frame(true), 100, 100, {127, 128, 0, 255}, 4));
}

TEST_F(FrameDrawGl, EffectFiveIsGrayAndEffectZeroInColourFromTheNextFrame)
{
    enter();
    room.setEffect(5);
    const bkf::Image gray = frame(true);
    EXPECT_TRUE(rgbNear(gray, 100, 100, {76, 76, 76, 255}));   // 0.299 of red
    EXPECT_TRUE(rgbNear(gray, 1200, 100, {29, 29, 29, 255}));  // 0.114 of blue
    room.setEffect(0);
    EXPECT_TRUE(rgbNear(frame(true), 100, 100, {255, 0, 0, 255}));
}

TEST_F(FrameDrawGl, EffectsOutsideTheTableDrawTheRoomPlainUntilAnEffectWasBuilt)
{
    enter();
    for (const int effect : {6, -1, 1000})
    {
        room.setEffect(effect);
        EXPECT_TRUE(rgbNear(frame(true), 100, 100, {255, 0, 0, 255})) << effect;
    }
    for (const int effect : {1, 2, 3, 4})
    {
        room.setEffect(effect);
        (void)frame(true); // builds and uses every effect program
    }
}

TEST_F(FrameDrawGl, AFadeOutDarkensHalfwayAndStaysBlack)
{
    enter();
    engine().fadeTo(bk::FadeEffect::Out, bkf::TimeSpan::seconds(2.0f));
    engine().getFadeParameters().elapsed = bkf::TimeSpan::seconds(1.0f);
    EXPECT_TRUE(rgbNear(frame(true), 100, 100, {127, 0, 0, 255}, 4));
    engine().getFadeParameters().elapsed = bkf::TimeSpan::seconds(3.0f);
    EXPECT_TRUE(rgbNear(frame(true), 100, 100, {0, 0, 0, 255}));
    engine().fadeTo(bk::FadeEffect::Out, bkf::TimeSpan::Zero);
    EXPECT_TRUE(rgbNear(frame(true), 100, 100, {0, 0, 0, 255})) << "a fade without a duration is over";
    engine().fadeTo(bk::FadeEffect::In, bkf::TimeSpan::seconds(2.0f));
    engine().getFadeParameters().elapsed = bkf::TimeSpan::seconds(0.5f);
    EXPECT_TRUE(rgbNear(frame(true), 100, 100, {64, 0, 0, 255}, 4)) << "a quarter in";
}

TEST_F(FrameDrawGl, ARotationTurnsTheRoomAboutTheScreenCentre)
{
    enter();
    room.setRotation(90.0f);
    const bkf::Image turned = frame(true);
    // the red left half turns to the top or the bottom, the blue right half to the other
    const Rgba top = glPixel(turned, 640, 200);
    const Rgba bottom = glPixel(turned, 640, 520);
    EXPECT_NE(top, bottom);
    EXPECT_TRUE(nearPixel(top, {255, 0, 0, 255}) || nearPixel(top, {0, 0, 255, 255}));
    EXPECT_TRUE(nearPixel(bottom, {255, 0, 0, 255}) || nearPixel(bottom, {0, 0, 255, 255}));
}

TEST_F(FrameDrawGl, TheFrameShowsThePanelAndTheCursorButACaptureShowsOnlyTheRoom)
{
    enter();
    host.input().mousePosition = {900, 300};
    host.step(2);
    const bkf::Image image = frame();
    // the backing over the red room: black at 0.33
    EXPECT_TRUE(rgbNear(image, 5, 700, {171, 0, 0, 255}, 4));
    // the plain cursor frame (red) scaled to 68 x 68 around the mouse, over the blue room
    EXPECT_TRUE(rgbNear(image, 900 + 30, 300 - 30, {255, 0, 0, 255}));
    EXPECT_TRUE(rgbNear(image, 900 + 36, 300, {0, 0, 255, 255}));
    const bkf::Image capture = frame(true);
    EXPECT_TRUE(rgbNear(capture, 5, 700, {255, 0, 0, 255}));
    EXPECT_TRUE(rgbNear(capture, 900 + 30, 300 - 30, {0, 0, 255, 255}));
}

TEST_F(FrameDrawGl, TheNoOverrideIconFadesOverTwoSeconds)
{
    enter();
    engine().getImpl().noOverrideElapsed = bkf::TimeSpan::Zero;
    // "icon_no" (green, 16 x 16 at scale 2) at (8, 8) over red
    EXPECT_TRUE(rgbNear(frame(), 20, 20, {0, 128, 0, 255}));
    engine().getImpl().noOverrideElapsed = bkf::TimeSpan::seconds(1.0f);
    EXPECT_TRUE(rgbNear(frame(), 20, 20, {127, 64, 0, 255}, 4));
    engine().getImpl().noOverrideElapsed = bkf::TimeSpan::seconds(2.1f);
    EXPECT_TRUE(rgbNear(frame(), 20, 20, {255, 0, 0, 255}));
}

TEST_F(FrameDrawGl, ThePauseSignAndItsCursor)
{
    enter();
    host.input().mousePosition = {900, 300};
    host.step();
    engine().getImpl().pauseGame();
    const bkf::Image image = frame();
    // the 100 x 60 sign drawn in a 320 x 176 view: 400 x 245 around the centre
    EXPECT_TRUE(rgbNear(image, 640 - 190, 360 + 100, {60, 60, 60, 255}));
    EXPECT_TRUE(rgbNear(image, 900 + 30, 300 - 30, {128, 0, 0, 255})) << "the pause cursor";
}

TEST_F(FrameDrawGl, TheSentenceLineFollowsTheCursorOrSitsInThePanel)
{
    enter();
    bk::VerbUiColors colors;
    colors.sentence = bkf::Color(0, 255, 0, 255);
    engine().getHud().setVerbUiColors(0, colors);
    engine().getHud().setCurrentVerb(engine().getHud().getVerb(10)); // "Use"
    host.input().mousePosition = {900, 300};
    host.step(2);
    const glm::vec2 position = engine().getImpl().getSentencePosition({18.0f, 8.0f});
    EXPECT_EQ(position, glm::vec2(891, 252)) << "centred above the cursor";
    // the glyphs (tinted by the sentence colour) over the blue half of the room, around the cursor
    // being drawn below them
    const auto countText = [](const bkf::Image& image, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 800; x < 1000; ++x)
                n += nearPixel(glPixel(image, static_cast<unsigned>(x), static_cast<unsigned>(y)), {0, 0, 255, 255}, 10)
                         ? 0
                         : 1;
        return n;
    };
    EXPECT_GT(countText(frame(), 240, 262), 0);
    EXPECT_EQ(countText(frame(true), 240, 262), 0) << "not in a capture";
    host.input().mousePosition = {900, 40};
    host.step(2);
    EXPECT_EQ(engine().getImpl().getSentencePosition({18.0f, 8.0f}).y, 112.0f) << "below a cursor at the top";
    engine().getPreferences().setUserPreference("hudSentence", true);
    EXPECT_EQ(engine().getImpl().getSentencePosition({18.0f, 8.0f}), glm::vec2(631, 510));
}

TEST_F(FrameDrawGl, TheWalkboxOverlayDrawsWhatItsFlagsAskForUnderTheCamera)
{
    // an L-shaped walkbox in a room twice the screen's size, the camera on its top-right quarter
    // (corner (640, 720)): room (800..1200, 800..1000) shows at x 160..560, y 640 (bottom) to 440
    bk::Room& wide = host.addRoom("Wide", {2560, 1440}, 512);
    bkf::Walkbox walkbox({{800, 800}, {1200, 800}, {1200, 900}, {1000, 900}, {1000, 1000}, {800, 1000}});
    walkbox.setName("floor");
    wide.getWalkboxes() = {walkbox};
    joe.setRoom(&wide);
    joe.setPosition({850.0f, 850.0f});
    engine().setRoom(&wide);
    engine().setCurrentActor(&joe, false);
    engine().showOptions(false);
    engine().getCamera().at({1280.0f, 1080.0f});
    ASSERT_EQ(engine().getCamera().getRect().min, glm::vec2(640.0f, 720.0f));

    constexpr Rgba Green{0, 128, 0, 255};
    constexpr Rgba Yellow{255, 255, 0, 255};
    constexpr Rgba GraphBlue{180, 180, 250, 255};
    const auto bottomEdge = [](const bkf::Image& image, Rgba colour) { return countColour(image, 200, 637, 300, 643, colour); };
    const auto leftEdge = [](const bkf::Image& image, Rgba colour) { return countColour(image, 157, 460, 163, 620, colour); };

    EXPECT_EQ(bottomEdge(frame(), Green), 0) << "no flags, no overlay";

    engine().setWalkboxesFlags(bk::WalkboxesFlags::Walkboxes);
    bkf::Image image = frame();
    EXPECT_GT(bottomEdge(image, Green), 50);
    EXPECT_GT(leftEdge(image, Green), 100);
    EXPECT_EQ(countColour(image, 797, 460, 803, 620, Green), 0) << "the camera's corner is taken off";
    EXPECT_EQ(bottomEdge(frame(true), Green), 0) << "not in a capture";
    wide.setWalkboxEnabled("floor", false);
    EXPECT_GT(bottomEdge(frame(), Red), 50) << "a disabled walkbox";
    wide.setWalkboxEnabled("floor", true);

    // a walk merges the walkboxes, builds the graph and leaves its path to draw once
    engine().setWalkboxesFlags(bk::WalkboxesFlags::Merged);
    EXPECT_EQ(bottomEdge(frame(), Green), 0) << "nothing merged before a path request";
    const std::vector<glm::vec2> path = joe.walkTo({1150.0f, 850.0f});
    ASSERT_EQ(path.size(), 2u);
    engine().setWalkboxesFlags(bk::WalkboxesFlags::Merged | bk::WalkboxesFlags::Graph);
    image = frame();
    EXPECT_GT(bottomEdge(image, Green), 50);
    // the walk from room y 850 shows at screen y 590
    EXPECT_GT(countColour(image, 300, 588, 400, 593, Yellow), 50) << "the walk's path";
    // the graph's node at the inner corner (1000, 900): screen (360, 540)
    EXPECT_GT(countColour(image, 354, 534, 367, 547, GraphBlue), 3);
    EXPECT_EQ(countColour(frame(), 300, 588, 400, 593, Yellow), 0) << "a path shows once";
}

TEST_F(FrameDrawGl, TheHotspotMarkerShowsOverTouchableObjectsWhileAskedFor)
{
    enter();
    // an object at room (900, 400): screen (900, 320), over the blue half
    bk::Object& lamp = host.addObject(room, "Lamp");
    lamp.setPosition({900.0f, 400.0f});
    constexpr Rgba Orange{255, 165, 0, 255};
    // the 30 x 30 marker centred on the object
    const auto marker = [&](const bkf::Image& image) { return countColour(image, 886, 306, 914, 334, Orange); };
    EXPECT_EQ(marker(frame()), 0) << "not asked for";
    engine().getPreferences().setTempPreference(bk::TempPreferenceNames::ShowHotspot, true);
    const bkf::Image shown = frame();
    EXPECT_EQ(marker(shown), 28 * 28);
    EXPECT_EQ(countColour(shown, 880, 300, 884, 340, Orange), 0) << "no wider than the marker";
    EXPECT_EQ(marker(frame(true)), 0) << "not in a capture";
    lamp.setTouchable(false);
    EXPECT_EQ(marker(frame()), 0) << "an object that cannot be touched";
}

TEST_F(FrameDrawGl, ADebugHotspotShowsItsOutlineAndItsUsePositionWithTheDirection)
{
    enter();
    // an object at room (900, 400) (screen (900, 320)) with the hotspot (-40, -20)-(40, 60), y up: the
    // outline runs at x 860 and 940, y 340 and 260; the use position (20, -10) is at screen (920, 330)
    bk::Object& lamp = host.addObject(room, "Lamp");
    lamp.setPosition({900.0f, 400.0f});
    lamp.setHotspot({{-40, -20}, {40, 60}});
    lamp.setUsePosition(glm::vec2(20.0f, -10.0f));
    // an ordinary object's outline is red
    EXPECT_EQ(countColour(frame(), 850, 250, 950, 350, Red), 0) << "not shown";
    lamp.showDebugHotspot(true);

    // the cross: x 917..923 on row 330 and y 327..333 in column 920, seven pixels each
    const auto cross = [&](const bkf::Image& image) {
        return countColour(image, 917, 330, 924, 331, Red) + countColour(image, 920, 327, 921, 334, Red);
    };
    // a pixel that only the arrow of each direction covers
    struct Arrow
    {
        bk::UseDirection direction;
        glm::ivec2 pixel;
    };
    const Arrow arrows[] = {
        {bk::UseDirection::RIGHT, {922, 329}},
        {bk::UseDirection::LEFT, {918, 329}},
        {bk::UseDirection::FRONT, {919, 332}},
        {bk::UseDirection::BACK, {919, 328}},
    };
    for (const Arrow& arrow : arrows)
    {
        SCOPED_TRACE(static_cast<int>(arrow.direction));
        lamp.setUseDirection(arrow.direction);
        const bkf::Image image = frame();
        EXPECT_GT(countColour(image, 870, 337, 930, 343, Red), 50) << "the bottom edge";
        EXPECT_GT(countColour(image, 937, 270, 943, 330, Red), 50) << "the right edge";
        EXPECT_EQ(countColour(image, 870, 345, 930, 360, Red), 0) << "nothing below the outline";
        EXPECT_EQ(cross(image), 7 + 7);
        for (const Arrow& other : arrows)
            EXPECT_EQ(countColour(image, other.pixel.x, other.pixel.y, other.pixel.x + 1, other.pixel.y + 1, Red),
                      other.direction == arrow.direction ? 1 : 0)
                << static_cast<int>(other.direction);
    }
    EXPECT_EQ(countColour(frame(true), 850, 250, 950, 350, Red), 0) << "not in a capture";
}

TEST_F(FrameDrawGl, RenderTexturesAreMadeOnlyWhenTheTargetSizeChanges)
{
    enter();
    (void)frame();
    const long long made = bk::FrameResources::texturesCreated;
    (void)frame();
    (void)frame(true);
    EXPECT_EQ(bk::FrameResources::texturesCreated, made);
    bkf::RenderTexture smaller({640, 360});
    engine().draw(smaller, false);
    EXPECT_EQ(bk::FrameResources::texturesCreated, made + 4);
}

} // namespace
} // namespace brelk::testing
