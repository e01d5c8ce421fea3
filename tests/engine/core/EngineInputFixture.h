#pragma once

// The engine of the input tests: in its game state, with a current actor, verbs, a recording verb
// executor and an event feeder.

#include <CostumeFixture.h>
#include <EngineTestHost.h>
#include <EventFeeder.h>
#include <InterfaceSheets.h>
#include <RecordingVerbExecute.h>

#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/Hud.h>
#include <core/InputStateFlags.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

using Calls = EngineTestHost::Calls;
using Call = RecordingVerbExecute::Call;

/// The engine in its game state in a room with the current actor Joe in slot 1, input and verbs on,
/// the fixture's ten verbs (ids 1..10) in slot 0, a recording verb executor and an event feeder.
class EngineInputFixture : public ::testing::Test
{
public:
    /// The texts the tests name and the costume "Hero" (a 20 x 40 body centred on the position).
    static EngineTestOptions options()
    {
        EngineTestOptions options;
        options.texts = {{123, "q"}, {124, "pq"}, {500, "Walk to"}, {501, "Use"}};
        options.packEntries = CostumeBuilder().standard().entries("Hero");
        return options;
    }

protected:
    explicit EngineInputFixture(EngineTestOptions options = EngineInputFixture::options())
        : host(std::move(options)), room(host.addRoom("Hall")), joe(host.addActor("Joe")), feeder(host.engine())
    {
        executed = RecordingVerbExecute::install(engine());
        const auto& images = InterfaceSheets::verbImages();
        for (int k = 0; k < 10; ++k)
            hud().setVerb(0, k, bk::Verb{k + 1, images[static_cast<std::size_t>(k)], "", "", ""});
        joe.setRoom(&room);
        engine().addSelectableActor(1, &joe);
        engine().setRoom(&room);
        engine().setCurrentActor(&joe, false);
        engine().setDefaultVerb();
        engine().showOptions(false);
        engine().setInputState(bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_CURSOR_ON);
        host.step();
        host.takeCalls();
    }

    bk::Engine& engine() { return host.engine(); }
    bk::Hud& hud() { return engine().getHud(); }
    bk::Engine::Impl& impl() { return engine().getImpl(); }

    /// Presses and releases the key, stepping once after each.
    void tap(int scanCode, std::uint32_t modifiers = 0)
    {
        feeder.keyDown(scanCode, modifiers);
        host.step();
        feeder.keyUp(scanCode, modifiers);
        host.step();
    }

    /// An object of the room whose hotspot covers the window rectangle (x, y)-(x + w, y + h).
    bk::Object& addObject(const std::string& name, int x, int y, int w, int h, int zOrder = 1)
    {
        bk::Object* pObject = room.createObject();
        const glm::vec2 corner = engine().getCamera().getRect().min;
        pObject->setName(name);
        pObject->setZOrder(zOrder);
        pObject->setPosition({corner.x + static_cast<float>(x), corner.y + static_cast<float>(720 - y - h)});
        pObject->setHotspot({{0, 0}, {w, h}});
        return *pObject;
    }

    void moveTo(int x, int y)
    {
        host.input().mousePosition = {x, y};
        host.step();
    }

    void leftClick()
    {
        host.input().leftButton = true;
        host.step();
        host.input().leftButton = false;
        host.step();
    }

    void rightClick()
    {
        host.input().rightButton = true;
        host.step();
        host.input().rightButton = false;
        host.step();
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& joe;
    EventFeeder feeder;
    std::shared_ptr<std::vector<Call>> executed;
};

} // namespace brelk::testing
