// One engine update of a busy room: six actors and forty objects in a room twice as wide as the screen,
// fifty running functions, twenty pending callbacks, a camera pan and a room scaling chosen by a trigger. Reports the heap allocations of
// one update in steady state and the update's time as a share of the 17 ms step.

#include "AllocationCounter.h"

#include <EngineTestHost.h>

#include <core/Callback.h>
#include <core/Camera.h>
#include <core/Engine.h>
#include <core/TimeFunction.h>
#include <services/EntityManager.h>
#include <services/InterpolationMethod.h>
#include <services/Locator.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/ObjectType.h>
#include <world/Room.h>
#include <world/RoomScaling.h>
#include <world/ScriptTable.h>

#include <benchmark/benchmark.h>
#include <squirrel.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using bkf::TimeSpan;

/// Longer than any run of the benchmark: nothing finishes while it is measured.
const TimeSpan Forever = TimeSpan::seconds(1.0e7f);

void EngineUpdateOfABusyRoom(benchmark::State& state)
{
    brelk::testing::EngineTestHost host;
    bk::Engine& engine = host.engine();
    bk::Room& room = host.addRoom("Busy", {2560, 720}, 512);
    for (int i = 0; i < 6; ++i)
    {
        bk::Actor& actor = host.addActor("Actor" + std::to_string(i));
        actor.setRoom(&room);
        actor.setPosition({200.0f + 300.0f * static_cast<float>(i), 200.0f});
        engine.addSelectableActor(i + 1, &actor);
    }
    for (int i = 0; i < 40; ++i)
    {
        bk::Object* pObject = room.createObject();
        pObject->setPosition({60.0f * static_cast<float>(i), 100.0f});
    }
    // Two triggers under the current actor choose the room scaling: the first names none, the second one.
    room.getScalings().resize(3);
    room.getScalings()[1].setTrigger("scalingUnderTheStairs");
    for (const char* name : {"triggerThatNamesNoScaling", "scalingUnderTheStairs"})
    {
        bk::Object* pTrigger = room.createObject();
        pTrigger->setType(bk::ObjectType::Trigger);
        pTrigger->setHotspot({{0, 0}, {400, 400}});
        bk::ScriptTable::setString(pTrigger->getTable(), "name", name);
    }
    for (int i = 0; i < 50; ++i)
        engine.addFunction(std::make_unique<bk::TimeFunction>(Forever));
    HSQOBJECT noArgument;
    sq_resetobject(&noArgument);
    auto& entities = *bk::Locator<bk::EntityManager>::get();
    for (int i = 0; i < 20; ++i)
        engine.addCallback(std::make_unique<bk::Callback>(entities.newCallbackId(), Forever, "later", noArgument));
    engine.setRoom(&room);
    engine.setCurrentActor(engine.getActors().front().get(), false);
    engine.showOptions(false);
    engine.setInputState(0x01 | 0x04 | 0x10 | 0x40);
    engine.getCamera().panTo({1920.0f, 360.0f}, Forever, bk::InterpolationMethod::EaseInOut);

    host.step(10); // settle: the functions move into the running list, the buffers reach their size
    const TimeSpan step = brelk::testing::EngineTestHost::Step;
    brelk::bench::AllocationCount count;
    std::size_t updates = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        engine.update(step);
        ++updates;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["allocations_per_update"] =
        static_cast<double>(count.allocations()) / static_cast<double>(updates);
    state.counters["percent_of_17ms"] = 100.0 * elapsed.count() / (static_cast<double>(updates) * 0.017);
}

BENCHMARK(EngineUpdateOfABusyRoom)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
