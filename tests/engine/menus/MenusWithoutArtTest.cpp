// Packs without the menus' art: the start screen and the options show nothing and the game goes on.

#include "EngineTestHost.h"

#include <core/Engine.h>
#include <core/EngineState.h>

#include <gtest/gtest.h>

#include <string>

namespace brelk::testing {
namespace {

TEST(MenusWithoutArt, TheMenusStayUnshownWithAnErrorAndTheEngineRuns)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    ASSERT_EQ(engine.getState(), bk::EngineState::StartScreen);
    ASSERT_NO_THROW(host.step(2));
    // the first art file the menus miss in the host's pack
    EXPECT_NE(host.logText().find("[error] The start screen menu cannot be shown: File '"), std::string::npos);

    engine.showOptions(true);
    ASSERT_NO_THROW(host.step(2));
    EXPECT_NE(host.logText().find("[error] The options cannot be shown: File '"), std::string::npos);
    EXPECT_EQ(engine.getState(), bk::EngineState::Options);
    engine.showOptions(false);
    const int frames = engine.getFrameCounter();
    host.step();
    EXPECT_EQ(engine.getFrameCounter(), frames + 1);
}

} // namespace
} // namespace brelk::testing
