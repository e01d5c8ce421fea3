/*
 * Tests the costume that picks an actor's animation from its state, facing, reach height and head
 * index, and shows or hides its layers. CostumeHost builds an engine test host whose pack holds
 * the costume "Hero" from CostumeBuilder entries plus any extra entries, then adds the actor
 * "hero". Each test calls setCostume first, then drives the costume and inspects the current
 * animation name and the set of visible layers. The expected names such as stand_front, head1 and
 * blink come from the builder's standard costume. The cases cover selection, facing locks, reach
 * fallbacks, mouth shapes, eye layers, layer hiding, blinking, renaming, and failed loads that
 * must leave the costume unchanged.
 */
#include <ByteBuilder.h>
#include <CostumeFixture.h>
#include <EngineTestHost.h>

#include "WorldSteps.h"

#include <core/Engine.h>
#include <world/Actor.h>
#include <world/Costume.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using brelk::testing::AnimationRecord;
using brelk::testing::CostumeBuilder;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;
using bk::Facing;

namespace {

using brelk::testing::Frame;

/// An engine whose pack holds the costume "Hero" (the standard animations plus `extra`).
struct CostumeHost
{
    // host is declared before actor, so it is built first. The actor initializer depends on that
    // order, because it calls host.addActor.
    explicit CostumeHost(CostumeBuilder builder = CostumeBuilder().standard(),
                         std::vector<std::pair<std::string, std::string>> more = {})
        : host(options(builder, std::move(more))), actor(host.addActor("hero"))
    {
    }

    // The "Hero" entries come first, and the extra entries are appended after them.
    static EngineTestOptions options(const CostumeBuilder& builder,
                                     std::vector<std::pair<std::string, std::string>> more)
    {
        EngineTestOptions result;
        result.packEntries = builder.entries("Hero");
        for (auto& entry : more)
            result.packEntries.push_back(std::move(entry));
        return result;
    }

    bk::Costume& costume() { return actor.getCostume(); }
    [[nodiscard]] std::string current() const
    {
        const bk::Animation* animation = actor.getCostume().getAnimation();
        return animation ? animation->name : std::string("<none>");
    }
    /// The visible layers of the current animation.
    [[nodiscard]] std::set<std::string> shown() const
    {
        std::set<std::string> names;
        // Only the layers of the current animation are listed, never the animation itself.
        if (const bk::Animation* animation = actor.getCostume().getAnimation()) {
            for (const bk::Animation& layer : animation->layers)
                if (layer.visible)
                    names.insert(layer.name);
        }
        return names;
    }

    EngineTestHost host;
    bk::Actor& actor;
};

} // namespace

// With the default FRONT facing, loading selects stand plus the "_front" suffix. The path gets
// ".json" appended, and an empty sheet name stays empty.
TEST(CostumeTest, LoadingSelectsTheStandAnimationForTheFacing)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    EXPECT_EQ(h.current(), "stand_front");
    EXPECT_EQ(h.costume().getPath(), "Hero.json");
    EXPECT_EQ(h.costume().getSheetName(), "");
    EXPECT_EQ(h.costume().getFacing(), Facing::FRONT);
    // the neutral head with the first mouth shape; the eye directions stay hidden
    EXPECT_EQ(h.shown(), (std::set<std::string>{"head", "head1", "blink"}));
}

// Facing LEFT selects the "_right" animation. Turning to RIGHT afterwards resolves to the same
// animation, so the frame reached after 120 ms is kept and the animation is not restarted.
TEST(CostumeTest, LeftUsesTheRightAnimationAndTurningDoesNotRestartIt)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    h.costume().setState("walk", true);
    h.costume().setFacing(Facing::LEFT);
    EXPECT_EQ(h.current(), "walk_right");
    h.costume().update(bkf::TimeSpan::milliseconds(120.0f));
    const int frame = h.costume().getAnimation()->frameIndex;
    EXPECT_GT(frame, 0);
    h.costume().setFacing(Facing::RIGHT);
    EXPECT_EQ(h.current(), "walk_right");
    EXPECT_EQ(h.costume().getAnimation()->frameIndex, frame);
}

