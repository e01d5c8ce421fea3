// Packs without the menus' art: the start screen and the options show nothing and the game goes on.

#include "EngineTestHost.h"

#include <core/Engine.h>
#include <core/EngineState.h>

#include <gtest/gtest.h>

namespace brelk::testing {
namespace {

TEST(MenusWithoutArt, TheMenusStayUnshownWithAnErrorAndTheEngineRuns)
{
    EngineTestHost host;
    bk::Engine& engine = host.engine();
    ASSERT_EQ(engine.getState(), bk::EngineState::StartScreen);
    ASSERT_NO_THROW(host.step(2));
    EXPECT_TRUE(host.logHas("error", "The start screen menu cannot be shown: File 'SaveLoadSheet.json' not found in qzpack files."));

    engine.showOptions(true);
    ASSERT_NO_THROW(host.step(2));
    EXPECT_TRUE(host.logHas("error", "The options cannot be shown: File 'SaveLoadSheet.json' not found in qzpack files."));
    EXPECT_EQ(engine.getState(), bk::EngineState::Options);
    engine.showOptions(false);
    const int frames = engine.getFrameCounter();
    host.step();
    EXPECT_EQ(engine.getFrameCounter(), frames + 1);
}

} // namespace
} // namespace brelk::testing
