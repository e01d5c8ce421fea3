/*
 * Tests room path finding over walkboxes and the height-based room scaling. Helpers build
 * rectangular walkboxes and a ring of four overlapping bands around a hole. Each test fills the
 * room's walkbox list, asks calculatePath for a route, and checks the returned points. It also
 * checks the graph and the merged polygon list that the room keeps between requests. A path
 * request builds or reuses that graph, and disabling a walkbox by name drops it, so the order of
 * edits and requests matters.
 */
#include "world/Room.h"
#include "world/RoomScaling.h"

#include "WorldFixture.h"

#include <bkf/Graph.h>
#include <bkf/Walkbox.h>

#include <string>
#include <vector>

namespace {

// Corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1), so box(0, 0, 100, 100) is the square from
// the origin to (100, 100).
bkf::Walkbox box(int x0, int y0, int x1, int y1, const std::string& name = {})
{
    bkf::Walkbox walkbox({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    walkbox.setName(name);
    return walkbox;
}

/// A 300 x 300 square made of four bands around a 100 x 100 hole at (100, 100)-(200, 200).
std::vector<bkf::Walkbox> ring()
{
    return {box(0, 0, 300, 100, "bottom"), box(0, 200, 300, 300, "top"), box(0, 0, 100, 300, "left"),
            box(200, 0, 300, 300, "right")};
}

// The half-unit margin keeps points on the hole's border from counting as inside, since a path
// that hugs an edge runs there.
bool insideHole(const glm::vec2& p)
{
    return p.x > 100.5f && p.x < 199.5f && p.y > 100.5f && p.y < 199.5f;
}

/// Whether the walk from a to b crosses the hole (sampled finely).
bool crossesHole(const glm::vec2& a, const glm::vec2& b)
{
    // Tests 101 evenly spaced points, t = 0, 0.01, ..., 1, so both ends are included.
    for (int i = 0; i <= 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        if (insideHole(a + (b - a) * t))
            return true;
    }
    return false;
}

class RoomWalkboxTest : public brelk::testing::WorldFixture
{
protected:
    bk::Room& room{host.addRoom("Yard")};
};

TEST(RoomScaling, ScaleAtAHeight)
{
    struct Case
    {
        std::vector<bk::Scaling> points;
        float y;
        float scale;
    };
    // Each point pairs a scale with a height. With `two`, y 50 lies halfway between y 0 and y 100,
    // giving 0.5 + 0.5 × 0.5 = 0.75. Heights outside the range take the nearest end's scale, one
    // point gives its scale everywhere, and an empty list gives 1.0.
    const std::vector<bk::Scaling> two{{0.5f, 0.0f}, {1.0f, 100.0f}};
    // The heights fall down the list. The cases expect 1.0 at y 50 and 0.2 at and above y 100,
    // which a list sorted by height would not give, so the given order matters.
    const std::vector<bk::Scaling> backwards{{1.0f, 100.0f}, {0.5f, 100.0f}, {0.2f, 0.0f}};
    const Case cases[] = {
        {two, 50.0f, 0.75f},        {two, -10.0f, 0.5f},         {two, 100.0f, 1.0f},
        {two, 500.0f, 1.0f},        {two, 0.0f, 0.5f},           {{{0.7f, 40.0f}}, -5.0f, 0.7f},
        {{{0.7f, 40.0f}}, 40.0f, 0.7f}, {{{0.7f, 40.0f}}, 99.0f, 0.7f}, {{}, 12.0f, 1.0f},
        {backwards, 50.0f, 1.0f},   {backwards, 100.0f, 0.2f},   {backwards, 150.0f, 0.2f},
    };
    for (const Case& c : cases) {
        bk::RoomScaling scaling;
        scaling.getScalings() = c.points;
        EXPECT_FLOAT_EQ(scaling.getScaling(c.y), c.scale) << "y " << c.y << ", " << c.points.size() << " points";
    }
}

TEST_F(RoomWalkboxTest, ARoomWithoutWalkboxesHasNoPath)
{
    EXPECT_TRUE(room.calculatePath({0, 0}, {10, 10}).empty());
    // Without walkboxes no graph is built and the merged polygon list stays empty.
    EXPECT_EQ(room.getGraph(), nullptr);
    EXPECT_TRUE(room.getGraphWalkboxes().empty());
}

TEST_F(RoomWalkboxTest, PathsBendAroundHoles)
{
    room.getWalkboxes() = ring();
    const std::vector<glm::vec2> path = room.calculatePath({50, 150}, {250, 150});
    // The straight line at y 150 runs through the hole, so the path needs at least one bend point
    // between its two ends.
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), glm::vec2(50, 150));
    EXPECT_EQ(path.back(), glm::vec2(250, 150));
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_FALSE(crossesHole(path[i - 1], path[i])) << i;
    EXPECT_NE(room.getGraph(), nullptr);
}

TEST_F(RoomWalkboxTest, AStartInsideAHoleNeverMakesTheHoleWalkable)
{
    room.getWalkboxes() = ring();
    // A separate square beside the ring adds a second outline to the ring's outline and its hole,
    // hence three merged polygons.
    room.getWalkboxes().push_back(box(400, 0, 500, 100));
    ASSERT_FALSE(room.calculatePath({450, 50}, {460, 60}).empty());
    // list the polygons as the clipper may: another outline, the hole, then the ring's outline
    auto& merged = room.getGraphWalkboxes();
    ASSERT_EQ(merged.size(), 3u);
    const auto find = [&merged](bool enabled, glm::vec2 point) {
        for (const bkf::Walkbox& walkbox : merged)
            if (walkbox.isEnabled() == enabled && walkbox.inside(point, true))
                return walkbox;
        ADD_FAILURE() << "no polygon";
        return bkf::Walkbox();
    };
    // Rewrites the room's own list through the reference so that the ring's outline comes last.
    merged = {find(true, {450, 50}), find(false, {150, 150}), find(true, {50, 50})};

    const std::vector<glm::vec2> path = room.calculatePath({150, 150}, {50, 50});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), glm::vec2(50, 50));
    // The start lies in the hole, yet the front polygon is the enabled ring outline holding the
    // end, not the hole.
    EXPECT_TRUE(room.getGraphWalkboxes().front().isEnabled());
    EXPECT_TRUE(room.getGraphWalkboxes().front().inside({50, 50}, true));
    // an end inside the hole moves onto its edge
    EXPECT_EQ(room.calculatePath({50, 50}, {150, 190}).back(), glm::vec2(150, 200));
}

