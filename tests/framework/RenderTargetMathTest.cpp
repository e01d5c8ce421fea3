/*
 * Checks RenderTarget's static conversions between view coordinates, pixels and viewports without
 * opening a window. A view's viewport is a fraction of the target. computeCanonicalViewport gives
 * it in pixels counted from the bottom edge, while computeViewport gives the same rectangle
 * counted from the top. mapCoordsToPixel and mapPixelToCoords pass through the view and that
 * viewport, and mapPixelCentreToCoords maps a pixel's centre rather than its corner. The cases
 * cover rounding, rotation, partial viewports, round trips and degenerate sizes.
 */
#include <bkf/RenderTarget.h>
#include <bkf/View.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using bkf::Rect;
using bkf::RenderTarget;
using bkf::View;

// The viewport fraction 0.5..1 from the top is the lower screen half. In bottom-origin pixels it
// spans y 0..360, and in top-origin pixels it spans 360..720.
TEST(RenderTargetMath, LowerHalfViewportIsTheBottomOfTheScreen)
{
    View view(Rect<float>({0, 0}, {1280, 720}));
    view.setViewport(Rect<float>({0.0f, 0.5f}, {1.0f, 1.0f}));
    const glm::ivec2 size(1280, 720);
    EXPECT_EQ(RenderTarget::computeCanonicalViewport(view, size), Rect<int>({0, 0}, {1280, 360}));
    EXPECT_EQ(RenderTarget::computeViewport(view, size), Rect<int>({0, 360}, {1280, 720}));
}

TEST(RenderTargetMath, ViewportRoundsHalfPixelsUp)
{
    View view;
    view.setViewport(Rect<float>({0.25f, 0.1f}, {0.75f, 0.6f}));
    // left 0.25*101+0.5 = 25.75 -> 25; width 0.5*101+0.5 = 51; bottom 0.4*11+0.5 = 4.9 -> 4; height 5.5+0.5 = 6.
    EXPECT_EQ(RenderTarget::computeCanonicalViewport(view, {101, 11}), Rect<int>({25, 4}, {76, 10}));
    // The top-origin form flips the canonical rectangle: it starts at 11 - (4 + 6) = 1 and ends at
    // 1 + 6 = 7.
    EXPECT_EQ(RenderTarget::computeViewport(view, {101, 11}), Rect<int>({25, 1}, {76, 7}));
}

// A view matching the target maps corners exactly to pixel 0 and pixel 1280/720, with no
// half-pixel offset. Pixel (640, 100) maps back to the same world point within rounding.
TEST(RenderTargetMath, DefaultViewMapsCornersToCornerPixels)
{
    const glm::ivec2 size(1280, 720);
    const View view(Rect<float>({0, 0}, {1280, 720}));
    EXPECT_EQ(RenderTarget::mapCoordsToPixel({0, 0}, view, size), glm::ivec2(0, 0));
    EXPECT_EQ(RenderTarget::mapCoordsToPixel({1280, 720}, view, size), glm::ivec2(1280, 720));
    EXPECT_EQ(RenderTarget::mapCoordsToPixel({640, 100}, view, size), glm::ivec2(640, 100));
    const glm::vec2 world = RenderTarget::mapPixelToCoords({640, 100}, view, size);
    EXPECT_NEAR(world.x, 640.0f, 1e-3f);
    EXPECT_NEAR(world.y, 100.0f, 1e-3f);
}

TEST(RenderTargetMath, APixelCentreLiesHalfAPixelInsideItsCornerAtAnyScale)
{
    const View screen(Rect<float>({0, 0}, {1280, 720}));
    const struct
    {
        glm::ivec2 size;
        glm::ivec2 pixel;
        glm::vec2 centre;
    } cases[] = {
        {{1280, 720}, {0, 0}, {0.5f, 0.5f}},
        {{1280, 720}, {639, 565}, {639.5f, 565.5f}},
        // about 1.28 view units a pixel: the pixel's corner (552.47) lies above 553, its centre below
        {{1000, 563}, {500, 432}, {640.64f, 553.11f}},
        {{1920, 1080}, {1919, 1079}, {1279.6667f, 719.6667f}},
    };
    // A pixel's centre lies at (pixel + 0.5) times the view units per pixel. For example, on 1920
    // wide, 1919.5 * 1280/1920 = 1279.67, and on 1000 wide, 500.5 * 1.28 = 640.64.
    for (const auto& c : cases) {
        const glm::vec2 centre = RenderTarget::mapPixelCentreToCoords(c.pixel, screen, c.size);
        EXPECT_NEAR(centre.x, c.centre.x, 0.01f) << c.size.x << " x " << c.size.y;
        EXPECT_NEAR(centre.y, c.centre.y, 0.01f) << c.size.x << " x " << c.size.y;
    }
}

