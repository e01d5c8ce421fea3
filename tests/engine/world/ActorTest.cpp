/*
 * Tests the walking, facing, hit testing, room and inventory behaviour of an actor on an
 * EngineTestHost. WalkHost builds the usual scene: a current room holding an actor with a standard
 * costume at (100, 100) that walks straight, without walkboxes. Calls made during that setup are
 * taken away, so tests see only their own script calls. Tests start walks, advance the host by
 * whole updates, and read position, facing, animation name and the calls logged from Squirrel
 * callbacks. stepsFor turns a walk's seconds into the update in which it ends.
 */
#include <CostumeFixture.h>
#include <EngineTestHost.h>

#include <core/Engine.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/WalkingState.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using brelk::testing::CostumeBuilder;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;
using bk::Facing;

namespace {

/// The engine in its game state with a current room "Hall" holding the actor "hero" (costume "Hero",
/// straight walks) at (100, 100).
struct WalkHost
{
    // The options go to the host so the Hero costume exists before setCostume loads it; the actor
    // is put into the current room, since an actor without a room does not walk.
    WalkHost() : host(options()), room(host.addRoom("Hall")), actor(host.addActor("hero"))
    {
        host.engine().showOptions(false);
        host.engine().setRoom(&room);
        actor.setRoom(&room);
        actor.setCostume("Hero", "");
        // Without walkboxes a walk goes straight from the position to the destination, a path of
        // two points.
        actor.useWalkboxes(false);
        actor.setPosition({100.0f, 100.0f});
        // Drops the calls the setup produced, so each test starts with an empty call list.
        host.takeCalls();
    }

    static EngineTestOptions options()
    {
        EngineTestOptions result;
        // The costume builder's standard entries under the name Hero, the costume the constructor
        // loads.
        result.packEntries = CostumeBuilder().standard().entries("Hero");
        return result;
    }

    /// Steps until the actor stands (at most `limit` updates); the number of updates taken.
    int walk(int limit = 1000)
    {
        int steps = 0;
        // The limit stops a walk that never ends from hanging the test.
        while (actor.isWalking() && steps < limit) {
            host.step();
            ++steps;
        }
        return steps;
    }

