/*
 * Tests for the animation controller, the frame placement helper and the loader that turns packed
 * records into animations. The helpers build frame-only animations with a chosen fps and attach
 * triggers that record frame indexes. Each AnimControl test passes an animation by pointer to
 * setAnimation, calls play, then drives it with update in milliseconds and checks frameIndex,
 * elapsed, state and the triggers that fired. Loader tests parse records built with
 * AnimationRecord against a small sprite sheet, with a callback that collects trigger text. The
 * last test installs services and writes a sheet into a scoped working directory, so that a record
 * can name a sheet of its own.
 */
#include "world/AnimControl.h"
#include "world/AnimDrawable.h"
#include "world/Animation.h"
#include "world/AnimationLoader.h"
#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"

#include "AnimationRecords.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SpriteSheetFixture.h"

#include "services/EngineSettings.h"

#include <bkf/Transform.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brelk::testing::AnimationRecord;
using brelk::testing::animationList;

// Converts whole milliseconds into TimeSpan ticks, so ms(150) is 150 * TicksPerMillisecond.
bkf::TimeSpan ms(int milliseconds)
{
    return bkf::TimeSpan(milliseconds * bkf::TimeSpan::TicksPerMillisecond);
}

// Frames carry only a name, "f0" to "f<count-1>", which is enough for the controller. At the
// default of 10 fps each frame lasts 100 ms, which the timing traces below rely on.
bk::Animation framesAnimation(int count, int fps = 10)
{
    bk::Animation animation;
    animation.fps = fps;
    for (int i = 0; i < count; ++i) {
        bk::SpriteSheetItem item;
        item.name = "f" + std::to_string(i);
        animation.frames.push_back(item);
    }
    return animation;
}

/// Gives every frame a trigger that records its index.
void recordTriggers(bk::Animation& animation, std::vector<int>& fired)
{
    // `fired` is captured by reference, so the vector must outlive any call to the triggers. The
    // index is captured by value, so each trigger records its own frame.
    for (std::size_t i = 0; i < animation.frames.size(); ++i)
        animation.triggers.emplace_back([&fired, i] { fired.push_back(static_cast<int>(i)); });
}

// At 10 fps a frame lasts 100 ms. play shows frame 0 without firing its trigger.
TEST(AnimControl, ANonLoopingAnimationStopsOnItsLastFrameAndFiresItsTriggerAgain)
{
    bk::Animation animation = framesAnimation(2);
    std::vector<int> fired;
    recordTriggers(animation, fired);
    bk::AnimControl control;
    control.setAnimation(&animation);
    control.play(false);
    EXPECT_EQ(animation.frameIndex, 0);

    // 150 ms passes one frame boundary: the controller moves to frame 1, fires trigger 1 and keeps
    // the 50 ms left over.
    control.update(ms(150));
    EXPECT_EQ(animation.frameIndex, 1);
    EXPECT_EQ(fired, std::vector<int>({1}));
    EXPECT_EQ(animation.elapsed, ms(50));
    EXPECT_EQ(control.getState(), bk::AnimState::Playing);

    // 50 + 150 = 200 ms passes the last frame. The index stays at 1, trigger 1 fires again,
    // elapsed becomes 200 - 100 = 100 ms, and the animation stops.
    control.update(ms(150));
    EXPECT_EQ(animation.frameIndex, 1);
    EXPECT_EQ(fired, std::vector<int>({1, 1}));
    EXPECT_EQ(animation.elapsed, ms(100));
    EXPECT_EQ(control.getState(), bk::AnimState::Stopped);

    // A stopped animation ignores further updates, so nothing else fires.
    control.update(ms(150));
    EXPECT_EQ(fired.size(), 2u);
}

// Looping comes either from the animation's own flag or from play(true). The argument is !ownLoop,
// so in each pass exactly one of the two is true. Two 150 ms updates reach frame 1 and then wrap
// to frame 0 without firing trigger 0.
TEST(AnimControl, ALoopingAnimationWrapsWithoutFiringFrameZero)
{
    for (const bool ownLoop : {false, true}) {
        bk::Animation animation = framesAnimation(2);
        animation.loop = ownLoop;
        std::vector<int> fired;
        recordTriggers(animation, fired);
        bk::AnimControl control;
        control.setAnimation(&animation);
        control.play(!ownLoop);
        control.update(ms(150));
        control.update(ms(150));
        EXPECT_EQ(animation.frameIndex, 0);
        EXPECT_EQ(fired, std::vector<int>({1}));
        EXPECT_EQ(control.getState(), bk::AnimState::Playing);
    }
}

