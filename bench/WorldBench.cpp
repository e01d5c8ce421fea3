// A room of 300 objects, each playing a looping animation with a looping move and a jiggle running:
// the cost of one room update against the 17 ms frame, and the heap allocations it makes once
// everything runs (none). Also a resource cache hit.

#include "AllocationCounter.h"

#include "AnimationRecords.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SpriteSheetFixture.h"

#include "scripting/ScriptEngine.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/Util.h"
#include "world/AnimationLoader.h"
#include "world/Object.h"
#include "world/ResourceManager.h"
#include "world/Room.h"
#include "world/ScriptTable.h"
#include "world/SpriteSheet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int ObjectCount = 300;
const bkf::TimeSpan Frame(17 * bkf::TimeSpan::TicksPerMillisecond);

/// Services, the script VM and a room full of busy objects.
class BusyRoom
{
public:
    BusyRoom() : m_services(brelk::testing::ScopedServices::NoLogger{})
    {
        m_services.install<bk::EntityManager>();
        m_services.install<bk::EngineSettings>();
        m_resources = &m_services.install<bk::ResourceManager>();
        m_scripts = std::make_unique<bk::ScriptEngine>();

        brelk::testing::SpriteSheetWriter writer;
        for (int i = 0; i < 4; ++i)
            writer.add("frame" + std::to_string(i), 8, 8, {255, static_cast<std::uint8_t>(i * 60), 0, 255});
        writer.write(m_folder.path(), "BenchSheet");
        const bk::SpriteSheet& sheet = m_resources->getSpriteSheet("BenchSheet");

        m_table = bk::ScriptTable::newTable();
        m_room = std::make_unique<bk::Room>(m_table);
        const bkf::QZPackValue list = brelk::testing::animationList(
            {brelk::testing::AnimationRecord("state0").frames({"frame0", "frame1", "frame2", "frame3"}).fps(12).loop(1)});
        for (int i = 0; i < ObjectCount; ++i) {
            bk::Object* object = m_room->createObject();
            object->getAnims() = bk::AnimationLoader::parseAnimations(*object, list, sheet);
            object->playAnim(0, true);
            object->setPosition({static_cast<float>(i), 0.0f});
            object->moveTo({static_cast<float>(i), 100.0f}, bkf::TimeSpan::seconds(1.5f),
                           bk::toInterpolationMethod(0x101)); // looping ease-in
            object->jiggle(2.0f);
        }
        // every lazily grown buffer reaches its size
        for (int i = 0; i < 10; ++i)
            m_room->update(Frame);
    }

    ~BusyRoom()
    {
        m_room.reset();
        bk::ScriptTable::release(m_table);
    }

    void update() { m_room->update(Frame); }
    bk::ResourceManager& resources() { return *m_resources; }

private:
    brelk::testing::ScopedWorkingDirectory m_folder;
    brelk::testing::ScopedServices m_services;
    bk::ResourceManager* m_resources{};
    std::unique_ptr<bk::ScriptEngine> m_scripts;
    HSQOBJECT m_table{};
    std::unique_ptr<bk::Room> m_room;
};

void RoomUpdate(benchmark::State& state)
{
    BusyRoom room;
    brelk::bench::AllocationCount count;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        room.update();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocationsPerUpdate"] = static_cast<double>(count.allocations()) / iterations;
    // the share of the 17 ms frame one update takes (the goal: at most 0.02)
    state.counters["frameShare"] = elapsed.count() / iterations / 0.017;
}
BENCHMARK(RoomUpdate)->Unit(benchmark::kMicrosecond);

void SheetCacheHit(benchmark::State& state)
{
    BusyRoom room;
    const std::string name = "BenchSheet";
    brelk::bench::AllocationCount count;
    for (auto _ : state)
        benchmark::DoNotOptimize(&room.resources().getSpriteSheet(name));
    state.counters["allocationsPerHit"] =
        static_cast<double>(count.allocations()) / static_cast<double>(state.iterations());
}
BENCHMARK(SheetCacheHit);

} // namespace

BENCHMARK_MAIN();