    [[nodiscard]] std::string animation() const
    {
        const bk::Animation* current = actor.getCostume().getAnimation();
        return current ? current->name : "<none>";
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& actor;
};

// Divides by the update length and rounds up; the 1e-4 keeps an exact multiple from being rounded
// one update too far by float error. As 30 updates make 0.51 s, an update is 0.017 s, and 1 s
// gives ceil(58.82) = 59.
int stepsFor(float seconds)
{
    // the first update past the time: the walk ends when t reaches 1
    return static_cast<int>(std::ceil(seconds / EngineTestHost::Step.getTotalSeconds() - 1e-4f));
}

} // namespace

TEST(ActorTest, ANewActor)
{
    EngineTestHost host;
    bk::Actor& actor = host.addActor("hero");
    EXPECT_EQ(actor.getWalkSpeed(), glm::ivec2(30, 15));
    EXPECT_EQ(actor.getFps(), 10);
    EXPECT_TRUE(actor.useWalkboxes());
    EXPECT_FLOAT_EQ(actor.getScale(), 1.0f);
    EXPECT_FALSE(actor.isWalking());
    EXPECT_EQ(actor.getRoom(), nullptr);
    EXPECT_EQ(actor.getCostume().getActor(), &actor);
    // without a room an actor does not walk
    actor.setPosition({5.0f, 6.0f});
    // The path holds only the start point.
    EXPECT_EQ(actor.walkTo({50.0f, 60.0f}), (std::vector<glm::vec2>{{5.0f, 6.0f}}));
    EXPECT_FALSE(actor.isWalking());
}

TEST(ActorTest, TheSlowerAxisDecidesHowLongAWalkTakes)
{
    struct Case
    {
        glm::vec2 by;
        float seconds;
        Facing facing;
    };
    // By these cases an actor at the default speed covers 60 px/s in x and 30 px/s in y, and the
    // walk lasts as long as its slower axis needs: (60, 60) takes 2 s from y, and (-90, 30) takes
    // 1.5 s from x. A negative y faces FRONT and the diagonal (60, 60) faces BACK.
    for (const Case& c : std::vector<Case>{{{60.0f, 0.0f}, 1.0f, Facing::RIGHT},
                                           {{0.0f, -60.0f}, 2.0f, Facing::FRONT},
                                           {{60.0f, 60.0f}, 2.0f, Facing::BACK},
                                           {{-90.0f, 30.0f}, 1.5f, Facing::LEFT}}) {
        WalkHost h;
        const glm::vec2 destination = glm::vec2(100.0f, 100.0f) + c.by;
        const auto path = h.actor.walkTo(destination);
        EXPECT_EQ(path, (std::vector<glm::vec2>{{100.0f, 100.0f}, destination}));
        EXPECT_TRUE(h.actor.isWalking());
        EXPECT_EQ(h.actor.getCostume().getFacing(), c.facing);
        EXPECT_EQ(h.animation().rfind("walk_", 0), 0u) << h.animation();
        EXPECT_TRUE(h.actor.getCostume().getAnimControl().getLoop());

        const int expected = stepsFor(c.seconds);
        // One update before the end the actor still walks; the next update ends the walk exactly
        // at the destination and switches to a stand_ animation.
        h.host.step(expected - 1);
        EXPECT_TRUE(h.actor.isWalking()) << c.by.x << "," << c.by.y;
        h.host.step();
        EXPECT_FALSE(h.actor.isWalking()) << c.by.x << "," << c.by.y;
        EXPECT_EQ(h.actor.getPosition(), destination);
        EXPECT_EQ(h.animation().rfind("stand_", 0), 0u) << h.animation();
    }
}

TEST(ActorTest, HalfWayThePositionIsInterpolated)
{
    WalkHost h;
    h.actor.walkTo({160.0f, 100.0f});
    h.host.step(30); // 0.51 s of 1 s
    // Linear in time: 0.51 of the 60 px, about 30.6 px.
    EXPECT_NEAR(h.actor.getPosition().x, 100.0f + 60.0f * 0.51f, 0.01f);
    EXPECT_FLOAT_EQ(h.actor.getPosition().y, 100.0f);
}

TEST(ActorTest, CallbacksOfAWalkInOrder)
{
    WalkHost h;
    h.host.run(R"(
        hero.preWalking <- function() { _log("preWalking") }
        hero.postWalking <- function() { _log("postWalking") }
        hero.actorArrived <- function() { _log("actorArrived") }
    )");
    // The requested BACK is applied only on arrival; meanwhile the actor faces its direction of
    // travel, RIGHT. preWalking fires at the start, postWalking then actorArrived at the end.
    h.actor.walkTo({130.0f, 100.0f}, Facing::BACK);
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"preWalking"}));
    EXPECT_EQ(h.actor.getCostume().getFacing(), Facing::RIGHT);
    h.walk();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"postWalking", "actorArrived"}));
    EXPECT_EQ(h.actor.getCostume().getFacing(), Facing::BACK);
    EXPECT_EQ(h.animation(), "stand_back");
}

TEST(ActorTest, StoppingAnActorThatStandsStillStandsIt)
{
    WalkHost h;
    h.host.run(R"(hero.postWalking <- function() { _log("postWalking") })");
    // The costume is put into walk while the actor stands; stopWalking still calls postWalking and
    // resets to the non-looping stand_front.
    h.actor.getCostume().setState("walk", true);
    h.actor.stopWalking();
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"postWalking"}));
    EXPECT_EQ(h.animation(), "stand_front");
    EXPECT_FALSE(h.actor.getCostume().getAnimControl().getLoop());
}

