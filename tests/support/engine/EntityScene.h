#pragma once

// A small game for the tests of the actor and object natives, on the one engine test host. Its pack holds
// a room description, the room's sprite sheet, a costume with its sheet and a ".fnt" font, all generated:
//
// - "Kitchen" (current room): 2560 x 720 with a 1280 x 720 screen (description height 512), defined from
//   its description on the script table ::Kitchen. Walkboxes (room coordinates, y up): "floor"
//   (0,0)-(800,200) and "stairs" (800,100)-(1000,400), which share the edge x = 800 from y 100 to 200. Objects (tables ::door,
//   ::spot, ::lamp, each with a "name"):
//   - door: at (100, 50), use position (10, -5), use direction DIR_BACK, hotspot (-10,0)-(10,40),
//     touchable;
//   - spot: a spot at (300, 100) with use position (0, 0) and no usedir (the reader makes it FRONT);
//   - lamp: at (500, 60), hotspot (0,0)-(20,30), zsort 10, animations "state0", "state1", "state2"
//     (one frame each: "lamp_off", "lamp_on", "lamp_broken" of the room sheet), touchable.
// - "Garden": a plain 1280 x 720 room on ::Garden, no walkboxes, no objects.
// - Actors ::Joe and ::Ann (keys "Joe", "Ann", names "Joe" and "Ann"), costume "ActorCostume" (stand, walk
//   and reach for front, back and right; "wave", two frames at 10 fps with the flags `WaveFlags`; sheet
//   "ActorSheet"), both in the kitchen: Joe at (200, 100), Ann at (600, 150), both
//   facing front and using the walkboxes. Joe is the current actor (not user selected).
// - Texts 30001 "Hello there." and 30002 "Goodbye." in the English text table.
// - The font "SceneFont.fnt" (with its page "SceneFont.png") as loose files of the data path; the
//   interface's game fonts ("FontModernSheet", "FontRetroSheet") are in the pack as on every host.
//
// The engine is in its Game state and the hooks' call log is empty when the constructor returns.
//
//     EntityScene scene;
//     scene.cases.run({{"actorPosX(Joe)", "200"}, {"actorPosX(5)", "error: failed to get actor"}});
//     scene.step(10);

#include "EngineTestHost.h"
#include "NativeCases.h"

#include <glm/vec2.hpp>

#include <string>

namespace bk {
class Actor;
class Engine;
class Object;
class Room;
} // namespace bk

namespace brelk::testing {

class EntityScene
{
public:
    static constexpr glm::ivec2 KitchenSize{2560, 720};
    static constexpr glm::vec2 JoeStart{200.0f, 100.0f};
    static constexpr glm::vec2 AnnStart{600.0f, 150.0f};
    static constexpr int WaveFlags = 2;

    /// `extra` adds pack entries and texts (entries of the same name replace the scene's own).
    explicit EntityScene(EngineTestOptions extra = {});
    ~EntityScene();
    EntityScene(const EntityScene&) = delete;
    EntityScene& operator=(const EntityScene&) = delete;

    /// The scene's pack entries and texts, with `extra` appended.
    static EngineTestOptions options(EngineTestOptions extra = {});
    /// The scene for the real program (`EngineTestHost::runProgram`), with the menus' texts, booted by
    /// "Boot.nut" (and an empty "Defines.nut") as loose files.
    static EngineTestOptions programOptions(const std::string& bootScript);

    /// Whole updates of 17 ms.
    void step(int updates = 1) { host.step(updates); }
    /// The kitchen's object with that key (throws when there is none).
    [[nodiscard]] bk::Object& object(const std::string& key) const;

    EngineTestHost host;
    bk::Engine& engine;
    bk::Room& kitchen;
    bk::Room& garden;
    bk::Actor& joe;
    bk::Actor& ann;
    bk::Object& door;
    bk::Object& spot;
    bk::Object& lamp;
    NativeCases cases;

private:
    bk::Room& defineKitchen();
    bk::Actor& addActor(const std::string& name, glm::vec2 position);
};

} // namespace brelk::testing
