// The engine's frame under Xvfb: a busy 1280 x 720 room (a tiled backdrop, forty animated props, six
// actors in costume, three lights, the sepia-wobble effect 4 and a wobble fade) with the verb panel
// (nine verb buttons), a full inventory, the actor icons, the cursor and the sentence line.
//
// Reports, per frame: the draw calls of the panel with its inventory (goal: at most 28, one per
// sprite), of the open actor icons (goal: 3 per icon), of the composition beyond the room's own draws
// (goal: at most 4, plus the fade room's draws in a wobble), of the whole busy frame; the render
// textures made after the first frame (goal 0); the heap allocations of the panel, inventory and
// icon update and draw (goal 0); and the busy frame's time against the 17 ms budget.

#include "AllocationCounter.h"

#include <CostumeFixture.h>
#include <EngineTestHost.h>
#include <GlTestContext.h>
#include <InterfaceSheets.h>
#include <RoomBackdrop.h>
#include <SpriteSheetFixture.h>
#include <AnimationRecords.h>

#include <core/ActorIcons.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/FadeEffect.h>
#include <core/FrameResources.h>
#include <core/Hud.h>
#include <core/InputStateFlags.h>
#include <core/VerbUiColors.h>
#include <services/Locator.h>
#include <world/Actor.h>
#include <world/AnimationLoader.h>
#include <world/Object.h>
#include <world/ResourceManager.h>
#include <world/Room.h>
#include <world/RoomLayer.h>
#include <world/SpriteSheet.h>

#include <bkf/RenderTarget.h>
#include <bkf/RenderTexture.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using brelk::testing::EngineTestHost;
using brelk::testing::InterfaceSheets;
using brelk::testing::Rgba8;
using brelk::testing::SpriteSheetWriter;

constexpr int PropCount = 40;
constexpr int ActorCount = 6;

SpriteSheetWriter backdrop()
{
    SpriteSheetWriter sheet;
    sheet.add("tile0", 320, 720, Rgba8{120, 80, 40, 255})
        .add("tile1", 320, 720, Rgba8{100, 90, 60, 255})
        .add("tile2", 320, 720, Rgba8{80, 100, 80, 255})
        .add("tile3", 320, 720, Rgba8{60, 110, 100, 255});
    return sheet;
}

SpriteSheetWriter props()
{
    SpriteSheetWriter sheet;
    for (int i = 0; i < 4; ++i)
        sheet.add("prop" + std::to_string(i), 24, 32, Rgba8{200, static_cast<std::uint8_t>(40 * i), 90, 255});
    return sheet;
}

brelk::testing::EngineTestOptions options()
{
    brelk::testing::EngineTestOptions options;
    options.packEntries = brelk::testing::CostumeBuilder().standard().entries("Hero");
    const SpriteSheetWriter tiles = backdrop();
    options.packEntries.emplace_back("Backdrop.png", tiles.pngBytes());
    const SpriteSheetWriter sheet = props();
    options.packEntries.emplace_back("Props.json", sheet.json());
    options.packEntries.emplace_back("Props.png", sheet.pngBytes());
    for (int k = 0; k < 10; ++k)
        options.texts.emplace_back(500 + k, "Verb " + std::to_string(k));
    options.texts.emplace_back(600, "Brass lamp");
    return options;
}

/// A GL context before anything else is made.
struct GlContext
{
    GlContext() { brelk::testing::GlTestContext::ensure(); }
};

