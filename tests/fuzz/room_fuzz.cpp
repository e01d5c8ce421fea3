// Reads arbitrary bytes as a room description (a binary dictionary in a pack) through the room's
// definition and its section readers, then asks for paths, updates the room and leaves it. A refused
// description gives no room and an error log; nothing may crash, hang or grow without bound.

#include "FuzzEngine.h"

#include "scripting/ScriptStackGuard.h"
#include "world/Room.h"
#include "world/ScriptTable.h"

#include <bkf/Walkbox.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace {

const char* const Sheet = R"({"frames": {
    "a": {"frame": {"x": 0, "y": 0, "w": 20, "h": 40}, "spriteSourceSize": {"x": 0, "y": 0, "w": 20, "h": 40},
          "sourceSize": {"w": 20, "h": 40}},
    "b": {"frame": {"x": -2147483648, "y": 0, "w": 2147483647, "h": -5},
          "spriteSourceSize": {"x": -2147483648, "y": 2147483647}, "sourceSize": {"w": 2147483647, "h": -1}}}})";

HSQOBJECT rootTable()
{
    HSQUIRRELVM v = bk::ScriptTable::vm();
    bk::ScriptStackGuard guard(v);
    sq_pushroottable(v);
    HSQOBJECT root;
    sq_getstackobj(v, -1, &root);
    return root;
}

/// Deletes the root-table slots the input added (rooms and objects are published there).
void dropNewGlobals(const std::set<std::string>& before)
{
    HSQUIRRELVM v = bk::ScriptTable::vm();
    for (const auto& [key, value] : bk::ScriptTable::getSlots(rootTable())) {
        if (before.count(key) != 0)
            continue;
        bk::ScriptStackGuard guard(v);
        sq_pushroottable(v);
        sq_pushstring(v, key.c_str(), static_cast<SQInteger>(key.size()));
        sq_deleteslot(v, -2, SQFalse);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& fuzz = brelk::fuzz::FuzzEngine::get();
    fuzz.mount({{"S.json", Sheet}, {"Fuzz.klemp", std::string(reinterpret_cast<const char*>(data), size)}});
    std::set<std::string> before;
    for (const auto& [key, value] : bk::ScriptTable::getSlots(rootTable()))
        before.insert(key);

    HSQOBJECT table = bk::ScriptTable::newTable();
    bk::ScriptTable::setString(table, "background", "Fuzz");
    HSQOBJECT extra = bk::ScriptTable::newTable();
    bk::ScriptTable::setObject(table, "door", extra);
    bk::ScriptTable::setObject(table, "poster", extra);
    bk::ScriptTable::release(extra);
    {
        const bool pseudo = size % 2 == 1;
        std::unique_ptr<bk::Room> room = bk::Room::define(table, pseudo ? "FuzzCopy" : nullptr);
        if (room) {
            const glm::ivec2 roomSize = room->getRoomSize();
            (void)room->getScreenSize();
            const glm::vec2 points[] = {{10.0f, 10.0f}, {150.0f, 20.0f}, {-5.0f, 400.0f},
                                        {static_cast<float>(roomSize.x) / 2, static_cast<float>(roomSize.y) / 2}};
            for (const glm::vec2& start : points)
                for (const glm::vec2& end : points)
                    (void)room->calculatePath(start, end);
            if (!room->getWalkboxes().empty())
                room->setWalkboxEnabled(room->getWalkboxes().front().getName(), false);
            (void)room->calculatePath(points[0], points[1]);
            for (const bk::RoomScaling& scaling : room->getScalings())
                (void)scaling.getScaling(50.0f);
            for (int step = 0; step < 3; ++step)
                room->update(bkf::TimeSpan(170000));
            room->exit();
        }
    }
    bk::ScriptTable::release(table);
    dropNewGlobals(before);
    return 0;
}
