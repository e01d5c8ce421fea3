/*
 * Checks how `bk::Room` draws objects, layers, lighting and batching onto a 64 × 64 render
 * texture. The fixture writes a test sprite sheet and builds a room from a fresh script table.
 * `object` adds an object showing one frame at a room position, and `draw` renders the room with a
 * camera offset and captures the pixels. Room y grows upwards while image rows grow downwards, so
 * an object at room y sits near row 64 - y. Tests then read single pixels to check placement, draw
 * order, visibility, parallax, ambient light, and the number of draw calls with and without sprite
 * batching.
 */
#include "world/Animation.h"
#include "world/AnimationLoader.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/RoomLayer.h"
#include "world/SpriteBatch.h"
#include "world/SpriteSheet.h"
#include "world/TextObject.h"

#include "AnimationRecords.h"
#include "FontFixture.h"
#include "GlTestContext.h"
#include "SpriteSheetFixture.h"
#include "../WorldFixture.h"

#include <bkf/FntFont.h>
#include <bkf/Image.h>
#include <bkf/RenderTarget.h>
#include <bkf/RenderTexture.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace {

using brelk::testing::AnimationRecord;
using brelk::testing::animationList;
using brelk::testing::glPixel;
using brelk::testing::nearPixel;
using brelk::testing::Rgba;

constexpr int Size = 64;
const Rgba Black{0, 0, 0, 255};
const Rgba Red{255, 0, 0, 255};
const Rgba Blue{0, 0, 255, 255};

/// A room of 64 x 64 pixels over a sheet of 4 x 4 frames "red", "blue", and "wide" (8 x 4, green,
/// in a 12 x 6 source at (2, 1)).
class RoomDrawGl : public brelk::testing::WorldFixture
{
protected:
    void SetUp() override
    {
        // The GL context must exist before the sheet's texture is loaded or anything is drawn.
        brelk::testing::GlTestContext::ensure();
        brelk::testing::SpriteSheetWriter writer;
        writer.add("red", 4, 4, {255, 0, 0, 255});
        writer.add("blue", 4, 4, {0, 0, 255, 255});
        writer.add("wide", 8, 4, {0, 255, 0, 255}, {12, 6}, {2, 1});
        writer.write(host.folder(), "TestSheet");
        m_table = bk::ScriptTable::newTable();
        m_room = std::make_unique<bk::Room>(m_table);
        m_room->setRoomSize({Size, Size});
    }

    void TearDown() override
    {
        // The room is built from `m_table`, so it is destroyed before that table is released.
        m_room.reset();
        bk::ScriptTable::release(m_table);
        brelk::testing::GlTestContext::finish();
    }

    /// A temporary object of the room showing one frame at a room position.
    bk::Object* object(const std::string& frame, glm::vec2 position)
    {
        bk::Object* created = m_room->createObject();
        const bk::SpriteSheet& sheet = resources->getSpriteSheet("TestSheet");
        // One animation, "state0", with a single frame, chosen as index 0 so the object shows that
        // frame.
        created->getAnims() = bk::AnimationLoader::parseAnimations(
            *created, animationList({AnimationRecord("state0").frames({frame})}), sheet);
        created->setStateAnimIndex(0);
        created->setPosition(position);
        return created;
    }

    bkf::Image draw(glm::vec2 camera = {0.0f, 0.0f})
    {
        bkf::RenderTexture target({Size, Size});
        // Black shows wherever nothing was drawn, which is what the `Black` checks rely on.
        target.clear(bkf::Colors::Black);
        m_room->draw(target, camera);
        return target.captureFramebuffer(target.getHandle());
    }

    HSQOBJECT m_table{};
    std::unique_ptr<bk::Room> m_room;
};

