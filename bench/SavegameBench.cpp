// Savegames of a big game: 30 rooms of 10 objects, 6 actors in the slots holding 40 of the objects,
// 100 globals and 20 pending callbacks. Reports a save, a load and the nine-slot listing as a share of
// the 17 ms step, and how many times one listing opens each existing savegame file.

#include <EngineTestHost.h>

#include <core/Callback.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/SavegameSlot.h>
#include <services/EntityManager.h>
#include <services/Locator.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <benchmark/benchmark.h>
#include <squirrel.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using bkf::TimeSpan;

/// The big game on a test host, saved into every slot.
class BigGame
{
public:
    // Builds 30 rooms of 10 objects, 6 actors, 100 globals and 20 callbacks, then saves into each
    // of slots 1 to 9, so the listing finds nine files and slot 2 can be loaded.
    BigGame()
    {
        bk::Engine& engine = host.engine();
        std::vector<bk::Object*> objects;
        for (int r = 0; r < 30; ++r)
        {
            bk::Room& room = host.addRoom("Room" + std::to_string(r));
            for (int o = 0; o < 10; ++o)
            {
                bk::Object& object = host.addObject(room, "Thing" + std::to_string(r) + "_" + std::to_string(o));
                object.setTemporary(false);
                object.setOffset({static_cast<float>(o), 1.0f});
                objects.push_back(&object);
            }
        }
        // The first room in the engine's list; the actors start there and it becomes the current
        // room.
        bk::Room& first = *engine.getImpl().rooms.front();
        for (int a = 0; a < 6; ++a)
        {
            bk::Actor& actor = host.addActor("Actor" + std::to_string(a));
            actor.setRoom(&first);
            actor.setPosition({100.0f * static_cast<float>(a), 200.0f});
            // Selectable slots are numbered from 1, so the six actors take slots 1 to 6.
            engine.addSelectableActor(a + 1, &actor);
        }
        for (std::size_t i = 0; i < 40; ++i)
            engine.getActors()[i % 6]->pickupObject(objects[i * 7]);
        std::string globals = "::g <- { easy_mode = 0 }\n";
        for (int i = 0; i < 100; ++i)
        {
            const std::string name = "global" + std::to_string(i);
            // Cycles integer, string, array and object reference; i = 3 gives ::Thing3_1, and i %
            // 30 keeps the room number within the 30 rooms.
            switch (i % 4)
            {
            case 0: globals += "::g." + name + " <- " + std::to_string(i) + "\n"; break;
            case 1: globals += "::g." + name + " <- \"text " + std::to_string(i) + "\"\n"; break;
            case 2: globals += "::g." + name + " <- [1, 2.5, \"three\"]\n"; break;
            default: globals += "::g." + name + " <- ::Thing" + std::to_string(i % 30) + "_1\n"; break;
            }
        }
        if (!host.run(globals))
            throw std::logic_error("cannot set the globals");
        // A reset object serves as the callbacks' empty argument.
        HSQOBJECT noArgument;
        sq_resetobject(&noArgument);
        auto& entities = *bk::Locator<bk::EntityManager>::get();
        // Each callback fires only after 600 seconds of game time.
        for (int i = 0; i < 20; ++i)
            engine.addCallback(std::make_unique<bk::Callback>(entities.newCallbackId(), TimeSpan::seconds(600.0f),
                                                              "later", noArgument));
        engine.setRoom(&first);
        engine.setCurrentActor(engine.getActors().front().get(), false);
        // A capture hook that ignores its path, so saving does no screen capture.
        engine.setScreenCapture([](const std::string&) {});
        for (int slot = 1; slot <= 9; ++slot)
            engine.saveGame(slot);
    }

    brelk::testing::EngineTestHost host;
};

/// Runs `body` for each iteration and reports its mean time as a share of the 17 ms step.
template <typename Body>
void measure(benchmark::State& state, Body&& body)
{
    std::size_t runs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        body();
        ++runs;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Mean time over 17 ms: 10 runs taking 34 ms in all give 20 %.
    state.counters["percent_of_17ms"] = 100.0 * elapsed.count() / (static_cast<double>(runs) * 0.017);
}

void SaveABigGame(benchmark::State& state)
{
    BigGame game;
    measure(state, [&] { game.host.engine().saveGame(2); });
}

void LoadABigGame(benchmark::State& state)
{
    BigGame game;
    measure(state, [&] { game.host.engine().loadGame(2); });
}

void ListTheNineSlots(benchmark::State& state)
{
    BigGame game;
    // counts the openings of savegame files during one listing
    const int watcher = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(watcher, game.host.folder().c_str(), IN_OPEN);
    std::vector<bk::SavegameSlot> slots;
    bk::Engine::getSlotSavegames(slots);
    int opens = 0;
    // Aligned so that casting into the buffer gives properly aligned inotify_event headers.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length = 0; (length = read(watcher, buffer, sizeof buffer)) > 0;)
    {
        for (char* p = buffer; p < buffer + length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Events on the watched folder itself carry no name (len 0) and are skipped; only
            // names containing ".save" count.
            if (event->len > 0 && std::string(event->name).find(".save") != std::string::npos)
                ++opens;
            // Each record is its header followed by len bytes of name, padding included.
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    // Divided by the nine existing files: 18 opens give 2 per file.
    state.counters["opens_per_existing_file"] = static_cast<double>(opens) / 9.0;
    measure(state, [&] {
        // Cleared first so each listing starts from an empty vector rather than appending.
        slots.clear();
        bk::Engine::getSlotSavegames(slots);
        benchmark::DoNotOptimize(slots.data());
    });
}

BENCHMARK(SaveABigGame)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadABigGame)->Unit(benchmark::kMillisecond);
BENCHMARK(ListTheNineSlots)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
