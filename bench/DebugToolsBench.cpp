// The debug tools' cost per frame, headless (a debug-UI context with a font atlas and no back end):
// - hidden: the tools' render with no debug-UI context at all (a call into the debug UI would crash) and
//   the heap allocations it makes;
// - every window, header and tree open over a game of 200 actors, 500 objects, 32 playing sounds and 100
//   script threads: one whole debug-UI frame (new frame, the tools, render) as a share of the 17 ms step.

#include "AllocationCounter.h"

#include <ImGuiFrame.h>
#include <ToolsGame.h>

#include <tools/DebugTools.h>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

void HiddenToolsFrame(benchmark::State& state)
{
    brelk::testing::ToolsGame game(brelk::testing::ToolsGame::Size{1, 2, 3, 0, 3});
    bk::DebugTools tools(game.engine());
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(nullptr);
    tools.render(); // settle
    brelk::bench::AllocationCount count;
    std::size_t frames = 0;
    for (auto _ : state)
    {
        tools.render();
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(count.allocations()) / static_cast<double>(frames);
    ImGui::SetCurrentContext(previous);
}

void EveryWindowOpenFrame(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    {
        brelk::testing::ToolsGame game(brelk::testing::ToolsGame::Size{2, 200, 250, 32, 100});
        game.host().run("::g <- { count = 3, name = \"a name\", on = true, ratio = 0.5, nested = { x = 1 } }; "
                        "::g.nested.nested <- ::g.nested");
        brelk::testing::ImGuiFrame ui;
        ui.captureText(false);
        bk::DebugTools tools(game.engine());
        game.openEverything(ui, tools);
        ui.frame([&] { tools.render(); }); // settle
        std::size_t frames = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            ui.frame([&] { tools.render(); });
            ++frames;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.counters["percent_of_17ms"] = 100.0 * elapsed.count() / (static_cast<double>(frames) * 0.017);
        state.counters["windows"] = static_cast<double>(ui.drawnWindows().size());
    }
    SDL_Quit();
}

BENCHMARK(HiddenToolsFrame);
BENCHMARK(EveryWindowOpenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
