/*
 * Checks the lighting shader against a CPU model of its formula. `lightAt` recomputes the light a
 * single pixel should receive. The fixture's `drawLit` renders a white sprite through
 * `bk::LightingShader` using the lights stored in `m_lights`. `expectLight` compares one captured
 * pixel with that model, allowing a tolerance of 3. Each test configures lights in `m_lights`,
 * draws, then checks pixels near, inside, outside and at the edge of a light's range and cone.
 */
#include "world/Light.h"
#include "world/LightingShader.h"

#include "GlTestContext.h"
#include "ScopedServices.h"

#include "services/EntityManager.h"

#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <bkf/Sprite.h>
#include <bkf/Texture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using brelk::testing::glPixel;
using brelk::testing::nearPixel;
using brelk::testing::Rgba;

// Side in pixels of both the square texture and the render target used by `drawLit`.
constexpr int Size = 64;

/// The light one pixel receives, computed on the CPU from the lighting formula.
float lightAt(const bk::Light& light, glm::vec2 local)
{
    // `light.pos` lives in the same sprite-local space as `local`, so y is negative downwards. For
    // example, pos (32, -32) sits 32 rows below the top.
    const glm::vec2 v = local - glm::vec2(light.pos);
    // Converts degrees to radians after a quarter turn, so a `coneDirection` of 90 gives the
    // direction vector (1, 0).
    const float direction = (light.coneDirection - 90.0f) * 0.017453292f;
    const glm::vec2 coneDirection(std::cos(direction), std::sin(direction));
    // Cosine of half the cone's angle. A 360 degree cone gives cos(180°) = -1, so `coneValue` can
    // never fall below it and no pixel is rejected.
    const float coneCosine = static_cast<float>(std::cos(0.5 * light.coneAngle * 0.017453292));
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // `coneValue` is the cosine between the cone's direction and the vector from the pixel back to
    // the light. At zero distance it is 0, so the light's own point is lit only when the cone is
    // wider than 180°.
    const float coneValue = length > 0.0f ? -(v.x * coneDirection.x + v.y * coneDirection.y) / length : 0.0f;
    if (coneValue < coneCosine)
        return 0.0f;
    // Clamping the cut-off to at least 1 and the half radius to 0.01..0.99 keeps `intercept` and
    // `cutoff - intercept` above zero. That keeps `dx1` and `dx2` finite.
    const float cutoff = std::max(light.cutOffRadius, 1.0f);
    const float half = std::clamp(light.halfRadius, 0.01f, 0.99f);
    const float intercept = cutoff * half;
    const float dx1 = 0.5f / intercept;
    const float dx2 = 0.5f / (cutoff - intercept);
    // The falloff is two linear pieces. The near piece falls from 1 to 0.5 at `intercept`, and the
    // far piece continues from 0.5 there down to 0 at `cutoff`. For cut-off 20 and half 0.5:
    // intercept is 10, dx1 and dx2 are 0.05, and offset is 1.0.
    const float offset = 0.5f + intercept * dx2;
    const float nearFalloff = std::clamp(1.0f - length * dx1, 0.0f, 1.0f);
    const float farFalloff = std::clamp(offset - length * dx2, 0.0f, 1.0f);
    const float falloff = length < intercept ? nearFalloff : farFalloff;
    // Within `coneFalloff` of the cone's range, measured from its axis, the cone factor is 1. It
    // then falls linearly to 0 at the edge, so a `coneFalloff` of 1 means no fading at all.
    const float coneRange = 1.0f - coneCosine;
    const float halfConeRange = coneRange * light.coneFalloff;
    const float conePos = 1.0f - coneValue;
    const float coneFactor =
        conePos <= halfConeRange ? 1.0f : 1.0f - (conePos - halfConeRange) / (coneRange - halfConeRange);
    return light.brightness * falloff * coneFactor;
}

