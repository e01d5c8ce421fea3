// Script threads and their waits in the engine's update, with no room: the update is then made of the
// wait tests and the thread switches.
//   - 200 threads looping on breakhere(0): each update tests 200 waits, resumes 200 threads and queues 200
//     new waits. Reports the update's share of the 17 ms step and the cost of one switch (one resume and
//     one suspension, with the wait it queues).
//   - 200 threads in breaktime(60): each update only tests the 200 waits. Reports the share of the step
//     and the heap allocations of one update (zero expected).

#include "AllocationCounter.h"

#include <EngineTestHost.h>

#include <core/Engine.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

constexpr int Threads = 200;

void startThreads(brelk::testing::EngineTestHost& host, const std::string& body)
{
    const std::string code = "for (local i = 0; i < " + std::to_string(Threads) +
                             "; ++i) startthread(function() { " + body + " })";
    if (!host.run(code))
        throw std::logic_error("the benchmark's threads do not start: " + host.scriptErrors());
}

template <typename TReport>
void measureUpdates(benchmark::State& state, brelk::testing::EngineTestHost& host, TReport report)
{
    bk::Engine& engine = host.engine();
    const bkf::TimeSpan step = brelk::testing::EngineTestHost::Step;
    host.step(10); // settle: the waits move into the running list, the buffers reach their size
    std::size_t allocations = 0;
    std::size_t updates = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const brelk::bench::AllocationCount count; // the update's own, not the benchmark loop's
        engine.update(step);
        allocations += count.allocations();
        ++updates;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perUpdate = elapsed.count() / static_cast<double>(updates);
    state.counters["percent_of_17ms"] = 100.0 * perUpdate / 0.017;
    state.counters["allocations_per_update"] = static_cast<double>(allocations) / static_cast<double>(updates);
    report(perUpdate);
}

void ThreadsLoopingOnBreakhere(benchmark::State& state)
{
    brelk::testing::EngineTestHost host;
    host.engine().showOptions(false);
    startThreads(host, "while (true) breakhere(0)");
    measureUpdates(state, host, [&](double perUpdate) {
        state.counters["ns_per_switch"] = 1.0e9 * perUpdate / Threads;
    });
}

void ThreadsInBreaktime(benchmark::State& state)
{
    brelk::testing::EngineTestHost host;
    host.engine().showOptions(false);
    startThreads(host, "breaktime(60)");
    measureUpdates(state, host, [](double) {});
}

BENCHMARK(ThreadsLoopingOnBreakhere)->Unit(benchmark::kMicrosecond);
// 60 s of game time are 3529 updates: the waits stay untouched through the settling and the measure
BENCHMARK(ThreadsInBreaktime)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace
BENCHMARK_MAIN();