/// The busy room, current and in the game state, drawn into a 1280 x 720 target.
class BusyFrame
{
public:
    BusyFrame() : m_host(options()), m_room(m_host.addRoom("Busy"))
    {
        bk::Engine& engine = m_host.engine();
        brelk::testing::setBackdrop(*m_room.getLayer(0), "Backdrop.png", backdrop());

        const bk::SpriteSheet& sheet = bk::Locator<bk::ResourceManager>::get()->getSpriteSheet("Props");
        const bkf::QZPackValue list = brelk::testing::animationList(
            {brelk::testing::AnimationRecord("state0").frames({"prop0", "prop1", "prop2", "prop3"}).fps(8).loop(1)});
        for (int i = 0; i < PropCount; ++i)
        {
            bk::Object* pProp = m_room.createObject();
            pProp->getAnims() = bk::AnimationLoader::parseAnimations(*pProp, list, sheet);
            pProp->playAnim(0, true);
            pProp->setPosition({30.0f + 30.0f * static_cast<float>(i), 250.0f + 5.0f * static_cast<float>(i % 7)});
            pProp->setLit(i % 2 == 0);
            pProp->setName("@600");
            pProp->setHotspot({{-12, -16}, {12, 16}});
        }
        m_room.createLight(bkf::Color(255, 200, 150, 255), {300, 300});
        m_room.createLight(bkf::Color(150, 200, 255, 255), {700, 250});
        m_room.createLight(bkf::Color(255, 255, 255, 255), {1100, 350});
        m_room.setEffect(4);

        const char* const icons[] = {"icon_a", "icon_b", "icon_c"};
        const auto& images = InterfaceSheets::verbImages();
        for (int i = 0; i < ActorCount; ++i)
        {
            const std::string name = "Actor" + std::to_string(i);
            bk::Actor& actor = m_host.addActor(name);
            m_host.run(name + ".icon <- \"" + icons[i % 3] + "\"");
            actor.setRoom(&m_room);
            actor.setCostume("Hero", "");
            actor.setPosition({150.0f + 180.0f * static_cast<float>(i), 180.0f});
            engine.addSelectableActor(i + 1, &actor);
            for (int k = 0; k < 10; ++k)
                engine.getHud().setVerb(i, k,
                                        bk::Verb{k + 1, images[static_cast<std::size_t>(k)], "",
                                                 "@" + std::to_string(500 + k), ""});
            bk::VerbUiColors colors;
            colors.sentence = bkf::Color(255, 255, 255, 255);
            colors.inventoryBackground = bkf::Color(0, 0, 255, 255);
            colors.inventoryFrame = bkf::Color(255, 0, 255, 255);
            engine.getHud().setVerbUiColors(i, colors);
        }
        bk::Actor& current = *engine.getActors().front();
        const char* const items[] = {"key", "coin", "gem"};
        for (int i = 0; i < 9; ++i)
        {
            bk::Object* pItem = m_room.createObject();
            pItem->setIcon(items[i % 3]);
            current.pickupObject(pItem);
        }

        engine.setRoom(&m_room);
        engine.setCurrentActor(&current, false);
        engine.setDefaultVerb();
        engine.showOptions(false);
        engine.setInputState(bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_CURSOR_ON | bk::UI_HUDOBJECTS_ON);
        engine.getHud().setCurrentVerb(engine.getHud().getVerb(2));
        // the fade from the room into itself, long enough to stay halfway through every run
        engine.fadeTo(bk::FadeEffect::Wobble, bkf::TimeSpan::seconds(1.0e6f));
        // the mouse on the fourth prop: a hotspot cursor and a sentence line
        m_host.input().mousePosition = {120, 720 - 265};
        m_host.step(3);
        drawFrame(); // builds the shaders and the render textures
    }

    bk::Engine& engine() { return m_host.engine(); }
    EngineTestHost& host() { return m_host; }
    bk::Room& room() { return m_room; }
    bkf::RenderTexture& target() { return m_target; }

    void drawFrame(bool capture = false)
    {
        m_target.clear(bkf::Colors::Black);
        engine().draw(m_target, capture);
    }

private:
    GlContext m_context;
    EngineTestHost m_host;
    bk::Room& m_room;
    bkf::RenderTexture m_target{glm::ivec2(1280, 720)};
};

double perFrame(std::uint64_t calls, std::size_t frames)
{
    return frames == 0 ? 0.0 : static_cast<double>(calls) / static_cast<double>(frames);
}

