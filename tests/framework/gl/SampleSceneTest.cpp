// Renders a small scene of shapes, a sprite and text into a render texture and writes it to
// "render-sample.png" in the working directory, for a person to look at.
#include <bkf/CircleShape.h>
#include <bkf/Color.h>
#include <bkf/FntFont.h>
#include <bkf/Image.h>
#include <bkf/RectangleShape.h>
#include <bkf/RenderTexture.h>
#include <bkf/Sprite.h>
#include <bkf/Text.h>
#include <bkf/Texture.h>
#include <bkf/View.h>

#include "FontFixture.h"
#include "GlTestContext.h"
#include "ImageFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using brelk::testing::glPixel;
using brelk::testing::nearPixel;

// Adds nothing to brelk::testing::GlTest; it only gives these tests their suite name.
class SampleScene : public brelk::testing::GlTest
{
};

/// A 16 x 16 face: yellow disc with dark eyes and mouth, transparent corners.
std::filesystem::path writeFace(const std::filesystem::path& directory)
{
    // All bytes start at zero, so every pixel the loops below leave alone is transparent black,
    // which is what makes the corners see-through.
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0);
    auto set = [&pixels](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Rows run top to bottom at four bytes per pixel: pixel (5, 6) starts at byte (6 * 16 + 5)
        // * 4 = 404.
        const std::size_t at = static_cast<std::size_t>(y * 16 + x) * 4;
        pixels[at] = r;
        pixels[at + 1] = g;
        pixels[at + 2] = b;
        pixels[at + 3] = 255;
    };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The centre 7.5 lies between pixels 7 and 8, so the disc is symmetric on the 16-pixel
            // grid. With radius 7.8, pixel (0, 7) gives 56.25 + 0.25 = 56.5 <= 60.84 and is
            // yellow, while corner (0, 0) gives 112.5 and stays transparent.
            const float dx = static_cast<float>(x) - 7.5f;
            const float dy = static_cast<float>(y) - 7.5f;
            if (dx * dx + dy * dy <= 7.8f * 7.8f)
                set(x, y, 255, 210, 40);
        }
    }
    // Runs after the disc, so the dark pixels overwrite the yellow: two-pixel-tall eyes at columns
    // 5 and 10, and a mouth curving over rows 10 to 12.
    for (const auto& [x, y] : {std::pair{5, 5}, {5, 6}, {10, 5}, {10, 6}, {4, 10}, {5, 11}, {6, 12}, {7, 12},
                               {8, 12}, {9, 12}, {10, 11}, {11, 10}})
        set(x, y, 60, 30, 10);
    const auto path = directory / "face.png";
    brelk::testing::writePng(path, {16, 16}, pixels);
    return path;
}

TEST_F(SampleScene, RendersShapesSpriteAndTextToAPng)
{
    const auto directory = brelk::testing::makeTestDirectory();
    const auto fixture = brelk::testing::writeFixtureFont(directory);
    bkf::FntFont font;
    font.loadFromFile(fixture.fnt);
    const bkf::Texture face(writeFace(directory));

    // The scene is laid out in 320 x 180 world units and drawn at twice that size.
    bkf::RenderTexture target({640, 360});
    // With 320 x 180 world units on a 640 x 360 target, a world point reads back at twice its
    // coordinates: the sun's centre (270, 40) is checked at pixel (540, 80).
    target.setView(bkf::View(bkf::Rect<float>({0, 0}, {320, 180})));
    target.clear(bkf::Color(20, 24, 48, 255));

    // Sky to ground gradient from vertex colours.
    const bkf::Color top(40, 60, 110, 255);
    const bkf::Color bottom(120, 80, 60, 255);
    // The corners go round the rectangle in order, so the fan's triangles (0, 1, 2) and (0, 2, 3)
    // cover it; all texture coordinates are zero.
    const bkf::Vertex gradient[] = {{{0, 0}, top, {0, 0}},
                                    {{320, 0}, top, {0, 0}},
                                    {{320, 180}, bottom, {0, 0}},
                                    {{0, 180}, bottom, {0, 0}}};
    // Drawn first after the clear, so every later shape lies over the gradient.
    target.draw(bkf::PrimitiveType::TriangleFan, gradient, 4);

    bkf::RectangleShape panel({120, 60});
    panel.getTransform().setPosition({20, 100});
    panel.setColor(bkf::Color(30, 30, 30, 200));
    // The gold landmark at pixel (39, 260) is world (19.5, 130), half a unit left of the panel's
    // left edge at x = 20, so it falls on the outline rather than on the fill.
    panel.setOutlineThickness(2);
    panel.setOutlineColor(bkf::Colors::Gold);
    panel.draw(target, {});

    bkf::CircleShape sun(18, 40);
    sun.setAnchor(bkf::Anchor::Center);
    sun.getTransform().setPosition({270, 40});
    sun.setColor(bkf::Colors::Orange);
    sun.setOutlineThickness(3);
    sun.setOutlineColor(bkf::Color(255, 230, 120, 160));
    sun.draw(target, {});

    bkf::RectangleShape tilted({40, 10});
    tilted.setAnchor(bkf::Anchor::Center);
    tilted.getTransform().setPosition({230, 130});
    tilted.getTransform().setRotation(-20);
    tilted.setColor(bkf::Colors::MediumSeaGreen);
    tilted.draw(target, {});

    bkf::Sprite sprite(face);
    sprite.setAnchor(bkf::Anchor::Center);
    sprite.getTransform().setPosition({180, 60});
    sprite.getTransform().setScale({3, 3});
    sprite.getTransform().setRotation(15);
    sprite.draw(target, {});

    bkf::Text title(L"BRELK RENDERS!", font, 8);
    title.getTransform().setPosition({20, 20});
    title.getTransform().setScale({2, 2});
    title.draw(target, {});

    bkf::Text caption(L"SHAPES, #ffd728 SPRITES #78c8ff AND TEXT WRAP AT A WIDTH. ", font, 8);
    // Wrapping at 105 units from x = 26 keeps the caption within x = 131, inside the panel's right
    // edge at 140; y = 106 gives the same six-unit inset from the panel's top as from its left.
    caption.setMaxWidth(105);
    caption.getTransform().setPosition({26, 106});
    caption.showTextBounds(false);
    caption.draw(target, {});

    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    image.saveToFile("render-sample.png");
    ASSERT_TRUE(std::filesystem::exists("render-sample.png"));

    // A few landmarks: the sun's centre, the panel's gold outline, the face's yellow.
    EXPECT_TRUE(nearPixel(glPixel(image, 540, 80), {255, 165, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 39, 260), {255, 215, 0, 255}));
    // World (180, 55) is five units above the sprite's centre, under two texels at scale 3, which
    // puts it between the eyes in the yellow. The wider tolerance of 4 allows for sampling a
    // rotated, scaled texture.
    EXPECT_TRUE(nearPixel(glPixel(image, 360, 110), {255, 210, 40, 255}, 4));
}

} // namespace
