/*
 * Renders the debug drawables for walkboxes, pathfinding graphs and paths into a 64 x 64 offscreen
 * texture on a real GL context, then checks pixel colours near expected points. Each drawable
 * flips room y against the view height, so room y 10 shows at image row 54. draw clears to black,
 * draws, and captures the framebuffer. near accepts a matching colour anywhere in the 3 x 3 block
 * around a point, and count tallies matching pixels over the whole image.
 */
#include "world/GraphDrawable.h"
#include "world/PathDrawable.h"
#include "world/WalkboxDrawable.h"

#include "GlTestContext.h"

#include <bkf/Graph.h>
#include <bkf/GraphEdge.h>
#include <bkf/Image.h>
#include <bkf/RenderTexture.h>
#include <bkf/Walkbox.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using brelk::testing::glPixel;
using brelk::testing::Rgba;

// The side of the square target, also passed to the drawables as the view height they flip y
// against.
constexpr int Size = 64;
const Rgba GraphColor{180, 180, 250, 255};
const Rgba Green{0, 128, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Yellow{255, 255, 0, 255};

class DebugDrawablesGl : public brelk::testing::GlTest
{
protected:
    bkf::Image draw(const bkf::Drawable& drawable)
    {
        // A fresh black target per call, so no earlier drawing leaks into the next image.
        bkf::RenderTexture target({Size, Size});
        target.clear(bkf::Colors::Black);
        drawable.draw(target, {});
        return target.captureFramebuffer(target.getHandle());
    }

    /// Whether a pixel of the colour lies within one pixel of (x, y).
    static bool near(const bkf::Image& image, int x, int y, const Rgba& color)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (brelk::testing::nearPixel(glPixel(image, static_cast<unsigned>(x + dx), static_cast<unsigned>(y + dy)),
                                              color, 3))
                    return true;
        return false;
    }

    static int count(const bkf::Image& image, const Rgba& color)
    {
        int n = 0;
        for (unsigned y = 0; y < Size; ++y)
            for (unsigned x = 0; x < Size; ++x)
                n += brelk::testing::nearPixel(glPixel(image, x, y), color, 3) ? 1 : 0;
        return n;
    }
};

TEST_F(DebugDrawablesGl, AWalkboxIsOutlinedGreenWhenEnabledAndRedWhenNot)
{
    bkf::Walkbox walkbox({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    const bk::WalkboxDrawable drawable(walkbox, static_cast<float>(Size));
    bkf::Image image = draw(drawable);
    // room y 10 is drawn at 64 - 10 = 54, room y 50 at 14
    EXPECT_TRUE(near(image, 30, 54, Green));
    EXPECT_TRUE(near(image, 30, 14, Green));
    EXPECT_TRUE(near(image, 10, 30, Green));
    // The box's centre stays black: only its outline is drawn.
    EXPECT_FALSE(near(image, 30, 30, Green));

    walkbox.setEnabled(false);
    image = draw(drawable);
    EXPECT_TRUE(near(image, 30, 54, Red));
    // Once disabled the outline is red and no green pixel remains.
    EXPECT_EQ(count(image, Green), 0);

    // A walkbox of one point draws no outline.
    const bkf::Walkbox lonely({{10, 10}});
    EXPECT_EQ(count(draw(bk::WalkboxDrawable(lonely, static_cast<float>(Size))), Green), 0);
}

TEST_F(DebugDrawablesGl, AGraphDrawsItsEdgesAndADotPerNode)
{
    bkf::Graph graph;
    graph.addNode({10, 10});
    graph.addNode({50, 10});
    graph.addNode({30, 40});
    graph.addEdge(std::make_shared<bkf::GraphEdge>(0, 1, 40.0f));
    const bkf::Image image = draw(bk::GraphDrawable(graph, Size));
    EXPECT_TRUE(near(image, 30, 54, GraphColor));
    // Node 2 at room (30, 40) has no edge, so only its dot shows, at row 64 - 40 = 24.
    EXPECT_TRUE(near(image, 30, 24, GraphColor)); // the lone node's dot
    // Room (20, 25), midway between nodes 0 and 2, stays empty, because no edge joins them.
    EXPECT_FALSE(near(image, 20, 40, GraphColor));

    const bkf::Graph empty;
    EXPECT_EQ(count(draw(bk::GraphDrawable(empty, Size)), GraphColor), 0);

    bkf::Graph noEdges;
    noEdges.addNode({30, 30});
    const bkf::Image dots = draw(bk::GraphDrawable(noEdges, Size));
    EXPECT_TRUE(near(dots, 30, 34, GraphColor));
    // A lone dot covers fewer than 30 pixels, so no line is drawn from it.
    EXPECT_LT(count(dots, GraphColor), 30);
}

TEST_F(DebugDrawablesGl, APathIsAYellowLineWithDotsFlippedAgainstTheViewHeight)
{
    const bkf::Image image = draw(bk::PathDrawable({{10, 10}, {50, 10}}));
    EXPECT_TRUE(near(image, 30, 54, Yellow));
    // The path's end at room (10, 10) gets a dot at row 54.
    EXPECT_TRUE(near(image, 10, 54, Yellow));

    const bkf::Image dot = draw(bk::PathDrawable({{30, 30}}));
    EXPECT_TRUE(near(dot, 30, 34, Yellow));
    // A one-point path draws only its dot, fewer than 10 pixels.
    EXPECT_LT(count(dot, Yellow), 10);
}

} // namespace
