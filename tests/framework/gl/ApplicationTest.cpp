#include <bkf/Application.h>
#include <bkf/Color.h>
#include <bkf/Event.h>
#include <bkf/RenderTarget.h>
#include <bkf/RenderTexture.h>
#include <bkf/SdlSystem.h>

#include "GlTestContext.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bkf::TimeSpan;

constexpr std::int64_t Step = 170000;
constexpr std::int64_t Ms = TimeSpan::TicksPerMillisecond;

/// An application on a fake clock that moves only when a frame is rendered, by the next of the
/// given frame durations (the last one repeats), and when the loop waits, by the time it asks for.
/// It writes what happens into a log: R = rendered frame, U = update, W = wait, Q = quit request,
/// K = key event.
class SampleApplication : public bkf::Application
{
public:
    explicit SampleApplication(std::deque<std::int64_t> frameTicks) : m_frameTicks(std::move(frameTicks))
    {
        setClock([this] { return m_now; },
                 [this](TimeSpan duration) {
                     log += 'W';
                     waits.push_back(duration.getTicks());
                     m_now += duration;
                 });
    }

    std::string log;
    /// The times the loop waited for, in ticks.
    std::vector<std::int64_t> waits;
    std::vector<float> framesPerSecond;
    std::function<void(SampleApplication&, int update)> afterUpdate;
    std::function<void(SampleApplication&)> afterInit;
    /// Runs in onRender just before the base draws the debug UI and presents.
    std::function<void(SampleApplication&)> beforeDebugUi;
    std::function<void()> debugUi;
    int maxFrames{100};

protected:
    void onInit() override
    {
        bkf::WindowConfig config;
        config.title = "Sample";
        config.size = {160, 120};
        config.verticalSync = false;
        getWindow().init(config);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (afterInit)
            afterInit(*this);
    }

    void onUpdate(const TimeSpan& elapsed) override
    {
        EXPECT_EQ(elapsed.getTicks(), Step);
        log += 'U';
        ++m_updates;
        if (afterUpdate)
            afterUpdate(*this, m_updates);
    }

    void onRender(bkf::RenderTarget& target) override
    {
        log += 'R';
        framesPerSecond.push_back(getFramesPerSecond());
        EXPECT_EQ(&target, &getRenderTarget());
        m_now += TimeSpan(m_frameTicks.front());
        if (m_frameTicks.size() > 1)
            m_frameTicks.pop_front();
        if (beforeDebugUi)
            beforeDebugUi(*this);
        bkf::Application::onRender(target);
        // A safety net: a test that forgets to quit must not spin forever.
        if (getRenderedFrameCount() >= maxFrames)
            bkf::Application::onQuit();
    }

    void onQuit() override
    {
        log += 'Q';
        bkf::Application::onQuit();
    }

    void onEvent(bkf::Event& event) override
    {
        if (event.type == bkf::EventType::KeyPressed)
            log += 'K';
    }

    void onImGuiRender() override
    {
        if (debugUi)
            debugUi();
    }

private:
    TimeSpan m_now{1000 * TimeSpan::TicksPerSecond};
    std::deque<std::int64_t> m_frameTicks;
    int m_updates{0};
};

void pushQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void pushKey()
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_SPACE;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&key);
}

TEST(ApplicationTest, FirstFrameBeforeFirstUpdateAndRemainderCarriedOver)
{
    // 50 ms per frame: 2 steps (34 ms) keep 16 ms, then 66 ms give 3 steps and keep 15 ms, ...
    SampleApplication app({50 * Ms});
    app.maxFrames = 5;
    app.run();
    EXPECT_EQ(app.log, "RUURUUURUUURUUUR");
    EXPECT_EQ(app.getRenderedFrameCount(), 5);
}

TEST(ApplicationTest, AccumulatorMustExceedOneStep)
{
    SampleApplication app({Step, 1, 1});
    app.maxFrames = 3;
    app.run();
    // Exactly 17 ms runs nothing and waits one tick; one tick more runs one step.
    EXPECT_EQ(app.log, "RWURWUR");
    EXPECT_EQ(app.waits, (std::vector<std::int64_t>{1, Step - 1}));
}

TEST(ApplicationTest, APassWithNoStepDueWaitsForTheNextOneInsteadOfDrawing)
{
    // Frames take 5 ms: after the first one, the loop waits out the rest of each step before it draws.
    SampleApplication app({5 * Ms});
    app.maxFrames = 4;
    app.run();
    EXPECT_EQ(app.log, "RWURWURWUR");
    EXPECT_EQ(app.waits, (std::vector<std::int64_t>{12 * Ms + 1, 12 * Ms, 12 * Ms}));
}

TEST(ApplicationTest, OnTheRealClockNoFrameIsDrawnWithoutAStepBeforeIt)
{
    // No vertical sync and frames that take no time: the loop must not draw the same state again.
    SampleApplication app({0});
    app.setClock({});
    app.afterUpdate = [](SampleApplication& self, int update) {
        if (update == 10)
            self.quit();
    };
    app.run();
    const auto frames = std::count(app.log.begin(), app.log.end(), 'R');
    const auto updates = std::count(app.log.begin(), app.log.end(), 'U');
    EXPECT_GE(updates, 10);
    EXPECT_LE(frames, updates + 1) << app.log;
}

