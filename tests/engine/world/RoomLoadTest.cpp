/*
 * Tests how a Room is defined from a script table. The table's "background" string names a room
 * description in the pack, and Room::define reads that description's sheet, layers, objects,
 * scaling and walkboxes, adds the table's own object entries, and publishes the room and its
 * objects in the script root table. The fixture builds one pack holding a sprite sheet and several
 * descriptions, and each broken one is named for what it lacks. Each test runs a script to make
 * the table, defines the room, and checks its parts, its errors, pseudo-room clones, run-time
 * objects or the accepted scaling forms.
 */
#include "world/Animation.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/RoomLayer.h"
#include "world/RoomScaling.h"

#include "AnimationRecords.h"
#include "RoomDescriptions.h"
#include "SpriteSheetFixture.h"
#include "WorldFixture.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"

#include <bkf/Walkbox.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using brelk::testing::DescriptionRecord;
using brelk::testing::roomDescription;
using brelk::testing::roomDescriptionEntry;
using brelk::testing::roomLayer;
using brelk::testing::roomObject;
using brelk::testing::roomWalkbox;

/// The pack: a sheet "RoomSheet" (frames wide1 320 x 10, wide2 320 x 10, narrow 200 x 10, tile 8 x 8)
/// and the descriptions the tests name.
brelk::testing::EngineTestOptions options()
{
    // Starts from the fixture's host options, so the pack entries below are added to its usual
    // setup.
    brelk::testing::EngineTestOptions options = brelk::testing::WorldFixture::hostOptions();
    brelk::testing::SpriteSheetWriter sheet;
    sheet.add("wide1", 320, 10, {255, 0, 0, 255});
    sheet.add("wide2", 320, 10, {0, 255, 0, 255});
    sheet.add("narrow", 200, 10, {0, 0, 255, 255});
    sheet.add("tile", 8, 8, {9, 9, 9, 255});
    options.packEntries.emplace_back("RoomSheet.json", sheet.json());
    options.packEntries.emplace_back("RoomSheet.png", sheet.pngBytes());

    // Hall is 640 x 180, yet its three background frames add up to 320 + 320 + 200 = 840 wide,
    // which the first test expects as the room width. The test also expects a 320 x 180 screen.
    DescriptionRecord hall = roomDescription("RoomSheet", "{640,180}", 128);
    hall.set("background", DescriptionRecord::strings({"wide1", "wide2", "narrow"}));
    // A bare number sets only the x parallax. The test expects (0.5, 1) here and (2, 1) for the
    // layer at z 7, while the zsort 3 layer without any parallax gets (0, 1).
    hall.add("layers", roomLayer(2, {"tile", "tile"}, 0.5).value());
    hall.add("layers", roomLayer(-1, {"tile"}, "{0.5,0.8}").value());
    DescriptionRecord noParallax;
    noParallax.set("zsort", 3).set("name", "tile");
    hall.add("layers", noParallax.value());
    hall.add("layers", roomLayer(7, {"tile"}, 2).value());
    // The lamp names its parent "shelf" before the shelf entry has been read, so define has to
    // resolve parents only after it has read every object.
    hall.add("objects", roomObject("lamp").set("parent", "shelf").set("zsort", 3).value());
    hall.add("objects", roomObject("door", "{100,50}", "{10,-20}")
                            .set("usedir", "DIR_LEFT")
                            .set("hotspot", "{{-10,-20},{10,30}}")
                            .set("zsort", 7)
                            .set("animations", brelk::testing::animationList(
                                                   {brelk::testing::AnimationRecord("state0").frames({"tile"}),
                                                    brelk::testing::AnimationRecord("state1").frames({"tile"})}))
                            .value());
    // prop plus trigger makes the shelf a Trigger. Below, prop plus spot makes the rug a Spot.
    hall.add("objects", roomObject("shelf").set("prop", 1).set("trigger", 1).set("zsort", 5).value());
    hall.add("objects", roomObject("rug").set("prop", 1.0).set("spot", 1).value());
    // Two points: scale 0.5 at y 10 and scale 1 at y 100.
    hall.set("scaling", DescriptionRecord::strings({"0.5@10", "1@100"}));
    hall.add("walkboxes", roomWalkbox("{0,0};{100,0};{100,50};{0,50}", "floor").value());
    // This triangle shares the first box's edge at x 100, so the path from (10, 10) to (150, 10)
    // checked in the first test has to cross from one box into the other.
    hall.add("walkboxes", roomWalkbox("{100,0};{200,0};{100,50}").value());
    options.packEntries.push_back(roomDescriptionEntry("Hall", hall));

    // Each of these descriptions lacks or breaks one thing: the room size, an object position, a
    // use position, the polygon text, or a sheet the pack holds. The second test expects every one
    // of them to fail to define.
    options.packEntries.push_back(roomDescriptionEntry("NoSize", roomDescription("RoomSheet", "")));
    options.packEntries.push_back(roomDescriptionEntry(
        "NoPos", roomDescription("RoomSheet").add("objects", DescriptionRecord().set("name", "x").value())));
    options.packEntries.push_back(roomDescriptionEntry(
        "NoUsePos", roomDescription("RoomSheet")
                        .add("objects", DescriptionRecord().set("name", "x").set("pos", "{10,20}").value())));
    options.packEntries.push_back(roomDescriptionEntry(
        "BadPolygon", roomDescription("RoomSheet").add("walkboxes", roomWalkbox("{1,2};{3").value())));
    options.packEntries.push_back(roomDescriptionEntry("NoSheet", roomDescription("Missing")));
    return options;
}

