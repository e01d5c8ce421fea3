/*
 * Draws into off-screen RenderTexture targets and reads them back with captureFramebuffer to check
 * what reaches the pixels. It covers clearing, the default top-left view, indexed draws and shapes
 * through a magnifying view. It also covers alpha-only textures, every blend factor and equation
 * checked against a software model, viewport handling when switching targets, framebuffer binding
 * and the global draw-call counter. Vertices come from quad, which drawQuad submits as a
 * two-triangle fan, and each test relies on the GL context set up by the GlTest fixture.
 */
#include <bkf/CircleShape.h>
#include <bkf/Color.h>
#include <bkf/Image.h>
#include <bkf/RectangleShape.h>
#include <bkf/RenderTexture.h>
#include <bkf/Texture.h>
#include <bkf/Vertex.h>
#include <bkf/View.h>

#include "GlTestContext.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

using brelk::testing::glPixel;
using brelk::testing::nearPixel;
using brelk::testing::Rgba;

// Adds nothing to GlTest; it only groups this file's GL tests under one fixture name.
class RenderTargetGl : public brelk::testing::GlTest
{
};

std::array<bkf::Vertex, 4> quad(const glm::vec2& min, const glm::vec2& max, const bkf::Color& color)
{
    // Corners go (min.x, min.y), (max.x, min.y), max, (min.x, max.y), with texture coordinates
    // 0..1 so that v = 0 lies on the min.y edge; drawn as a fan they form the triangles (0,1,2)
    // and (0,2,3).
    return {{{{min.x, min.y}, color, {0.0f, 0.0f}},
             {{max.x, min.y}, color, {1.0f, 0.0f}},
             {{max.x, max.y}, color, {1.0f, 1.0f}},
             {{min.x, max.y}, color, {0.0f, 1.0f}}}};
}

/// Draws quad(min, max, color) into `target` as a triangle fan.
void drawQuad(bkf::RenderTarget& target, const glm::vec2& min, const glm::vec2& max, const bkf::Color& color,
              const bkf::RenderStates& states = {})
{
    const auto vertices = quad(min, max, color);
    target.draw(bkf::PrimitiveType::TriangleFan, vertices.data(), vertices.size(), states);
}

TEST_F(RenderTargetGl, ClearFillsTheWholeTarget)
{
    bkf::RenderTexture target({8, 4});
    target.clear(bkf::Color(255, 128, 0, 255));
    // captureFramebuffer reads the framebuffer whose handle it is given, here the target's own.
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    ASSERT_EQ(image.getSize(), glm::uvec2(8, 4));
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 128, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 7, 3), {255, 128, 0, 255}));
}

TEST_F(RenderTargetGl, DefaultViewPutsTheOriginTopLeftAndYGrowsDownward)
{
    bkf::RenderTexture target({20, 10});
    target.clear(bkf::Colors::Black);
    // Untextured draws show the vertex colours unchanged.
    drawQuad(target, {0, 0}, {5, 5}, bkf::Colors::Red);
    drawQuad(target, {15, 5}, {20, 10}, bkf::Colors::Blue);

    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Pixel centres lie at .5, so the quad 0..5 covers pixels 0 to 4 and pixel 5 stays black,
    // while the blue quad starts exactly at (15, 5).
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 4, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 5, 5), {0, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 19, 9), {0, 0, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 15, 5), {0, 0, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 14, 9), {0, 0, 0, 255}));
}

TEST_F(RenderTargetGl, IndexedDrawUsesTheIndices)
{
    bkf::RenderTexture target({10, 10});
    target.clear(bkf::Colors::Black);
    const auto vertices = quad({0, 0}, {10, 10}, bkf::Colors::Lime);
    // Only the upper-right triangle (0, 1, 2).
    const std::uint16_t indices[] = {0, 1, 2};
    target.draw(bkf::PrimitiveType::Triangles, vertices.data(), vertices.size(), indices, 3);
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Vertices 0, 1 and 2 are (0,0), (10,0) and (10,10), covering the pixels where x > y: (8, 1)
    // is inside and (1, 8) is outside.
    EXPECT_TRUE(nearPixel(glPixel(image, 8, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 8), {0, 0, 0, 255}));
}

