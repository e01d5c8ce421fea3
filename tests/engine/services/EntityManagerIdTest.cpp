/*
 * Checks how the entity manager hands out ids. Each kind has a fixed base and its own counter; a
 * new id is the base plus the counter, after which the counter grows by one.
 */
#include "services/EntityManager.h"
#include "services/ScriptObject.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A bare ScriptObject, so the test can build objects from fresh ids without an engine.
struct Thing : bk::ScriptObject
{
    explicit Thing(int id) : ScriptObject(id) {}
};

TEST(EntityManagerIds, FirstIdsStartAtEachKindsBase)
{
    bk::EntityManager ids;
    EXPECT_EQ(ids.newActorId(), 1000);
    EXPECT_EQ(ids.newRoomId(), 2000);
    EXPECT_EQ(ids.newObjectId(), 3000);
    EXPECT_EQ(ids.newLightId(), 100000);
    EXPECT_EQ(ids.newSoundId(), 200000);
    EXPECT_EQ(ids.newCallbackId(), 8000000);
    EXPECT_EQ(ids.newThreadId(), 300000);
}

TEST(EntityManagerIds, IdsFollowCreationOrderAndCountersGrowOneByOne)
{
    bk::EntityManager ids;
    EXPECT_EQ(ids.newThreadId(), 300000);
    EXPECT_EQ(ids.newThreadId(), 300001);
    // Each call moved the counter on by one.
    EXPECT_EQ(ids.threadCounter, 2);
    // definitions and started sounds draw from one counter
    EXPECT_EQ(ids.newSoundId(), 200000);
    EXPECT_EQ(ids.newSoundId(), 200001);
    EXPECT_EQ(ids.soundCounter, 2);
    EXPECT_EQ(ids.actorCounter, 0);
}

TEST(EntityManagerIds, CountersAreNotBoundedByTheirRange)
{
    bk::EntityManager ids;
    ids.actorCounter = 1000;
    const int id = ids.newActorId();
    // With the actor counter at 1000, the next id is 1000 + 1000 = 2000, which lies in the room
    // range; nothing stops the overrun.
    EXPECT_EQ(id, 2000);
    EXPECT_FALSE(bk::EntityManager::ActorIds.contains(id));
    EXPECT_TRUE(bk::EntityManager::RoomIds.contains(id));
}

TEST(EntityManagerIds, RestoredCallbackCounterGivesTheStoredNextId)
{
    bk::EntityManager ids;
    // The counter holds the stored next id minus the base, so 8000042 - 8000000 = 42 gives back
    // 8000042.
    ids.callbackCounter = 8000042 - bk::EntityManager::CallbackIdBase;
    EXPECT_EQ(ids.newCallbackId(), 8000042);
    // a savegame without "nextGuid" restores the counter to minus the base
    ids.callbackCounter = -bk::EntityManager::CallbackIdBase;
    EXPECT_EQ(ids.newCallbackId(), 0);
}

TEST(EntityManagerIds, AnyRestoredCounterWrapsInsteadOfOverflowing)
{
    bk::EntityManager ids;
    ids.callbackCounter = INT_MAX;
    // Base plus INT_MAX wraps, so the result is INT_MIN + 8000000 - 1, and the counter itself
    // steps from INT_MAX to INT_MIN.
    EXPECT_EQ(ids.newCallbackId(), INT_MIN + bk::EntityManager::CallbackIdBase - 1);
    EXPECT_EQ(ids.callbackCounter, INT_MIN);
}

TEST(EntityManagerIds, ScriptObjectKeepsTheIdItWasBuiltWith)
{
    bk::EntityManager ids;
    const Thing a(ids.newObjectId());
    const Thing b(ids.newObjectId());
    // Read through the base reference, the id is still the one passed at construction.
    const bk::ScriptObject& base = b;
    EXPECT_EQ(a.getId(), 3000);
    EXPECT_EQ(base.getId(), 3001);
}

} // namespace
