/*
 * Checks that each Light starts with fixed defaults and an id from a consecutive range, and that
 * LightingShader packs an array of lights into parallel per-light arrays of positions, colours,
 * cone directions and cosines, radii, brightnesses and falloffs. The fixture installs an
 * EntityManager into scoped services before it allocates fifty lights, so each test gets fresh
 * lights built with the manager already in place. Every shader test sets the count before calling
 * setLights, because setLights reads only that many lights from the front of the array.
 */
#include "world/Light.h"
#include "world/LightingShader.h"

#include "ScopedServices.h"

#include "services/EntityManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

class LightingTest : public ::testing::Test
{
protected:
    LightingTest() : m_services(brelk::testing::ScopedServices::NoLogger{})
    {
        // Installed before the lights exist, so the lights are constructed with the manager
        // already registered.
        m_entities = &m_services.install<bk::EntityManager>();
        m_lights = std::make_unique<std::array<bk::Light, 50>>();
    }

    brelk::testing::ScopedServices m_services;
    bk::EntityManager* m_entities{};
    std::unique_ptr<std::array<bk::Light, 50>> m_lights;
};

TEST_F(LightingTest, LightsTakeTheirIdsAndStartWithDefinedValues)
{
    EXPECT_EQ((*m_lights)[0].getId(), 100000);
    EXPECT_EQ((*m_lights)[49].getId(), 100049);
    const bk::Light& light = (*m_lights)[0];
    EXPECT_EQ(light.color, bkf::Colors::White);
    EXPECT_EQ(light.pos, glm::ivec2(0, 0));
    EXPECT_FLOAT_EQ(light.brightness, 1.0f);
    EXPECT_FLOAT_EQ(light.coneAngle, 0.0f);
    EXPECT_FLOAT_EQ(light.cutOffRadius, 0.0f);
    EXPECT_FLOAT_EQ(light.halfRadius, 0.0f);
    EXPECT_TRUE(light.on);
    EXPECT_EQ(sq_type(light.table), OT_NULL);
}

// With a count of 3 only lights 0 to 2 are read. Light 1 is off, so lights 0 and 2 fill packed
// slots 0 and 1, and each packed position gets z = 1. Slot 2 keeps its zeroed value, and the
// colour loses its alpha. The shader stays unloaded through all of this.
TEST_F(LightingTest, OnlyLightsThatAreOnArePacked)
{
    auto& lights = *m_lights;
    lights[0].pos = {10, 20};
    lights[1].pos = {30, 40};
    lights[1].on = false;
    lights[2].pos = {50, 60};
    lights[2].color = bkf::Color(0.5f, 0.25f, 1.0f, 1.0f);
    lights[3].pos = {70, 80}; // beyond the count: not looked at

    bk::LightingShader shader;
    shader.setNumberLights(3);
    shader.setLights(lights);
    EXPECT_EQ(shader.getNumberLights(), 2);
    EXPECT_EQ(shader.getLightPositions()[0], glm::vec3(10, 20, 1));
    EXPECT_EQ(shader.getLightPositions()[1], glm::vec3(50, 60, 1));
    EXPECT_EQ(shader.getLightPositions()[2], glm::vec3(0, 0, 0));
    EXPECT_EQ(shader.getLightColors()[1], glm::vec3(0.5f, 0.25f, 1.0f));
    EXPECT_FALSE(shader.isLoaded());
}

// A request for 80 is cut to 50, the size of the array. setLights keeps 50 because every default
// light is on.
TEST_F(LightingTest, TheCountIsCappedAtFifty)
{
    bk::LightingShader shader;
    shader.setNumberLights(80);
    EXPECT_EQ(shader.getNumberLights(), 50);
    shader.setLights(*m_lights);
    EXPECT_EQ(shader.getNumberLights(), 50);
}

// A cone direction d in degrees becomes (sin d, -cos d): 0 gives (0,-1), 90 gives (1,0) and 180
// gives (0,1). The stored cosine is that of half the cone angle: 360 gives cos 180 = -1, 0 gives
// 1, and 180 gives cos 90 = 0.
TEST_F(LightingTest, ConeDirectionsAndCosines)
{
    struct Case
    {
        float direction;
        glm::vec2 vector;
        float angle;
        float cosine;
    };
    const Case cases[] = {
        {90.0f, {1.0f, 0.0f}, 360.0f, -1.0f},
        {0.0f, {0.0f, -1.0f}, 0.0f, 1.0f},
        {180.0f, {0.0f, 1.0f}, 180.0f, 0.0f},
    };
    auto& lights = *m_lights;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        lights[i].coneDirection = cases[i].direction;
        lights[i].coneAngle = cases[i].angle;
    }
    bk::LightingShader shader;
    shader.setNumberLights(3);
    shader.setLights(lights);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(shader.getConeDirections()[i].x, cases[i].vector.x, 1e-6f) << i;
        EXPECT_NEAR(shader.getConeDirections()[i].y, cases[i].vector.y, 1e-6f) << i;
        EXPECT_NEAR(shader.getConeCosines()[i], cases[i].cosine, 1e-6f) << i;
    }
}

TEST_F(LightingTest, RadiiAreClampedSoTheFalloffNeverDividesByZero)
{
    auto& lights = *m_lights;
    lights[0].cutOffRadius = 0.0f;
    lights[0].halfRadius = 0.0f;
    lights[1].cutOffRadius = 200.0f;
    lights[1].halfRadius = 1.5f;
    lights[2].halfRadius = 0.5f;
    lights[2].brightness = 3.0f;
    lights[2].coneFalloff = 0.25f;
    bk::LightingShader shader;
    shader.setNumberLights(3);
    shader.setLights(lights);
    EXPECT_FLOAT_EQ(shader.getCutOffRadii()[0], 1.0f);
    EXPECT_FLOAT_EQ(shader.getHalfRadii()[0], 0.01f);
    EXPECT_FLOAT_EQ(shader.getCutOffRadii()[1], 200.0f);
    EXPECT_FLOAT_EQ(shader.getHalfRadii()[1], 0.99f);
    EXPECT_FLOAT_EQ(shader.getHalfRadii()[2], 0.5f);
    EXPECT_FLOAT_EQ(shader.getBrightnesses()[2], 3.0f);
    EXPECT_FLOAT_EQ(shader.getConeFalloffs()[2], 0.25f);
}

// from() acts as a checked cast: it returns the same pointer for a LightingShader and nullptr for
// a plain Shader or for nullptr.
TEST_F(LightingTest, AmbientColourIsRemembered)
{
    bk::LightingShader shader;
    EXPECT_EQ(shader.getAmbientColor(), bkf::Colors::White);
    shader.setAmbientColor(bkf::Colors::Red);
    EXPECT_EQ(shader.getAmbientColor(), bkf::Colors::Red);
    EXPECT_EQ(bk::LightingShader::from(&shader), &shader);
    const bkf::Shader other;
    EXPECT_EQ(bk::LightingShader::from(&other), nullptr);
    EXPECT_EQ(bk::LightingShader::from(nullptr), nullptr);
}

} // namespace