// Even a 10 s step advances a single frame, so a long stall cannot skip frames or their triggers.
TEST(AnimControl, OneFrameAtMostPerUpdate)
{
    bk::Animation animation = framesAnimation(5);
    bk::AnimControl control;
    control.setAnimation(&animation);
    control.play(false);
    control.update(ms(10000));
    EXPECT_EQ(animation.frameIndex, 1);
}

// An fps of 0 or a negative fps falls back to 10, which gives 100 ms frames. 2 fps gives 500 ms
// and 20 fps gives 50 ms. One millisecond short of a frame stays on frame 0, and 2 ms more crosses
// onto frame 1.
TEST(AnimControl, TheFrameTimeComesFromTheFps)
{
    struct Case
    {
        int fps;
        int frameMs;
    };
    for (const Case c : {Case{0, 100}, Case{-3, 100}, Case{2, 500}, Case{20, 50}}) {
        bk::Animation animation = framesAnimation(3, c.fps);
        bk::AnimControl control;
        control.setAnimation(&animation);
        control.play(false);
        control.update(ms(c.frameMs - 1));
        EXPECT_EQ(animation.frameIndex, 0) << c.fps;
        control.update(ms(2));
        EXPECT_EQ(animation.frameIndex, 1) << c.fps;
    }
    // The static getFps applies the same fallback without a controller.
    EXPECT_EQ(bk::AnimControl::getFps(framesAnimation(1, 0)), 10);
    EXPECT_EQ(bk::AnimControl::getFps(framesAnimation(1, 7)), 7);
}

// Attaching an animation shows its last frame (index 2 of 3) and leaves it stopped. play rewinds
// to frame 0. While paused, updates do not advance. resume returns to Playing, and stop goes back
// to the last frame.
TEST(AnimControl, SetAnimationShowsTheLastFrameAndPlayTheFirst)
{
    bk::Animation animation = framesAnimation(3);
    bk::AnimControl control;
    EXPECT_EQ(control.getState(), bk::AnimState::Stopped);
    control.setAnimation(&animation);
    EXPECT_EQ(animation.frameIndex, 2);
    EXPECT_EQ(control.getState(), bk::AnimState::Stopped);
    control.play(true);
    EXPECT_EQ(animation.frameIndex, 0);
    EXPECT_TRUE(control.getLoop());
    control.pause();
    EXPECT_EQ(control.getState(), bk::AnimState::Paused);
    control.update(ms(500));
    EXPECT_EQ(animation.frameIndex, 0);
    control.resume(false);
    EXPECT_EQ(control.getState(), bk::AnimState::Playing);
    control.stop();
    EXPECT_EQ(animation.frameIndex, 2);
    EXPECT_EQ(control.getState(), bk::AnimState::Stopped);
}

// An animation with no frames of its own drives each layer at that layer's own fps: layer 0 has
// 100 ms frames and layer 1 has 200 ms frames. The whole animation reports Stopped only once every
// layer has stopped.
TEST(AnimControl, AFramelessAnimationStopsWhenAllItsLayersHaveStopped)
{
    bk::Animation animation;
    animation.layers.push_back(framesAnimation(2, 10));
    animation.layers.push_back(framesAnimation(2, 5));
    bk::AnimControl control;
    control.setAnimation(&animation);
    control.play(false);
    EXPECT_EQ(animation.layers[0].state, bk::AnimState::Playing);

    control.update(ms(101)); // fast layer to frame 1
    EXPECT_EQ(animation.layers[0].frameIndex, 1);
    EXPECT_EQ(animation.layers[1].frameIndex, 0);
    control.update(ms(101)); // fast layer stops; slow layer to frame 1 (202 ms > 200)
    EXPECT_EQ(animation.layers[0].state, bk::AnimState::Stopped);
    EXPECT_EQ(animation.layers[1].frameIndex, 1);
    EXPECT_EQ(control.getState(), bk::AnimState::Playing);
    control.update(ms(101));
    // After 404 ms the slow layer has passed its second frame boundary past frame 1, so it stops.
    // It was the last one still playing, so the control stops too.
    control.update(ms(101)); // slow layer passes its last frame
    EXPECT_EQ(animation.layers[1].state, bk::AnimState::Stopped);
    EXPECT_EQ(control.getState(), bk::AnimState::Stopped);
}