// Gives each test a fresh array of 50 default lights, plus scoped services with no logger and an
// installed `EntityManager`.
class LightingGl : public brelk::testing::GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Recreated on each `SetUp`, so lights set by one test never reach another.
        m_lights = std::make_unique<std::array<bk::Light, 50>>();
    }

    /// Draws a white square sprite over the whole target through the shader with black ambient.
    /// The sprite's pixel (x, y), counted from the top, lies at (x + 0.5, -(y + 0.5)) in the
    /// shader's sprite-local space.
    bkf::Image drawLit(int numberLights, const bkf::Color& ambient = bkf::Colors::Black)
    {
        // A fully white RGBA texture, so each output channel equals ambient plus light, capped at
        // 1.
        const std::vector<std::uint8_t> white(Size * Size * 4, 255);
        const bkf::Texture texture(bkf::Image(glm::uvec2(Size, Size), white.data()));
        bk::LightingShader shader;
        shader.setAmbientColor(ambient);
        shader.setNumberLights(numberLights);
        shader.setLights(*m_lights);
        shader.setNumberLights(shader.getNumberLights());
        shader.setTexture(texture);
        shader.setContentSize({Size, Size});
        shader.setSpritePosInSheet({0.0f, 0.0f});
        shader.setSpriteSizeRelToSheet({1.0f, 1.0f});
        shader.setSpriteOffset({0.0f, 0.0f});
        EXPECT_TRUE(shader.isLoaded());

        bkf::RenderTexture target({Size, Size});
        // Magenta marks any pixel the sprite did not cover, because it can never match the
        // expected grey values.
        target.clear(bkf::Colors::Magenta);
        bkf::Sprite sprite(texture);
        bkf::RenderStates states;
        states.shader = &shader;
        sprite.draw(target, states);
        return target.captureFramebuffer(target.getHandle());
    }

    // Caps at 1 before scaling, so summed light above 1 reads as 255. For example, 0.524 becomes
    // lround(133.6) = 134.
    static std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f)); }

    void expectLight(const bkf::Image& image, int x, int y, float expected)
    {
        const std::uint8_t c = channel(expected);
        EXPECT_TRUE(nearPixel(glPixel(image, static_cast<unsigned>(x), static_cast<unsigned>(y)), {c, c, c, 255}, 3))
            << "pixel " << x << "," << y << " expected " << expected;
    }

    // `NoLogger` selects a `ScopedServices` set up without a logger.
    brelk::testing::ScopedServices m_services{brelk::testing::ScopedServices::NoLogger{}};
    bk::EntityManager& m_entities{m_services.install<bk::EntityManager>()};
    std::unique_ptr<std::array<bk::Light, 50>> m_lights;
};

// Centre of pixel (x, y), counted from the top, in sprite-local space. For example, (41, 31) gives
// (41.5, -31.5).
glm::vec2 localOf(int x, int y)
{
    return {static_cast<float>(x) + 0.5f, -(static_cast<float>(y) + 0.5f)};
}

TEST_F(LightingGl, ALightFallsOffLinearlyToHalfAtTheHalfRadiusAndToNothingAtTheCutOff)
{
    bk::Light& light = (*m_lights)[0];
    light.pos = {32, -32};
    light.coneAngle = 360.0f;
    light.coneFalloff = 1.0f; // no fading towards the cone's edge
    light.cutOffRadius = 20.0f;
    light.halfRadius = 0.5f;
    const bkf::Image image = drawLit(1);

    // next to the light, at 5 and 10 pixels (the half radius), at 15, past the cut-off
    for (const glm::ivec2 pixel : {glm::ivec2(32, 31), glm::ivec2(36, 31), glm::ivec2(41, 31), glm::ivec2(47, 31),
                                   glm::ivec2(32, 42), glm::ivec2(55, 31), glm::ivec2(2, 2)})
        expectLight(image, pixel.x, pixel.y, lightAt(light, localOf(pixel.x, pixel.y)));
    // Pixel (32, 31) is 0.707 from the light, so the near piece gives 1 - 0.707 × 0.05 ≈ 0.965,
    // times the brightness.
    EXPECT_GT(lightAt(light, localOf(32, 31)), 0.95f);
    // Pixel (55, 31) is 23.5 away, past the cut-off: the far piece gives 1 - 23.5 × 0.05 < 0,
    // which clamps to 0.
    expectLight(image, 55, 31, 0.0f);
    // about half at the half radius (the pixel centre lies 9.51 pixels away)
    EXPECT_NEAR(lightAt(light, localOf(41, 31)), 0.524f, 0.002f);
}

TEST_F(LightingGl, APixelOutsideTheConeGetsNoLightAndTheEdgeFades)
{
    bk::Light& light = (*m_lights)[0];
    light.pos = {32, -32};
    light.coneDirection = 90.0f; // (1, 0): lights what lies on the -x side
    light.coneAngle = 90.0f;
    light.coneFalloff = 0.5f;
    light.cutOffRadius = 40.0f;
    light.halfRadius = 0.5f;
    const bkf::Image image = drawLit(1);
    // Pixel (22, 31) lies almost on the cone's axis, so the cone factor is 1. The near falloff is
    // 1 - 9.51 × 0.025 ≈ 0.76.
    EXPECT_GT(lightAt(light, localOf(22, 31)), 0.3f);
    expectLight(image, 22, 31, lightAt(light, localOf(22, 31)));
    // For (42, 31) the vector v is (10, 0.5), giving a negative coneValue, so the light returns 0.
    expectLight(image, 42, 31, 0.0f); // behind the light
    // For (32, 20) the vector v is (0.5, 11.5), giving a coneValue of about -0.04, well below
    // 0.707.
    expectLight(image, 32, 20, 0.0f); // beside it
    // on the cone's edge region: partly faded
    const float edge = lightAt(light, localOf(24, 26));
    EXPECT_GT(edge, 0.0f);
    expectLight(image, 24, 26, edge);
}

