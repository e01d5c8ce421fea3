/*
 * Builds the engine test scene. options() assembles the pack entries and texts, and the
 * constructor hands them to the host. It then fills its reference members in declaration order,
 * each step reading what earlier ones made: defineKitchen makes the room, addActor places actors
 * in it, and object finds its objects. programOptions reuses the same pack to boot the real
 * program.
 */
#include "EntityScene.h"

#include <AnimationRecords.h>
#include <CostumeFixture.h>
#include <FontFixture.h>
#include <MenuFixture.h>
#include <RoomDescriptions.h>
#include <SpriteSheetFixture.h>

#include <core/Engine.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/Room.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

namespace brelk::testing {

namespace {

/// The kitchen's table as the scripts would write it: the description's name and the objects' tables.
const char* const KitchenTable = R"nut(
::Kitchen <- {
    background = "Kitchen"
    door = { name = "door" }
    spot = { name = "spot" }
    lamp = { name = "lamp" }
}
)nut";

// Room description record with sheet "KitchenSheet", objects in the order door, spot, lamp, and
// two walkboxes; options() stores it as the "Kitchen" pack entry.
DescriptionRecord kitchenDescription()
{
    DescriptionRecord kitchen = roomDescription("KitchenSheet", "{2560,720}", 512);
    kitchen.set("background", DescriptionRecord::strings({"tile"}));
    kitchen.add("objects", roomObject("door", "{100,50}", "{10,-5}")
                               .set("usedir", "DIR_BACK")
                               .set("hotspot", "{{-10,0},{10,40}}")
                               .value());
    kitchen.add("objects", roomObject("spot", "{300,100}", "{0,0}").set("spot", 1).value());
    kitchen.add("objects", roomObject("lamp", "{500,60}", "{0,0}")
                               .set("hotspot", "{{0,0},{20,30}}")
                               .set("zsort", 10)
                               .set("animations", animationList({AnimationRecord("state0").frames({"lamp_off"}),
                                                                 AnimationRecord("state1").frames({"lamp_on"}),
                                                                 AnimationRecord("state2").frames({"lamp_broken"})}))
                               .value());
    kitchen.add("walkboxes", roomWalkbox("{0,0};{800,0};{800,200};{0,200}", "floor").value());
    // "stairs" begins at x = 800, where "floor" ends, and overlaps it in y from 100 to 200, so the
    // two boxes share an edge.
    kitchen.add("walkboxes", roomWalkbox("{800,100};{1000,100};{1000,400};{800,400}", "stairs").value());
    return kitchen;
}


} // namespace

EngineTestOptions EntityScene::programOptions(const std::string& bootScript)
{
    EngineTestOptions options = EntityScene::options();
    for (auto& text : menuTexts())
        options.texts.push_back(std::move(text));
    options.files = {{"Defines.nut", ""}, {"Boot.nut", bootScript}};
    options.program = true;
    return options;
}

EngineTestOptions EntityScene::options(EngineTestOptions extra)
{
    EngineTestOptions options;
    SpriteSheetWriter sheet;
    sheet.add("tile", 8, 8, {30, 30, 30, 255});
    sheet.add("lamp_off", 20, 30, {60, 60, 0, 255});
    sheet.add("lamp_on", 20, 30, {255, 255, 0, 255});
    sheet.add("lamp_broken", 20, 30, {90, 0, 0, 255});
    options.packEntries.emplace_back("KitchenSheet.json", sheet.json());
    options.packEntries.emplace_back("KitchenSheet.png", sheet.pngBytes());
    options.packEntries.push_back(roomDescriptionEntry("Kitchen", kitchenDescription()));
    CostumeBuilder costume("ActorSheet");
    // standard() adds the usual records; "wave" shows the single "body" frame twice at 10 fps.
    costume.standard().record(AnimationRecord("wave").frames({"body", "body"}).fps(10).flags(WaveFlags));
    for (auto& entry : costume.entries("ActorCostume"))
        options.packEntries.push_back(std::move(entry));
    options.texts = {{30001, "Hello there."}, {30002, "Goodbye."}};

    // later entries of the same name replace earlier ones
    for (auto& entry : extra.packEntries)
    {
        // Removes every scene entry with the extra entry's name, then appends the extra entry. An
        // extra "Kitchen" therefore replaces the scene's one and ends up last, and a later extra
        // of the same name replaces an earlier extra.
        auto& entries = options.packEntries;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&entry](const auto& own) { return own.first == entry.first; }),
                      entries.end());
        entries.push_back(std::move(entry));
    }
    for (auto& text : extra.texts)
        options.texts.push_back(std::move(text));
    options.preferences = std::move(extra.preferences);
    options.prelude = extra.prelude;
    return options;
}

// Members initialise in the header's declaration order: kitchen needs host, the actors need
// kitchen, and door, spot and lamp search kitchen. Reordering the fields would read unset
// references. cases reads the host log lazily through the captured this.
EntityScene::EntityScene(EngineTestOptions extra)
    : host(options(std::move(extra))),
      engine(host.engine()),
      kitchen(defineKitchen()),
      garden(host.addRoom("Garden")),
      joe(addActor("Joe", JoeStart)),
      ann(addActor("Ann", AnnStart)),
      door(object("door")),
      spot(object("spot")),
      lamp(object("lamp")),
      cases([this] { return host.logText(); })
{
    writeFixtureFont(host.folder(), "SceneFont");
    engine.showOptions(false);
    engine.setRoom(&kitchen);
    engine.setCurrentActor(&joe, false);
    // Drops the calls made during setup, so the log holds only what the test causes.
    host.takeCalls();
}

EntityScene::~EntityScene() = default;

bk::Room& EntityScene::defineKitchen()
{
    if (!host.run(KitchenTable))
        throw std::logic_error("cannot make the kitchen's table: " + host.scriptErrors());
    std::unique_ptr<bk::Room> room = bk::Room::define(EngineTestHost::globalTable("Kitchen"));
    if (room == nullptr)
        throw std::logic_error("cannot define the kitchen: " + host.logText());
    // The reference is taken before the move leaves room null; the engine then owns the heap room,
    // so the reference stays valid while the engine keeps it.
    bk::Room& result = *room;
    host.engine().addRoom(std::move(room));
    return result;
}

bk::Actor& EntityScene::addActor(const std::string& name, glm::vec2 position)
{
    bk::Actor& actor = host.addActor(name);
    // Sets a name field on the actor's script table equal to its key, e.g. ::Joe.name <- "Joe".
    if (!host.run("::" + name + ".name <- \"" + name + "\""))
        throw std::logic_error("cannot name the actor " + name);
    actor.setCostume("ActorCostume", "");
    actor.setRoom(&kitchen);
    actor.setPosition(position);
    actor.getCostume().setFacing(bk::Facing::FRONT);
    actor.useWalkboxes(true);
    return actor;
}

// Linear search by key; a missing key throws instead of returning null.
bk::Object& EntityScene::object(const std::string& key) const
{
    for (const auto& object : kitchen.getObjects())
    {
        if (object->getKey() == key)
            return *object;
    }
    throw std::logic_error("the kitchen has no object " + key);
}

} // namespace brelk::testing