TEST_F(RenderTargetGl, ShapesWithOutlineThroughAView)
{
    bkf::RenderTexture target({40, 40});
    // The view shows the world (100, 100)-(120, 120) magnified twice.
    target.setView(bkf::View(bkf::Rect<float>({100, 100}, {120, 120})));
    target.clear(bkf::Colors::Black);

    bkf::RectangleShape rectangle({6, 4});
    rectangle.getTransform().setPosition({102, 102});
    rectangle.setColor(bkf::Colors::Red);
    // The outline grows outward from the 6×4 rectangle, to world 101..109 × 101..107, which is
    // pixels 2..18 × 2..14.
    rectangle.setOutlineThickness(1);
    rectangle.setOutlineColor(bkf::Colors::Yellow);
    rectangle.draw(target, {});

    bkf::CircleShape circle(4, 24);
    // The position is the circle's top-left bounding corner, so radius 4 puts its centre at (114,
    // 114).
    circle.getTransform().setPosition({110, 110});
    circle.setColor(bkf::Colors::Blue);
    circle.draw(target, {});

    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Rectangle (102, 102)-(108, 106) -> pixels (4, 4)-(16, 12); outline one world unit (2 pixels) around.
    EXPECT_TRUE(nearPixel(glPixel(image, 10, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 3, 3), {255, 255, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 17, 8), {255, 255, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 1), {0, 0, 0, 255}));
    // Circle centre (114, 114) -> pixel (28, 28), radius 8 pixels.
    EXPECT_TRUE(nearPixel(glPixel(image, 28, 28), {0, 0, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 28, 22), {0, 0, 255, 255}));
    // Pixel (21, 21) lies √(7² + 7²) ≈ 9.9 pixels from the centre (28, 28), outside the 8-pixel
    // radius, while (28, 22) is only 6 pixels away.
    EXPECT_TRUE(nearPixel(glPixel(image, 21, 21), {0, 0, 0, 255}));
}

TEST_F(RenderTargetGl, AlphaTextureIsDrawnWithTheAlphaShader)
{
    // Width 3: rows of three bytes must be read tightly packed.
    const std::uint8_t alpha[] = {255, 0, 255, 0, 255, 0};
    bkf::Texture texture(bkf::Texture::Format::Alpha, glm::ivec2(3, 2), alpha);
    bkf::RenderTexture target({3, 2});
    target.clear(bkf::Colors::Black);
    bkf::RenderStates states;
    states.texture = &texture;
    // One/Zero writes the fragment unblended, so texels with alpha 0 keep the vertex colour with
    // alpha 0 instead of showing the black clear colour.
    states.blendMode = bkf::BlendMode(bkf::BlendMode::One, bkf::BlendMode::Zero);
    // Green 0.5 becomes 0.5 × 255 = 127.5, which rounds to about 128.
    drawQuad(target, {0, 0}, {3, 2}, bkf::Color(1.0f, 0.5f, 0.0f, 1.0f), states);

    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Colour from the vertices, alpha from the texel; texture row 0 is at the top of the quad.
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 128, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 0), {255, 128, 0, 0}));
    EXPECT_TRUE(nearPixel(glPixel(image, 2, 0), {255, 128, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 1), {255, 128, 0, 0}));
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 1), {255, 128, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 2, 1), {255, 128, 0, 0}));
}

/// The factor of the blend table for a source `s` over a destination `d`, one channel `c` (0-3).
float blendFactor(bkf::BlendMode::Factor factor, const std::array<float, 4>& s, const std::array<float, 4>& d, int c)
{
    // Follows the GL blend factor table: colour factors take channel c, while alpha factors always
    // take channel 3; the final return covers any value the switch does not list.
    switch (factor) {
    case bkf::BlendMode::Zero: return 0.0f;
    case bkf::BlendMode::One: return 1.0f;
    case bkf::BlendMode::SrcColor: return s[c];
    case bkf::BlendMode::OneMinusSrcColor: return 1.0f - s[c];
    case bkf::BlendMode::DstColor: return d[c];
    case bkf::BlendMode::OneMinusDstColor: return 1.0f - d[c];
    case bkf::BlendMode::SrcAlpha: return s[3];
    case bkf::BlendMode::OneMinusSrcAlpha: return 1.0f - s[3];
    case bkf::BlendMode::DstAlpha: return d[3];
    case bkf::BlendMode::OneMinusDstAlpha: return 1.0f - d[3];
    }
    return 0.0f;
}

