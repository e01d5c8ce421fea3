// The sound manager's per-frame update with all 32 slots playing sounds emitted by objects, in a world of
// 100 rooms of 50 objects each: half of the emitters stand in the current room, the other half in the last
// room (their lookups walk every room). Reports the heap allocations of one update and its time as a
// share of the 17 ms step.

#include "AllocationCounter.h"

#include <EngineTestHost.h>
#include <WavWriter.h>

#include <bkf/AudioSystem.h>
#include <core/Camera.h>
#include <core/Engine.h>
#include <services/SoundDefinition.h>
#include <services/SoundId.h>
#include <services/SoundManager.h>
#include <world/Object.h>
#include <world/Room.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rooms = 100;
constexpr int ObjectsPerRoom = 50;

void SoundManagerUpdateWith32Emitters(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    brelk::testing::EngineTestOptions options;
    const auto tone = bktest::makeToneWav(22050, 22050 * 60); // a minute: nothing ends while measured
    options.packEntries.emplace_back("Hum.wav", std::string(tone.begin(), tone.end()));
    brelk::testing::EngineTestHost host(options);
    bk::Engine& engine = host.engine();
    bk::SoundManager& sounds = engine.getSoundManager();
    auto audio = std::make_unique<bkf::AudioSystem>();
    sounds.setAudioSystem(audio.get());

    std::vector<bk::Room*> rooms;
    for (int r = 0; r < Rooms; ++r)
    {
        bk::Room& room = host.addRoom("Room" + std::to_string(r), {3840, 720}, 512);
        for (int o = 0; o < ObjectsPerRoom; ++o)
        {
            bk::Object* object = room.createObject();
            object->setPosition({76.0f * static_cast<float>(o), 100.0f});
        }
        rooms.push_back(&room);
    }
    bk::Room& current = *rooms.front();
    engine.setRoom(&current);
    engine.getCamera().at({1920.0f, 360.0f});
    const auto hum = sounds.defineSound("Hum.wav");
    for (int i = 0; i < 32; ++i)
    {
        // the even ones at the end of the current room, the odd ones at the end of the last room
        bk::Room& room = i % 2 == 0 ? current : *rooms.back();
        const auto& objects = room.getObjects();
        const bk::Object& emitter = *objects[objects.size() - 1 - static_cast<std::size_t>(i / 2)];
        if (!sounds.playSound(hum, -1, bkf::TimeSpan::Zero, emitter.getId()))
            state.SkipWithError("no mixer channel");
    }

    const bkf::TimeSpan step = brelk::testing::EngineTestHost::Step;
    sounds.update(step); // settle
    brelk::bench::AllocationCount count;
    std::size_t updates = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        sounds.update(step);
        ++updates;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["allocations_per_update"] =
        static_cast<double>(count.allocations()) / static_cast<double>(updates);
    state.counters["percent_of_17ms"] = 100.0 * elapsed.count() / (static_cast<double>(updates) * 0.017);
    std::size_t playing = 0;
    for (const auto& slot : sounds.getSlots())
        playing += slot ? 1 : 0;
    state.counters["occupied_slots"] = static_cast<double>(playing);

    sounds.stopAllSounds();
    sounds.setAudioSystem(nullptr);
    audio.reset();
    SDL_Quit();
}

BENCHMARK(SoundManagerUpdateWith32Emitters)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