TEST(ActorTest, ANewWalkRedirectsTheOneInProgress)
{
    WalkHost h;
    h.actor.walkTo({160.0f, 100.0f});
    h.host.step(30);
    const glm::vec2 reached = h.actor.getPosition();
    // A second walkTo in mid-walk starts its path where the actor is now; it faces FRONT on the
    // way to y 40 and takes the given LEFT on arrival.
    const auto path = h.actor.walkTo({reached.x, 40.0f}, Facing::LEFT);
    EXPECT_EQ(path.front(), reached);
    EXPECT_EQ(h.actor.getCostume().getFacing(), Facing::FRONT);
    h.walk();
    EXPECT_EQ(h.actor.getPosition(), glm::vec2(reached.x, 40.0f));
    EXPECT_EQ(h.actor.getCostume().getFacing(), Facing::LEFT);
}

TEST(ActorTest, AWalkSpeedOfZeroCountsAsOnePixelPerSecond)
{
    WalkHost h;
    // Components below 1, zero or negative, count as 1; the 3 px then take 1.5 s, twice the speed
    // as with the defaults, and the position stays finite throughout.
    h.actor.setWalkSpeed({0, -5});
    h.actor.walkTo({103.0f, 100.0f});
    h.host.step(stepsFor(1.5f) - 1);
    ASSERT_TRUE(h.actor.isWalking());
    EXPECT_TRUE(std::isfinite(h.actor.getPosition().x));
    h.host.step();
    EXPECT_FALSE(h.actor.isWalking());
    EXPECT_EQ(h.actor.getPosition(), glm::vec2(103.0f, 100.0f));
}

TEST(ActorTest, AWalkToWhereTheActorStandsEndsAtOnce)
{
    WalkHost h;
    h.host.run(R"(hero.actorArrived <- function() { _log("actorArrived") })");
    // A zero-length walk counts as walking until the next update, which ends it, calls
    // actorArrived and applies the facing.
    h.actor.walkTo({100.0f, 100.0f}, Facing::RIGHT);
    EXPECT_TRUE(h.actor.isWalking());
    h.host.step();
    EXPECT_FALSE(h.actor.isWalking());
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"actorArrived"}));
    EXPECT_EQ(h.actor.getCostume().getFacing(), Facing::RIGHT);
}

TEST(ActorTest, TheEntityScaleDoesNotShowOnActors)
{
    WalkHost h;
    h.actor.setScale(2.0f);
    // getScale reports 1 for an actor whatever setScale was given.
    EXPECT_FLOAT_EQ(h.actor.getScale(), 1.0f);
}

