/*
 * Tests shared entity behaviour through bk::Object: defaults, properties mirrored in the script
 * table, touchability, trigger strings, sounds, parenting and motors. EntityTest extends
 * WorldFixture. makeObject keeps each object alive in the fixture and binds its table to a script
 * global, so run and eval can read and write its slots. Most tests then advance time with update
 * and check positions, colours, rotations and motor flags.
 */
#include "world/Object.h"

#include "WorldFixture.h"
#include "WorldSteps.h"

#include "core/Engine.h"
#include "core/Trigger.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"
#include "services/SoundTrigger.h"
#include "services/Util.h"

#include "PackWriter.h"
#include "WavWriter.h"

#include <bkf/AudioSystem.h>

#include <SDL.h>

#include <cstdlib>

#include <cmath>
#include <memory>

namespace {

using brelk::testing::Frame;
using brelk::testing::seconds;
using brelk::testing::CountingTrigger;

using Motor = bk::Entity::MotorKind;

class EntityTest : public brelk::testing::WorldFixture
{
protected:
    /// A fresh object reachable from scripts as `obj`.
    bk::Object& makeObject(const char* name = "obj")
    {
        // The fixture owns each object, so its table stays valid for as long as the global is
        // bound. Making another object under the same name rebinds the global to the new one,
        // which TouchabilityRules relies on.
        m_objects.push_back(std::make_unique<bk::Object>());
        setGlobal(name, m_objects.back()->getTable());
        return *m_objects.back();
    }

