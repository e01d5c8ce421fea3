// Converting a large script table to a value tree, as a save does for the game's globals: a table of
// 10000 slots holding numbers, strings, arrays and nested tables. A save runs inside one 17 ms update.

#include "ScriptTestHost.h"

#include "services/ScriptValueConverter.h"

#include <benchmark/benchmark.h>

namespace {

const char* const Globals = R"(
    local g = {}
    for (local i = 0; i < 10000; ++i) {
        local name = "slot" + i
        switch (i % 5) {
        case 0: g[name] <- i; break
        case 1: g[name] <- "text " + i; break
        case 2: g[name] <- [i, i * 0.5, "x", [true, null]]; break
        case 3: g[name] <- { a = i, b = [1, 2, 3], c = { d = "e", _hidden = 1 } }; break
        case 4: g[name] <- (i % 2 == 0); break
        }
    }
    return g)";

void convertGlobals(benchmark::State& state)
{
    bktest::ScriptTestHost host(2048);
    const HSQOBJECT globals = host.evaluate(Globals);
    std::size_t slots = 0;
    for (auto _ : state)
    {
        bkf::QZPackValue tree = bk::toQZPackValue(host.vm(), globals);
        slots = tree.size();
        benchmark::DoNotOptimize(tree);
        state.PauseTiming(); // the save writes the tree and frees it afterwards
        tree = bkf::QZPackValue();
        state.ResumeTiming();
    }
    state.counters["slots"] = static_cast<double>(slots);
    state.counters["budget_ms"] = 17;
}
BENCHMARK(convertGlobals)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