TEST_F(RoomDrawGl, AnObjectIsDrawnAroundItsPositionWithYFlipped)
{
    object("red", {20.0f, 20.0f});
    const bkf::Image image = draw();
    // the 4 x 4 source is centred on (20, 64 - 20): pixels 18..21 and 42..45
    EXPECT_TRUE(nearPixel(glPixel(image, 18, 42), Red));
    EXPECT_TRUE(nearPixel(glPixel(image, 21, 45), Red));
    EXPECT_TRUE(nearPixel(glPixel(image, 17, 42), Black));
    EXPECT_TRUE(nearPixel(glPixel(image, 18, 46), Black));
    // Image (20, 20) is black, showing y is not used unflipped.
    EXPECT_TRUE(nearPixel(glPixel(image, 20, 20), Black));
}

TEST_F(RoomDrawGl, AnObjectMadeFromAnImageShowsTheWholeImageInTheGamesLanguage)
{
    brelk::testing::PackWriter::writeFile(host.folder() / "Poster_en.png",
                                          brelk::testing::SpriteSheetWriter::solidPng({6, 2}, {255, 0, 0, 255}));
    // Created from an image name, the object gets a single "state0" frame covering the whole 6 × 2
    // image.
    bk::Object* poster = m_room->createObject(std::string("Poster_en"));
    ASSERT_NE(poster, nullptr);
    ASSERT_NE(poster->getAnimation(), nullptr);
    EXPECT_EQ(poster->getAnimation()->texture, "Poster_en.png");
    ASSERT_EQ(poster->getAnimation()->frames.size(), 1u);
    const bk::SpriteSheetItem& frame = poster->getAnimation()->frames[0];
    EXPECT_EQ(frame.name, "state0");
    EXPECT_EQ(frame.frame, bkf::Rect<int>({0, 0}, {6, 2}));
    EXPECT_EQ(frame.spriteSourceSize, frame.frame);
    EXPECT_EQ(frame.sourceSize, glm::ivec2(6, 2));
    poster->setPosition({20.0f, 20.0f});
    // At room (20, 20) the 6 × 2 image covers columns 17..22 and rows 43..44.
    EXPECT_TRUE(nearPixel(glPixel(draw(), 20, 43), Red));

    const std::size_t count = m_room->getObjects().size();
    // A failed creation must not leave a half-made object behind, so the count is unchanged.
    EXPECT_THROW(m_room->createObject(std::string("NoSuchImage")), std::exception);
    EXPECT_EQ(m_room->getObjects().size(), count);
}

TEST_F(RoomDrawGl, ATrimmedFrameKeepsItsPlaceInItsSource)
{
    object("wide", {30.0f, 30.0f});
    const bkf::Image image = draw();
    // source 12 x 6, origin (6, 3): the frame's pixels start 2 right and 1 down of the source corner
    const Rgba Green{0, 255, 0, 255};
    // Position (30, 30) puts the source centre at image (30, 34) and its corner at (24, 31). Frame
    // offset (2, 1) gives the first green pixel at (26, 32), and the last one at (33, 35).
    EXPECT_TRUE(nearPixel(glPixel(image, 30 - 6 + 2, 34 - 3 + 1), Green));
    EXPECT_TRUE(nearPixel(glPixel(image, 30 - 6 + 9, 34 - 3 + 4), Green));
    // Pixel (25, 32) lies inside the 12 × 6 source but left of the trimmed frame, so it stays
    // black.
    EXPECT_TRUE(nearPixel(glPixel(image, 30 - 6 + 1, 34 - 3 + 1), Black));
}

TEST_F(RoomDrawGl, LowerZOrdersAreDrawnOverHigherOnesAndEqualOnesByLowerIdFirst)
{
    bk::Object* red = object("red", {20.0f, 20.0f});
    bk::Object* blue = object("blue", {21.0f, 20.0f});
    red->setZOrder(5);
    blue->setZOrder(10);
    EXPECT_TRUE(nearPixel(glPixel(draw(), 20, 43), Red));
    blue->setZOrder(5);
    EXPECT_TRUE(nearPixel(glPixel(draw(), 20, 43), Blue)); // same z-order: the later id on top
}