void PanelInventoryAndIcons(benchmark::State& state)
{
    BusyFrame frame;
    bk::Hud& hud = frame.engine().getHud();
    bk::ActorIcons& icons = frame.engine().getActorIcons();
    const bkf::TimeSpan step = EngineTestHost::Step;
    // settle: the buffers and names reach their size
    for (int i = 0; i < 5; ++i)
    {
        hud.update(step);
        icons.update(step);
        hud.draw(frame.target(), {});
        icons.draw(frame.target(), {});
    }
    brelk::bench::AllocationCount count;
    std::uint64_t calls = 0;
    std::size_t frames = 0;
    for (auto _ : state)
    {
        hud.update(step);
        icons.update(step);
        const std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
        hud.draw(frame.target(), {});
        calls += bkf::RenderTarget::getDrawCallCount() - before;
        icons.draw(frame.target(), {});
        ++frames;
    }
    brelk::testing::GlTestContext::finish();
    state.counters["allocations_per_frame"] = static_cast<double>(count.allocations()) / static_cast<double>(frames);
    state.counters["panel_and_inventory_draw_calls"] = perFrame(calls, frames);
}

void ActorIconsOpen(benchmark::State& state)
{
    BusyFrame frame;
    bk::ActorIcons& icons = frame.engine().getActorIcons();
    // the mouse on the column: it opens after 0.25 s on the clock
    icons.setMousePosition({1250, 30});
    icons.update(EngineTestHost::Step);
    frame.host().clock().advance(bkf::TimeSpan::seconds(1.0f));
    icons.update(EngineTestHost::Step);
    std::uint64_t calls = 0;
    std::size_t frames = 0;
    for (auto _ : state)
    {
        icons.update(EngineTestHost::Step);
        const std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
        icons.draw(frame.target(), {});
        calls += bkf::RenderTarget::getDrawCallCount() - before;
        ++frames;
    }
    brelk::testing::GlTestContext::finish();
    // six actors and the gear
    state.counters["draw_calls"] = perFrame(calls, frames);
    state.counters["draw_calls_per_icon"] = perFrame(calls, frames) / (ActorCount + 1);
}

void Composition(benchmark::State& state)
{
    BusyFrame frame;
    bkf::RenderTexture roomOnly(glm::ivec2(1280, 720));
    std::uint64_t roomCalls = 0;
    std::uint64_t frameCalls = 0;
    std::size_t frames = 0;
    for (auto _ : state)
    {
        std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
        frame.room().draw(roomOnly, frame.engine().getCamera().getRect().min);
        roomCalls += bkf::RenderTarget::getDrawCallCount() - before;
        before = bkf::RenderTarget::getDrawCallCount();
        frame.drawFrame(true);
        frameCalls += bkf::RenderTarget::getDrawCallCount() - before;
        ++frames;
    }
    brelk::testing::GlTestContext::finish();
    // in the wobble the room is also drawn as the fade's room: twice the room's own draws
    state.counters["room_draw_calls"] = perFrame(roomCalls, frames);
    state.counters["composition_draw_calls_beyond_the_rooms"] = perFrame(frameCalls - 2 * roomCalls, frames);
}

void BusyRoomFrame(benchmark::State& state)
{
    BusyFrame frame;
    const long long texturesBefore = bk::FrameResources::texturesCreated;
    brelk::bench::AllocationCount count;
    std::uint64_t calls = 0;
    std::size_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        frame.engine().update(EngineTestHost::Step);
        const std::uint64_t before = bkf::RenderTarget::getDrawCallCount();
        frame.drawFrame();
        calls += bkf::RenderTarget::getDrawCallCount() - before;
        brelk::testing::GlTestContext::finish();
        ++frames;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["draw_calls"] = perFrame(calls, frames);
    state.counters["render_textures_made_per_frame"] =
        static_cast<double>(bk::FrameResources::texturesCreated - texturesBefore) / static_cast<double>(frames);
    state.counters["allocations_per_frame"] = static_cast<double>(count.allocations()) / static_cast<double>(frames);
    state.counters["percent_of_17ms"] = 100.0 * elapsed.count() / (static_cast<double>(frames) * 0.017);
}

BENCHMARK(PanelInventoryAndIcons)->Unit(benchmark::kMicrosecond);
BENCHMARK(ActorIconsOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(Composition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BusyRoomFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
