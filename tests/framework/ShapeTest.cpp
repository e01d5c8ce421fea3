/*
 * Checks the vertices Shape builds from a subclass's point list. The fill is a triangle fan that
 * starts at the bounds centre and closes on the first point again. The outline pairs each edge
 * point with a point pushed outward by the thickness, and repeats the first pair to close.
 * PolygonShape supplies arbitrary and degenerate point lists, and StyledFirstShape sets a
 * thickness before any geometry exists. Other tests cover circle point placement, texture
 * coordinates spread across the bounds, colours, resizing and anchor origins.
 */
#include <bkf/CircleShape.h>
#include <bkf/RectangleShape.h>
#include <bkf/Shape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using bkf::Rect;

// Compares both components within 1e-4 and labels any failure with what.
void expectNear(const glm::vec2& actual, const glm::vec2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

/// A shape over a fixed list of points.
class PolygonShape : public bkf::Shape
{
public:
    // updateGeometry and updateAutoBounds run only after m_points is filled, so the points they
    // read through the overrides already exist.
    explicit PolygonShape(std::vector<glm::vec2> points) : m_points(std::move(points))
    {
        updateGeometry();
        updateAutoBounds();
    }
    std::size_t getPointCount() const override { return m_points.size(); }
    // at() throws on an index past the list.
    glm::vec2 getPoint(std::size_t index) const override { return m_points.at(index); }

private:
    std::vector<glm::vec2> m_points;
};

/// A shape whose own constructor styles its outline before it builds its geometry.
class StyledFirstShape : public bkf::Shape
{
public:
    // The thickness is set before updateGeometry has run, so there are no vertices yet for it to
    // rebuild.
    StyledFirstShape()
    {
        setOutlineThickness(1);
        updateGeometry();
    }
    std::size_t getPointCount() const override { return 3; }
    // Points (0,0), (10,0), (0,10) for indices 0, 1, 2.
    glm::vec2 getPoint(std::size_t index) const override { return {index == 1 ? 10.0f : 0.0f, index == 2 ? 10.0f : 0.0f}; }
};

TEST(Shape, RectangleFillIsAFanAroundTheCentre)
{
    const bkf::RectangleShape rectangle({10, 20});
    const auto& fill = rectangle.getFillVertices();
    ASSERT_EQ(fill.size(), 6u);
    // The centre (5,10) comes first, then the corners clockwise from top-left, then top-left again
    // to close the fan.
    const glm::vec2 expected[] = {{5, 10}, {0, 0}, {10, 0}, {10, 20}, {0, 20}, {0, 0}};
    for (std::size_t i = 0; i < 6; ++i)
        expectNear(fill[i].pos, expected[i], "fill vertex");
    EXPECT_EQ(rectangle.getLocalBounds(), Rect<float>({0, 0}, {10, 20}));
}

TEST(Shape, OutlineLiesOutsideTheEdge)
{
    bkf::RectangleShape rectangle({10, 20});
    rectangle.setOutlineThickness(1);
    const auto& outline = rectangle.getOutlineVertices();
    ASSERT_EQ(outline.size(), 10u);
    // Each corner is paired with an outer point one unit out along both adjacent edges' normals,
    // e.g. (10,0) -> (11,-1).
    const glm::vec2 expected[] = {{0, 0}, {-1, -1}, {10, 0}, {11, -1}, {10, 20}, {11, 21}, {0, 20}, {-1, 21},
                                  {0, 0}, {-1, -1}};
    for (std::size_t i = 0; i < 10; ++i)
        expectNear(outline[i].pos, expected[i], "outline vertex");

    // Thickness 0 stops drawing the outline but keeps its vertices.
    rectangle.setOutlineThickness(0);
    EXPECT_EQ(rectangle.getOutlineVertices().size(), 10u);
}

TEST(Shape, CirclePointsStartAtTheTopAndRunClockwise)
{
    bkf::CircleShape circle(10, 4);
    // Point i sits at i quarter-turns clockwise from the top in y-down coordinates, with bounds
    // starting at the origin. Radius 10 with 4 points gives (10,0), (20,10), (10,20), (0,10).
    const glm::vec2 expected[] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    for (std::size_t i = 0; i < 4; ++i)
        expectNear(circle.getPoint(i), expected[i], "circle point");
    EXPECT_EQ(circle.getLocalBounds(), Rect<float>({0, 0}, {20, 20}));

    circle.setPointCount(8);
    // Eight points make a fan of the centre, 8 points and the closing point: 10 vertices. The
    // bounds depend only on the radius, so radius 5 halves them.
    EXPECT_EQ(circle.getFillVertices().size(), 10u);
    EXPECT_EQ(circle.getLocalBounds(), Rect<float>({0, 0}, {20, 20}));
    circle.setRadius(5);
    EXPECT_EQ(circle.getLocalBounds(), Rect<float>({0, 0}, {10, 10}));
}

TEST(Shape, DegenerateOutlinesStayFinite)
{
    const std::vector<std::vector<glm::vec2>> cases = {
        {{0, 0}, {0, 0}, {10, 0}, {10, 10}},          // a repeated point
        {{0, 0}, {10, 0}, {10, 0}, {10, 0}},          // three equal points
        {{0, 0}, {10, 0}, {0, 0}},                    // a spike folding back onto itself
        {{0, 0}, {20, 0}, {10, 0}, {10, 10}},         // a 180-degree turn inside an edge
        {{5, 5}, {5, 5}, {5, 5}},                     // a single point
        {{0, 0}, {10, 10}, {20, 20}},                 // collinear, centre on the line
    };
    for (const auto& points : cases) {
        PolygonShape shape(points);
        shape.setOutlineThickness(2);
        // Zero-length edges and reversals leave no well-defined edge normal. Every outline
        // coordinate must still be a finite number.
        for (const bkf::Vertex& vertex : shape.getOutlineVertices()) {
            EXPECT_TRUE(std::isfinite(vertex.pos.x) && std::isfinite(vertex.pos.y))
                << "outline of " << points.size() << " points starting at " << points[0].x << ", " << points[0].y;
        }
    }
}

TEST(Shape, OutlineThicknessBeforeTheGeometryIsBuilt)
{
    // The outline built by the later updateGeometry uses the thickness set first: 2 * (3 + 1) = 8
    // vertices, with vertex 2 at the edge point (10,0).
    const StyledFirstShape shape;
    ASSERT_EQ(shape.getOutlineVertices().size(), 8u);
    expectNear(shape.getOutlineVertices()[2].pos, {10, 0}, "outline vertex 2");
}

TEST(Shape, TextureCoordinatesFollowTheBounds)
{
    bkf::RectangleShape rectangle({10, 20});
    rectangle.setTextureRect(Rect<float>({0.5f, 0.0f}, {1.0f, 0.5f}));
    const auto& fill = rectangle.getFillVertices();
    // Texture coordinates interpolate over the local bounds into the texture rect. The centre
    // (5,10) is halfway across, giving (0.75, 0.25).
    expectNear(fill[0].texCoords, {0.75f, 0.25f}, "centre");
    expectNear(fill[1].texCoords, {0.5f, 0.0f}, "top-left");
    expectNear(fill[3].texCoords, {1.0f, 0.5f}, "bottom-right");

    // Without area the whole shape samples the rectangle's minimum.
    bkf::RectangleShape flat({10, 0});
    flat.setTextureRect(Rect<float>({0.25f, 0.5f}, {1.0f, 1.0f}));
    for (const bkf::Vertex& vertex : flat.getFillVertices())
        expectNear(vertex.texCoords, {0.25f, 0.5f}, "flat");
}

TEST(Shape, SettersRecolourAndResize)
{
    // Building from a Rect keeps its size (10x20) and places its min corner (3,4) through the
    // transform rather than in the points.
    bkf::RectangleShape rectangle(Rect<float>({3, 4}, {13, 24}));
    EXPECT_EQ(rectangle.getSize(), glm::vec2(10, 20));
    EXPECT_EQ(rectangle.getTransform().getPosition(), glm::vec2(3, 4));

    rectangle.setOutlineThickness(1);
    rectangle.setColor(bkf::Colors::Red);
    rectangle.setOutlineColor(bkf::Colors::Blue);
    for (const bkf::Vertex& vertex : rectangle.getFillVertices())
        EXPECT_EQ(vertex.color, bkf::Colors::Red);
    for (const bkf::Vertex& vertex : rectangle.getOutlineVertices())
        EXPECT_EQ(vertex.color, bkf::Colors::Blue);

    // setSize rebuilds the bounds and the outline but keeps the colour already set. Outline vertex
    // 5 is the new bottom-right (4,2) pushed out to (5,3).
    rectangle.setSize({4, 2});
    EXPECT_EQ(rectangle.getLocalBounds(), Rect<float>({0, 0}, {4, 2}));
    expectNear(rectangle.getOutlineVertices()[5].pos, {5, 3}, "outline follows the new size");
    EXPECT_EQ(rectangle.getFillVertices()[2].color, bkf::Colors::Red);
}

TEST(Shape, AnchorsPlaceTheOrigin)
{
    bkf::RectangleShape rectangle({32, 16});
    const std::pair<bkf::Anchor, glm::vec2> cases[] = {
        {bkf::Anchor::TopLeft, {0, 0}},      {bkf::Anchor::TopCenter, {16, 0}},   {bkf::Anchor::TopRight, {32, 0}},
        {bkf::Anchor::CenterLeft, {0, 8}},   {bkf::Anchor::Center, {16, 8}},      {bkf::Anchor::CenterRight, {32, 8}},
        {bkf::Anchor::BottomLeft, {0, 16}},  {bkf::Anchor::BottomCenter, {16, 16}}, {bkf::Anchor::BottomRight, {32, 16}},
        {static_cast<bkf::Anchor>(42), {0, 0}},
    };
    // Each anchor moves the origin to that point of the 32x16 bounds. A value outside the named
    // anchors falls back to origin (0,0).
    for (const auto& [anchor, origin] : cases) {
        rectangle.setAnchor(anchor);
        EXPECT_EQ(rectangle.getTransform().getOrigin(), origin) << static_cast<int>(anchor);
    }
}

} // namespace
