/*
 * Checks that bk::getGlobalBounds returns the axis-aligned box of a drawable after its transform
 * is applied. A sprite is measured first untouched, then with position, origin and scale, then
 * rotated. A text's global box must equal its own local bounds scaled and moved. Both tests need a
 * GL context from the fixture, because textures and font pages are GPU objects.
 */
#include <services/GlobalBounds.h>

#include "FontFixture.h"
#include "GlTestContext.h"
#include "ImageFixture.h"

#include <bkf/FntFont.h>
#include <bkf/Sprite.h>
#include <bkf/Text.h>
#include <bkf/Texture.h>

#include <gtest/gtest.h>

namespace {

class GlobalBoundsGl : public brelk::testing::GlTest
{
};

// Compares each corner within 1e-3, since rotation by 90 degrees goes through sine and cosine and
// leaves float noise.
void expectRect(const bkf::Rect<float>& actual, const bkf::Rect<float>& expected)
{
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

TEST_F(GlobalBoundsGl, SpriteBoundsFollowPositionOriginScaleAndRotation)
{
    bkf::Texture texture(glm::ivec2(64, 64));
    bkf::Sprite sprite(texture, bkf::Rect<int>({0, 0}, {32, 16}));
    expectRect(bk::getGlobalBounds(sprite), {{0, 0}, {32, 16}});

    sprite.getTransform().setPosition({100, 50});
    sprite.getTransform().setOrigin({16, 8});
    sprite.getTransform().setScale({2, 0.5f});
    // The corners move by the origin, then scale, then shift. For x, (0-16)*2+100 = 68 and
    // (32-16)*2+100 = 132. For y, (0-8)*0.5+50 = 46 and (16-8)*0.5+50 = 54.
    expectRect(bk::getGlobalBounds(sprite), {{68, 46}, {132, 54}});

    sprite.getTransform().setScale({1, 1});
    sprite.getTransform().setRotation(90);
    // Turned a quarter about the origin (16, 8), the 32 by 16 box stands upright. It spans ±8 in x
    // and ±16 in y around (100, 50).
    expectRect(bk::getGlobalBounds(sprite), {{92, 34}, {108, 66}});
}

TEST_F(GlobalBoundsGl, TextBoundsAreItsLocalBoundsMoved)
{
    bkf::FntFont font;
    font.loadFromFile(brelk::testing::writeFixtureFont(brelk::testing::makeTestDirectory()).fnt);
    bkf::Text text(L"AB", font, 0);
    const bkf::Rect<float> local = text.getLocalBounds();
    // A zero width would let the final check pass whatever the transform did, so the text must
    // have real extent.
    ASSERT_GT(local.getWidth(), 0.0f);
    text.getTransform().setPosition({10, 20});
    text.getTransform().setScale({2, 3});
    const auto bounds = bk::getGlobalBounds(text);
    // The expected box is the local box scaled by (2, 3) and then moved by (10, 20). Local bounds
    // may start away from zero, so min is scaled too.
    expectRect(bounds, {{10 + 2 * local.min.x, 20 + 3 * local.min.y}, {10 + 2 * local.max.x, 20 + 3 * local.max.y}});
}

} // namespace
