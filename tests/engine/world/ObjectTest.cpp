/*
 * Drives bk::Object inside a WorldFixture with a live script environment. It checks ids and
 * tables, touchability, how state numbers choose animations, and what update() does to animations,
 * triggers, dependencies and the pop effect. It also checks the hotspot mapped into the room,
 * icons read from the table, printing, and TextObject defaults. makeObject keeps each object alive
 * in the fixture and publishes its table as a script global, so run() and eval() can reach it by
 * name. Dependency visibility and pop scale change only when update() is called.
 */
#include "world/AnimControl.h"
#include "world/Animation.h"
#include "world/Object.h"
#include "world/TextObject.h"

#include "WorldFixture.h"
#include "WorldSteps.h"

#include "core/Trigger.h"

#include <memory>
#include <sstream>

namespace {

using brelk::testing::Frame;
using brelk::testing::CountingTrigger;

// Builds an animation with the given name and that many default frames. State lookups in these
// tests find animations named state followed by the state number.
bk::Animation namedAnimation(const std::string& name, int frames = 2)
{
    bk::Animation animation;
    animation.name = name;
    animation.frames.resize(static_cast<std::size_t>(frames));
    return animation;
}

class ObjectTest : public brelk::testing::WorldFixture
{
protected:
    // The vector owns the object, so the returned reference stays valid for the whole test. The
    // object's table becomes a global under name.
    bk::Object& makeObject(const char* name = "obj")
    {
        m_objects.push_back(std::make_unique<bk::Object>());
        setGlobal(name, m_objects.back()->getTable());
        return *m_objects.back();
    }

