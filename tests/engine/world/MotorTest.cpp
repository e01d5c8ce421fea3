/*
 * Checks the curve chosen for each interpolation method value, the ChangeProperty motor that moves
 * a value through a getter and a setter over a duration, and the shake and jiggle oscillators.
 * Property pairs a float with a motor whose lambdas read and write that float, and step() runs one
 * update the way an entity would. The expectations show that each call writes the value computed
 * for the time before that call, so values trail by one step and the first call writes the start
 * value.
 */
#include "world/ChangeProperty.h"
#include "world/InterpolationCurve.h"
#include "world/JiggleFunction.h"
#include "world/ShakeFunction.h"

#include "WorldSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using brelk::testing::Frame;
using brelk::testing::seconds;

// Casts any int to the method enum, including combined values such as 0x12 that carry looping
// bits.
bk::InterpolationMethod method(int value)
{
    return static_cast<bk::InterpolationMethod>(value);
}

/// A property stepped by a motor until the motor is done, as an entity runs it.
struct Property
{
    float value{0.0f};
    std::unique_ptr<bk::ChangeProperty<float>> motor;

    // The lambdas capture this, so a Property must stay where it was built; a moved Property would
    // still write into the old object.
    Property(float start, float destination, float duration, int interpolation) : value(start)
    {
        motor = std::make_unique<bk::ChangeProperty<float>>([this] { return value; },
                                                            [this](const float& v) { value = v; }, destination,
                                                            seconds(duration), method(interpolation));
    }
    /// One update; false once the motor is done.
    bool step(bkf::TimeSpan elapsed = Frame)
    {
        (*motor)(elapsed);
        // True while the motor still runs; false from the first step that ends it.
        return !motor->isElapsed();
    }
};