class RoomLoadTest : public brelk::testing::WorldFixture
{
protected:
    RoomLoadTest() : WorldFixture(options()) {}

    /// Runs the script that makes the room's table `name` and defines the room on it.
    std::unique_ptr<bk::Room> define(const std::string& code, const std::string& name, const char* pseudoName = nullptr)
    {
        // The script must succeed before define runs, because the table is read back from the root
        // table by name.
        EXPECT_TRUE(run(code)) << host.scriptErrors();
        return bk::Room::define(global(name), pseudoName);
    }

    static bk::Object* find(bk::Room& room, const std::string& key)
    {
        // A linear search by key that returns null when nothing matches. The tests dereference the
        // result only for keys they expect to be there.
        for (const auto& object : room.getObjects())
            if (object->getKey() == key)
                return object.get();
        return nullptr;
    }

    static bool inLayer(bk::RoomLayer& layer, const bk::Entity& entity)
    {
        const auto& entities = layer.getEntities();
        // Compares addresses, so this asks whether this very entity is in the layer, not an equal
        // one.
        return std::any_of(entities.begin(), entities.end(), [&entity](const bk::Entity& e) { return &e == &entity; });
    }
};

TEST_F(RoomLoadTest, ARoomComesFromItsDescriptionAndItsTable)
{
    auto room = define("HallTable <- { background = \"Hall\", door = { initTouchable = false, flags = 5 },"
                       " poster = { initState = 2 }, name = \"not an object\" }",
                       "HallTable");
    ASSERT_NE(room, nullptr) << host.logText();
    EXPECT_EQ(room->getName(), "Hall");
    EXPECT_FALSE(room->isPseudoRoom());
    EXPECT_EQ(eval("Hall == HallTable"), "true");
    EXPECT_EQ(eval("Hall._key"), "Hall");
    EXPECT_EQ(room->getRoomSize(), glm::ivec2(840, 180)); // the three frames are wider than the room
    EXPECT_EQ(room->getScreenSize(), glm::ivec2(320, 180));

    bk::RoomLayer& background = *room->getLayer(0);
    ASSERT_EQ(background.tiles.size(), 3u);
    for (const auto& tile : background.tiles)
        EXPECT_EQ(tile.name, "background");
    EXPECT_EQ(background.tiles[2].frame.max.x - background.tiles[2].frame.min.x, 200);
    EXPECT_EQ(background.getTexture(), "RoomSheet.png");
    EXPECT_EQ(background.height, 180);
    EXPECT_EQ(background.yOffset, 0);

    struct LayerCase
    {
        int z;
        std::size_t tiles;
        glm::vec2 parallax;
    };
    // Each case pairs a z-order with its tile count and expected parallax, matching the four
    // "layers" entries written in options().
    for (const LayerCase& c : {LayerCase{2, 2, {0.5f, 1.0f}}, LayerCase{-1, 1, {0.5f, 0.8f}},
                               LayerCase{3, 1, {0.0f, 1.0f}}, LayerCase{7, 1, {2.0f, 1.0f}}}) {
        bk::RoomLayer* layer = room->getLayer(c.z);
        ASSERT_NE(layer, nullptr) << c.z;
        EXPECT_EQ(layer->tiles.size(), c.tiles) << c.z;
        EXPECT_EQ(layer->parallax, c.parallax) << c.z;
        EXPECT_EQ(layer->zsort, c.z);
        EXPECT_EQ(layer->getTexture(), "RoomSheet.png");
    }

    // file objects sorted by z-order, then the table's objects
    std::vector<std::string> keys;
    for (const auto& object : room->getObjects())
        keys.push_back(object->getKey());
    ASSERT_EQ(keys.size(), 5u);
    // The file objects come in descending z: door 7, shelf 5, lamp 3, then the rug, which has no
    // zsort.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
              (std::vector<std::string>{"door", "shelf", "lamp", "rug"}));
    // poster exists only in the table, so it comes last, and the loop further down checks that it
    // sits in no layer.
    EXPECT_EQ(keys[4], "poster");

    bk::Object& door = *find(*room, "door");
    // The object's script table gets an _id equal to the engine object's id, and ::door shows that
    // the object is also published under its key.
    EXPECT_EQ(eval("HallTable.door._id"), std::to_string(door.getId()));
    EXPECT_EQ(eval("::door == HallTable.door"), "true");
    // flags 5 and initTouchable false come from the table entry and sit on top of the
    // description's door.
    EXPECT_EQ(door.getFlags(), 5);
    EXPECT_FALSE(door.isTouchable());
    EXPECT_EQ(door.getPosition(), glm::vec2(100, 50));
    EXPECT_EQ(door.getUsePosition(), glm::vec2(10, -20));
    EXPECT_EQ(door.getUseDirection(), bk::UseDirection::LEFT);
    EXPECT_EQ(door.getHotspot(), bkf::Rect<int>({-10, -20}, {10, 30}));
    EXPECT_EQ(door.getAnims().size(), 2u);
    ASSERT_NE(door.getAnimation(), nullptr);
    EXPECT_EQ(door.getAnimation()->name, "state0");
    EXPECT_EQ(door.getRoom(), room.get());
    EXPECT_TRUE(inLayer(background, door));

    bk::Object& lamp = *find(*room, "lamp");
    EXPECT_EQ(lamp.getName(), "lamp");
    EXPECT_FALSE(lamp.isTouchable()); // no table of its own
    EXPECT_EQ(eval("lamp.flags"), "0");
    EXPECT_EQ(eval("lamp.background"), "Hall"); // the room's table is its delegate
    EXPECT_EQ(lamp.getParent(), find(*room, "shelf")); // named before the shelf was read
    EXPECT_EQ(find(*room, "shelf")->getType(), bk::ObjectType::Trigger);
    EXPECT_EQ(find(*room, "rug")->getType(), bk::ObjectType::Spot);
    EXPECT_EQ(door.getType(), bk::ObjectType::Object);

    bk::Object& poster = *find(*room, "poster");
    EXPECT_EQ(eval("poster._id"), std::to_string(poster.getId()));
    EXPECT_EQ(eval("poster.flags"), "0");
    EXPECT_EQ(poster.getState(), 2);
    for (const auto& [z, layer] : room->getLayers())
        EXPECT_FALSE(inLayer(*layer, poster)) << z;

    ASSERT_EQ(room->getScalings().size(), 1u);
    // 0.5 + (55 - 10) / (100 - 10) * (1 - 0.5) = 0.75.
    EXPECT_FLOAT_EQ(room->getScalings()[0].getScaling(55.0f), 0.75f);
    ASSERT_EQ(room->getWalkboxes().size(), 2u);
    EXPECT_EQ(room->getWalkboxes()[0].getName(), "floor");
    EXPECT_EQ(room->getWalkboxes()[1].getVertices().size(), 3u);
    EXPECT_EQ(room->calculatePath({10, 10}, {150, 10}).back(), glm::vec2(150, 10));
}