    std::vector<std::unique_ptr<bk::Object>> m_objects;
};

// Here the first object takes 3000 and the next 3001. An object built from an existing table
// writes its id into _id and reads its name from name.
TEST_F(ObjectTest, ObjectsTakeConsecutiveIdsAndReferenceTheirTables)
{
    ASSERT_TRUE(run("given <- {name = \"door\"}"));
    const HSQOBJECT given = global("given");
    auto first = std::make_unique<bk::Object>();
    auto second = std::make_unique<bk::Object>(given);
    EXPECT_EQ(first->getId(), 3000);
    EXPECT_EQ(second->getId(), 3001);
    EXPECT_EQ(eval("given._id"), "3001");
    EXPECT_EQ(second->getName(), "door");

    // the object keeps its table alive on its own
    ASSERT_TRUE(run("given <- null"));
    EXPECT_EQ(second->getName(), "door");
    second.reset();
}

// Touchable needs _touchable set in the table, a state other than 4 and the type Object. Spot,
// Prop and Trigger objects are not touchable even with the flag set.
TEST_F(ObjectTest, OnlyOrdinaryObjectsOutsideStateFourAreTouchable)
{
    bk::Object& object = makeObject();
    ASSERT_TRUE(run("obj._touchable <- true"));
    EXPECT_TRUE(object.isTouchable());
    object.setStateAnimIndex(4);
    EXPECT_FALSE(object.isTouchable());
    object.setStateAnimIndex(0);
    for (const bk::ObjectType type : {bk::ObjectType::Spot, bk::ObjectType::Prop, bk::ObjectType::Trigger}) {
        object.setType(type);
        EXPECT_FALSE(object.isTouchable());
    }
    object.setType(bk::ObjectType::Object);
    EXPECT_TRUE(object.isTouchable());
}

TEST_F(ObjectTest, StatesPickTheLastAnimationOfTheirNameAndNamesTheFirst)
{
    bk::Object& object = makeObject();
    auto& animations = object.getAnims();
    animations.push_back(namedAnimation("state1", 1));
    animations.push_back(namedAnimation("state0"));
    animations.push_back(namedAnimation("state1", 3));

    // State 1 takes the last animation named state1, which is index 2, and shows that animation's
    // last frame, 2 of its 3.
    object.setStateAnimIndex(1);
    EXPECT_EQ(object.getState(), 1);
    EXPECT_EQ(object.getAnimation(), &animations[2]);
    EXPECT_EQ(object.getAnimControl().getAnimation(), &animations[2]);
    EXPECT_EQ(animations[2].frameIndex, 2); // shows its last frame

    // A lookup by name takes the first match, index 0, and leaves the state at 1.
    object.setAnimation("state1");
    EXPECT_EQ(object.getAnimation(), &animations[0]);
    EXPECT_EQ(object.getState(), 1);

    // playAnim with a number plays state0, which is index 1, with looping on; setFps then writes
    // to that animation.
    object.playAnim(0, true);
    EXPECT_EQ(object.getAnimation(), &animations[1]);
    EXPECT_EQ(object.getAnimControl().getState(), bk::AnimState::Playing);
    EXPECT_TRUE(object.getAnimControl().getLoop());
    object.setFps(25);
    EXPECT_EQ(animations[1].fps, 25);

    // An unknown name leaves no animation in the object or in its control. setFps, and a state
    // with no matching animation (7), then run with a null animation while the state is still
    // stored.
    object.playAnim("missing", false);
    EXPECT_EQ(object.getAnimation(), nullptr);
    EXPECT_EQ(object.getAnimControl().getAnimation(), nullptr);
    object.setFps(3);
    object.setStateAnimIndex(7);
    EXPECT_EQ(object.getState(), 7);
    EXPECT_EQ(object.getAnimation(), nullptr);
}

// update() advances the animation, so 0.11 s moves a 3-frame animation to frame 1, and fires an
// enabled trigger once per call. Disabling the trigger stops it. After removeTrigger, getTrigger
// still returns the trigger, but update no longer fires it.
TEST_F(ObjectTest, UpdatePlaysTheAnimationAndFiresTheTrigger)
{
    bk::Object& object = makeObject();
    object.getAnims().push_back(namedAnimation("state0", 3));
    object.playAnim(0, false);
    auto trigger = std::make_shared<CountingTrigger>();
    object.addTrigger(trigger);
    object.update(bkf::TimeSpan::seconds(0.11f));
    EXPECT_EQ(object.getAnimation()->frameIndex, 1);
    EXPECT_EQ(trigger->fired, 1);
    object.enableTrigger(false);
    object.update(Frame);
    EXPECT_EQ(trigger->fired, 1);
    object.enableTrigger(true);
    object.removeTrigger();
    EXPECT_EQ(object.getTrigger(), trigger.get());
    object.update(Frame);
    EXPECT_EQ(trigger->fired, 1);
}

// While a dependency is set, update() makes the light visible exactly when the door's state equals
// 1, overriding setVisible. After dependentOn(nullptr, 0), update leaves the visibility that was
// set by hand.
TEST_F(ObjectTest, ADependentObjectFollowsTheOtherObjectsState)
{
    bk::Object& door = makeObject("door");
    bk::Object& light = makeObject("light");
    light.dependentOn(&door, 1);
    light.update(Frame);
    EXPECT_FALSE(light.isVisible());
    door.setStateAnimIndex(1);
    light.setVisible(false);
    light.update(Frame);
    EXPECT_TRUE(light.isVisible());
    door.setStateAnimIndex(0);
    light.update(Frame);
    EXPECT_FALSE(light.isVisible());
    light.dependentOn(nullptr, 0);
    light.setVisible(true);
    light.update(Frame);
    EXPECT_TRUE(light.isVisible());
}

// Destroying the followed object clears the follower's pointer, after which update leaves the
// visibility alone. Destroying the follower first must leave nothing in the other object that
// still refers to it.
TEST_F(ObjectTest, ADependencyEndsWhenEitherObjectIsDestroyed)
{
    auto door = std::make_unique<bk::Object>();
    auto light = std::make_unique<bk::Object>();
    light->dependentOn(door.get(), 0);
    door.reset();
    EXPECT_EQ(light->getDependentObject(), nullptr);
    light->setVisible(false);
    light->update(Frame);
    EXPECT_FALSE(light->isVisible());

    auto other = std::make_unique<bk::Object>();
    auto follower = std::make_unique<bk::Object>();
    follower->dependentOn(other.get(), 0);
    follower.reset();
    other.reset(); // nothing left pointing at the destroyed follower
}

// Corners are scaled, then moved by position plus offset, with fractions dropped. For x, -10
// scales to -20 and 101.5 - 20 gives 81; for y, 30 scales to 60 and 60 + 50 gives 110. Without
// scale or offset, 100.5 - 10 gives 90.
TEST_F(ObjectTest, TheRealHotspotIsTheHotspotMappedIntoTheRoom)
{
    bk::Object& object = makeObject();
    object.setHotspot({{-10, 0}, {10, 30}});
    object.setPosition({100.5f, 50.0f});
    EXPECT_EQ(object.getRealHotspot(), bkf::Rect<int>({90, 50}, {110, 80}));
    object.setScale(2.0f);
    object.setOffset({1.0f, 0.0f});
    EXPECT_EQ(object.getRealHotspot(), bkf::Rect<int>({81, 50}, {121, 110}));
}

// A string icon is used as it is. An array holds a leading number followed by frame names and
// gives its first name. A missing, empty or numeric icon gives an empty string.
TEST_F(ObjectTest, IconsComeFromTheTable)
{
    bk::Object& single = makeObject("single");
    ASSERT_TRUE(run("single.icon <- \"key_icon\""));
    EXPECT_EQ(single.getIcon(), "key_icon");

    bk::Object& animated = makeObject("animated");
    ASSERT_TRUE(run("animated.icon <- [4, \"a\", \"b\", \"c\"]"));
    EXPECT_EQ(animated.getIcon(), "a");

    bk::Object& none = makeObject("none");
    EXPECT_EQ(none.getIcon(), "");
    bk::Object& empty = makeObject("empty");
    ASSERT_TRUE(run("empty.icon <- []"));
    EXPECT_EQ(empty.getIcon(), "");
    bk::Object& odd = makeObject("odd");
    ASSERT_TRUE(run("odd.icon <- 12"));
    EXPECT_EQ(odd.getIcon(), "");

    // setIcon(name) and setIcon(number, names) store the same two forms; the second gives its
    // first name.
    none.setIcon("given");
    EXPECT_EQ(none.getIcon(), "given");
    none.setIcon(2, {"x", "y"});
    EXPECT_EQ(none.getIcon(), "x");
}

// Each pop lasts 500 ms, and the expected scale fits sin²(2πt), with t the seconds into the
// current pop: 17 ms gives sin²(0.107) ≈ 0.0114, and 250 ms gives 1. Time past 500 ms carries into
// the next pop, so 510 ms is 10 ms into pop 2. Once the count reaches 0 the time stops and the
// scale holds.
TEST_F(ObjectTest, PopScaleRisesAndFallsInHalfASecond)
{
    bk::Object& object = makeObject();
    object.setOwner(&host.addActor("kestrel")); // only inventory objects pop
    object.setPop(3);

    struct Row
    {
        int updates; ///< of 17 ms each, counted from the start of the pop
        int pop;
        float scale;
    };
    const Row rows[] = {
        {0, 3, 0.0f},      // 0 ms
        {1, 3, 0.0114f},   // 17 ms
        {7, 3, 0.4623f},   // 119 ms: rising
        {15, 3, 0.999f},   // 255 ms: the top, at a quarter second
        {22, 3, 0.5063f},  // 374 ms: falling
        {29, 3, 0.0019f},  // 493 ms: back down
        {30, 2, 0.0039f},  // 510 ms: the next pop starts 10 ms in
        {44, 2, 0.9998f},  // 248 ms into the second pop
        {59, 1, 0.0004f},  // the third starts 3 ms in
        {88, 1, 0.0006f},  // 496 ms into the third
        {89, 0, 0.0067f},  // over: the count is spent and the time stands
        {94, 0, 0.0067f},
    };
    // Counts updates across rows, so each row runs only the updates since the previous row.
    int done = 0;
    for (const Row& row : rows)
    {
        for (; done < row.updates; ++done)
            object.update(Frame);
        SCOPED_TRACE(row.updates);
        EXPECT_EQ(object.getPop(), row.pop);
        EXPECT_NEAR(object.getPopScale(), row.scale, 1e-3f);
    }
}

// setPop restarts the timer, so the scale drops to 0 even in mid-rise. An object with no owner
// keeps its count and a scale of 0 however many updates run.
TEST_F(ObjectTest, APopStartsAfreshAndObjectsOutsideTheInventoryDoNotPop)
{
    bk::Object& held = makeObject("held");
    held.setOwner(&host.addActor("kestrel"));
    held.setPop(1);
    for (int i = 0; i < 15; ++i)
        held.update(Frame);
    held.setPop(2);
    EXPECT_EQ(held.getPop(), 2);
    EXPECT_NEAR(held.getPopScale(), 0.0f, 1e-6f);

    bk::Object& lying = makeObject("lying");
    lying.setPop(1);
    for (int i = 0; i < 40; ++i)
        lying.update(Frame);
    EXPECT_EQ(lying.getPop(), 1);
    EXPECT_NEAR(lying.getPopScale(), 0.0f, 1e-6f);
}

TEST_F(ObjectTest, JiggleIsAFlag)
{
    bk::Object& object = makeObject();
    object.setJiggle(true);
    EXPECT_TRUE(object.getJiggle());
    object.setJiggle(false);
    EXPECT_FALSE(object.getJiggle());
}

// The stream form is name (x,y:z), with the position printed without trailing zeros.
TEST_F(ObjectTest, PrintsNamePositionAndZOrder)
{
    bk::Object& object = makeObject();
    object.setName("lamp");
    object.setPosition({120.5f, 48.0f});
    object.setZOrder(3);
    std::wostringstream text;
    text << object;
    EXPECT_EQ(text.str(), L"lamp (120.5,48:3)");
}

// A TextObject reports itself as temporary, starts with alignment 1 and maxWidth 0, and returns
// non-ASCII text unchanged.
TEST_F(ObjectTest, TextObjectsAreTemporaryAndKeepTheirText)
{
    bk::TextObject text;
    EXPECT_TRUE(text.isTemporary());
    EXPECT_EQ(text.alignment, 1);
    EXPECT_EQ(text.maxWidth, 0);
    text.setText("Grüße");
    EXPECT_EQ(text.getText(), "Grüße");
}

} // namespace