// At t = 0.5 the ease-in values 2 and 5 give 0.5^4 = 0.0625, and the ease-out values 4 and 6 give
// 1 - 0.0625 = 0.9375. The values 0, 1, 3 and 7 and the combined values 0x12, 0x13, 0x14 and 0x22
// all give 0.5, so the extra bits change the curve instead of being masked off.
TEST(InterpolationCurve, TheWholeMethodValueChoosesTheCurve)
{
    struct Case
    {
        int method;
        float atHalf;
    };
    const Case cases[] = {{0, 0.5f},    {1, 0.5f},     {2, 0.0625f},  {3, 0.5f},    {4, 0.9375f},
                          {5, 0.0625f}, {6, 0.9375f},  {7, 0.5f},     {0x12, 0.5f}, {0x22, 0.5f},
                          {0x14, 0.5f}, {0x13, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(bk::getInterpolationCurve(method(c.method))(0.5f), c.atHalf) << c.method;
    // Method 3 gives 8t^4 in its first half: at t = 0.25 that is 0.03125.
    EXPECT_FLOAT_EQ(bk::getInterpolationCurve(method(3))(0.25f), 8.0f * 0.25f * 0.25f * 0.25f * 0.25f);
    EXPECT_FALSE(bk::isLooping(method(6)));
    EXPECT_TRUE(bk::isLooping(method(0x12)));
    EXPECT_TRUE(bk::isLooping(method(0x22)));
}

TEST(ChangeProperty, ValuesArriveOneFrameLateAndTheDestinationExactly)
{
    Property property(0.0f, 16.0f, 2.0f, 2); // ease-in over 2 s
    EXPECT_TRUE(property.step(seconds(1.0f)));
    EXPECT_FLOAT_EQ(property.value, 0.0f); // the first step applies the start
    EXPECT_TRUE(property.step(seconds(0.5f)));
    EXPECT_FLOAT_EQ(property.value, 1.0f); // the value computed at 1 s: (0.5)^4 x 16
    EXPECT_TRUE(property.step(seconds(0.5f)));
    // Reaching exactly 2 s in the previous step does not end the motor; only a step past the
    // duration does, and that step writes the destination itself rather than a curve value.
    EXPECT_FALSE(property.step(seconds(0.001f)));
    EXPECT_FLOAT_EQ(property.value, 16.0f);
}

TEST(ChangeProperty, ANonLoopingMotorEndsAtTheFirstStepPastItsDuration)
{
    Property property(10.0f, 20.0f, 1.0f, 1);
    int steps = 0;
    // Frame is 17 ms, so 58 steps reach 986 ms and keep the motor running.
    while (property.step())
        ++steps;
    EXPECT_EQ(steps, 58); // the 59th step (1003 ms) is past 1 s
    EXPECT_FLOAT_EQ(property.value, 20.0f);
}

// Over 30 frames, the slow values 5 and 6 write exactly the same values as 2 and 4.
TEST(ChangeProperty, SlowCurvesMoveLikeTheirFastForms)
{
    Property easeIn(0.0f, 100.0f, 1.0f, 2);
    Property slowEaseIn(0.0f, 100.0f, 1.0f, 5);
    Property easeOut(0.0f, 100.0f, 1.0f, 4);
    Property slowEaseOut(0.0f, 100.0f, 1.0f, 6);
    for (int i = 0; i < 30; ++i) {
        easeIn.step();
        slowEaseIn.step();
        easeOut.step();
        slowEaseOut.step();
        EXPECT_FLOAT_EQ(easeIn.value, slowEaseIn.value);
        EXPECT_FLOAT_EQ(easeOut.value, slowEaseOut.value);
    }
}

TEST(ChangeProperty, ALoopingMotorRunsBackAndForthLinearly)
{
    // Both looping values behave alike: a linear run there and back that never ends.
    for (const int looping : {0x12, 0x22}) {
        Property property(0.0f, 10.0f, 1.0f, looping);
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(property.step(seconds(0.25f))) << looping;
        // 200 quarter steps: 50 s, an even number of passes; the values run 0, 2.5, 5, 7.5, 10, 7.5 ...
        property.step(seconds(0.25f));
        // Because of the one-step lag, this 201st call writes the value for 50 s, which is the
        // start of a new forward pass.
        EXPECT_FLOAT_EQ(property.value, 0.0f);
        property.step(seconds(0.25f));
        EXPECT_FLOAT_EQ(property.value, 2.5f);
        property.step(seconds(0.25f));
        EXPECT_FLOAT_EQ(property.value, 5.0f);
    }
}

// A zero duration with the looping value 0x11 must not produce a NaN; each step writes only an end
// value, 0 or 10.
TEST(ChangeProperty, ALoopingMotorWithoutDurationStaysFinite)
{
    Property property(0.0f, 10.0f, 0.0f, 0x11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(property.step());
        EXPECT_TRUE(std::isfinite(property.value));
        EXPECT_TRUE(property.value == 0.0f || property.value == 10.0f) << property.value;
    }
}

TEST(ChangeProperty, AZeroDurationAppliesStartThenDestinationInTheFirstStep)
{
    std::vector<float> written;
    float value = 3.0f;
    bk::ChangeProperty<float> motor([&value] { return value; }, [&written](const float& v) { written.push_back(v); },
                                    8.0f, bkf::TimeSpan::Zero, method(1));
    // A zero duration is not elapsed until the motor is called. The first call writes the start 3
    // and then the destination 8, in that order, and ends the motor.
    EXPECT_FALSE(motor.isElapsed());
    motor(Frame);
    EXPECT_TRUE(motor.isElapsed());
    EXPECT_EQ(written, std::vector<float>({3.0f, 8.0f}));
}

TEST(ChangeProperty, MovesVectors)
{
    glm::vec2 position{0.0f, 0.0f};
    bk::ChangeProperty<glm::vec2> motor([&position] { return position; },
                                        [&position](const glm::vec2& v) { position = v; }, glm::vec2(10.0f, -20.0f),
                                        seconds(1.0f), method(1));
    // The second call writes the value for 0.5 s, halfway along the linear path from (0,0) to
    // (10,-20).
    motor(seconds(0.5f));
    motor(seconds(0.1f));
    EXPECT_EQ(position, glm::vec2(5.0f, -10.0f));
}

TEST(Oscillators, ShakeAndJiggleFollowTheirAngleForever)
{
    glm::vec2 shakeOffset{};
    float jiggleAngle = 1.0f;
    bk::ShakeFunction shake([&shakeOffset](const glm::vec2& v) { shakeOffset = v; }, 2.0f);
    bk::JiggleFunction jiggle([&jiggleAngle](float v) { jiggleAngle = v; }, 3.0f);
    shake(seconds(0.1f));
    jiggle(seconds(0.1f));
    // The angle is 20 times the elapsed seconds, so 0.1 s gives 2. Shake writes (cos(angle + 0.3),
    // sin angle) scaled by 2, jiggle writes sin angle scaled by 3, and neither ever elapses.
    const float angle = 20.0f * 0.1f;
    EXPECT_NEAR(shakeOffset.x, std::cos(angle + 0.3f) * 2.0f, 1e-5f);
    EXPECT_NEAR(shakeOffset.y, std::sin(angle) * 2.0f, 1e-5f);
    EXPECT_NEAR(jiggleAngle, std::sin(angle) * 3.0f, 1e-5f);
    EXPECT_FALSE(shake.isElapsed());
    EXPECT_FALSE(jiggle.isElapsed());

    // A zero amplitude writes 0, replacing the value left by the earlier jiggle.
    bk::JiggleFunction still([&jiggleAngle](float v) { jiggleAngle = v; }, 0.0f);
    still(seconds(1.0f));
    EXPECT_EQ(jiggleAngle, 0.0f);
}

} // namespace
