/*
 * Each test builds a texture from a generated PNG, a 1 x 1 image, a font page or another render
 * texture, draws into a small RenderTexture, reads it back with captureFramebuffer and compares
 * single pixels with nearPixel. The sprite tests cover how an integer texture rectangle becomes
 * normalised coordinates and vertices, how blend modes combine with the target, and which
 * transform is applied first. The text tests share a fixture font loaded in SetUp. They check
 * glyph placement, inline colour codes, transform order and the frame drawn around the bounds.
 */
#include <bkf/Color.h>
#include <bkf/FntFont.h>
#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <bkf/Sprite.h>
#include <bkf/Text.h>
#include <bkf/Texture.h>

#include "FontFixture.h"
#include "GlTestContext.h"
#include "ImageFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using brelk::testing::glPixel;
using brelk::testing::nearPixel;
using brelk::testing::Rgba;

class SpriteGl : public brelk::testing::GlTest
{
};

/// Each test starts with the fixture font loaded.
class TextGl : public brelk::testing::GlTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the font is loaded after it, because loading creates the
        // page texture that DrawsTheFixtureFont checks.
        GlTest::SetUp();
        font.loadFromFile(brelk::testing::writeFixtureFont(brelk::testing::makeTestDirectory()).fnt);
    }

    bkf::FntFont font;
};

/// A 4 x 2 PNG: top row red, green, blue, half-transparent white; bottom row black, ..., opaque white.
std::filesystem::path writeQuarters()
{
    // Sixteen bytes per row of four RGBA pixels, top row first. The fourth top pixel has alpha
    // 128, and the bottom row is three black pixels followed by opaque white.
    const auto path = brelk::testing::makeTestDirectory() / "quarters.png";
    brelk::testing::writePng(path, {4, 2},
                             {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128,
                              0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255});
    return path;
}

TEST_F(SpriteGl, GeometryFollowsTheTextureRectangle)
{
    bkf::Texture texture(glm::ivec2(64, 64));
    // The rectangle's corners are divided by the 64 x 64 texture size, so 32 / 64 = 0.5 and 16 /
    // 64 = 0.25. Vertex 3 is the top-left corner and vertex 1 the bottom-right.
    bkf::Sprite sprite(texture, bkf::Rect<int>({0, 0}, {32, 16}));
    EXPECT_EQ(sprite.getTextureRect(), bkf::Rect<float>({0, 0}, {0.5f, 0.25f}));
    EXPECT_EQ(sprite.getLocalBounds(), bkf::Rect<float>({0, 0}, {32, 16}));
    EXPECT_EQ(sprite.getVertices()[3].pos, glm::vec2(0, 0));
    EXPECT_EQ(sprite.getVertices()[3].texCoords, glm::vec2(0, 0));
    EXPECT_EQ(sprite.getVertices()[1].pos, glm::vec2(32, 16));
    EXPECT_EQ(sprite.getVertices()[1].texCoords, glm::vec2(0.5f, 0.25f));
    sprite.setAnchor(bkf::Anchor::Center);
    // The centre anchor puts the origin at half the local bounds, (32 / 2, 16 / 2).
    EXPECT_EQ(sprite.getTransform().getOrigin(), glm::vec2(16, 8));

    sprite.setColor(bkf::Colors::Red);
    // Passing true resets the rectangle to the whole texture, so the bounds grow to 64 x 64 while
    // the colour set just before is kept.
    sprite.setTexture(texture, true);
    EXPECT_EQ(sprite.getLocalBounds(), bkf::Rect<float>({0, 0}, {64, 64}));
    EXPECT_EQ(sprite.getColor(), bkf::Colors::Red);

    bkf::Sprite empty;
    empty.setTextureRect(bkf::Rect<int>({0, 0}, {2, 2}));
    // Without a texture, the stored rectangle is the full 0 to 1 range and the local bounds stay
    // empty.
    EXPECT_EQ(empty.getTextureRect(), bkf::Rect<float>({0, 0}, {1, 1}));
    EXPECT_EQ(empty.getLocalBounds(), bkf::Rect<float>());
}