TEST_F(RoomDrawGl, LayersAreDrawnFromTheHighestZSortAndHiddenOnesNot)
{
    bk::Object* red = object("red", {20.0f, 20.0f});
    bk::Object* blue = object("blue", {21.0f, 20.0f});
    // Each object is moved onto its own layer: red onto -1, blue onto 1.
    m_room->setAsParallaxLayer(red, -1);
    m_room->setAsParallaxLayer(blue, 1);
    EXPECT_TRUE(nearPixel(glPixel(draw(), 20, 43), Red));
    // Hiding layer -1 removes red, which uncovers blue beneath it.
    m_room->roomLayer(-1, false);
    EXPECT_TRUE(nearPixel(glPixel(draw(), 20, 43), Blue));
}

TEST_F(RoomDrawGl, TheCameraMovesTheLayersByTheirParallax)
{
    bk::Object* red = object("red", {20.0f, 20.0f});
    m_room->getLayer(0)->parallax = {2.0f, 1.0f};
    (void)red;
    // A camera x of 5 with parallax x of 2 moves the layer 10 pixels left, so red's left column
    // moves from 18 to 8.
    const bkf::Image image = draw({5.0f, 0.0f});
    EXPECT_TRUE(nearPixel(glPixel(image, 18 - 10, 42), Red));
}

TEST_F(RoomDrawGl, LitEntitiesTakeTheAmbientColourAndUnlitOnesDoNot)
{
    bk::Object* lit = object("red", {20.0f, 20.0f});
    object("red", {40.0f, 20.0f});
    lit->setLit(true);
    m_room->setAmbientLight(bkf::Color(0.5f, 0.5f, 0.5f, 1.0f));
    const bkf::Image image = draw();
    // The lit object's red is halved by the 0.5 ambient, giving 128. The unlit one keeps full red.
    EXPECT_TRUE(nearPixel(glPixel(image, 20, 43), {128, 0, 0, 255}));
    EXPECT_TRUE(nearPixel(glPixel(image, 40, 43), Red));
}