TEST_F(RoomWalkboxTest, DisablingAWalkboxByNameReshapesTheWalkableArea)
{
    // Both "annex" boxes cover the same area, so disabling the first still leaves that area
    // walkable through the second.
    room.getWalkboxes() = {box(0, 0, 100, 100, "main"), box(100, 0, 200, 100, "annex"), box(100, 0, 200, 100, "annex")};
    EXPECT_EQ(room.calculatePath({50, 50}, {150, 50}).back(), glm::vec2(150, 50));
    ASSERT_NE(room.getGraph(), nullptr);

    room.setWalkboxEnabled("nowhere", false);
    EXPECT_TRUE(host.logHas("error", "walkbox nowhere has not been found"));
    EXPECT_NE(room.getGraph(), nullptr); // nothing changed

    room.setWalkboxEnabled("annex", false);
    // Disabling a walkbox that is found discards the graph.
    EXPECT_EQ(room.getGraph(), nullptr);
    EXPECT_FALSE(room.getWalkboxes()[1].isEnabled());
    EXPECT_TRUE(room.getWalkboxes()[2].isEnabled()); // the first of two names only
    EXPECT_EQ(room.getWalkbox("annex"), &room.getWalkboxes()[1]);
    EXPECT_EQ(room.getWalkbox("none"), nullptr);

    room.getWalkboxes().pop_back();
    // Disabling again drops the graph, as at 130, so the next request uses the shortened list. The
    // end (150, 50) then lies outside "main" and moves to its edge at (100, 50).
    room.setWalkboxEnabled("annex", false);
    // the end now lies outside the walkable area and moves onto its edge
    EXPECT_EQ(room.calculatePath({50, 50}, {150, 50}).back(), glm::vec2(100, 50));
}

TEST_F(RoomWalkboxTest, AStartInAnotherOutlineBringsItToTheFrontOnce)
{
    room.getWalkboxes() = {box(0, 0, 100, 100), box(300, 0, 400, 100)};
    (void)room.calculatePath({50, 50}, {60, 60});
    const bkf::Graph* first = room.getGraph();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(room.getGraphWalkboxes().size(), 2u);
    EXPECT_TRUE(room.getGraphWalkboxes().front().inside({50, 50}, true));

    // A start in the second square brings that square's outline to the front of the merged list.
    EXPECT_EQ(room.calculatePath({350, 50}, {380, 60}).back(), glm::vec2(380, 60));
    EXPECT_TRUE(room.getGraphWalkboxes().front().inside({350, 50}, true));
    const bkf::Graph* second = room.getGraph();
    EXPECT_NE(second, nullptr);
    (void)room.calculatePath({360, 50}, {370, 60});
    EXPECT_EQ(room.getGraph(), second); // the same path finder
}

TEST_F(RoomWalkboxTest, TheCurrentScalingIsACopy)
{
    bk::RoomScaling scaling;
    scaling.setTrigger("stairs");
    scaling.getScalings() = {{0.5f, 10.0f}};
    room.getScalings().push_back(scaling);
    EXPECT_EQ(room.getRoomScaling().getName(), "");
    EXPECT_FLOAT_EQ(room.getRoomScaling().getScaling(3.0f), 1.0f);
    room.setRoomScaling(room.getScalings()[0]);
    // The stored entry changes after setRoomScaling, yet the current scaling still gives 0.5, so
    // the room kept its own copy.
    room.getScalings()[0].getScalings()[0].scale = 0.9f;
    EXPECT_EQ(room.getRoomScaling().getName(), "stairs");
    EXPECT_FLOAT_EQ(room.getRoomScaling().getScaling(3.0f), 0.5f);
}

} // namespace