// The round trip through pixels must land near the start point for plain, rotated,
// partial-viewport and combined views. Integer pixels can lose up to about one pixel in each axis.
TEST(RenderTargetMath, PixelAndWorldMappingsAreInverse)
{
    struct Case
    {
        const char* name;
        View view;
    };
    View rotated(glm::vec2(300, 200), glm::vec2(400, 300));
    rotated.rotate(0.7f);
    View partial(Rect<float>({-50, 10}, {350, 160}));
    partial.setViewport(Rect<float>({0.1f, 0.2f}, {0.6f, 0.9f}));
    View both = rotated;
    both.setViewport(Rect<float>({0.5f, 0.0f}, {1.0f, 0.5f}));
    const Case cases[] = {{"plain", View(Rect<float>({0, 0}, {640, 480}))},
                          {"rotated", rotated},
                          {"partial viewport", partial},
                          {"rotated partial", both}};

    const glm::ivec2 size(640, 480);
    const glm::vec2 points[] = {{0, 0}, {123.4f, 56.7f}, {300, 200}, {250, 120}};
    for (const Case& c : cases) {
        for (const glm::vec2& p : points) {
            const glm::ivec2 pixel = RenderTarget::mapCoordsToPixel(p, c.view, size);
            const glm::vec2 back = RenderTarget::mapPixelToCoords(pixel, c.view, size);
            // One pixel spans at most the larger of the view's units per pixel in each direction.
            const bkf::Rect<int> viewport = RenderTarget::computeCanonicalViewport(c.view, size);
            const float unit = std::max(c.view.getSize().x / float(viewport.getWidth()),
                                        c.view.getSize().y / float(viewport.getHeight()));
            // 1.5 pixel units leave room for a full pixel lost in both axes, whose diagonal is
            // about 1.41.
            EXPECT_LE(glm::length(back - p), 1.5f * unit) << c.name << " at " << p.x << ", " << p.y;
        }
    }
}

// After a quarter turn, world +x points up on the target. A point 25 units right of the view
// centre lands on row 25, above the middle row 50.
TEST(RenderTargetMath, RotatedViewShowsPlusXAbove)
{
    View view(glm::vec2(0, 0), glm::vec2(100, 100));
    view.setRotation(3.14159265f / 2.0f);
    const glm::ivec2 pixel = RenderTarget::mapCoordsToPixel({25, 0}, view, {100, 100});
    EXPECT_NEAR(pixel.x, 50, 1);
    EXPECT_NEAR(pixel.y, 25, 1);
}

TEST(RenderTargetMath, DegenerateViewsGiveFiniteIntegers)
{
    // A view of size zero maps to infinities; the pixel conversion must stay defined.
    const View empty(glm::vec2(10, 10), glm::vec2(0, 0));
    const glm::ivec2 pixel = RenderTarget::mapCoordsToPixel({20, 20}, empty, {100, 100});
    // This holds for any int, so the test only relies on the conversion completing.
    EXPECT_GE(pixel.x, std::numeric_limits<int>::min());
    View noViewport;
    noViewport.setViewport(Rect<float>({0.5f, 0.5f}, {0.5f, 0.5f}));
    // A zero target size gives an all-zero viewport. The following mapping through an empty
    // viewport must still return.
    EXPECT_EQ(RenderTarget::computeCanonicalViewport(noViewport, {0, 0}), Rect<int>({0, 0}, {0, 0}));
    (void)RenderTarget::mapCoordsToPixel({1, 1}, noViewport, {100, 100});
}

} // namespace