TEST_F(RoomLoadTest, BrokenTablesAndDescriptionsAreRefusedWithAnErrorNamingTheRoom)
{
    struct Case
    {
        const char* table;
        const char* error;
    };
    // The first three cases fail before any description is read, because background is absent, a
    // number or null. The rest name a description, so their error names the room.
    const Case cases[] = {
        {"{}", "Can't find background entry"},
        {"{ background = 12 }", "Can't find background entry"},
        {"{ background = null }", "Can't find background entry"},
        {"{ background = \"NoSize\" }", "Cannot define the room NoSize"},
        {"{ background = \"NoPos\" }", "Cannot define the room NoPos"},
        {"{ background = \"NoUsePos\" }", "Cannot define the room NoUsePos: "},
        {"{ background = \"BadPolygon\" }", "Cannot define the room BadPolygon"},
        {"{ background = \"NoSheet\" }", "Cannot define the room NoSheet"},
        {"{ background = \"Loose\" }", "Cannot define the room Loose"},
    };
    // Loose has no pack entry. Its description is written as a separate file in the host folder,
    // and the test expects defining it to fail as well.
    brelk::testing::PackWriter::writeFile(host.folder() / "Loose.klemp",
                                          brelk::packing::hashBytes(roomDescription("RoomSheet").value()));
    for (const Case& c : cases) {
        EXPECT_EQ(define(std::string("T <- ") + c.table, "T"), nullptr) << c.table;
        EXPECT_NE(host.logText().find(c.error), std::string::npos) << c.table;
    }
    // A failed define must not leave the room's name behind in the root table.
    for (const char* name : {"NoSize", "NoPos", "NoUsePos", "BadPolygon", "NoSheet", "Loose"})
        EXPECT_EQ(eval(std::string("\"") + name + "\" in getroottable()"), "false") << name << " was published";
}