TEST(ApplicationTest, QuitEventInFirstDrainEndsBeforeAnyFrame)
{
    SampleApplication app({50 * Ms});
    app.afterInit = [](SampleApplication&) { pushQuit(); };
    app.run();
    EXPECT_EQ(app.log, "Q");
    EXPECT_EQ(app.getRenderedFrameCount(), 0);
}

TEST(ApplicationTest, QuitFromUpdateLetsThePassFinish)
{
    // The second pass owes three steps; the first of them asks to quit.
    SampleApplication app({3 * Step + 1});
    app.afterUpdate = [](SampleApplication& self, int update) {
        if (update == 1)
            self.quit();
    };
    app.run();
    EXPECT_EQ(app.log, "RUQUUR");
}

TEST(ApplicationTest, RunsKnownStepsAndQuitsOnPushedQuitEvent)
{
    // Two steps per pass; the fifth update pushes a key and a quit event, which the drain before
    // the sixth update reads: the key goes to onEvent, the quit to onQuit, and the pass ends.
    SampleApplication app({2 * Step + 1});
    app.afterUpdate = [](SampleApplication&, int update) {
        if (update == 5)
        {
            pushKey();
            pushQuit();
        }
    };
    app.run();
    EXPECT_EQ(app.log, "RUURUURUKQUR");
    EXPECT_EQ(app.getRenderedFrameCount(), 4);
}

TEST(ApplicationTest, FramesPerSecondMeasuredOverAtLeastOneSecond)
{
    SampleApplication app({250 * Ms});
    app.maxFrames = 9;
    app.run();
    // The fifth pass sees one second: four frames counted. The count then restarts at one.
    const std::vector<float> expected{0, 0, 0, 0, 4, 4, 4, 4, 4};
    ASSERT_EQ(app.framesPerSecond.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(app.framesPerSecond[i], expected[i]) << i;
}

TEST(ApplicationTest, RenderTargetIsTheWindowFramebuffer)
{
    SampleApplication app({50 * Ms});
    app.maxFrames = 1;
    app.run();
    EXPECT_EQ(app.getRenderTarget().getHandle(), 0u);
    EXPECT_EQ(app.getRenderTarget().getSize(), glm::ivec2(160, 120));
    EXPECT_EQ(app.getWindow().getTitle(), "Sample");
}

/// What the debug UI's renderer had bound when it reached a draw callback.
struct DebugUiTarget
{
    GLint framebuffer{-1};
    brelk::testing::Rgba centre{};
};

TEST(ApplicationTest, DebugUiDrawsIntoTheWindowWhileARenderTextureIsBound)
{
    SampleApplication app({50 * Ms});
    app.maxFrames = 1;
    std::unique_ptr<bkf::RenderTexture> offscreen;
    DebugUiTarget seen;
    // The frame's drawing ends in an off-screen target and leaves it bound.
    app.beforeDebugUi = [&](SampleApplication&) {
        offscreen = std::make_unique<bkf::RenderTexture>(glm::ivec2(8, 8));
        offscreen->clear(bkf::Colors::Black);
    };
    // The debug UI paints everything red, then looks at where that went.
    app.debugUi = [&] {
        ImDrawList* drawList = ImGui::GetForegroundDrawList();
        drawList->AddRectFilled(ImVec2(0, 0), ImVec2(4096, 4096), IM_COL32(255, 0, 0, 255));
        drawList->AddCallback(
            [](const ImDrawList*, const ImDrawCmd* command) {
                auto* target = static_cast<DebugUiTarget*>(command->UserCallbackData);
                glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target->framebuffer);
                glReadPixels(80, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, target->centre.data());
            },
            &seen);
    };
    app.run();

    ASSERT_NE(offscreen, nullptr);
    EXPECT_EQ(seen.framebuffer, 0);
    EXPECT_TRUE(brelk::testing::nearPixel(seen.centre, {255, 0, 0, 255}));
    const bkf::Image texture = offscreen->getTexture().copyToImage();
    EXPECT_TRUE(brelk::testing::nearPixel(brelk::testing::glPixel(texture, 4, 4), {0, 0, 0, 255}));
}

TEST(ApplicationTest, SecondApplicationInOneProcessStartsAgain)
{
    for (int i = 0; i < 2; ++i)
    {
        SampleApplication app({50 * Ms});
        app.maxFrames = 2;
        app.run();
        EXPECT_EQ(app.log, "RUUR") << "application " << i;
    }
    EXPECT_FALSE(bkf::priv::SdlSystem::isInitialized());
}

TEST(ApplicationTest, DisplaysAreListed)
{
    int count = 0;
    const bkf::VideoDisplayIterator displays = bkf::Application::getVideoDisplays();
    for (const bkf::VideoDisplay& display : displays)
    {
        EXPECT_EQ(display.getId(), count++);
        EXPECT_GT(display.getBounds().getWidth(), 0);
    }
    EXPECT_GE(count, 1);
    bkf::priv::SdlSystem::quit();
}

} // namespace