// Setting the state that is already playing keeps the current frame. A state with no matching
// animation keeps the animation but applies the new loop flag.
TEST(CostumeTest, WalkingAgainResumesTheWalk)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    h.costume().setState("walk", true);
    EXPECT_EQ(h.current(), "walk_front");
    h.costume().update(bkf::TimeSpan::milliseconds(120.0f));
    const int frame = h.costume().getAnimation()->frameIndex;
    ASSERT_GT(frame, 0);
    h.costume().setState("walk", true);
    EXPECT_EQ(h.costume().getAnimation()->frameIndex, frame);
    EXPECT_TRUE(h.costume().getAnimControl().getLoop());
    // a name no animation has keeps the current one, resumed with the new loop flag
    h.costume().setState("dance", false);
    EXPECT_EQ(h.current(), "walk_front");
    EXPECT_FALSE(h.costume().getAnimControl().getLoop());
}

// Until lockFacing is called, getLockFacing is empty.
TEST(CostumeTest, LockedFacings)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    bk::Costume& costume = h.costume();
    EXPECT_FALSE(costume.getLockFacing().has_value());

    // With this lock, LEFT maps to RIGHT, which selects stand_right and is drawn without
    // mirroring. getLockFacing then reports the fourth argument, FRONT.
    costume.lockFacing(Facing::RIGHT, Facing::RIGHT, Facing::FRONT, Facing::FRONT);
    costume.setFacing(Facing::LEFT);
    EXPECT_EQ(costume.getFacing(), Facing::RIGHT); // drawn unmirrored
    EXPECT_EQ(h.current(), "stand_right");
    EXPECT_EQ(costume.getLockFacing(), Facing::FRONT);

    // Locking each facing to itself leaves getLockFacing empty again.
    costume.lockFacing(Facing::RIGHT, Facing::LEFT, Facing::FRONT, Facing::BACK);
    EXPECT_FALSE(costume.getLockFacing().has_value());

    // a facing the lock does not know is returned as it is, and selects no suffix but "_"
    costume.setFacing(static_cast<Facing>(3));
    EXPECT_EQ(static_cast<int>(costume.getFacing()), 3);

    costume.unlockFacing();
    EXPECT_FALSE(costume.getLockFacing().has_value());
    costume.setFacing(Facing::LEFT);
    EXPECT_EQ(costume.getFacing(), Facing::LEFT);
}

// Matching is by prefix: reach High with facing FRONT picks "reach_high_front_long". After turning
// BACK, Med picks "reach_med_back". Low matches nothing, so the current animation stays.
TEST(CostumeTest, PrefixMatchAndReachStates)
{
    CostumeBuilder builder;
    builder.animation("stand_front").animation("reach_high_front_long").animation("reach_med_back").animation("reach");
    CostumeHost h(builder);
    h.actor.setCostume("Hero", "");
    h.costume().setReachState(bk::Reaching::High);
    EXPECT_EQ(h.current(), "reach_high_front_long");
    h.costume().setFacing(Facing::BACK);
    h.costume().setReachState(bk::Reaching::Med);
    EXPECT_EQ(h.current(), "reach_med_back");
    // no reach_low at all: the current animation stays
    h.costume().setReachState(bk::Reaching::Low);
    EXPECT_EQ(h.current(), "reach_med_back");
}

// This costume has no stand_front, so nothing is current after loading. Reach Low then finds no
// height match and falls back to the plain "reach".
TEST(CostumeTest, ReachFallsBackToThePlainReachAnimation)
{
    // nothing is current after the reach height is tried: the plain reach name
    CostumeBuilder only;
    only.animation("reach");
    CostumeHost empty(only);
    empty.actor.setCostume("Hero", "");
    EXPECT_EQ(empty.current(), "<none>");
    empty.costume().setReachState(bk::Reaching::Low);
    EXPECT_EQ(empty.current(), "reach");
}

// Head index n shows the layer "head<n+1>", and index 0 also shows the plain "head". Indexes 6, -1
// and 33 show no head layer at all. The "blink" layer, visible after loading, stays visible
// throughout.
TEST(CostumeTest, HeadIndexShowsTheMouthShapes)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    const std::set<std::string> eyes{"blink"};
    struct Case
    {
        int index;
        std::set<std::string> heads;
    };
    for (const Case& c : std::vector<Case>{{0, {"head", "head1"}},
                                           {1, {"head2"}},
                                           {5, {"head6"}},
                                           {6, {}},
                                           {-1, {}},
                                           {33, {}}}) {
        h.costume().setHeadIndex(c.index);
        std::set<std::string> expected = c.heads;
        expected.insert("blink");
        EXPECT_EQ(h.shown(), expected) << "index " << c.index;
    }
    // the head index carries over to the next animation selected
    h.costume().setHeadIndex(3);
    h.costume().setState("walk", true);
    EXPECT_EQ(h.shown(), (std::set<std::string>{"head4", "blink"}));
}