TEST_F(RoomLoadTest, ADescriptionNoPackHoldsGivesAnEmptyRoomWithTheTablesObjects)
{
    // "Nowhere" matches no description, yet define still succeeds. It gives an empty room that
    // holds only the table's box and is published under "Nowhere".
    auto room = define("Attic <- { background = \"Nowhere\", box = {} }", "Attic");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->getScalings().empty());
    EXPECT_TRUE(room->getWalkboxes().empty());
    EXPECT_TRUE(room->getLayer(0)->tiles.empty());
    ASSERT_EQ(room->getObjects().size(), 1u);
    EXPECT_EQ(room->getObjects()[0]->getKey(), "box");
    EXPECT_EQ(eval("Nowhere == Attic"), "true");
}

TEST_F(RoomLoadTest, PseudoRoomsWorkOnClonesAndLeaveTheTemplateAlone)
{
    ASSERT_TRUE(run("Template <- { background = \"Hall\", door = { flags = 1 }, poster = {} }"));
    std::vector<std::unique_ptr<bk::Room>> rooms;
    for (const char* name : {"Copy1", "Copy2"}) {
        // Each room is defined on its own clone. The clone is released right after define, so the
        // room must keep a reference of its own.
        HSQOBJECT clone = bk::ScriptTable::clone(global("Template"));
        rooms.push_back(bk::Room::define(clone, name));
        bk::ScriptTable::release(clone);
        ASSERT_NE(rooms.back(), nullptr);
        EXPECT_TRUE(rooms.back()->isPseudoRoom());
        EXPECT_EQ(rooms.back()->getName(), name);
    }
    EXPECT_EQ(eval("Copy1._key"), "Copy1");
    // Each pseudo-room gets its own table and its own object ids, and is keyed by its pseudo name
    // rather than by the background.
    EXPECT_EQ(eval("Copy1 == Copy2 || Copy1 == Template"), "false");
    EXPECT_NE(eval("Copy1.door._id"), eval("Copy2.door._id"));
    EXPECT_NE(eval("Copy1.poster._id"), eval("Copy2.poster._id"));
    EXPECT_EQ(eval("Copy2.door._id"), std::to_string(find(*rooms[1], "door")->getId()));
    EXPECT_EQ(eval("Copy2.door.flags"), "1");
    // the template and the root table are untouched
    EXPECT_EQ(eval("\"_key\" in Template || \"_id\" in Template.door || \"_id\" in Template.poster"), "false");
    EXPECT_EQ(eval("\"door\" in getroottable() || \"lamp\" in getroottable() || \"poster\" in getroottable()"),
              "false");
}

TEST_F(RoomLoadTest, ARoomKeepsItsTableWhenTheScriptsDropIt)
{
    auto room = define("HallTable <- { background = \"Hall\" }", "HallTable");
    ASSERT_NE(room, nullptr);
    // Drops every script reference to the room and to one of its objects. The reads below expect
    // the room to still hold its table.
    ASSERT_TRUE(run("::HallTable <- null; ::Hall <- null; ::lamp <- null"));
    EXPECT_EQ(bk::ScriptTable::getRawInt(room->getTable(), "_id"), room->getId());
    EXPECT_EQ(bk::ScriptTable::getRawString(room->getTable(), "background"), "Hall");
}