    std::vector<std::unique_ptr<bk::Object>> m_objects;
};

// Checks the defaults. With no slot set, getDefaultVerb returns its argument, the talk offset is
// (0,90), and the script slot _id holds getId.
TEST_F(EntityTest, ANewEntityHasTheDefaults)
{
    bk::Object& object = makeObject();
    EXPECT_TRUE(object.isVisible());
    EXPECT_TRUE(object.isTouchable());
    EXPECT_EQ(object.getColor(), bkf::Colors::White);
    EXPECT_FLOAT_EQ(object.getVolume(), 1.0f);
    EXPECT_EQ(object.getDefaultVerb(7), 7);
    EXPECT_EQ(object.getTalkOffset(), glm::ivec2(0, 90));
    EXPECT_EQ(object.getTalkColor(), bkf::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(object.getName(), "");
    EXPECT_EQ(object.getFlags(), 0);
    EXPECT_TRUE(object.objectBumperCycle());
    EXPECT_FALSE(object.isLit());
    EXPECT_EQ(eval("obj._id"), std::to_string(object.getId()));
}

// The colour is stored in the table as one ARGB integer: Color(0x11,0x22,0x33,0x44) becomes
// 0x44112233. Volume is clamped to [0,1], so 1.5 reads back as 1 and -1 as 0.
TEST_F(EntityTest, PropertiesLiveInTheScriptTable)
{
    bk::Object& object = makeObject();
    object.setVisible(false);
    EXPECT_EQ(eval("obj._hidden"), "true");
    object.setColor(bkf::Color(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(eval("obj._color"), std::to_string(0x44112233));
    object.setVolume(1.5f);
    EXPECT_EQ(eval("obj._volume"), "1");
    object.setVolume(-1.0f);
    EXPECT_EQ(eval("obj._volume"), "0");
    object.setName("lamp");
    EXPECT_EQ(eval("obj.name"), "lamp");

    // Writes from script reach the accessors: 0x80FF0000 reads as red 255 with alpha 128.
    ASSERT_TRUE(run("obj._hidden = false; obj._color = 0x80FF0000; obj.flags <- 0x2000; obj._volume = 0.25"));
    EXPECT_TRUE(object.isVisible());
    EXPECT_EQ(object.getColor(), bkf::Color(255, 0, 0, 128));
    EXPECT_EQ(object.getFlags(), 0x2000);
    EXPECT_FLOAT_EQ(object.getVolume(), 0.25f);
}

// Only the name is looked up through the delegate, while flags and defaultVerb ignore it. A
// non-string name slot gives an empty name.
TEST_F(EntityTest, TheNameIsReadThroughDelegatesAndOtherSlotsAreNot)
{
    bk::Object& object = makeObject();
    ASSERT_TRUE(run("obj.setdelegate({name = \"inherited\", flags = 5, defaultVerb = 4})"));
    EXPECT_EQ(object.getName(), "inherited");
    EXPECT_EQ(object.getFlags(), 0);
    EXPECT_EQ(object.getDefaultVerb(1), 1);
    ASSERT_TRUE(run("obj.name <- 12"));
    EXPECT_EQ(object.getName(), "");
}

// _touchable decides when it is present, with true and 1 counting as touchable and "yes" and null
// as not. initTouchable is used only when _touchable is absent.
TEST_F(EntityTest, TouchabilityRules)
{
    struct Case
    {
        const char* slots;
        bool touchable;
    };
    const Case cases[] = {
        {"", true},
        {"obj._touchable <- false", false},
        {"obj._touchable <- 1", true},
        {"obj.initTouchable <- 0", false},
        {"obj.initTouchable <- true", true},
        {"obj._touchable <- true; obj.initTouchable <- false", true},
        {"obj._touchable <- \"yes\"", false},
        {"obj._touchable <- null", false},
    };
    for (const Case& c : cases) {
        bk::Object& object = makeObject();
        ASSERT_TRUE(run(c.slots)) << c.slots;
        EXPECT_EQ(object.isTouchable(), c.touchable) << c.slots;
    }
}

// Hiding the entity makes isTouchable false without changing the _touchable slot, which still
// reads true.
TEST_F(EntityTest, AnInvisibleEntityIsNotTouchable)
{
    bk::Object& object = makeObject();
    object.setTouchable(true);
    object.setVisible(false);
    EXPECT_FALSE(object.isTouchable());
    object.setVisible(true);
    EXPECT_TRUE(object.isTouchable());
    EXPECT_EQ(eval("obj._touchable"), "true");
}

// Per these expectations, a dialog slot holding null makes the default verb 3, and a dialog slot
// holding 4 brings back the defaultVerb slot's 5.
TEST_F(EntityTest, DefaultVerb)
{
    bk::Object& object = makeObject();
    ASSERT_TRUE(run("obj.defaultVerb <- 5"));
    EXPECT_EQ(object.getDefaultVerb(1), 5);
    ASSERT_TRUE(run("obj.dialog <- null"));
    EXPECT_EQ(object.getDefaultVerb(1), 3);
    ASSERT_TRUE(run("obj.dialog <- 4"));
    EXPECT_EQ(object.getDefaultVerb(1), 5);
}

// Rotation reads back folded into (-180, 180]: 200 becomes -160, and 180 stays 180.
TEST_F(EntityTest, RotationReadsBackFolded)
{
    bk::Object& object = makeObject();
    object.setRotation(200.0f);
    EXPECT_FLOAT_EQ(object.getRotation(), -160.0f);
    object.setRotation(180.0f);
    EXPECT_FLOAT_EQ(object.getRotation(), 180.0f);
}

// The real position adds the offset to the position, (10,20) + (1,2) = (11,22). After 0.1 s, the
// shake is added to the offset, and the jiggle adds 2 * sin(2) degrees to the transform's rotation
// only. The stored position and the real position stay as they were.
TEST_F(EntityTest, TheTransformCarriesOffsetsShakeAndJiggle)
{
    bk::Object& object = makeObject();
    object.setPosition({10.0f, 20.0f});
    object.setOffset({1.0f, 2.0f});
    object.setRotation(30.0f);
    object.setScale(2.0f);
    EXPECT_EQ(object.getRealPosition(), glm::vec2(11.0f, 22.0f));
    object.shake(1.0f);
    object.jiggle(2.0f);
    object.update(seconds(0.1f));
    const glm::vec2 shake(std::cos(2.0f + 0.3f), std::sin(2.0f));
    EXPECT_NEAR(object.getOffset().x, 1.0f + shake.x, 1e-5f);
    EXPECT_NEAR(object.getOffset().y, 2.0f + shake.y, 1e-5f);
    EXPECT_EQ(object.getRealPosition(), glm::vec2(11.0f, 22.0f));
    const bkf::Transform transform = object.getTransform();
    EXPECT_NEAR(transform.getPosition().x, 11.0f + shake.x, 1e-5f);
    EXPECT_NEAR(transform.getRotation(), 30.0f + 2.0f * std::sin(2.0f), 1e-4f);
    EXPECT_FLOAT_EQ(transform.getScale().x, 2.0f);
    EXPECT_FLOAT_EQ(object.getScale(), 2.0f);
    EXPECT_EQ(object.getPosition(), glm::vec2(10.0f, 20.0f));
}

// "@12", "#12abc" and "@+12" all fire trigger 12, giving 3 calls. "@13" has no trigger. "@" and ""
// fire nothing. "12" treats its first character as the marker, which fires trigger 2.
TEST_F(EntityTest, TrigFiresANumberedTriggerOrNothing)
{
    bk::Object& object = makeObject();
    CountingTrigger twelve;
    CountingTrigger other;
    object.setTrigger(12, &twelve);
    object.setTrigger(3, &other);
    object.trig("@12");
    object.trig("#12abc");
    object.trig("@+12");
    object.trig("@13");
    object.trig("@");
    object.trig("");
    object.trig("12"); // the marker is "1": trigger 2
    EXPECT_EQ(twelve.fired, 3);
    EXPECT_EQ(other.fired, 0);
    // Replacing trigger 12 with `other` fires `other`. Once it is disabled it is skipped, and once
    // removed nothing fires.
    object.setTrigger(12, &other);
    object.trig("@12");
    EXPECT_EQ(other.fired, 1);
    other.disable();
    object.trig("@12");
    EXPECT_EQ(other.fired, 1);
    object.removeTrigger(12);
    object.trig("@12");
    EXPECT_EQ(twelve.fired, 3);
}

// The third argument of setenv leaves an already chosen SDL driver in place. The test writes a WAV
// tone into the pack folder and plugs an audio system into the sound manager. At the end it stops
// all sounds, detaches the audio system, destroys it and quits SDL, in that order.
TEST_F(EntityTest, TrigPlaysANamedSoundOnceAndSoundTriggersPlayForTheirEntity)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto tone = bktest::makeToneWav(22050, 2205);
    brelk::testing::PackWriter::writeFile(host.folder() / "Beep.wav", std::string(tone.begin(), tone.end()));
    auto audio = std::make_unique<bkf::AudioSystem>();
    bk::SoundManager& sounds = host.engine().getSoundManager();
    sounds.setAudioSystem(audio.get());
    SDL_Delay(2);
    const auto beep = sounds.defineSound("Beep.wav");
    ASSERT_TRUE(beep);
    ASSERT_TRUE(run("beep <- { _id = " + std::to_string(beep->getId()) + " }; notASound <- { _id = 12 }"));
    // Lists the path and entity id of each occupied sound slot, so the test can see what is
    // playing and for whom.
    const auto playing = [&sounds] {
        std::vector<std::pair<std::string, int>> result;
        for (const auto& slot : sounds.getSlots())
            if (slot)
                result.emplace_back(slot->getSoundDefinition()->getPath(), slot->getEntityId());
        return result;
    };
    using Playing = std::vector<std::pair<std::string, int>>;

    bk::Object& object = makeObject();
    // Globals that are not a defined sound, missing names and an empty name all play nothing.
    // "@beep" plays Beep.wav once, with entity id 0.
    object.trig("@notASound");
    object.trig("@missing");
    object.trig("@");
    EXPECT_EQ(playing(), Playing{});
    object.trig("@beep");
    EXPECT_EQ(playing(), (Playing{{"Beep.wav", 0}}));

    sounds.stopAllSounds();
    // A sound trigger plays its sound with the owning object's id.
    bk::SoundTrigger* trigger = object.createSoundTrigger(host.engine(), {beep});
    ASSERT_NE(trigger, nullptr);
    object.setTrigger(4, trigger);
    object.trig("@4");
    EXPECT_EQ(playing(), (Playing{{"Beep.wav", object.getId()}}));

    sounds.stopAllSounds();
    sounds.setAudioSystem(nullptr);
    audio.reset();
    SDL_Quit();
}

// Setting the same parent twice keeps a single child entry. Parenting to the entity's own
// descendant, or to itself, is refused and leaves it without a parent. nullptr detaches it.
TEST_F(EntityTest, ReparentingMovesTheEntityAndRefusesCycles)
{
    bk::Object& parent = makeObject("parent");
    bk::Object& child = makeObject("child");
    bk::Object& grandchild = makeObject("grandchild");
    child.setParent(&parent);
    child.setParent(&parent);
    ASSERT_EQ(parent.getChildren().size(), 1u);
    grandchild.setParent(&child);
    EXPECT_TRUE(grandchild.hasParent());

    parent.setParent(&grandchild);
    EXPECT_FALSE(parent.hasParent());
    EXPECT_TRUE(grandchild.getChildren().empty());
    parent.setParent(&parent);
    EXPECT_FALSE(parent.hasParent());

    child.setParent(nullptr);
    EXPECT_TRUE(parent.getChildren().empty());
    EXPECT_FALSE(child.hasParent());
}

// The objects here are not bound to script globals. Destroying the middle one clears the parent's
// child list and the child's parent link.
TEST_F(EntityTest, DestroyingAnEntityDetachesItsParentAndChildren)
{
    auto parent = std::make_unique<bk::Object>();
    auto middle = std::make_unique<bk::Object>();
    auto child = std::make_unique<bk::Object>();
    middle->setParent(parent.get());
    child->setParent(middle.get());
    middle.reset();
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_FALSE(child->hasParent());
}

// The linear alpha fade reaches about 0.5 only after 0.5 s plus one more frame. At the end the
// colour is white with alpha 0, _color is 0x00FFFFFF, and the motor is off.
TEST_F(EntityTest, AlphaFadesTheColourAndEnds)
{
    bk::Object& object = makeObject();
    object.alphaTo(0.0f, seconds(1.0f), bk::InterpolationMethod::Linear);
    EXPECT_TRUE(object.isMotorEnabled(Motor::Alpha));
    object.update(seconds(0.5f));
    object.update(Frame);
    const bkf::Color half = object.getColor();
    EXPECT_NEAR(half.a, 0.5f, 0.01f);
    EXPECT_EQ(half.r, 1.0f);
    object.update(seconds(0.5f));
    EXPECT_EQ(object.getColor(), bkf::Color(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(eval("obj._color"), std::to_string(0x00FFFFFF));
    EXPECT_FALSE(object.isMotorEnabled(Motor::Alpha));
}

// setColor turns off a running alpha motor, so later updates keep the colour that was set.
TEST_F(EntityTest, SetColorStopsTheAlphaMotor)
{
    bk::Object& object = makeObject();
    object.alphaTo(0.0f, seconds(1.0f), bk::InterpolationMethod::Linear);
    object.update(seconds(0.5f));
    object.setColor(bkf::Colors::Red);
    EXPECT_FALSE(object.isMotorEnabled(Motor::Alpha));
    object.update(seconds(0.5f));
    EXPECT_EQ(object.getColor(), bkf::Colors::Red);
}

TEST_F(EntityTest, MoveToEasesInOneFrameLateAndSetPositionStopsIt)
{
    bk::Object& object = makeObject();
    // The first update does not move the object. After the next frame, EaseIn has covered 160 *
    // 0.5^4 = 10 of the way, and setPosition then stops the motor.
    object.moveTo({160.0f, 0.0f}, seconds(2.0f), bk::InterpolationMethod::EaseIn);
    object.update(seconds(1.0f));
    EXPECT_EQ(object.getPosition(), glm::vec2(0.0f, 0.0f));
    object.update(Frame);
    EXPECT_FLOAT_EQ(object.getPosition().x, 10.0f); // (0.5)^4 of the way
    object.setPosition({5.0f, 5.0f});
    EXPECT_FALSE(object.isMotorEnabled(Motor::Position));
    object.update(Frame);
    EXPECT_EQ(object.getPosition(), glm::vec2(5.0f, 5.0f));

    // Running past the duration ends exactly on the target and turns the motor off.
    object.moveTo({5.0f, 105.0f}, seconds(1.0f), bk::InterpolationMethod::Linear);
    object.update(seconds(1.001f));
    object.update(seconds(0.001f));
    EXPECT_EQ(object.getPosition(), glm::vec2(5.0f, 105.0f));
    EXPECT_FALSE(object.isMotorEnabled(Motor::Position));
}

// Halfway through a linear step: rotation 270 to 90 gives 180, scale 1 to 3 gives 2, and offset 0
// to 10 gives 5. Setting each property directly turns off its motor.
TEST_F(EntityTest, OtherMotorsMoveTheirProperties)
{
    bk::Object& object = makeObject();
    object.setRotation(270.0f);
    object.rotateTo(90.0f, seconds(1.0f), bk::InterpolationMethod::Linear);
    object.scaleTo(3.0f, seconds(1.0f), bk::InterpolationMethod::Linear);
    object.offsetTo({10.0f, -10.0f}, seconds(1.0f), bk::InterpolationMethod::Linear);
    object.update(seconds(0.5f));
    object.update(Frame);
    // the rotation runs from the stored 270, not from -90
    EXPECT_NEAR(object.getTransform().getRotation(), 180.0f, 0.01f);
    EXPECT_NEAR(object.getScale(), 2.0f, 0.001f);
    EXPECT_NEAR(object.getOffset().x, 5.0f, 0.001f);
    object.setScale(1.0f);
    object.setOffset({0.0f, 0.0f});
    object.setRotation(0.0f);
    EXPECT_FALSE(object.isMotorEnabled(Motor::Scale));
    EXPECT_FALSE(object.isMotorEnabled(Motor::Offset));
    EXPECT_FALSE(object.isMotorEnabled(Motor::Rotation));
}

// stopObjectMotors on the parent turns off the position and jiggle motors of the parent, child and
// grandchild. The tilt the jiggle left stays and no longer changes.
TEST_F(EntityTest, StopObjectMotorsStopsTheWholeSubtree)
{
    bk::Object& parent = makeObject("parent");
    bk::Object& child = makeObject("child");
    bk::Object& grandchild = makeObject("grandchild");
    child.setParent(&parent);
    grandchild.setParent(&child);
    for (bk::Object* object : {&parent, &child, &grandchild}) {
        object->moveTo({100.0f, 0.0f}, seconds(1.0f), bk::InterpolationMethod::Linear);
        object->jiggle(5.0f);
    }
    parent.update(seconds(0.2f));
    parent.stopObjectMotors();
    for (bk::Object* object : {&parent, &child, &grandchild}) {
        EXPECT_FALSE(object->isMotorEnabled(Motor::Position));
        EXPECT_FALSE(object->isMotorEnabled(Motor::Jiggle));
    }
    // the jiggle angle stays where the motor left it
    const float tilted = parent.getTransform().getRotation();
    EXPECT_NE(tilted, 0.0f);
    parent.update(seconds(0.2f));
    EXPECT_EQ(parent.getTransform().getRotation(), tilted);
}

// A jiggle of zero leaves the motor enabled and the rotation at 0.
TEST_F(EntityTest, AJiggleOfNothingKeepsRunning)
{
    bk::Object& object = makeObject();
    object.jiggle(0.0f);
    for (int i = 0; i < 10; ++i)
        object.update(Frame);
    EXPECT_TRUE(object.isMotorEnabled(Motor::Jiggle));
    EXPECT_EQ(object.getTransform().getRotation(), 0.0f);
}

// With the method made from 0x101, the position motor is still enabled after 100 frames, far past
// its 0.1 s duration, and x stays within [0, 10].
TEST_F(EntityTest, ALoopingMotorKeepsRunning)
{
    bk::Object& object = makeObject();
    object.moveTo({10.0f, 0.0f}, seconds(0.1f), bk::toInterpolationMethod(0x101));
    for (int i = 0; i < 100; ++i)
        object.update(Frame);
    EXPECT_TRUE(object.isMotorEnabled(Motor::Position));
    EXPECT_GE(object.getPosition().x, 0.0f);
    EXPECT_LE(object.getPosition().x, 10.0f);
}

} // namespace