float blendEquation(bkf::BlendMode::Equation equation, float source, float destination)
{
    // Subtract is source − destination, and any other equation is taken as reverse subtract,
    // destination − source; the result is clamped to 0..1 as a normalised framebuffer stores it.
    const float value = equation == bkf::BlendMode::Add        ? source + destination
                        : equation == bkf::BlendMode::Subtract ? source - destination
                                                               : destination - source;
    return std::clamp(value, 0.0f, 1.0f);
}

TEST_F(RenderTargetGl, EveryBlendFactorAndEquation)
{
    using B = bkf::BlendMode;
    const B modes[] = {
        B(),
        B(B::One, B::One, B::Subtract),
        B(B::One, B::One, B::ReverseSubtract),
        B(B::SrcColor, B::OneMinusSrcColor, B::Add, B::Zero, B::One, B::Add),
        B(B::DstColor, B::OneMinusDstColor, B::Add, B::One, B::Zero, B::Subtract),
        B(B::DstAlpha, B::OneMinusDstAlpha, B::ReverseSubtract, B::SrcAlpha, B::OneMinusSrcAlpha, B::Add),
        B(B::OneMinusSrcAlpha, B::SrcAlpha, B::Add, B::DstAlpha, B::One, B::ReverseSubtract),
    };
    // Source and destination differ in every channel, so a factor that reads the wrong operand
    // changes the result.
    const std::array<float, 4> source{0.8f, 0.4f, 0.2f, 0.6f};
    const std::array<float, 4> destination{0.2f, 0.6f, 0.4f, 0.5f};
    bkf::RenderTexture target({2, 2});
    for (std::size_t m = 0; m < std::size(modes); ++m) {
        const B& mode = modes[m];
        // The clear sets the destination colour that the blend reads.
        target.clear(bkf::Color(destination[0], destination[1], destination[2], destination[3]));
        bkf::RenderStates states;
        states.blendMode = mode;
        drawQuad(target, {0, 0}, {2, 2}, bkf::Color(source[0], source[1], source[2], source[3]), states);

        Rgba expected{};
        // Each channel is equation(source × srcFactor, destination × dstFactor). In mode 1 red
        // gives 0.8 − 0.2 = 0.6, and 0.6 × 255 + 0.5 = 153.5 truncates to 153, while green gives
        // 0.4 − 0.6, which clamps to 0.
        for (int c = 0; c < 4; ++c) {
            const bool alpha = c == 3;
            const float sf = blendFactor(alpha ? mode.alphaSrcFactor : mode.colorSrcFactor, source, destination, c);
            const float df = blendFactor(alpha ? mode.alphaDstFactor : mode.colorDstFactor, source, destination, c);
            const float value = blendEquation(alpha ? mode.alphaEquation : mode.colorEquation, source[c] * sf,
                                              destination[c] * df);
            // Adding 0.5 rounds to nearest before the truncating cast.
            expected[c] = static_cast<std::uint8_t>(value * 255.0f + 0.5f);
        }
        const bkf::Image image = target.captureFramebuffer(target.getHandle());
        // The tolerance of 3 absorbs the 8-bit rounding of the cleared colour, the vertex colour
        // and the blend result.
        EXPECT_TRUE(nearPixel(glPixel(image, 1, 1), expected, 3)) << "mode " << m;
    }
}

