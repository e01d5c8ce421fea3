// One update of a built menu page with the pointer resting on a button (its shake over): the options'
// main page and the start screen's menu. Reports the heap allocations of one update (goal: none).
// Needs a display (Xvfb) for the menu fonts' pages.

#include "AllocationCounter.h"

#include <EngineTestHost.h>
#include <GlTestContext.h>
#include <MenuFixture.h>

#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <menus/OptionsDialog.h>
#include <menus/StartScreenDialog.h>

#include <benchmark/benchmark.h>

namespace {

using brelk::testing::EngineTestHost;

brelk::testing::EngineTestOptions menuTexts()
{
    brelk::testing::EngineTestOptions options;
    for (int id : {99904, 99910, 99911, 99912, 99913, 99915, 99916, 99917, 99918, 99919, 99961})
        options.texts.emplace_back(id, "ITEM " + std::to_string(id));
    return options;
}

template <typename Menu>
void restingUpdate(benchmark::State& state, Menu& (*menuOf)(bk::Engine&), bool options)
{
    brelk::testing::GlTestContext::ensure();
    EngineTestHost host(menuTexts());
    brelk::testing::writeMenuAssets(host.folder());
    bk::Engine& engine = host.engine();
    if (options)
        engine.showOptions(true);
    host.input().mousePosition = {640, 250}; // on the third button of either menu
    host.step(40);                            // page built, hover and shake over
    Menu& menu = menuOf(engine);

    brelk::bench::AllocationCount count;
    std::size_t updates = 0;
    for (auto _ : state)
    {
        menu.update(EngineTestHost::Step);
        ++updates;
    }
    state.counters["allocations/update"] =
        static_cast<double>(count.allocations()) / static_cast<double>(updates == 0 ? 1 : updates);
}

bk::OptionsDialog& optionsOf(bk::Engine& engine)
{
    return engine.getImpl().optionsDialog;
}

bk::StartScreenDialog& startScreenOf(bk::Engine& engine)
{
    return engine.getImpl().startScreenDialog;
}

void OptionsMainPageUpdate(benchmark::State& state)
{
    restingUpdate(state, &optionsOf, true);
}

void StartScreenMenuUpdate(benchmark::State& state)
{
    restingUpdate(state, &startScreenOf, false);
}

} // namespace

BENCHMARK(OptionsMainPageUpdate);
BENCHMARK(StartScreenMenuUpdate);
BENCHMARK_MAIN();
