/*
 * Tests for timed functions, sentences of steps, triggers and easing curves. The test doubles
 * count their callbacks or write their runs into a shared log and a live-object counter. That lets
 * each test check how often a hook runs, which step of a sentence runs on each update, and that
 * every step a sentence owns gets destroyed.
 */
#include "core/Interpolations.h"
#include "core/Sentence.h"
#include "core/TimeFunction.h"
#include "core/Trigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bkf::TimeSpan;

// The first test relies on 58 × 17 ms = 986 ms staying under one second and 59 × 17 ms = 1003 ms
// going past it.
const TimeSpan Step{170000}; // 17 ms

// Counts onElapsed calls so the tests can tell a single notification from one per query.
class CountingTimeFunction : public bk::TimeFunction
{
public:
    using bk::TimeFunction::TimeFunction;
    void onElapsed() override { ++calls; }
    int calls{0};
};

TEST(TimeFunction, FinishesOnlyOnceElapsedExceedsTheDuration)
{
    CountingTimeFunction function(TimeSpan::seconds(1.0f));
    for (int i = 0; i < 58; ++i)
        function(Step);
    EXPECT_FALSE(function.isElapsed()) << "58 steps are 986 ms";
    function(Step);
    EXPECT_TRUE(function.isElapsed()) << "59 steps are 1003 ms";
    // This second query checks that onElapsed is not called again once the function has finished.
    EXPECT_TRUE(function.isElapsed());
    EXPECT_EQ(function.calls, 1) << "onElapsed runs once, however often it is asked";
    // The elapsed time is the full sum of the steps, 59 × 170000, and is not clamped to the
    // one-second duration.
    EXPECT_EQ(function.getElapsed(), TimeSpan(59 * 170000));
}

// Finishing needs the elapsed time to be strictly greater than the duration, so a zero duration
// still needs one nonzero step.
TEST(TimeFunction, ZeroDurationNeedsOnePositiveStep)
{
    CountingTimeFunction function(TimeSpan::Zero);
    EXPECT_FALSE(function.isElapsed());
    function(TimeSpan::Zero);
    EXPECT_FALSE(function.isElapsed()) << "an elapsed time equal to the duration is not finished";
    function(Step);
    EXPECT_TRUE(function.isElapsed());
    EXPECT_EQ(function.calls, 1);
}

/// A step that records its runs and finishes after a number of them.
class RecordingStep : public bk::Function
{
public:
    // The log and the alive counter are held by reference and must outlive the step. alive goes up
    // here and down in the destructor, so a nonzero count at the end of a test means a step was
    // never destroyed.
    RecordingStep(std::string name, int runs, std::vector<std::string>& log, int& alive)
        : m_name(std::move(name)), m_runsLeft(runs), m_log(log), m_alive(alive)
    {
        ++m_alive;
    }
    ~RecordingStep() override { --m_alive; }
    // A step built with zero runs is already finished before it ever runs.
    bool isElapsed() override { return m_runsLeft <= 0; }
    void operator()(const TimeSpan&) override
    {
        m_log.push_back(m_name);
        --m_runsLeft;
    }

private:
    std::string m_name;
    int m_runsLeft;
    std::vector<std::string>& m_log;
    int& m_alive;
};

TEST(Sentence, RunsOnlyTheFrontStepAndMovesOnOneUpdateLater)
{
    std::vector<std::string> log;
    int alive = 0;
    bk::Sentence sentence;
    sentence.push_back(std::make_unique<RecordingStep>("walk", 2, log, alive));
    sentence.push_back(std::make_unique<RecordingStep>("done already", 0, log, alive));
    sentence.push_back(std::make_unique<RecordingStep>("verb", 1, log, alive));

    // Sentence size after each update. A finished front step is removed on the update after its
    // last run, not on that run.
    std::vector<std::size_t> sizes;
    for (int update = 0; update < 6; ++update)
    {
        sentence(Step);
        sizes.push_back(sentence.size());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"walk", "walk", "verb"}))
        << "a step finished at its first query is removed without ever running";
    // walk, walk, walk removed, "done already" removed, verb, verb removed
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 2, 1, 1, 0}));
    EXPECT_TRUE(sentence.isElapsed());
    EXPECT_EQ(alive, 0);
}

// stop() alone leaves the steps in place. The next call removes all of them without running any.
TEST(Sentence, StoppedDeletesEveryStepAtItsNextRun)
{
    std::vector<std::string> log;
    int alive = 0;
    bk::Sentence sentence;
    for (const char* name : {"a", "b", "c"})
        sentence.push_back(std::make_unique<RecordingStep>(name, 5, log, alive));
    sentence.stop();
    EXPECT_FALSE(sentence.isElapsed());
    sentence(Step);
    EXPECT_TRUE(sentence.isElapsed());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(alive, 0);
}

// Counts trigCore calls so the test can see whether trig() reached the override.
class CountingTrigger : public bk::Trigger
{
public:
    std::string getName() override { return "counting"; }
    int fired{0};

protected:
    void trigCore() override { ++fired; }
};

TEST(Trigger, FiresUntilDisabledForGood)
{
    CountingTrigger trigger;
    EXPECT_TRUE(trigger.isEnabled());
    trigger.trig();
    // After disable() the following trig() must not reach trigCore, so fired stays at 1.
    trigger.disable();
    trigger.trig();
    EXPECT_FALSE(trigger.isEnabled());
    EXPECT_EQ(trigger.fired, 1);
}

TEST(Interpolations, CurvesMeetTheirEndPoints)
{
    struct Case
    {
        // A plain function pointer, so each curve is called as a float-to-float function with no
        // object.
        float (*curve)(float);
        float t;
        float expected;
    };
    // Besides the endpoints, the midpoint values pin the shapes: 0.0625 is 0.5 to the fourth
    // power, and 0.9375 is one minus that.
    const Case cases[] = {
        {&bk::Interpolations::linear, 0.25f, 0.25f},  {&bk::Interpolations::easeIn, 1.0f, 1.0f},
        {&bk::Interpolations::easeIn, 0.5f, 0.0625f}, {&bk::Interpolations::easeOut, 0.0f, 0.0f},
        {&bk::Interpolations::easeOut, 0.5f, 0.9375f}, {&bk::Interpolations::easeInOut, 0.5f, 0.5f},
        {&bk::Interpolations::easeInOut, 0.25f, 0.03125f}, {&bk::Interpolations::easeInOut, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.curve(c.t), c.expected) << "t = " << c.t;
}

} // namespace
