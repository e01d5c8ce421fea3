// The picture a save leaves beside the savegame: the room as the player sees it, upright, at a quarter
// of the screen, without the cursor or any other overlay.

#include "core/Engine.h"
#include "core/InputStateFlags.h"

#include <EngineTestHost.h>
#include <GlTestContext.h>
#include <RoomBackdrop.h>
#include <SpriteSheetFixture.h>

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <world/Actor.h>
#include <world/Room.h>
#include <world/RoomLayer.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brelk::testing {
namespace {

/// A backdrop whose left half is red and right half blue, the blue one only half as high as the room,
/// so that the picture shows which way is up.
SpriteSheetWriter backdrop()
{
    // The "left" sheet entry is red at 640 by 720, and the "right" one is blue at 640 by 360.
    SpriteSheetWriter sheet;
    sheet.add("left", 640, 720, {255, 0, 0, 255}).add("right", 640, 360, {0, 0, 255, 255}, {640, 720}, {0, 0});
    return sheet;
}

EngineTestOptions withBackdrop()
{
    EngineTestOptions options;
    // The PNG goes into the pack under the same name that setBackdrop looks up in the constructor.
    options.packEntries = {{"Backdrop.png", backdrop().pngBytes()}};
    return options;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses stop the first argument from being read as a function declaration. A
    // file that cannot be opened gives an empty string, which the callers check against.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

Rgba filePixel(const bkf::Image& image, unsigned x, unsigned y)
{
    // Pixels are four bytes each, row after row. For example, (280, 40) in a 320-wide picture
    // starts at byte (40*320+280)*4 = 52320. There is no bounds check, so callers must keep x and
    // y inside the picture.
    const std::uint8_t* p = image.getPixelsPtr() + (static_cast<std::size_t>(y) * image.getSize().x + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class SavegamePictureGl : public GlTest
{
protected:
    // Fields are set in declaration order, so host is built before the room and actor references
    // that it hands out.
    SavegamePictureGl() : host(withBackdrop()), room(host.addRoom("Hall")), joe(host.addActor("Joe"))
    {
        setBackdrop(*room.getLayer(0), "Backdrop.png", backdrop());
        joe.setRoom(&room);
        engine().addSelectableActor(1, &joe);
        engine().setRoom(&room);
        engine().setCurrentActor(&joe, false);
        engine().showOptions(false);
        // With the cursor and verbs on, the screen has overlays that the saved picture must leave
        // out.
        engine().setInputState(bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_CURSOR_ON);
        host.input().mousePosition = {900, 300};
        // Two steps let the mouse position and room settings take effect before anything is saved
        // or drawn.
        host.step(2);
    }

    bk::Engine& engine() { return host.engine(); }

    // The frame is drawn offscreen at 1280 by 720 and read back. The capture flag goes straight to
    // Engine::draw, so the tests can compare the capture frame with the frame the screen would
    // show.
    bkf::Image frame(bool capture)
    {
        bkf::RenderTexture target({1280, 720});
        engine().draw(target, capture);
        return target.captureFramebuffer(target.getHandle());
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& joe;
};

TEST_F(SavegamePictureGl, TheSavedPictureIsTheRoomUprightAtAQuarterSizeWithoutOverlays)
{
    engine().saveGame(2);
    const std::filesystem::path path = host.folder() / "Savegame2.png";
    ASSERT_TRUE(std::filesystem::exists(host.folder() / "Savegame2.save"));
    const std::string bytes = readFile(path);
    bkf::Image picture;
    ASSERT_TRUE(picture.loadFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(picture.getSize(), glm::uvec2(320, 180));

    const bkf::Image captured = frame(true);
    const bkf::Image shown = frame(false);
    // the room's quarters and the cursor's place (930, 270)
    for (const glm::uvec2 at : {glm::uvec2(40, 40), glm::uvec2(40, 160), glm::uvec2(280, 40), glm::uvec2(280, 160),
                                glm::uvec2(232, 67)})
    {
        // Each picture pixel covers a 4x4 block of the screen, and the +2 samples the block's
        // middle. For example, (232, 67) maps to (930, 270), the cursor's place.
        const Rgba expected = glPixel(captured, at.x * 4 + 2, at.y * 4 + 2);
        // A tolerance of 8 per channel allows for scaling and PNG rounding.
        EXPECT_TRUE(nearPixel(filePixel(picture, at.x, at.y), expected, 8)) << at.x << ", " << at.y;
    }
    EXPECT_FALSE(nearPixel(glPixel(shown, 930, 270), glPixel(captured, 930, 270), 8)) << "the cursor shows on screen";
    // At x = 280 the blue half fills only part of the height, so its top and bottom pixels should
    // differ.
    EXPECT_FALSE(nearPixel(filePixel(picture, 280, 40), filePixel(picture, 280, 160), 8)) << "top and bottom differ";
    EXPECT_FALSE(std::filesystem::exists(host.folder() / "Savegame2.new.png"));
}

TEST_F(SavegamePictureGl, APictureThatCannotBeWrittenIsLoggedAndTheOldOneKept)
{
    engine().saveGame(2);
    const std::filesystem::path path = host.folder() / "Savegame2.png";
    const std::string before = readFile(path);
    ASSERT_FALSE(before.empty());
    // a folder in the way of the new picture
    const std::filesystem::path pending = host.folder() / "Savegame2.new.png";
    // A non-empty directory at the pending picture's path makes writing the new picture fail.
    std::filesystem::create_directory(pending);
    std::ofstream(pending / "blocker") << "x";

    engine().saveGame(2);
    EXPECT_NE(host.logText().find("Cannot write " + pending.string() + ":"), std::string::npos) << host.logText();
    // The failed write leaves the earlier picture byte for byte.
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(std::filesystem::exists(host.folder() / "Savegame2.save"));
    // No temporary file is left behind, and the blocking directory is left in place.
    EXPECT_FALSE(std::filesystem::exists(host.folder() / "Savegame2.new.png.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(pending));
}

} // namespace
} // namespace brelk::testing
