// The sample game's busiest room, the quay at dusk (the ferryman, a light, a looping sound, a room trigger
// and a scaling), played for 10,000 updates (or --updates=N) with a frame drawn after every update. Reports the CPU time of
// an update and of a frame's drawing (the engine's own thread; for the drawing also the whole process,
// which includes the software renderer's threads) against the 17 ms step, the heap allocations of an
// update and of a frame's drawing in steady state, and the draw calls of a frame. Needs a display (Xvfb)
// and the packed sample game.

#include "AllocationCounter.h"

#include <EngineTestHost.h>
#include <GlTestContext.h>

#include <bkf/RenderTexture.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <world/Room.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using brelk::testing::EngineTestHost;

/// CPU time of a clock, in seconds: this thread's (the engine's own work) or the whole process's (which
/// includes the software renderer's threads).
double cpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SampleQuayUpdateAndDraw(benchmark::State& state)
{
    brelk::testing::GlTestContext::ensure();
    brelk::testing::EngineTestOptions options;
    options.prelude = false;
    const std::filesystem::path packs(BRELK_SAMPLE_PACK_DIR);
    options.packs = {packs / "SampleGame.qzpack", packs / "SampleGame.qzpack2"};
    EngineTestHost host(options);
    bk::Engine& engine = host.engine();
    engine.run();
    // a new game, as the start screen's button starts it, then straight to the quay
    engine.getImpl().onNewGame();
    if (!host.run("enterQuay()") || engine.getRoom() == nullptr ||
        engine.getRoom()->getName() != "Quay")
    {
        state.SkipWithError(("the sample game does not reach the quay: " + host.scriptErrors()).c_str());
        return;
    }
    host.input().mousePosition = {640, 300};
    bkf::RenderTexture target({1280, 720});
    // settle: the room entered, the sounds started, the buffers at their size
    for (int i = 0; i < 200; ++i)
    {
        host.step();
        engine.draw(target, false);
    }

    brelk::bench::AllocationCount count;
    std::size_t updateAllocations = 0;
    std::size_t drawAllocations = 0;
    double updateSeconds = 0.0;
    double drawSeconds = 0.0;
    double drawAllThreadsSeconds = 0.0;
    std::uint64_t drawCalls = 0;
    std::size_t frames = 0;
    for (auto _ : state)
    {
        count.reset();
        double start = cpuSeconds();
        host.step();
        updateSeconds += cpuSeconds() - start;
        updateAllocations += count.allocations();
        count.reset();
        start = cpuSeconds();
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const std::uint64_t callsBefore = bkf::RenderTarget::getDrawCallCount();
        target.clear(bkf::Colors::Black);
        engine.draw(target, false);
        target.display();
        drawCalls += bkf::RenderTarget::getDrawCallCount() - callsBefore;
        drawSeconds += cpuSeconds() - start;
        drawAllThreadsSeconds += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        drawAllocations += count.allocations();
        ++frames;
    }
    const double n = static_cast<double>(frames == 0 ? 1 : frames);
    state.counters["update_us"] = 1e6 * updateSeconds / n;
    state.counters["draw_us"] = 1e6 * drawSeconds / n;
    state.counters["draw_all_threads_us"] = 1e6 * drawAllThreadsSeconds / n;
    state.counters["update_plus_draw_percent_of_17ms"] = 100.0 * (updateSeconds + drawSeconds) / (n * 0.017);
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / n;
    state.counters["allocations_per_update"] = static_cast<double>(updateAllocations) / n;
    state.counters["allocations_per_draw"] = static_cast<double>(drawAllocations) / n;
}

} // namespace

int main(int argc, char** argv)
{
    // --updates=N plays N updates instead of 10,000 (a short run only checks that the room plays)
    benchmark::IterationCount updates = 10000;
    constexpr const char* UpdatesFlag = "--updates=";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], UpdatesFlag, std::strlen(UpdatesFlag)) != 0)
            continue;
        updates = std::max<benchmark::IterationCount>(1, std::atoll(argv[i] + std::strlen(UpdatesFlag)));
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        break;
    }
    benchmark::RegisterBenchmark("SampleQuayUpdateAndDraw", SampleQuayUpdateAndDraw)
        ->Iterations(updates)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