TEST(ActorTest, HitTestOnTheCurrentFrame)
{
    WalkHost h;
    // the body frame is 20 x 40, centred on the position
    struct Case
    {
        glm::vec2 point;
        bool inside;
    };
    // The box is half-open: x from 90 up to but not including 110, y from 80 up to but not
    // including 120, so 110 and 120 miss while 109.9 and 119.9 hit.
    for (const Case& c : std::vector<Case>{{{100.0f, 100.0f}, true},
                                           {{90.0f, 80.0f}, true},
                                           {{109.9f, 119.9f}, true},
                                           {{110.0f, 100.0f}, false},
                                           {{100.0f, 120.0f}, false},
                                           {{89.9f, 100.0f}, false}}) {
        EXPECT_EQ(h.actor.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
    h.actor.setScale(3.0f); // no effect on actors
    EXPECT_FALSE(h.actor.contains({110.0f, 100.0f}));
    h.actor.setRenderOffset({0, 10});
    // The render offset moves the box by 10 in y, to 90 up to 130, so y 125 now hits.
    EXPECT_TRUE(h.actor.contains({100.0f, 125.0f}));

    // An actor whose costume plays no animation has no frame and hits nothing.
    EXPECT_FALSE(h.host.addActor("ghost").contains({0.0f, 0.0f})); // no animation
}

TEST(ActorTest, RoomsAndTheirRefusal)
{
    WalkHost h;
    bk::Room& other = h.host.addRoom("Cellar");
    h.actor.setRoom(&other);
    EXPECT_EQ(h.actor.getRoom(), &other);
    h.actor.setRoom(nullptr);
    // A null room is refused: the actor keeps Cellar and an error is logged.
    EXPECT_EQ(h.actor.getRoom(), &other);
    EXPECT_TRUE(h.host.logHas("error", "Actor hero cannot be put into no room"));
}

TEST(ActorTest, Inventory)
{
    WalkHost h;
    bk::Actor& other = h.host.addActor("sidekick");
    bk::Object* lamp = h.room.createObject();
    bk::Object* key = h.room.createObject();
    h.host.run("function onPickup(object, actor) { _log(\"onPickup \" + _name(actor)) }");
    h.actor.pickupObject(lamp);
    h.actor.pickupObject(key);
    h.actor.pickupObject(lamp);
    // Picking up the same object twice keeps both entries, and onPickup runs for each pickup.
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{lamp, key, lamp}));
    EXPECT_EQ(h.host.takeCalls(), (EngineTestHost::Calls{"onPickup hero", "onPickup hero", "onPickup hero"}));

    // giving an object not held, or to the giver, changes nothing
    bk::Object* stone = h.room.createObject();
    // stone is held by nobody and key is given to its own holder; neither call changes the list or
    // key's owner.
    h.actor.giveTo(stone, &other);
    h.actor.giveTo(key, &h.actor);
    EXPECT_EQ(h.actor.getObjects().size(), 3u);
    EXPECT_EQ(key->getOwner(), &h.actor);

    // giveTo removes only the first entry of lamp, leaving its second copy after key, and makes
    // other the owner.
    h.actor.giveTo(lamp, &other);
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{key, lamp}));
    EXPECT_EQ(other.getObjects(), (std::vector<bk::Object*>{lamp}));
    EXPECT_EQ(lamp->getOwner(), &other);

    // removing an object another actor holds keeps its owner
    h.actor.removeInventory(stone);
    other.pickupObject(stone);
    h.actor.removeInventory(stone);
    EXPECT_EQ(stone->getOwner(), &other);
    // Unlike giveTo, removeInventory drops every entry: lamp, still held once, is picked up again,
    // yet only key is left and lamp has no owner.
    h.actor.pickupObject(lamp);
    h.actor.removeInventory(lamp);
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{key}));
    EXPECT_EQ(lamp->getOwner(), nullptr);

    // The replacement takes key's place and is owned by this actor; key loses its owner.
    h.actor.pickupReplacementObject(key, stone);
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{stone}));
    EXPECT_EQ(stone->getOwner(), &h.actor);
    EXPECT_EQ(key->getOwner(), nullptr);

    // Clearing also clears the owner of each object that was held.
    h.actor.clearInventory();
    EXPECT_TRUE(h.actor.getObjects().empty());
    EXPECT_EQ(stone->getOwner(), nullptr);
}

TEST(ActorTest, ADeletedObjectLeavesTheInventories)
{
    WalkHost h;
    bk::Actor& other = h.host.addActor("sidekick");
    bk::Object* lamp = h.room.createObject();
    bk::Object* key = h.room.createObject();
    h.actor.pickupObject(lamp);
    h.actor.pickupObject(key);
    // lamp is now in both inventories; its deletion takes effect at the next update and removes it
    // from both, while key stays.
    other.pickupObject(lamp); // held twice over
    h.room.deleteObject(*lamp);
    h.host.step();
    EXPECT_EQ(h.actor.getObjects(), (std::vector<bk::Object*>{key}));
    EXPECT_TRUE(other.getObjects().empty());
}

TEST(ActorTest, InventoryOffsetFollowsTheNumberOfObjects)
{
    WalkHost h;
    for (int i = 0; i < 5; ++i)
        h.actor.pickupObject(h.room.createObject());
    // With five objects an offset of 1 is kept while 2 is set back to 0; reading it twice gives 0
    // both times.
    h.actor.setInventoryOffset(1);
    EXPECT_EQ(h.actor.getInventoryOffset(), 1);
    h.actor.setInventoryOffset(2);
    EXPECT_EQ(h.actor.getInventoryOffset(), 0);
    EXPECT_EQ(h.actor.getInventoryOffset(), 0);
}