TEST_F(RoomLoadTest, ObjectsMadeAtRunTimeFromSheetFrames)
{
    auto room = define("HallTable <- { background = \"Hall\" }", "HallTable");
    ASSERT_NE(room, nullptr);
    const std::size_t count = room->getObjects().size();
    // "nothing" is not a frame on the sheet, yet the test still expects three frames; frames[1] is
    // wide1, which is 320 wide.
    bk::Object* object = room->createObject(std::vector<std::string>{"tile", "wide1", "nothing"});
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTemporary());
    EXPECT_EQ(object->getZOrder(), 1);
    EXPECT_TRUE(inLayer(*room->getLayer(0), *object));
    ASSERT_NE(object->getAnimation(), nullptr);
    EXPECT_EQ(object->getAnimation()->name, "state0");
    EXPECT_EQ(object->getAnimation()->texture, "RoomSheet.png");
    ASSERT_EQ(object->getAnimation()->frames.size(), 3u);
    EXPECT_EQ(object->getAnimation()->frames[1].frame.getWidth(), 320);

    // "Missing" names a sheet the pack lacks. The throw must add no object, so the count stays at
    // count + 1.
    EXPECT_THROW(room->createObject("Missing", {"tile"}), std::exception);
    EXPECT_EQ(room->getObjects().size(), count + 1);
    // exit drops temporary objects, which takes the count back to what define made.
    room->exit();
    EXPECT_EQ(room->getObjects().size(), count);
}

TEST_F(RoomLoadTest, ScalingForms)
{
    struct Case
    {
        bkf::QZPackValue scaling;
        std::vector<std::pair<std::string, std::vector<std::pair<float, float>>>> expected;
    };
    const auto strings = DescriptionRecord::strings;
    const auto triggered = [](const std::string& trigger, bkf::QZPackValue points) {
        DescriptionRecord entry;
        if (!trigger.empty())
            entry.set("trigger", trigger);
        entry.set("scaling", std::move(points));
        return entry.value();
    };
    // The trigger form is a record with "trigger" and "scaling" whose points may nest in arrays.
    // In this nested list the number 12 gives no point, unlike the 7 at the top level of the mixed
    // case.
    bkf::QZPackValue nested(bkf::detail::QZPackValueType::Array);
    nested.push_back("0.2@5");
    nested.push_back(strings({"0.3@6", "0.4@7"}));
    nested.push_back(12);
    bkf::QZPackValue twoForms(bkf::detail::QZPackValueType::Array);
    twoForms.push_back(triggered("stairs", nested));
    twoForms.push_back(triggered("", strings({"0.9"})));
    // Plain strings are read as "scale@y". The expected table shows "0.6" as (0.6, 0.6); "", "x@y"
    // and the number 7 as (0, 0); and "@3" as (0, 3).
    bkf::QZPackValue mixed = strings({"0.6@70", "0.6", "", "x@y", "@3"});
    mixed.push_back(7);

    // An empty array, a lone string and a null value each give one unnamed scaling with no points.
    const std::vector<Case> cases = {
        {mixed, {{"", {{0.6f, 70.0f}, {0.6f, 0.6f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 3.0f}, {0.0f, 0.0f}}}}},
        {twoForms, {{"stairs", {{0.2f, 5.0f}, {0.3f, 6.0f}, {0.4f, 7.0f}}}, {"", {{0.9f, 0.9f}}}}},
        {bkf::QZPackValue(bkf::detail::QZPackValueType::Array), {{"", {}}}},
        {bkf::QZPackValue("0.5@1"), {{"", {}}}},
        {bkf::QZPackValue(), {{"", {}}}},
    };
    int index = 0;
    // Each case goes into its own pack file. All of them are written before loadPacks, so the
    // single reload picks up every one.
    for (const Case& c : cases) {
        const std::string background = "Scaled" + std::to_string(index++);
        DescriptionRecord description = roomDescription("RoomSheet");
        description.set("scaling", c.scaling);
        const auto [file, bytes] = roomDescriptionEntry(background, description);
        brelk::testing::PackWriter().add(file, bytes).write(host.folder() / (background + ".qzpack"));
    }
    bk::Locator<bk::EngineSettings>::get()->loadPacks();
    index = 0;
    for (const Case& c : cases) {
        const std::string background = "Scaled" + std::to_string(index++);
        auto room = define("T <- { background = \"" + background + "\" }", "T");
        ASSERT_NE(room, nullptr) << background;
        std::vector<std::pair<std::string, std::vector<std::pair<float, float>>>> actual;
        // Flattens each scaling into its name and its (scale, y) pairs, so a whole case compares
        // in one check.
        for (const bk::RoomScaling& scaling : room->getScalings()) {
            actual.emplace_back(scaling.getName(), std::vector<std::pair<float, float>>{});
            for (const bk::Scaling& point : scaling.getScalings())
                actual.back().second.emplace_back(point.scale, point.yPos);
        }
        EXPECT_EQ(actual, c.expected) << background;
    }
}

} // namespace