// The eye states swap only the eye layers, and the body animation stays stand_front. The last eye
// choice carries into stand_back once the stand state is selected again.
TEST(CostumeTest, EyeDirectionsChangeOnlyTheEyeLayers)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    h.costume().setState("eyes_left", false);
    EXPECT_EQ(h.current(), "stand_front");
    EXPECT_EQ(h.shown(), (std::set<std::string>{"head", "head1", "eyes_left", "blink"}));
    h.costume().setState("eyes_right", false);
    EXPECT_EQ(h.shown(), (std::set<std::string>{"head", "head1", "eyes_right", "blink"}));
    // turning keeps the body animation: only the eyes are applied again
    h.costume().setFacing(Facing::BACK);
    EXPECT_EQ(h.current(), "stand_front");
    h.costume().setState("stand", false);
    EXPECT_EQ(h.current(), "stand_back");
    EXPECT_EQ(h.shown(), (std::set<std::string>{"head", "head1", "eyes_right", "blink"}));
}

TEST(CostumeTest, LayersShownAndHiddenOverAndOverKeepTheRightNames)
{
    // hidden names reuse the entries of names shown again: every name must stay its own
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    auto& costume = h.costume();
    const std::string longName = "a much longer layer name than fits in place";
    // head1 is made visible first so that the starting hidden set is known. blink is then removed
    // from that set, because each round hides blink itself.
    costume.setLayerVisible("head1", true);
    std::set<std::string> hiddenAtStart = costume.getHiddenLayers();
    hiddenAtStart.erase("blink");
    // Each round shows and hides names in a mixed order and hides blink twice. Hiding it twice
    // must not leave two entries, and showing the long name must remove only that name.
    for (int round = 0; round < 3; ++round) {
        costume.setLayerVisible("blink", true);
        costume.setLayerVisible("head1", false);
        costume.setLayerVisible(longName, false);
        costume.setLayerVisible("head1", true);
        costume.setLayerVisible("blink", false);
        costume.setLayerVisible("blink", false);
        std::set<std::string> expected = hiddenAtStart;
        expected.insert({longName, "blink"});
        EXPECT_EQ(costume.getHiddenLayers(), expected) << "round " << round;
        costume.setLayerVisible(longName, true);
        expected.erase(longName);
        EXPECT_EQ(costume.getHiddenLayers(), expected) << "round " << round;
        EXPECT_EQ(h.shown().count("blink"), 0u);
        EXPECT_EQ(h.shown().count("head1"), 1u);
    }
}

// A rate of (0,0) turns blinking off: the state is -1 and the blink layer stays hidden.
TEST(CostumeTest, BlinkingClosesTheEyesForJustOverAFifthOfASecond)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    h.costume().setBlinkRate(0.0f, 0.0f);
    EXPECT_EQ(h.costume().getBlinkState().getState(), -1);
    EXPECT_EQ(h.shown().count("blink"), 0u);

    // With the rate (2,5), the loop below counts the frames until blink appears. That time must
    // fall between 2 and 5 seconds, with one frame of slack. The second loop then measures how
    // long the eyes stay closed: more than 0.2 s and less than two frames over that.
    h.costume().setBlinkRate(2.0f, 5.0f);
    EXPECT_EQ(h.costume().getBlinkState().getState(), 0);
    int steps = 0;
    while (h.shown().count("blink") == 0 && steps < 1000) {
        h.costume().update(Frame);
        ++steps;
    }
    const float closedAfter = static_cast<float>(steps) * Frame.getTotalSeconds();
    EXPECT_GE(closedAfter, 2.0f);
    EXPECT_LE(closedAfter, 5.0f + Frame.getTotalSeconds());
    int closedSteps = 0;
    while (h.shown().count("blink") == 1 && closedSteps < 100) {
        h.costume().update(Frame);
        ++closedSteps;
    }
    const float closedFor = static_cast<float>(closedSteps) * Frame.getTotalSeconds();
    EXPECT_GT(closedFor, 0.2f);
    EXPECT_LT(closedFor, 0.2f + 2 * Frame.getTotalSeconds());
    // a rate that makes no time span is refused and changes nothing
    EXPECT_THROW(h.costume().setBlinkRate(1.0f, 1e30f), std::exception);
    EXPECT_EQ(h.costume().getBlinkState().getMax(), 5.0f);
}