TEST_F(SpriteGl, DrawsAPngUprightWithBlendModes)
{
    const bkf::Texture texture(writeQuarters());
    // The target matches the 4 x 2 picture, so each texel lands on exactly one target pixel.
    bkf::RenderTexture target({4, 2});

    bkf::Sprite sprite(texture);
    // Draws the sprite over grey with the blend mode and reads the target back.
    const auto drawOverGrey = [&](const bkf::BlendMode& blendMode) {
        // 0.5 per channel reads back as 128, the grey used in the sums below.
        target.clear(bkf::Color(0.5f, 0.5f, 0.5f, 1.0f));
        bkf::RenderStates states;
        states.blendMode = blendMode;
        sprite.draw(target, states);
        return target.captureFramebuffer(target.getHandle());
    };

    // Ordinary alpha blending over grey.
    bkf::Image image = drawOverGrey(bkf::BlendMode());
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 2, 0), {0, 0, 255, 255}));
    // Half-transparent white over grey is 255 * 128/255 + 128 * (1 - 128/255), about 191.7; a
    // tolerance of 3 absorbs the rounding.
    EXPECT_TRUE(nearPixel(glPixel(image, 3, 0), {191, 191, 191, 255}, 3));
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 1), {0, 0, 0, 255}));

    // Additive colour: grey + red.
    image = drawOverGrey(bkf::BlendMode(bkf::BlendMode::One, bkf::BlendMode::One));
    // One + One adds source and destination: red 255 + 128 clamps to 255, and green and blue are 0
    // + 128.
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 128, 128, 255}));

    // Multiplying: grey x green.
    image = drawOverGrey(bkf::BlendMode(bkf::BlendMode::DstColor, bkf::BlendMode::Zero));
    // DstColor times the source plus zero: green 255 times grey 0.5 gives 128, and red and blue
    // stay zero.
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 0), {0, 128, 0, 255}));

    // Reverse subtract: destination minus source.
    image = drawOverGrey(bkf::BlendMode(bkf::BlendMode::One, bkf::BlendMode::One, bkf::BlendMode::ReverseSubtract));
    // Destination minus source: grey 128 - blue 255 clamps to 0 in blue, alpha is 1 - 1 = 0, and
    // red and green stay 128.
    EXPECT_TRUE(nearPixel(glPixel(image, 2, 0), {128, 128, 0, 0}));
}

TEST_F(SpriteGl, StatesTransformComesBeforeTheSpritesOwn)
{
    const std::uint8_t white[] = {255, 255, 255, 255};
    const bkf::Texture texture{bkf::Image(glm::uvec2(1, 1), white)};
    bkf::RenderTexture target({20, 4});
    target.clear(bkf::Colors::Black);
    bkf::Sprite sprite(texture);
    sprite.getTransform().setScale({2, 2});
    bkf::RenderStates states;
    states.transform = glm::mat3(1, 0, 5, 0, 1, 0, 0, 0, 1); // translate by (5, 0)
    // White only at pixels 10 and 11 fits the states' shift applied before the scale: x = 0 and 1
    // become 5 and 6, then 10 and 12. That leaves 9 and 12 black.
    sprite.draw(target, states);
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    EXPECT_TRUE(nearPixel(glPixel(image, 9, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 10, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 11, 1), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 12, 0), {0, 0, 0, 255}));
}

