/*
 * Checks Walkbox, an integer polygon that answers whether a point is inside, which edge point is
 * nearest and whether a corner is concave, and whose static merge joins walkboxes into outlines
 * and holes using the Clipper library. square and lShape build the test polygons counter-clockwise
 * with y up, and signedArea uses the shoelace formula, so a positive result shows that winding.
 * Merged results are checked by area, winding and enabled flag, a disabled result standing for a
 * hole. Degenerate input with no, too few or repeated vertices is checked not to crash or skew
 * results.
 */
#include <bkf/Walkbox.h>

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using bkf::Walkbox;

namespace {

// Corners go (x0, y0), (x1, y0), (x1, y1), (x0, y1): counter-clockwise whenever x0 < x1 and y0 <
// y1.
Walkbox square(int x0, int y0, int x1, int y1)
{
    return Walkbox({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Counter-clockwise (y up) L: the corner at (100, 100) is the concave one.
Walkbox lShape()
{
    return Walkbox({{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}});
}

// Shoelace sum over each edge, wrapping from the last vertex to the first; doubles keep products
// of large ints from overflowing. square(0, 0, 100, 100) gives 10000.
double signedArea(const std::vector<glm::ivec2>& vertices)
{
    double area = 0.0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const auto& a = vertices[i];
        const auto& b = vertices[(i + 1) % vertices.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area / 2.0;
}

TEST(Walkbox, InsideTable)
{
    const Walkbox box = square(0, 0, 100, 100);
    const Walkbox l = lShape();
    struct Case
    {
        const char* name;
        const Walkbox& walkbox;
        glm::vec2 point;
        bool whenOnEdgeTrue;
        bool whenOnEdgeFalse;
    };
    // With onEdge true, points on an edge or 0.2 off it count as inside; with false they do not.
    // At 1 away a point is plainly in or out, and (100.4, 100.4), about 0.57 from the corner, is
    // out.
    const Case cases[] = {
        {"centre", box, {50, 50}, true, true},
        {"outside right", box, {150, 50}, false, false},
        {"outside below", box, {50, -3}, false, false},
        {"on right edge", box, {100, 50}, true, false},
        {"on corner", box, {0, 0}, true, false},
        {"within tolerance outside", box, {100.2f, 50}, true, false},
        {"within tolerance inside", box, {99.8f, 50}, true, false},
        {"just beyond tolerance", box, {101, 50}, false, false},
        {"just inside tolerance", box, {99, 50}, true, true},
        {"beyond corner", box, {100.4f, 100.4f}, false, false},
        {"L arm", l, {150, 50}, true, true},
        {"L notch", l, {150, 150}, false, false},
        {"L concave corner", l, {100, 100}, true, false},
        {"L upper arm", l, {50, 150}, true, true},
    };
    for (const auto& c : cases) {
        // Names the failing row in googletest's output, since all rows share one loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.walkbox.inside(c.point, true), c.whenOnEdgeTrue);
        EXPECT_EQ(c.walkbox.inside(c.point, false), c.whenOnEdgeFalse);
    }
}

TEST(Walkbox, DegeneratePolygonsContainNothingOrBehave)
{
    EXPECT_FALSE(Walkbox().inside({0, 0}, true));
    EXPECT_FALSE(Walkbox({{0, 0}, {100, 0}}).inside({50, 0}, true)) << "two vertices";
    EXPECT_FALSE(Walkbox({{5, 5}, {5, 5}, {5, 5}}).inside({50, 50}, true));
    // Repeated vertices (zero-length edges) change nothing.
    const Walkbox repeated({{0, 0}, {0, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}});
    EXPECT_TRUE(repeated.inside({50, 50}, false));
    EXPECT_FALSE(repeated.inside({150, 50}, true));
    // The corner (0, 0), where a zero-length edge starts, still counts as on the boundary.
    EXPECT_TRUE(repeated.inside({0, 0}, true));
}

TEST(Walkbox, DistanceToSegment)
{
    struct Case
    {
        glm::vec2 p, a, b;
        float expected;
    };
    // Each case is a 3-4-5 triangle or a zero distance: past either end the distance is to the
    // nearer endpoint, and a zero-length segment measures to its single point.
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3.0f},   // foot inside
        {{-3, 4}, {0, 0}, {10, 0}, 5.0f},  // before the start
        {{13, 4}, {0, 0}, {10, 0}, 5.0f},  // past the end
        {{3, 4}, {0, 0}, {0, 0}, 5.0f},    // no length
        {{5, 0}, {0, 0}, {10, 0}, 0.0f},   // on it
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Walkbox::distanceToSegment(c.p, c.a, c.b), c.expected);
}

TEST(Walkbox, ClosestPointOnEdge)
{
    const Walkbox box = square(0, 0, 100, 100);
    struct Case
    {
        const char* name;
        glm::vec2 point;
        glm::vec2 expected;
    };
    // At the centre all four sides are 50 away; the bottom edge (0,0)-(100,0) comes first and is
    // kept, giving (50, 0). The far points above and right of the square both land on the corner
    // (100, 100).
    const Case cases[] = {
        {"inside near left side", {10, 40}, {0, 40}},
        {"inside near top side", {40, 97}, {40, 100}},
        {"centre: all sides tie, the first edge wins", {50, 50}, {50, 0}},
        {"beyond a corner", {150, 130}, {100, 100}},
        {"outside right", {130, 20}, {100, 20}},
        {"farther than 100000", {1e6f, 5e5f}, {100, 100}},
        {"far, level with a side", {3e5f, 1e5f + 50}, {100, 100}},
        {"far in both axes", {-3e5f, -4e5f}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec2 p = box.getClosestPointOnEdge(c.point);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST(Walkbox, ClosestPointOnDegenerateWalkboxes)
{
    const glm::vec2 point{12.5f, -7.0f};
    // Without edges: no vertices returns the point unchanged, and one vertex returns that vertex.
    EXPECT_EQ(Walkbox().getClosestPointOnEdge(point), point) << "no vertices: the point itself";
    EXPECT_EQ(Walkbox({{3, 4}}).getClosestPointOnEdge(point), glm::vec2(3, 4));
    // The repeated vertices give zero-length edges, which must not produce NaN; (5, 5) falls to
    // (5, 0) on the bottom edge.
    const glm::vec2 onRepeated = Walkbox({{0, 0}, {0, 0}, {10, 0}, {10, 0}}).getClosestPointOnEdge({5, 5});
    EXPECT_FALSE(std::isnan(onRepeated.x) || std::isnan(onRepeated.y));
    EXPECT_EQ(onRepeated, glm::vec2(5, 0));
}

TEST(Walkbox, VertexConcavity)
{
    Walkbox l = lShape();
    // The flag tells isVertexConcave which winding the polygon has; only corner 3, (100, 100),
    // turns against it.
    l.setCounterClockwise(true);
    std::vector<bool> concave;
    for (int i = 0; i < 6; ++i)
        concave.push_back(l.isVertexConcave(i));
    EXPECT_EQ(concave, (std::vector<bool>{false, false, false, true, false, false}));

    // Drawn the other way round, the flag flips the meaning.
    Walkbox clockwise({{0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 0}, {0, 0}});
    // The flag is left unset for this clockwise L; (100, 100), now index 2, is concave and the
    // outer corner (0, 200) is not.
    EXPECT_TRUE(clockwise.isVertexConcave(2));
    EXPECT_FALSE(clockwise.isVertexConcave(0));

    // A straight-through corner (cross product 0).
    Walkbox straight({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}});
    // A corner on a straight line counts as concave while the flag is off and as convex once it is
    // on.
    EXPECT_TRUE(straight.isVertexConcave(1));
    straight.setCounterClockwise(true);
    EXPECT_FALSE(straight.isVertexConcave(1));

    // Coordinates so far apart that their differences do not fit an int (damaged room data): a
    // convex triangle stays convex.
    Walkbox huge({{-2000000000, 0}, {2000000000, 0}, {0, 2000000000}});
    huge.setCounterClockwise(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(huge.isVertexConcave(i)) << "corner " << i;

    // Indices outside 0..4, and any index on an empty walkbox, give false instead of reading past
    // the vertices.
    EXPECT_FALSE(straight.isVertexConcave(-1));
    EXPECT_FALSE(straight.isVertexConcave(5));
    EXPECT_FALSE(Walkbox().isVertexConcave(0));
}

TEST(Walkbox, Printing)
{
    std::ostringstream out;
    out << Walkbox({{1, 2}, {-3, 4}});
    // Each vertex as (x,y) followed by a space, between brackets.
    EXPECT_EQ(out.str(), "[ (1,2) (-3,4) ]");
    std::ostringstream empty;
    empty << Walkbox();
    EXPECT_EQ(empty.str(), "[ ]");
}

TEST(WalkboxMerge, OverlappingSquaresGiveOneOutline)
{
    // Two 100×100 squares overlapping in a 50×50 corner: 10000 + 10000 - 2500 = 17500 with eight
    // corners; (140, 10) lies in the notch left outside.
    const auto merged = Walkbox::merge({square(0, 0, 100, 100), square(50, 50, 150, 150)});
    ASSERT_EQ(merged.size(), 1u);
    const Walkbox& outline = merged[0];
    EXPECT_TRUE(outline.isEnabled());
    EXPECT_TRUE(outline.isCounterClockwise());
    EXPECT_EQ(outline.getVertices().size(), 8u);
    EXPECT_DOUBLE_EQ(signedArea(outline.getVertices()), 10000.0 + 10000.0 - 2500.0);
    EXPECT_TRUE(outline.inside({10, 10}, false));
    EXPECT_TRUE(outline.inside({140, 140}, false));
    EXPECT_FALSE(outline.inside({140, 10}, true));
}

TEST(WalkboxMerge, DisabledWalkboxesTakeNoPart)
{
    Walkbox second = square(50, 50, 150, 150);
    second.setEnabled(false);
    // The disabled second square is left out, so the result is the first square alone and (140,
    // 140) lies outside it.
    const auto merged = Walkbox::merge({square(0, 0, 100, 100), second});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(merged[0].isEnabled());
    EXPECT_DOUBLE_EQ(signedArea(merged[0].getVertices()), 10000.0);
    EXPECT_FALSE(merged[0].inside({140, 140}, true));

    // The first walkbox always takes part, enabled or not.
    Walkbox first = square(0, 0, 100, 100);
    first.setEnabled(false);
    // The first square takes part although disabled; it and the separate square at x 200..300 give
    // two results.
    const auto withDisabledFirst = Walkbox::merge({first, square(200, 0, 300, 100)});
    EXPECT_EQ(withDisabledFirst.size(), 2u);
}

TEST(WalkboxMerge, RingGivesOutlineAndReversedHole)
{
    // Four squares form a 300×300 ring around an empty 100×100 middle: the outline comes back
    // enabled and the middle as a disabled walkbox.
    const auto merged = Walkbox::merge({square(0, 0, 300, 100), square(0, 200, 300, 300), square(0, 100, 100, 200),
                                        square(200, 100, 300, 200)});
    ASSERT_EQ(merged.size(), 2u);
    int outlines = 0;
    int holes = 0;
    for (const auto& walkbox : merged) {
        EXPECT_TRUE(walkbox.isCounterClockwise());
        EXPECT_GT(signedArea(walkbox.getVertices()), 0.0) << "every merged polygon is wound the same way";
        if (walkbox.isEnabled()) {
            ++outlines;
            // The outline's area is the full 300×300; the hole is a separate walkbox, not
            // subtracted from it.
            EXPECT_DOUBLE_EQ(signedArea(walkbox.getVertices()), 90000.0);
        } else {
            ++holes;
            EXPECT_DOUBLE_EQ(signedArea(walkbox.getVertices()), 10000.0);
            EXPECT_TRUE(walkbox.inside({150, 150}, false));
            // The clipper gives the hole negatively wound; it was reversed.
            ClipperLib::Path path;
            // Copies the hole into a Clipper path to use the library's own orientation test, which
            // is true for a positive-area path.
            for (const auto& v : walkbox.getVertices())
                path.emplace_back(v.x, v.y);
            EXPECT_TRUE(ClipperLib::Orientation(path));
        }
    }
    EXPECT_EQ(outlines, 1);
    EXPECT_EQ(holes, 1);
}

TEST(WalkboxMerge, LoneWalkboxIsAnOutlineWhicheverWayItIsWound)
{
    const Walkbox counterClockwise = square(0, 0, 100, 50);
    // The same 100×50 rectangle listed clockwise; merge returns it counter-clockwise with area
    // 5000 and no added vertices.
    const Walkbox clockwise({{0, 0}, {0, 50}, {100, 50}, {100, 0}});
    for (const Walkbox* walkbox : {&counterClockwise, &clockwise}) {
        const auto merged = Walkbox::merge({*walkbox});
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_TRUE(merged[0].isEnabled());
        EXPECT_TRUE(merged[0].isCounterClockwise());
        EXPECT_DOUBLE_EQ(signedArea(merged[0].getVertices()), 5000.0);
        EXPECT_EQ(merged[0].getVertices().size(), 4u);
    }
    // Also when the only other walkbox is disabled.
    Walkbox disabled = square(500, 500, 600, 600);
    disabled.setEnabled(false);
    // With a disabled second walkbox, the clockwise one is still turned into a positive-area
    // enabled outline.
    const auto merged = Walkbox::merge({clockwise, disabled});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(merged[0].isEnabled());
    EXPECT_GT(signedArea(merged[0].getVertices()), 0.0);
}

TEST(WalkboxMerge, DegenerateInput)
{
    // No walkboxes give no result.
    EXPECT_TRUE(Walkbox::merge({}).empty());
    // Walkboxes with too few vertices or repeated ones neither crash nor spoil the union.
    const auto merged = Walkbox::merge({square(0, 0, 100, 100), Walkbox({{10, 10}, {20, 20}}), Walkbox(),
                                        Walkbox({{50, 0}, {50, 0}, {150, 0}, {150, 100}, {150, 100}, {50, 100}})});
    // The two-vertex and empty walkboxes add nothing, and the repeated-vertex rectangle spans x
    // 50..150, so the union is 150 × 100 = 15000.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_TRUE(merged[0].isEnabled());
    EXPECT_DOUBLE_EQ(signedArea(merged[0].getVertices()), 15000.0);
}

} // namespace