// When the animation has frames, setAnimation and play still set the layers' indexes, last frame
// and then first frame. update advances only the animation's own frames.
TEST(AnimControl, AnAnimationWithFramesLeavesItsLayersAlone)
{
    bk::Animation animation = framesAnimation(3);
    animation.layers.push_back(framesAnimation(3));
    bk::AnimControl control;
    control.setAnimation(&animation);
    EXPECT_EQ(animation.layers[0].frameIndex, 2);
    control.play(false);
    EXPECT_EQ(animation.layers[0].frameIndex, 0);
    control.update(ms(150));
    EXPECT_EQ(animation.frameIndex, 1);
    EXPECT_EQ(animation.layers[0].frameIndex, 0);
}

// trig fires triggers[frameIndex] only when the index is within the trigger vector and the slot
// holds a function. Here -1 and 5 are out of range, 2 is past the two-entry vector, and slot 0 is
// null, so only index 1 calls.
TEST(AnimControl, TrigIgnoresIndexesWithoutATrigger)
{
    bk::Animation animation = framesAnimation(3);
    int calls = 0;
    animation.triggers = {nullptr, [&calls] { ++calls; }};
    for (const int index : {-1, 0, 2, 5}) {
        animation.frameIndex = index;
        bk::AnimControl::trig(animation);
    }
    EXPECT_EQ(calls, 0);
    animation.frameIndex = 1;
    bk::AnimControl::trig(animation);
    EXPECT_EQ(calls, 1);
}

// Both corners are traced through the placement. Without flip, (0,0) lands at (8,9) and (4,6) at
// (12,15), each minus the origin (10,16). With flip, x is mirrored inside the source width, so
// (0,0) goes to 12 and the far corner (4,0) goes to 8.
TEST(AnimDrawable, AFrameIsPlacedWithItsOffsetAroundTheSourceCentre)
{
    bk::SpriteSheetItem item;
    item.frame = {{0, 0}, {4, 6}};
    item.spriteSourceSize = {{5, 7}, {9, 13}};
    item.sourceSize = {20, 31};
    // origin (10, 16); placed at (5 + 3, 7 + 2) without flip, (20 - 5 - 3, 7 + 2) with
    const glm::mat3 plain = bk::AnimDrawable::framePlacement(item, {3, -2}, false);
    EXPECT_EQ(bkf::transform(plain, glm::vec2(0, 0)), glm::vec2(8 - 10, 9 - 16));
    EXPECT_EQ(bkf::transform(plain, glm::vec2(4, 6)), glm::vec2(12 - 10, 15 - 16));
    const glm::mat3 flipped = bk::AnimDrawable::framePlacement(item, {3, -2}, true);
    EXPECT_EQ(bkf::transform(flipped, glm::vec2(0, 0)), glm::vec2(12 - 10, 9 - 16));
    EXPECT_EQ(bkf::transform(flipped, glm::vec2(4, 0)), glm::vec2(8 - 10, 9 - 16));
}

// The fixture's sheet has frame "a" at x=1 with size 2x2, and frame "b" with no fields. parse
// forwards each fired trigger's text into m_fired.
class AnimationLoaderTest : public ::testing::Test
{
protected:
    AnimationLoaderTest()
    {
        // The loader stores frame "a" as the corners (1,0)-(3,2), which is x + w and y + h.
        m_sheet.parse(R"({"frames": {"a": {"frame": {"x": 1, "y": 0, "w": 2, "h": 2}}, "b": {}}})");
    }

    std::vector<bk::Animation> parse(const bkf::QZPackValue& list)
    {
        return bk::AnimationLoader::parseAnimations([this](const std::string& text) { m_fired.push_back(text); },
                                                    list, m_sheet);
    }