TEST_F(RoomDrawGl, UnlitSpritesOfOneTextureShareADrawCallAndLookAsIfDrawnAlone)
{
    // two tiles and six overlapping objects of one sheet; the middle two of the objects are lit
    const bk::SpriteSheet& sheet = resources->getSpriteSheet("TestSheet");
    bk::RoomLayer& layer = *m_room->getLayer(0);
    layer.setTexture(sheet.getTextureName());
    layer.height = Size;
    layer.tiles = {sheet.getItem("blue"), sheet.getItem("red")};
    m_room->setAmbientLight(bkf::Color(0.5f, 0.5f, 0.5f, 1.0f));
    const char* const frames[] = {"red", "blue", "wide", "red", "blue", "wide"};
    for (int i = 0; i < 6; ++i)
    {
        // Objects step 3 right and 1 up each. Their z-orders fall from 30 to 5, so later objects
        // are drawn over earlier ones.
        bk::Object* made = object(frames[i], {10.0f + 3.0f * static_cast<float>(i), 20.0f + static_cast<float>(i)});
        made->setZOrder(30 - 5 * i);
        made->setLit(i == 2 || i == 3);
    }

    struct Frame
    {
        bkf::Image image;
        std::uint64_t calls;
    };
    const auto drawCounted = [this] {
        // Counts draw calls made during one `draw()` using the render target's global counter.
        const std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
        bkf::Image image = draw();
        return Frame{std::move(image), bkf::RenderTarget::getDrawCallCount() - before};
    };
    const Frame batched = drawCounted();
    bk::SpriteBatch::enabled = false;
    const Frame alone = drawCounted();
    // Re-enabled before any assertion, so a failed `ASSERT` cannot leave batching off for later
    // tests.
    bk::SpriteBatch::enabled = true;

    // Unbatched, there is one call for each of the 2 tiles and 6 objects.
    EXPECT_EQ(alone.calls, 8u) << "one per sprite";
    EXPECT_EQ(batched.calls, 4u) << "the tiles with the two first objects, each lit one, the last two";
    ASSERT_EQ(batched.image.getSize(), alone.image.getSize());
    int differing = 0;
    for (unsigned y = 0; y < Size; ++y)
        for (unsigned x = 0; x < Size; ++x)
            differing += glPixel(batched.image, x, y) == glPixel(alone.image, x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(nearPixel(glPixel(batched.image, 2, 62), Blue)) << "the first tile, at the bottom";
    // Object 3 (red, lit, z 15) covers (17, 42) over object 2 (z 20), and its red is halved to
    // 128.
    EXPECT_TRUE(nearPixel(glPixel(batched.image, 17, 42), {128, 0, 0, 255})) << "a lit object under the ambient";

    m_room->setAmbientLight(bkf::Colors::White);
    // Objects 2 and 3, which are the lit ones, are made unlit again so every sprite shares the
    // sheet's texture.
    for (bk::Object* lit : {m_room->getObjects()[2].get(), m_room->getObjects()[3].get()})
        lit->setLit(false);
    EXPECT_EQ(drawCounted().calls, 1u) << "everything unlit: one call";
}

TEST_F(RoomDrawGl, AHiddenOrScreenSpaceObjectDrawsNothing)
{
    bk::Object* hidden = object("red", {20.0f, 20.0f});
    bk::Object* screen = object("blue", {40.0f, 20.0f});
    hidden->setVisible(false);
    screen->setScreenSpace(bk::ScreenSpace::Screen);
    const bkf::Image image = draw();
    EXPECT_TRUE(nearPixel(glPixel(image, 20, 43), Black));
    EXPECT_TRUE(nearPixel(glPixel(image, 40, 43), Black));
}

TEST_F(RoomDrawGl, AChildIsDrawnByItsParentNotByItsLayer)
{
    bk::Object* parent = object("red", {20.0f, 20.0f});
    bk::Object* child = object("blue", {0.0f, 0.0f});
    child->setParent(parent);
    parent->setVisible(false);
    // an invisible parent draws neither itself nor its children
    EXPECT_TRUE(nearPixel(glPixel(draw(), 2, 62), Black));
}

TEST_F(RoomDrawGl, AScreenSpaceTextObjectIsAnchoredByItsAlignmentInTheScreenView)
{
    bkf::FntFont font;
    font.loadFromFile(brelk::testing::writeFixtureFont(host.folder()).fnt);
    bk::TextObject text;
    text.setFont(&font);
    text.setText("A");
    text.setScreenSpace(bk::ScreenSpace::Screen);
    text.alignment = bk::TextObject::AlignCenter | bk::TextObject::AlignTop;
    text.setPosition({640.0f, 360.0f});

    bkf::RenderTexture target({1280, 720});
    target.clear(bkf::Colors::Black);
    target.setView(bkf::View(bkf::Rect<float>({500.0f, 500.0f}, {600.0f, 600.0f})));
    text.draw(target, {});
    // The custom view must still be on the target after the draw.
    EXPECT_EQ(target.getView().getCenter(), glm::vec2(550.0f, 550.0f));
    const bkf::Image image = target.captureFramebuffer(target.getHandle());
    // the glyph cell (6 x 8) hangs below (640, 720 - 360), centred
    int lit = 0;
    // Rows 360..367 and columns 637..642 form the 6 × 8 glyph cell, centred on column 640 and
    // hanging below row 360.
    for (unsigned y = 360; y < 368; ++y)
        for (unsigned x = 637; x < 643; ++x)
            lit += glPixel(image, x, y)[0] > 128 ? 1 : 0;
    EXPECT_GT(lit, 5);
    int above = 0;
    // Nothing is lit above the anchor row, showing the top alignment.
    for (unsigned y = 340; y < 359; ++y)
        for (unsigned x = 630; x < 650; ++x)
            above += glPixel(image, x, y)[0] > 128 ? 1 : 0;
    EXPECT_EQ(above, 0);
}

} // namespace
