// A room of 300 objects, each playing a looping animation with a looping move and a jiggle running:
// the cost of one room update against the 17 ms frame, and the heap allocations it makes once
// everything runs (none). Also a resource cache hit.
//
// A busy room on the engine: 50 actors in costume walking along the walkboxes of a large room, 300
// animated objects and 20 lights. One engine update against the 17 ms frame (goal: at most 1 ms, a
// share of 0.06) with its allocations for 10 and for 50 actors (they must not grow with the count);
// under a display, the draw calls and sprites of one frame of the room, batched and drawn alone.

#include "AllocationCounter.h"

#include "AnimationRecords.h"
#include "CostumeFixture.h"
#include "EngineTestHost.h"
#include "GlTestContext.h"
#include "WalkboxRooms.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "SpriteSheetFixture.h"

#include "scripting/ScriptEngine.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/Util.h"
#include "core/Camera.h"
#include "core/Engine.h"
#include "world/Actor.h"
#include "world/AnimationLoader.h"
#include "world/Object.h"
#include "world/ResourceManager.h"
#include "world/Room.h"
#include "world/ScriptTable.h"
#include "world/SpriteBatch.h"
#include "world/SpriteSheet.h"

#include <bkf/RenderTarget.h>
#include <bkf/RenderTexture.h>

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


brelk::testing::EngineTestOptions busyEngineOptions()
{
    brelk::testing::EngineTestOptions options;
    options.packEntries = brelk::testing::CostumeBuilder().standard().entries("Walker");
    brelk::testing::SpriteSheetWriter writer;
    for (int i = 0; i < 4; ++i)
        writer.add("frame" + std::to_string(i), 8, 8, {255, static_cast<std::uint8_t>(i * 60), 0, 255});
    options.packEntries.emplace_back("BenchSheet.json", writer.json());
    options.packEntries.emplace_back("BenchSheet.png", writer.pngBytes());
    return options;
}

/// The engine in its game state in a room of the grid walkboxes (about 2160 x 900) with the actors
/// walking, 300 animated objects and 20 lights.
class WalkingRoom
{
public:
    explicit WalkingRoom(int actorCount) : m_host(busyEngineOptions()), m_room(m_host.addRoom("Busy", {2200, 950}, 512))
    {
        bk::Engine& engine = m_host.engine();
        m_room.getWalkboxes() = brelk::test::makeGridRoomWalkboxes();
        const bk::SpriteSheet& sheet = engine.getResourceManager().getSpriteSheet("BenchSheet");
        const bkf::QZPackValue list = brelk::testing::animationList(
            {brelk::testing::AnimationRecord("state0").frames({"frame0", "frame1", "frame2", "frame3"}).fps(12).loop(1)});
        for (int i = 0; i < ObjectCount; ++i) {
            bk::Object* object = m_room.createObject();
            object->getAnims() = bk::AnimationLoader::parseAnimations(*object, list, sheet);
            object->playAnim(0, true);
            object->setPosition({static_cast<float>(7 * i % 2100), static_cast<float>(13 * i % 880)});
        }
        for (int i = 0; i < 20; ++i)
            m_room.createLight(bkf::Color(255, 220, 180, 255), {100 * i, 400});
        for (int i = 0; i < actorCount; ++i) {
            bk::Actor& actor = m_host.addActor("Walker" + std::to_string(i));
            actor.setRoom(&m_room);
            actor.setCostume("Walker", "");
            actor.setPosition(start(i));
            m_actors.push_back(&actor);
        }
        engine.setRoom(&m_room);
        engine.setCurrentActor(m_actors.front(), false);
        engine.showOptions(false);
        restartWalks();
        m_host.step(10); // every buffer reaches its size
    }

    /// Sends every actor that stands to the far side of the room (outside the measurement).
    void restartWalks()
    {
        for (std::size_t i = 0; i < m_actors.size(); ++i) {
            bk::Actor& actor = *m_actors[i];
            if (actor.isWalking())
                continue;
            const glm::vec2 here = actor.getPosition();
            actor.walkTo({here.x < 1000.0f ? 2050.0f : 60.0f, here.y < 450.0f ? 840.0f : 60.0f});
        }
    }

    bk::Engine& engine() { return m_host.engine(); }
    bk::Room& room() { return m_room; }
    [[nodiscard]] int walking() const
    {
        int n = 0;
        for (const bk::Actor* actor : m_actors)
            n += actor->isWalking() ? 1 : 0;
        return n;
    }

private:
    static glm::vec2 start(int i) { return {60.0f + static_cast<float>(i % 10) * 200.0f, 60.0f + static_cast<float>(i / 10) * 180.0f}; }

    brelk::testing::EngineTestHost m_host;
    bk::Room& m_room;
    std::vector<bk::Actor*> m_actors;
};

void EngineUpdateOfWalkingActors(benchmark::State& state)
{
    WalkingRoom room(static_cast<int>(state.range(0)));
    const bkf::TimeSpan step = brelk::testing::EngineTestHost::Step;
    std::size_t allocations = 0;
    std::size_t updates = 0;
    std::chrono::duration<double> elapsed{0.0};
    for (auto _ : state) {
        brelk::bench::AllocationCount count;
        const auto start = std::chrono::steady_clock::now();
        room.engine().update(step);
        elapsed += std::chrono::steady_clock::now() - start;
        allocations += count.allocations();
        ++updates;
        if (updates % 200 == 0) {
            state.PauseTiming();
            room.restartWalks();
            state.ResumeTiming();
        }
    }
    state.counters["allocationsPerUpdate"] = static_cast<double>(allocations) / static_cast<double>(updates);
    state.counters["walkingAtTheEnd"] = room.walking();
    // the share of the 17 ms frame one update takes (the goal: at most 1 ms, 0.059)
    state.counters["frameShare"] = elapsed.count() / static_cast<double>(updates) / 0.017;
}
BENCHMARK(EngineUpdateOfWalkingActors)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

/// Draw calls of one frame of the busy room (argument 1: batched, 0: every sprite alone, which
/// gives the sprite count).
void BusyRoomDrawCalls(benchmark::State& state)
{
    try {
        brelk::testing::GlTestContext::ensure();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    WalkingRoom room(50);
    bkf::RenderTexture target(glm::ivec2(1280, 720));
    bk::SpriteBatch::enabled = state.range(0) != 0;
    std::uint64_t calls = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        target.clear(bkf::Colors::Black);
        const std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
        room.room().draw(target, room.engine().getCamera().getRect().min);
        calls += bkf::RenderTarget::getDrawCallCount() - before;
        brelk::testing::GlTestContext::finish();
        ++frames;
    }
    bk::SpriteBatch::enabled = true;
    state.counters[state.range(0) != 0 ? "drawCallsPerFrame" : "spritesPerFrame"] =
        static_cast<double>(calls) / static_cast<double>(frames);
}
BENCHMARK(BusyRoomDrawCalls)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