// An empty name in setAnimationNames keeps the old name, so only stand becomes "idle". Because the
// current action is stand, it restarts at once as idle_front, and stand keeps mapping to idle
// after a walk.
TEST(CostumeTest, NewAnimationNamesRestartTheCurrentAction)
{
    CostumeBuilder builder;
    builder.standard().animation("idle_front").animation("talkhead_front");
    CostumeHost h(builder);
    h.actor.setCostume("Hero", "");
    h.costume().setAnimationNames("", "idle", "", "");
    EXPECT_EQ(h.current(), "idle_front");
    std::string head, stand, walk, reach;
    h.costume().getAnimationNames(head, stand, walk, reach);
    EXPECT_EQ(head, "head");
    EXPECT_EQ(stand, "idle");
    EXPECT_EQ(walk, "walk");
    EXPECT_EQ(reach, "reach");
    h.costume().setState("walk", true);
    h.costume().setState("stand", false);
    EXPECT_EQ(h.current(), "idle_front");

    // a new head name hides the old head layers and shows the new ones for the head index
    h.costume().setAnimationNames("talkhead", "", "", "");
    EXPECT_EQ(h.shown(), (std::set<std::string>{"blink"})); // the costume has no "talkhead" layers
}

// Each load below is expected to throw with the listed message. Afterwards the costume must still
// show stand_back, keep path "Hero.json" and keep the 15 animations of the standard costume, so
// nothing may be replaced before the load succeeds.
TEST(CostumeTest, AFailedLoadLeavesTheCostumeAsItWas)
{
    AnimationRecord badTriggers("stand_front");
    badTriggers.frames({"body"}).set("triggers", 5);
    CostumeBuilder broken;
    broken.record(badTriggers);
    const auto brokenEntries = broken.entries("Broken");
    // A file whose root is an array of one animation record. The pack writer only writes hash roots, so
    // the entry's bytes are laid out by hand.
    const std::string arrayRoot = brelk::testing::makeDictionary(brelk::testing::ByteBuilder()
                                                                     .u8(3).i32(1)             // array of one
                                                                     .u8(2).i32(1)             // hash of one
                                                                     .u32(0).u8(4).u32(1)      // name: stand_front
                                                                     .u8(2)
                                                                     .u8(3)
                                                                     .str(),
                                                                 {"name", "stand_front"});
    CostumeHost h(CostumeBuilder().standard(), {brokenEntries[0], {"ArrayRoot.json", arrayRoot}});
    h.actor.setCostume("Hero", "");
    h.costume().setFacing(Facing::BACK);
    ASSERT_EQ(h.current(), "stand_back");

    struct Case
    {
        std::string name;
        std::string sheet;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {"Missing", "", "File 'Missing.json' not found in qzpack files."},
             {"Broken", "", "This is not an array"},
             {"ArrayRoot", "", "trying to parse a non-hash"},
             {"Hero", "NoSheet", "File 'NoSheet.json' not found in qzpack files."},
         }) {
        try {
            h.actor.setCostume(c.name, c.sheet);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.name;
        }
        EXPECT_EQ(h.current(), "stand_back") << c.name;
        EXPECT_EQ(h.costume().getPath(), "Hero.json") << c.name;
        EXPECT_EQ(h.costume().getAnimations().size(), 15u) << c.name;
    }
}

// This costume is built directly with the resource manager and is not attached to any actor.
// Loading throws logic_error, and no animations are left behind.
TEST(CostumeTest, ACostumeWithoutAnActorRefusesToLoad)
{
    CostumeHost h;
    bk::Costume costume(h.host.engine().getResourceManager());
    EXPECT_THROW(costume.loadCostume("Hero", ""), std::logic_error);
    EXPECT_TRUE(costume.getAnimations().empty());
}

// Reloading with the sheet "CostumeSheet" keeps facing RIGHT, which gives stand_right. It also
// keeps head index 2, which shows head3.
TEST(CostumeTest, ReloadingKeepsFacingNamesAndHeadIndex)
{
    CostumeHost h;
    h.actor.setCostume("Hero", "");
    h.costume().setFacing(Facing::RIGHT);
    h.costume().setHeadIndex(2);
    h.actor.setCostume("Hero", "CostumeSheet");
    EXPECT_EQ(h.current(), "stand_right");
    EXPECT_EQ(h.costume().getHeadIndex(), 2);
    EXPECT_EQ(h.costume().getSheetName(), "CostumeSheet");
    EXPECT_EQ(h.shown(), (std::set<std::string>{"head3", "blink"}));
}