TEST_F(RenderTargetGl, SwitchingTargetsAppliesEachTargetsViewport)
{
    bkf::RenderTexture small({4, 4});
    bkf::RenderTexture large({32, 32});
    large.setView(bkf::View(bkf::Rect<float>({0, 0}, {32, 32})));
    // The small target's view is set last, so the viewport applied most recently is 4×4.
    small.setView(bkf::View(bkf::Rect<float>({0, 0}, {4, 4})));
    small.clear(bkf::Colors::Black);
    large.clear(bkf::Colors::Black);

    // The last setView (small) happened while the large target was bound: its viewport must not leak.
    drawQuad(large, {0, 0}, {32, 32}, bkf::Colors::White);
    drawQuad(small, {0, 0}, {4, 4}, bkf::Colors::White);
    // The red quad covers the lower-right quarter. Had the 4×4 viewport leaked, both large draws
    // would be squeezed into a 4×4 corner instead of spanning 32×32.
    drawQuad(large, {16, 16}, {32, 32}, bkf::Colors::Red);

    const bkf::Image image = large.captureFramebuffer(large.getHandle());
    EXPECT_TRUE(nearPixel(glPixel(image, 31, 0), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 31), {255, 255, 255, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 31, 31), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 16, 16), {255, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 15, 15), {255, 255, 255, 255}));
}

TEST_F(RenderTargetGl, ViewportSetsTheGlViewportFromTheBottom)
{
    bkf::RenderTexture target({64, 720});
    target.clear(bkf::Colors::Black);
    bkf::View view(bkf::Rect<float>({0, 0}, {64, 720}));
    // The viewport rect is normalised and top-down, so y 0.5..1.0 is the lower half. GL counts y
    // from the bottom, giving an origin of 720 − 1.0 × 720 = 0 and a height of (1.0 − 0.5) × 720 =
    // 360.
    view.setViewport(bkf::Rect<float>({0.0f, 0.5f}, {1.0f, 1.0f}));
    target.setView(view);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 360);
}

TEST_F(RenderTargetGl, DrawAndClearBindTheirTarget)
{
    bkf::RenderTexture first({4, 4});
    bkf::RenderTexture second({4, 4});
    glBindFramebuffer(GL_FRAMEBUFFER, first.getHandle());
    // The first target is bound by hand, so clear on the second must bind its own framebuffer
    // rather than clearing whatever is bound.
    second.clear(bkf::Colors::Green);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), second.getHandle());

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Framebuffer 0 is bound by hand, so the draw must rebind the first target's framebuffer.
    drawQuad(first, {0, 0}, {4, 4}, bkf::Colors::Red);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), first.getHandle());
}

TEST_F(RenderTargetGl, CaptureRestoresTheBoundFramebuffer)
{
    bkf::RenderTexture first({2, 2});
    bkf::RenderTexture second({2, 2});
    first.clear(bkf::Colors::Red);
    second.clear(bkf::Colors::Blue);
    // captureFramebuffer reads the framebuffer it is passed, so it returns first's red rather than
    // the calling target's blue, and it leaves second bound afterwards.
    const bkf::Image image = second.captureFramebuffer(first.getHandle());
    EXPECT_TRUE(nearPixel(glPixel(image, 0, 0), {255, 0, 0, 255}));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<unsigned int>(bound), second.getHandle());
}

TEST_F(RenderTargetGl, ZeroVerticesDrawNothing)
{
    bkf::RenderTexture target({2, 2});
    target.clear(bkf::Colors::Black);
    // A null pointer with a count of zero must neither draw nor raise a GL error.
    target.draw(bkf::PrimitiveType::Triangles, nullptr, 0);
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 1), {0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTargetGl, EveryDrawOfEveryTargetIsCountedButClearsAreNot)
{
    bkf::RenderTexture first({4, 4});
    bkf::RenderTexture second({4, 4});
    // The counter is static and shared by every target and test, so only the difference across
    // this test is checked: two fans and one indexed draw make 3, and the two clears add nothing.
    const std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
    first.clear(bkf::Colors::Black);
    drawQuad(first, {0, 0}, {2, 2}, bkf::Colors::Red);
    second.clear(bkf::Colors::Black);
    drawQuad(second, {0, 0}, {2, 2}, bkf::Colors::Red);
    const std::uint16_t indices[] = {0, 1, 2};
    const auto vertices = quad({0, 0}, {2, 2}, bkf::Colors::Red);
    second.draw(bkf::PrimitiveType::Triangles, vertices.data(), vertices.size(), indices, 3);
    EXPECT_EQ(bkf::RenderTarget::getDrawCallCount() - before, 3u);
}

} // namespace