    bk::SpriteSheet m_sheet;
    std::vector<std::string> m_fired;
};

// Expected results: fps 2.9 is truncated to 2, and loop 1.0 counts as true. The frames "null" and
// "missing" become null frames, and "null" also gets an empty name. Offsets are read from both the
// "{3,-2}" and the "x5y7" form. The unknown key is ignored, and a loaded animation starts Paused
// on frame 0.
TEST_F(AnimationLoaderTest, ReadsTheRecordKeys)
{
    const auto animations = parse(animationList({AnimationRecord("state0")
                                                     .frames({"a", "null", "b", "missing"})
                                                     .fps(2.9)
                                                     .loop(1.0)
                                                     .flags(6)
                                                     .offsets({"{3,-2}", "x5y7"})
                                                     .set("unknown", 3)}));
    ASSERT_EQ(animations.size(), 1u);
    const bk::Animation& animation = animations[0];
    EXPECT_EQ(animation.name, "state0");
    EXPECT_EQ(animation.fps, 2);
    EXPECT_TRUE(animation.loop);
    EXPECT_EQ(animation.flags, 6);
    EXPECT_EQ(animation.state, bk::AnimState::Paused);
    EXPECT_EQ(animation.frameIndex, 0);
    ASSERT_EQ(animation.frames.size(), 4u);
    EXPECT_EQ(animation.frames[0].frame, bkf::Rect<int>({1, 0}, {3, 2}));
    EXPECT_FALSE(animation.frames[0].isNull);
    EXPECT_TRUE(animation.frames[1].isNull);
    EXPECT_EQ(animation.frames[1].name, "");
    EXPECT_FALSE(animation.frames[2].isNull);
    EXPECT_TRUE(animation.frames[3].isNull);
    EXPECT_EQ(animation.offsets, std::vector<glm::ivec2>({{3, -2}, {5, 7}}));
}

// Among these cases, loop is true only for the numbers 1, 1.0 and 1.7. The number 2, zero and the
// strings "1" and "true" all give false.
TEST_F(AnimationLoaderTest, LoopIsOnlyOne)
{
    struct Case
    {
        bkf::QZPackValue loop;
        bool expected;
    };
    const Case cases[] = {{1, true}, {1.0, true}, {1.7, true}, {2, false}, {"1", false}, {"true", false}, {0, false}};
    for (const Case& c : cases) {
        const auto animations = parse(animationList({AnimationRecord("x").loop(c.loop)}));
        EXPECT_EQ(animations.at(0).loop, c.expected) << c.loop;
    }
}

// A null slot becomes an empty trigger. A string fires its own text, and a non-string (5) fires an
// empty string. Play shows frame 0 silently, the first 101 ms moves to frame 1 and fires "@12",
// and the next moves to frame 2 and fires "".
TEST_F(AnimationLoaderTest, TriggersFireTheirTextAndEmptySlotsNothing)
{
    auto animations = parse(animationList({AnimationRecord("x").frames({"a", "b", "a"}).triggers(
        {bkf::QZPackValue(), "@12", 5})}));
    bk::Animation& animation = animations.at(0);
    ASSERT_EQ(animation.triggers.size(), 3u);
    EXPECT_FALSE(animation.triggers[0]);
    bk::AnimControl control;
    control.setAnimation(&animation);
    control.play(false);
    control.update(ms(101));
    control.update(ms(101));
    EXPECT_EQ(m_fired, std::vector<std::string>({"@12", ""}));
}

// An empty hash and a null value both mean no triggers. A string, a number or a non-empty hash
// throws logic_error with the message checked below.
TEST_F(AnimationLoaderTest, TriggersMustBeAnArrayUnlessEmpty)
{
    bkf::QZPackValue emptyHash(bkf::detail::QZPackValueType::Hash);
    EXPECT_TRUE(parse(animationList({AnimationRecord("x").set("triggers", emptyHash)})).at(0).triggers.empty());
    EXPECT_TRUE(parse(animationList({AnimationRecord("x").set("triggers", bkf::QZPackValue())})).at(0).triggers.empty());
    for (const bkf::QZPackValue& bad : {bkf::QZPackValue("@1"), bkf::QZPackValue(3),
                                        bkf::QZPackValue{{"a", 1}}}) {
        try {
            parse(animationList({AnimationRecord("x").set("triggers", bad)}));
            ADD_FAILURE() << bad << " is read";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "This is not an array");
        }
    }
}

