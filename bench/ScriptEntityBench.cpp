// Scripts reading a busy room: 20 actors and 200 objects with hotspots in the current room.
//   - One engine update whose script thread reads actorPosX, actorPosY and isActor of every actor, objectState
//     and objectPosX of every object, and calls findObjectAt 10 times, then waits for the next update.
//     Reports the update's share of the 17 ms step (goal: below 5 %) and its heap allocations (the wait
//     that the thread queues again each update is one).
//   - The reading natives alone, each called in a script loop: heap allocations per call (goal: zero) and
//     the time of one call.

#include "AllocationCounter.h"

#include <EngineTestHost.h>

#include <core/Engine.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <benchmark/benchmark.h>
#include <squirrel.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int Actors = 20;
constexpr int Objects = 200;

/// The busy room, current, with its entities listed in the root arrays ::actors and ::objects.
class BusyRoom
{
public:
    BusyRoom()
    {
        bk::Engine& engine = host.engine();
        engine.showOptions(false);
        bk::Room& room = host.addRoom("Busy", {2560, 720});
        run("::actors <- []; ::objects <- []");
        for (int i = 0; i < Actors; ++i)
        {
            const std::string name = "actor" + std::to_string(i);
            bk::Actor& actor = host.addActor(name);
            actor.setRoom(&room);
            actor.setPosition({100.0f + 120.0f * static_cast<float>(i), 150.0f});
            run("::actors.append(::" + name + ")");
        }
        for (int i = 0; i < Objects; ++i)
        {
            const std::string name = "object" + std::to_string(i);
            bk::Object& object = host.addObject(room, name);
            object.setPosition({12.0f * static_cast<float>(i), 40.0f + static_cast<float>(i % 7) * 50.0f});
            object.setHotspot({{0, 0}, {30, 40}});
            object.setZOrder(i % 11);
            run("::objects.append(::" + name + ")");
        }
        engine.setRoom(&room);
        engine.setCurrentActor(engine.getActors().front().get(), false);
    }

    void run(const std::string& code)
    {
        if (!host.run(code))
            throw std::logic_error("the benchmark's script fails: " + host.scriptErrors());
    }

    /// Compiles a function body once; the closure stays referenced by the root slot `name`.
    void define(const std::string& name, const std::string& body) { run("::" + name + " <- function() { " + body + " }"); }

    brelk::testing::EngineTestHost host;
};

/// What the script reads each update.
const char* const ReadEverything = R"(
    local sum = 0
    foreach (actor in ::actors)
    {
        sum += actorPosX(actor) + actorPosY(actor)
        if (isActor(actor)) ++sum
    }
    foreach (object in ::objects)
        sum += objectState(object) + objectPosX(object)
    for (local i = 0; i < 10; ++i)
        if (findObjectAt(i * 250, 100 + i * 20) != null) ++sum
    return sum
)";

void UpdateReadingABusyRoom(benchmark::State& state)
{
    BusyRoom room;
    room.define("readEverything", ReadEverything);
    room.run("startthread(function() { while (true) { readEverything(); breakhere(0) } })");
    bk::Engine& engine = room.host.engine();
    const bkf::TimeSpan step = brelk::testing::EngineTestHost::Step;
    room.host.step(10); // settle: the room's order is sorted once, the buffers reach their size

    std::size_t allocations = 0;
    std::size_t updates = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const brelk::bench::AllocationCount count;
        engine.update(step);
        allocations += count.allocations();
        ++updates;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["percent_of_17ms"] = 100.0 * elapsed.count() / (static_cast<double>(updates) * 0.017);
    state.counters["allocations_per_update"] = static_cast<double>(allocations) / static_cast<double>(updates);
}

/// Calls one reading native `Calls` times in a script loop per iteration.
void ReadingNative(benchmark::State& state, const std::string& call)
{
    constexpr int Calls = 1000;
    BusyRoom room;
    room.define("readMany", "local a = ::actors[7]; local o = ::objects[42]; for (local i = 0; i < " +
                                std::to_string(Calls) + "; ++i) " + call);
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const auto callReadMany = [v] {
        bk::ScriptStackGuard guard(v);
        sq_pushroottable(v);
        sq_pushstring(v, "readMany", -1);
        sq_get(v, -2);
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)))
            throw std::logic_error("the reading loop fails");
    };
    callReadMany(); // warm up

    std::size_t allocations = 0;
    std::size_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const brelk::bench::AllocationCount count;
        callReadMany();
        allocations += count.allocations();
        calls += Calls;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
    state.counters["ns_per_call"] = 1.0e9 * elapsed.count() / static_cast<double>(calls);
}

BENCHMARK(UpdateReadingABusyRoom)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingNative, actorPosX, "actorPosX(a)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingNative, actorPosY, "actorPosY(a)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingNative, isActor, "isActor(a)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingNative, objectState, "objectState(o)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingNative, objectPosX, "objectPosX(o)")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadingNative, findObjectAt, "findObjectAt(500, 120)")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