TEST_F(SpriteGl, RenderTextureDrawnIntoAnother)
{
    bkf::RenderTexture inner({8, 8});
    inner.clear(bkf::Colors::Blue);
    const bkf::Texture texture(writeQuarters());
    bkf::Sprite picture(texture);
    picture.draw(inner, {});
    inner.display();

    bkf::RenderTexture outer({16, 16});
    outer.clear(bkf::Colors::Black);
    bkf::Sprite copy(inner.getTexture());
    // The flip shows the inner target's contents upright. Its red top-left pixel appears at (8,
    // 8), its black bottom picture row at (8, 9) and its blue clear colour at (15, 15).
    copy.flipVertically();
    copy.getTransform().setPosition({8, 8});
    copy.draw(outer, {});

    const bkf::Image image = outer.captureFramebuffer(outer.getHandle());
    // This pixel is outside the copy, which starts at (8, 8), so the outer clear colour remains.
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {0, 0, 0, 255}));
    // Upright: the picture's top-left red pixel is at the copy's top-left.
    EXPECT_TRUE(nearPixel(glPixel(image, 8, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 8, 9), {0, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 15, 15), {0, 0, 255, 255}));
}

TEST_F(TextGl, DrawsTheFixtureFont)
{
    ASSERT_NE(font.getTexture(0), nullptr);
    EXPECT_EQ(font.getTexture(0)->getSize(), glm::ivec2(64, 64));

    bkf::Text text(L"HI #ff0000_L", font, 8);
    EXPECT_EQ(text.getLocalBounds(), bkf::Rect<float>({0, 0}, {22, 8}));

    bkf::RenderTexture target({32, 16});
    target.clear(bkf::Colors::Black);
    text.draw(target, {});
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Texture coordinates end one texel inside each glyph: a 6 x 8 cell shows texels 0-4 x 0-6.
    // H: column 0 filled, the bar in texel row 3 (pixel rows 3 and 4).
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 7), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 4), {255, 255, 255, 255}));
    // I's stem at pen 6.
    EXPECT_TRUE(nearPixel(glPixel(image, 9, 4), {255, 255, 255, 255}));
    // The red L after the colour code: 12 + 4 (space) = 16.
    EXPECT_TRUE(nearPixel(glPixel(image, 16, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 16, 7), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 17, 2), {0, 0, 0, 255}));
    // Nothing below the glyphs.
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 8), {0, 0, 0, 255}));
}

TEST_F(TextGl, OwnTransformComesBeforeTheStates)
{
    bkf::Text text(L"I", font, 8);
    text.getTransform().setScale({2, 2});
    bkf::RenderStates states;
    states.transform = glm::mat3(1, 0, 5, 0, 1, 0, 0, 0, 1); // translate by (5, 0)

    bkf::RenderTexture target({32, 16});
    target.clear(bkf::Colors::Black);
    // The text scales by 2 first and the states then shift by 5, so a glyph x becomes 2x + 5.
    // Pixel 6 maps to texel 0.5, left of the top bar, and pixel 8 maps to texel 1.5, inside it.
    text.draw(target, states);
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // The quad spans x = 5 .. 17 (a sprite would start at 10); the I's top bar starts at texel 1.
    EXPECT_TRUE(nearPixel(glPixel(image, 6, 0), {0, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 8, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 11, 1), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 16, 0), {0, 0, 0, 255}));
}

TEST_F(TextGl, ShowsItsBounds)
{
    bkf::Text text(L".", font, 8);
    text.setColor(bkf::Colors::Lime);
    text.showTextBounds(true);
    text.getTransform().setPosition({4, 4});
    bkf::RenderTexture target({16, 16});
    target.clear(bkf::Colors::Black);
    text.draw(target, {});
    // With the text at (4, 4), the bounds cover pixels 4 to 10 across and 4 to 12 down, and the
    // frame takes the two pixels around them. (2, 2) is the frame's top-left and (10, 12) its
    // bottom-right corner, while (5, 5) inside the bounds stays black.
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Bounds (0, 0)-(6, 8) with a two-pixel frame outside them.
    EXPECT_TRUE(nearPixel(glPixel(image, 2, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 10, 12), {0, 255, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 5, 5), {0, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 6, 12), {0, 255, 0, 255}));
}

} // namespace