// With a hash list, the animations come out in key order: "a" gives "first" and "b" gives
// "second". The null entry "c" is skipped. A null or string list gives nothing, and a null layer
// inside a record still produces one layer.
TEST_F(AnimationLoaderTest, ListsAndLayers)
{
    bkf::QZPackValue hashList;
    hashList["b"] = AnimationRecord("second").value();
    hashList["a"] = AnimationRecord("first").frames({"a"}).layer(AnimationRecord("layer").frames({"b"})).value();
    hashList["c"] = bkf::QZPackValue();
    const auto animations = parse(hashList);
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0].name, "first");
    ASSERT_EQ(animations[0].layers.size(), 1u);
    EXPECT_EQ(animations[0].layers[0].name, "layer");
    EXPECT_EQ(animations[0].layers[0].frames.size(), 1u);
    EXPECT_EQ(animations[1].name, "second");

    EXPECT_TRUE(parse(bkf::QZPackValue()).empty());
    EXPECT_TRUE(parse(bkf::QZPackValue("text")).empty());
    bkf::QZPackValue withNullLayer = AnimationRecord("x").value();
    withNullLayer["layers"].push_back(bkf::QZPackValue());
    EXPECT_EQ(parse(animationList({})).size(), 0u);
    bkf::QZPackValue list(bkf::detail::QZPackValueType::Array);
    list.push_back(withNullLayer);
    EXPECT_EQ(parse(list).at(0).layers.size(), 1u);
}

// The trigger closures keep working after the animation is copied and the original vector is
// destroyed. Frame 1 of the copy fires "@2".
TEST_F(AnimationLoaderTest, CopiedTriggersStillFire)
{
    auto animations = parse(animationList({AnimationRecord("x").frames({"a", "a"}).triggers({"@1", "@2"})}));
    bk::Animation copy = animations.at(0);
    animations.clear();
    copy.frameIndex = 1;
    bk::AnimControl::trig(copy);
    EXPECT_EQ(m_fired, std::vector<std::string>({"@2"}));
}

// A record's "sheet" key loads that sheet through the ResourceManager, so the services and a sheet
// file in the working directory must exist first. The record and its layer both take the texture
// "OtherSheet.png", and frame "other" resolves to 5x6 at the origin.
TEST(AnimationLoaderSheet, ARecordMayNameItsOwnSheet)
{
    brelk::testing::ScopedWorkingDirectory folder;
    brelk::testing::ScopedServices services;
    services.install<bk::EngineSettings>();
    auto& resources = services.install<bk::ResourceManager>();
    brelk::testing::SpriteSheetWriter writer;
    writer.add("other", 5, 6, {1, 2, 3, 255});
    writer.write(folder.path(), "OtherSheet");

    bk::SpriteSheet defaultSheet;
    const auto animations = bk::AnimationLoader::parseAnimations(
        [](const std::string&) {},
        animationList({AnimationRecord("x").sheet("OtherSheet").frames({"other"}).layer(
            AnimationRecord("l").frames({"other"}))}),
        defaultSheet);
    const bk::Animation& animation = animations.at(0);
    EXPECT_EQ(animation.texture, "OtherSheet.png");
    EXPECT_EQ(animation.frames.at(0).frame, bkf::Rect<int>({0, 0}, {5, 6}));
    EXPECT_EQ(animation.layers.at(0).texture, "OtherSheet.png");
    EXPECT_FALSE(animation.layers.at(0).frames.at(0).isNull);
    // The sheet's texture manager hands back the very same sheet object that the resource manager
    // holds.
    EXPECT_EQ(&resources.getSpriteSheet("OtherSheet").getTextureManager()->getSpriteSheet("OtherSheet"),
              &resources.getSpriteSheet("OtherSheet"));

    // Naming a sheet that has no file throws logic_error.
    EXPECT_THROW(bk::AnimationLoader::parseAnimations([](const std::string&) {},
                                                      animationList({AnimationRecord("x").sheet("Missing")}),
                                                      defaultSheet),
                 std::logic_error);
}

} // namespace