TEST_F(LightingGl, ALightThatIsOffGivesNothingAndLightsAddUpToWhite)
{
    bk::Light& first = (*m_lights)[0];
    first.pos = {32, -32};
    first.coneAngle = 360.0f;
    first.cutOffRadius = 30.0f;
    first.halfRadius = 0.5f;
    first.on = false;
    // `lightAt` ignores `on`, so the expected black here comes from this pixel alone and not from
    // the CPU model.
    bkf::Image image = drawLit(1);
    expectLight(image, 32, 31, 0.0f);

    first.on = true;
    bk::Light& second = (*m_lights)[1];
    second.pos = first.pos;
    second.coneAngle = first.coneAngle;
    second.cutOffRadius = first.cutOffRadius;
    second.halfRadius = first.halfRadius;
    second.brightness = 2.0f;
    image = drawLit(2);
    // The first light gives about 0.96 × its brightness and the second adds 2 × the same falloff,
    // so the sum is capped to 255.
    expectLight(image, 32, 31, 1.0f);
    // 18.5 pixels out, past the intercept of 15, both lights are on their far piece. Each gives 1
    // - 18.5/30 ≈ 0.38 per unit of brightness, and the two are summed.
    expectLight(image, 50, 31, lightAt(first, localOf(50, 31)) + lightAt(second, localOf(50, 31)));
}

TEST_F(LightingGl, TheAmbientColourIsAddedAndCappedAtWhite)
{
    bk::Light& light = (*m_lights)[0];
    light.pos = {32, -32};
    light.coneAngle = 360.0f;
    light.cutOffRadius = 20.0f;
    light.halfRadius = 0.5f;
    light.color = bkf::Color(1.0f, 0.0f, 0.0f, 1.0f);
    const bkf::Image image = drawLit(1, bkf::Color(0.25f, 0.5f, 0.0f, 1.0f));
    const float red = std::min(0.25f + lightAt(light, localOf(41, 31)), 1.0f);
    // Green stays at ambient 0.5, which rounds 127.5 to 128. Blue stays 0 because both the ambient
    // and the light have no blue.
    EXPECT_TRUE(nearPixel(glPixel(image, 41, 31), {channel(red), 128, 0, 255}, 3));
    // Pixel (2, 2) is beyond the cut-off of 20, so it is ambient only: 0.25 × 255 = 63.75, which
    // rounds to 64.
    EXPECT_TRUE(nearPixel(glPixel(image, 2, 2), {64, 128, 0, 255}, 3));
}

TEST_F(LightingGl, AnUnlitDrawShowsTextureTimesColour)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4 * 4; ++i)
        pixels.insert(pixels.end(), {200, 100, 50, 255});
    const bkf::Texture texture(bkf::Image(glm::uvec2(4, 4), pixels.data()));
    bk::LightingShader shader;
    (*m_lights)[0].coneAngle = 360.0f;
    (*m_lights)[0].cutOffRadius = 100.0f;
    shader.setAmbientColor(bkf::Colors::White);
    shader.setNumberLights(0);
    shader.setLights(*m_lights);
    shader.setTexture(texture);
    shader.setContentSize({4, 4});
    shader.setSpritePosInSheet({0, 0});
    shader.setSpriteSizeRelToSheet({1, 1});
    shader.setSpriteOffset({0, 0});

    bkf::RenderTexture target({4, 4});
    target.clear(bkf::Colors::Black);
    bkf::Sprite sprite(texture);
    sprite.setColor(bkf::Color(255, 128, 255, 255));
    bkf::RenderStates states;
    states.shader = &shader;
    sprite.draw(target, states);
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // Per channel: 200 × 255/255 = 200, 100 × 128/255 ≈ 50 and 50 × 255/255 = 50.
    EXPECT_TRUE(nearPixel(glPixel(image, 1, 1), {200, 50, 50, 255}, 2));
}

} // namespace
