/*
 * Checks View, which turns a world rectangle, a rotation and a viewport into a 3×3 matrix from
 * world points to clip space, and Transform, which builds a matrix from origin, position, scale
 * and rotation. Points go through the free function bkf::transform, and expectNear compares each
 * axis with a tolerance. View rotation is given in radians, while Transform rotation in these
 * tests is given in degrees.
 */
#include <bkf/Transform.h>
#include <bkf/View.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

namespace {

// Tolerance for results in clip range; tests on larger world coordinates pass their own.
constexpr float Eps = 1e-4f;

void expectNear(const glm::vec2& actual, const glm::vec2& expected, float eps = Eps)
{
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
}

TEST(View, DefaultShowsThousandSquareAroundOrigin)
{
    const bkf::View view;
    const auto bounds = view.getBounds();
    expectNear(bounds.min, {-500.0f, -500.0f});
    expectNear(bounds.max, {500.0f, 500.0f});
    EXPECT_EQ(view.getViewport(), (bkf::Rect<float>{{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(view.getRotation(), 0.0f);
}

TEST(View, ScreenRectangleMapsToClipRange)
{
    const bkf::View view(bkf::Rect<float>{{0.0f, 0.0f}, {1280.0f, 720.0f}});
    const glm::mat3 m = view.getTransform();
    struct Case
    {
        glm::vec2 world;
        glm::vec2 clip;
    };
    // World y grows downwards: y = 0 maps to clip y 1. For (320, 540): x = 320 / 640 - 1 = -0.5
    // and y = 1 - 540 / 360 = -0.5.
    const Case cases[] = {
        {{0.0f, 0.0f}, {-1.0f, 1.0f}},
        {{1280.0f, 720.0f}, {1.0f, -1.0f}},
        {{640.0f, 360.0f}, {0.0f, 0.0f}},
        {{1280.0f, 0.0f}, {1.0f, 1.0f}},
        {{320.0f, 540.0f}, {-0.5f, -0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.world.x << "," << c.world.y);
        expectNear(bkf::transform(m, c.world), c.clip);
    }
}

TEST(View, MatrixLayoutMatchesGlStorageOrder)
{
    // The nine floats in storage order are what the renderer uploads without transposing; the
    // shader multiplies the row vector (x, y, 1) by them.
    const bkf::View view(glm::vec2{100.0f, 50.0f}, glm::vec2{200.0f, 100.0f});
    // Centre (100, 50) and size (200, 100) give scale 2 / 200 = 0.01 in x and -2 / 100 = -0.02 in
    // y, and offsets -100 × 0.01 = -1 and 50 × 0.02 = 1, stored at indices 2 and 5.
    const glm::mat3 m = view.getTransform();
    const float* f = glm::value_ptr(m);
    EXPECT_NEAR(f[0], 0.01f, 1e-7f);
    EXPECT_NEAR(f[1], 0.0f, 1e-7f);
    EXPECT_NEAR(f[2], -1.0f, 1e-6f);
    EXPECT_NEAR(f[3], 0.0f, 1e-7f);
    EXPECT_NEAR(f[4], -0.02f, 1e-7f);
    EXPECT_NEAR(f[5], 1.0f, 1e-6f);
    EXPECT_EQ(f[6], 0.0f);
    EXPECT_EQ(f[7], 0.0f);
    EXPECT_EQ(f[8], 1.0f);
    // glm treats a vector on the left as a row vector, so this is the shader's product; (150, 25)
    // gives (0.5, 0.5) both ways.
    const glm::vec3 shaderResult = glm::vec3(150.0f, 25.0f, 1.0f) * m;
    expectNear({shaderResult.x, shaderResult.y}, bkf::transform(m, {150.0f, 25.0f}));
}

TEST(View, RotationByQuarterTurnShowsRightAsUp)
{
    bkf::View view(glm::vec2{10.0f, 20.0f}, glm::vec2{100.0f, 100.0f});
    view.rotate(glm::half_pi<float>());
    // (60, 20) lies 50 right of the centre, half the width, and after the quarter turn it maps to
    // the top edge of clip space.
    const glm::vec2 clip = bkf::transform(view.getTransform(), {60.0f, 20.0f});
    expectNear(clip, {0.0f, 1.0f});
    // Rotation leaves the bounds alone.
    const auto bounds = view.getBounds();
    // The centre (10, 20) minus and plus half the size, 50.
    expectNear(bounds.min, {-40.0f, -30.0f});
    expectNear(bounds.max, {60.0f, 70.0f});
}

TEST(View, ZoomAboutPointKeepsThatPointInPlace)
{
    bkf::View view(bkf::Rect<float>{{0.0f, 0.0f}, {1280.0f, 720.0f}});
    const glm::vec2 point{300.0f, 200.0f};
    const glm::vec2 before = bkf::transform(view.getTransform(), point);
    // Factor 0.5 halves the size while the chosen point keeps its clip position, so the centre
    // moves towards that point.
    view.zoom(0.5f, point);
    expectNear(view.getSize(), {640.0f, 360.0f});
    expectNear(bkf::transform(view.getTransform(), point), before);

    // Without a point the zoom is about the centre; factor 2 undoes the earlier 0.5.
    view.zoom(2.0f);
    expectNear(view.getSize(), {1280.0f, 720.0f});
}

TEST(View, MoveResetAndViewport)
{
    bkf::View view;
    view.setViewport({{0.0f, 0.5f}, {1.0f, 1.0f}});
    view.rotate(0.25f);
    view.move({10.0f, -5.0f});
    expectNear(view.getCenter(), {10.0f, -5.0f});
    // reset() takes a min/max rectangle, giving its midpoint as centre and its extent as size, and
    // keeps the rotation and viewport set before.
    view.reset({{100.0f, 200.0f}, {300.0f, 600.0f}});
    expectNear(view.getCenter(), {200.0f, 400.0f});
    expectNear(view.getSize(), {200.0f, 400.0f});
    EXPECT_FLOAT_EQ(view.getRotation(), 0.25f);
    EXPECT_EQ(view.getViewport(), (bkf::Rect<float>{{0.0f, 0.5f}, {1.0f, 1.0f}}));
}

TEST(View, InverseUndoesTheMatrixForRotatedViews)
{
    bkf::View view(glm::vec2{320.0f, -40.0f}, glm::vec2{640.0f, 480.0f});
    view.rotate(0.7f);
    const glm::mat3 m = view.getTransform();
    const glm::mat3 inv = view.getInverseTransform();
    for (const glm::vec2 p : {glm::vec2{0.0f, 0.0f}, glm::vec2{123.0f, 456.0f}, glm::vec2{-800.0f, 3.5f}}) {
        // Loose tolerance because the world coordinates reach 800 and float error grows with them.
        expectNear(bkf::transform(inv, bkf::transform(m, p)), p, 1e-2f);
    }
}

TEST(Transform, FreshTransformIsIdentity)
{
    const bkf::Transform t;
    EXPECT_EQ(t.getTransform(), glm::mat3(1.0f));
    expectNear(t.getScale(), {1.0f, 1.0f});
}

TEST(Transform, OriginScaleRotationPosition)
{
    bkf::Transform t;
    t.setOrigin({10.0f, 10.0f});
    t.setPosition({100.0f, 50.0f});
    t.setScale({2.0f, 2.0f});
    // Degrees here: 90 turns +x into +y.
    t.setRotation(90.0f);
    const glm::mat3& m = t.getTransform();
    // The origin lands on the position; one unit along x from it becomes 2 (scale) along y
    // (rotation), and one along y becomes 2 along -x.
    expectNear(bkf::transform(m, {10.0f, 10.0f}), {100.0f, 50.0f});
    expectNear(bkf::transform(m, {11.0f, 10.0f}), {100.0f, 52.0f});
    expectNear(bkf::transform(m, {10.0f, 11.0f}), {98.0f, 50.0f});
}

TEST(Transform, MatrixFollowsEveryChange)
{
    bkf::Transform t;
    t.setPosition({5.0f, 6.0f});
    const glm::mat3 first = t.getTransform();
    // The matrix is kept in the object and returned by reference, so every call gives the same
    // address.
    EXPECT_EQ(&t.getTransform(), &t.getTransform());
    EXPECT_EQ(t.getTransform(), first);
    expectNear(bkf::transform(first, {1.0f, 1.0f}), {6.0f, 7.0f});

    t.setRotation(180.0f);
    // A 180-degree turn makes (1, 1) into (-1, -1), and the position (5, 6) moves it to (4, 5).
    expectNear(bkf::transform(t.getTransform(), {1.0f, 1.0f}), {4.0f, 5.0f});
    t.setScale({3.0f, 1.0f});
    // Scale comes before the turn: (3, 1) becomes (-3, -1), plus (5, 6) gives (2, 5).
    expectNear(bkf::transform(t.getTransform(), {1.0f, 1.0f}), {2.0f, 5.0f});
    t.setOrigin({1.0f, 1.0f});
    // With origin (1, 1), that point itself maps onto the position.
    expectNear(bkf::transform(t.getTransform(), {1.0f, 1.0f}), {5.0f, 6.0f});
}

TEST(Transform, RectangleUnderRotationGivesBoundingBox)
{
    bkf::Transform t;
    t.setRotation(45.0f);
    const bkf::Rect<float> r = bkf::transform(t.getTransform(), bkf::Rect<float>{{0.0f, 0.0f}, {10.0f, 10.0f}});
    // The corners (10, 0), (0, 10) and (10, 10) turn to (d, d), (-d, d) and (0, 2d), with d = 10 ×
    // √0.5 ≈ 7.07, so the box is about 14.14 wide.
    const float d = 10.0f * std::sqrt(0.5f);
    expectNear(r.min, {-d, 0.0f});
    expectNear(r.max, {d, 2.0f * d});
    EXPECT_GT(r.getWidth(), 10.0f);
}

} // namespace
