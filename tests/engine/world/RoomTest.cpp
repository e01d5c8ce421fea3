/*
 * Tests Room on its own, built straight from a fresh script table with no description. It covers
 * ids, default layers, screen size, the light pool, temporary and deleted objects, and how update
 * walks the layers while triggers move, add or remove entities in the middle of an update. The
 * fixture keeps each table it makes and releases them in its destructor, after the rooms, which
 * are locals of each test body, are gone.
 */
#include "world/Light.h"
#include "world/LightingShader.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/RoomLayer.h"

#include "WorldFixture.h"
#include "WorldSteps.h"

#include "core/Trigger.h"

#include <utility>

#include <memory>
#include <vector>

namespace {

using brelk::testing::Frame;

class RoomTest : public brelk::testing::WorldFixture
{
protected:
    std::unique_ptr<bk::Room> makeRoom()
    {
        HSQOBJECT table = bk::ScriptTable::newTable();
        // Kept so the destructor can release the table. The room gets the table but the fixture
        // keeps its own handle.
        m_tables.push_back(table);
        return std::make_unique<bk::Room>(table);
    }

    ~RoomTest() override
    {
        for (HSQOBJECT& table : m_tables)
            bk::ScriptTable::release(table);
    }

    std::vector<HSQOBJECT> m_tables;
};

TEST_F(RoomTest, ARoomTakesItsIdAndFiftyLightIds)
{
    auto first = makeRoom();
    auto second = makeRoom();
    // Room ids count up from 2000, one per room. Light ids start at 100000 in blocks of 50, so the
    // second room's first light is 100050.
    EXPECT_EQ(first->getId(), 2000);
    EXPECT_EQ(second->getId(), 2001);
    EXPECT_EQ(first->getLights()[0].getId(), 100000);
    EXPECT_EQ(second->getLights()[0].getId(), 100050);
    EXPECT_EQ(bk::ScriptTable::getRawInt(first->getTable(), "_id"), 2000);
}

TEST_F(RoomTest, ANewRoomHasNineVisibleLayersFromHighToLow)
{
    auto room = makeRoom();
    std::vector<int> keys;
    for (const auto& [z, layer] : room->getLayers()) {
        keys.push_back(z);
        EXPECT_TRUE(layer->visible);
        EXPECT_EQ(layer->parallax, glm::vec2(1.0f, 1.0f));
        EXPECT_TRUE(layer->tiles.empty());
    }
    // Layers run from high z to low, so a new key 9 becomes the first entry, as the last check
    // shows.
    EXPECT_EQ(keys, std::vector<int>({5, 4, 3, 2, 1, 0, -1, -2, -3}));
    room->roomLayer(2, false);
    EXPECT_FALSE(room->getLayer(2)->visible);
    // another key makes its layer on first use
    EXPECT_EQ(room->getLayer(9), nullptr);
    room->roomLayer(9, false);
    ASSERT_NE(room->getLayer(9), nullptr);
    EXPECT_FALSE(room->getLayer(9)->visible);
    EXPECT_EQ(room->getLayer(9)->zsort, 9);
    EXPECT_EQ(room->getLayer(9)->parallax, glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(room->getLayers().begin()->first, 9);
}

TEST_F(RoomTest, ScreenSizes)
{
    struct Case
    {
        int fullscreen;
        int height;
        glm::ivec2 size;
    };
    // With fullscreen 0 a screen height picks a fixed size: 128 gives 320 x 180, and 256 gives 640
    // x 360. Height 0 falls back to the room size 1000 x 200. With fullscreen 1 the room width is
    // kept, and a height of 180 replaces the room's 200.
    const Case cases[] = {
        {0, 128, {320, 180}}, {0, 172, {428, 240}},  {0, 256, {640, 360}},   {0, 200, {499, 281}},
        {0, 160, {400, 225}}, {0, 0, {1000, 200}},   {1, 0, {1000, 200}},    {1, 180, {1000, 180}},
    };
    auto room = makeRoom();
    room->setRoomSize({1000, 200});
    for (const Case& c : cases) {
        room->setFullscreen(c.fullscreen);
        room->setScreenHeight(c.height);
        EXPECT_EQ(room->getScreenSize(), c.size) << c.fullscreen << " " << c.height;
    }
}

TEST_F(RoomTest, LightsAreHandedOutInOrderAndAgainAfterLeaving)
{
    auto room = makeRoom();
    bk::Light* light = room->createLight(bkf::Colors::Red, {10, 20});
    ASSERT_NE(light, nullptr);
    // Lights are handed out in pool order, so the first one is the record at index 0.
    EXPECT_EQ(light, &room->getLights()[0]);
    EXPECT_EQ(light->color, bkf::Colors::Red);
    EXPECT_EQ(light->pos, glm::ivec2(10, 20));
    light->brightness = 3.0f;
    EXPECT_EQ(room->createLight(bkf::Colors::Blue, {0, 0}), &room->getLights()[1]);
    EXPECT_EQ(room->getNumberLights(), 2);

    const int id = light->getId();
    // exit frees every light, but the records keep their ids and fields, so the next createLight
    // returns this same record.
    room->exit();
    EXPECT_EQ(room->getNumberLights(), 0);
    bk::Light* again = room->createLight(bkf::Colors::Green, {1, 2});
    EXPECT_EQ(again, light);
    EXPECT_EQ(again->getId(), id);
    EXPECT_FLOAT_EQ(again->brightness, 3.0f); // a reused record keeps what the scripts set

    // Slots 1 to 49 complete the pool of 50. The next request gets null instead of growing the
    // pool.
    for (int i = 1; i < 50; ++i)
        ASSERT_NE(room->createLight(bkf::Colors::White, {i, i}), nullptr);
    EXPECT_EQ(room->createLight(bkf::Colors::White, {0, 0}), nullptr);
    EXPECT_EQ(room->getNumberLights(), 50);
}

TEST_F(RoomTest, CreatedObjectsAreTemporaryInLayerZeroAndGoWhenTheRoomIsLeft)
{
    auto room = makeRoom();
    bk::Object* created = room->createObject();
    EXPECT_TRUE(created->isTemporary());
    EXPECT_EQ(created->getZOrder(), 1);
    EXPECT_EQ(created->getRoom(), room.get());
    ASSERT_EQ(room->getLayer(0)->getEntities().size(), 1u);
    EXPECT_EQ(&room->getLayer(0)->getEntities()[0].get(), created);

    auto permanent = std::make_unique<bk::Object>();
    bk::Object* kept = permanent.get();
    kept->setRoom(room.get());
    // This object is added by hand, so it is not temporary, and it is moved to layer 2. exit must
    // keep it there and clear only layer 0.
    room->getObjects().push_back(std::move(permanent));
    room->setAsParallaxLayer(kept, 2);

    room->exit();
    ASSERT_EQ(room->getObjects().size(), 1u);
    EXPECT_EQ(room->getObjects()[0].get(), kept);
    EXPECT_TRUE(room->getLayer(0)->getEntities().empty());
    EXPECT_EQ(room->getLayer(2)->getEntities().size(), 1u);
}

TEST_F(RoomTest, DeletedObjectsGoAtTheNextUpdateOnce)
{
    auto room = makeRoom();
    bk::Object* object = room->createObject();
    room->deleteObject(*object);
    // Deleting twice still removes the object only once, and nothing is removed before the next
    // update.
    room->deleteObject(*object);
    EXPECT_EQ(room->getObjects().size(), 1u);
    room->update(Frame);
    EXPECT_TRUE(room->getObjects().empty());
    EXPECT_TRUE(room->getLayer(0)->getEntities().empty());
}

TEST_F(RoomTest, TheLayersUpdateTheirEntities)
{
    auto room = makeRoom();
    bk::Object* moving = room->createObject();
    moving->moveTo({100.0f, 0.0f}, bkf::TimeSpan::seconds(1.0f), bk::InterpolationMethod::Linear);
    room->setAsParallaxLayer(moving, -3);
    // Half of a 1 s linear move to x 100 puts the object near 50. This shows that layer -3 updates
    // it once it has left layer 0.
    room->update(bkf::TimeSpan::seconds(0.5f));
    room->update(Frame);
    EXPECT_NEAR(moving->getPosition().x, 50.0f, 0.01f);
    EXPECT_EQ(room->getLayer(0)->getEntities().size(), 0u);
}

TEST_F(RoomTest, AnEntityRemovedDuringAnUpdateIsNotUpdated)
{
    auto room = makeRoom();
    bk::Object* first = room->createObject();
    bk::Object* second = room->createObject();
    // the first object's trigger takes the second one out of the room (deleting it)
    struct Remover : bk::Trigger
    {
        bk::Room* room{};
        bk::Object* victim{};
        std::string getName() override { return "remover"; }
        void trigCore() override
        {
            if (victim)
                room->removeEntity(std::exchange(victim, nullptr));
        }
    };
    auto remover = std::make_shared<Remover>();
    remover->room = room.get();
    remover->victim = second;
    // The trigger runs during the room update and removes the second object. The test expects it
    // to be neither kept nor updated afterwards.
    first->addTrigger(remover);
    room->update(Frame);
    ASSERT_EQ(room->getObjects().size(), 1u);
    EXPECT_EQ(room->getObjects()[0].get(), first);
}

TEST_F(RoomTest, AnEntityMovedOrAddedDuringALayersUpdateIsUpdatedOncePerRoomUpdate)
{
    auto room = makeRoom();
    bk::Object* first = room->createObject();
    bk::Object* mover = room->createObject();
    bk::Object* still = room->createObject();
    for (bk::Object* object : {mover, still})
        object->moveTo({100.0f, 0.0f}, bkf::TimeSpan::seconds(1.0f), bk::InterpolationMethod::Linear);
    // the first object's trigger moves the second one to the back layer, which the room updates after
    // layer 0, and makes a fourth object that moves the same way
    struct Shuffler : bk::Trigger
    {
        bk::Room* room{};
        bk::Object* mover{};
        bk::Object* made{};
        std::string getName() override { return "shuffler"; }
        void trigCore() override
        {
            if (made != nullptr)
                return;
            room->setAsParallaxLayer(mover, -3);
            made = room->createObject();
            made->moveTo({100.0f, 0.0f}, bkf::TimeSpan::seconds(1.0f), bk::InterpolationMethod::Linear);
        }
    };
    auto shuffler = std::make_shared<Shuffler>();
    shuffler->room = room.get();
    shuffler->mover = mover;
    first->addTrigger(shuffler);

    std::vector<float> stillPath;
    // Each update lasts 0.25 s. The mover is sent to layer -3, which runs after layer 0, and it
    // must still move only once, staying level with still. The made object starts at 0 and from
    // then on trails still by exactly one update.
    for (int i = 0; i < 3; ++i)
    {
        room->update(bkf::TimeSpan::seconds(0.25f));
        stillPath.push_back(still->getPosition().x);
        EXPECT_EQ(mover->getPosition().x, still->getPosition().x) << "update " << i << ": never twice in one";
        ASSERT_NE(shuffler->made, nullptr);
        EXPECT_EQ(shuffler->made->getPosition().x, i == 0 ? 0.0f : stillPath[static_cast<std::size_t>(i - 1)])
            << "update " << i << ": one update behind, from the next update on";
    }
    EXPECT_GT(stillPath.back(), 0.0f);
}

} // namespace
