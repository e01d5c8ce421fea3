#pragma once

// The private state of a room, shared by the room's sources (Room.cpp, RoomLoad.cpp).

#include "world/Light.h"
#include "world/LightingShader.h"
#include "world/Object.h"
#include "world/Room.h"
#include "world/RoomLayer.h"
#include "world/RoomScaling.h"
#include "world/SpriteSheet.h"

#include <bkf/PathFinder.h>
#include <bkf/QZPackValue.h>
#include <bkf/Walkbox.h>

#include <squirrel.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace bk {

struct Room::Impl
{
    std::vector<std::unique_ptr<Object>> objects;
    std::vector<Object*> deletionQueue;
    std::vector<bkf::Walkbox> walkboxes;
    /// Path-finding polygons, made by the first path request; the path finder reads them in place.
    std::vector<bkf::Walkbox> mergedWalkboxes;
    std::map<int, std::unique_ptr<RoomLayer>, CmpLayer> layers;
    std::vector<RoomScaling> scalings;
    RoomScaling roomScaling;
    glm::ivec2 roomSize{0, 0};
    int screenHeight{0};
    std::string sheetName;
    std::string name;
    int fullscreen{0};
    HSQOBJECT table{};
    Room* room{nullptr};
    std::shared_ptr<bkf::PathFinder> pathFinder;
    bkf::Color ambientLight{bkf::Colors::White};
    SpriteSheet spriteSheet;
    std::array<Light, MaxLights> lights;
    int numberLights{0};
    float rotation{0.0f};
    mutable LightingShader lightingShader;
    int effect{0};
    bkf::Color overlayColor{bkf::Colors::Transparent};
    bool pseudoRoom{false};

    void removeFromLayers(Entity& entity);
    /// Deletes the object when it is one of the room's (after taking it out of every layer).
    void eraseObject(Entity* entity);
    /// The layer of that z-sort, made on first use for a key outside the usual nine.
    RoomLayer& layerAt(int z);

    // Reading the room description (RoomLoad.cpp).
    void loadBackgrounds(const bkf::QZPackValue& value);
    void loadLayers(const bkf::QZPackValue& value);
    void loadObjects(const bkf::QZPackValue& value);
    void loadScalings(const bkf::QZPackValue& value);
    void loadWalkboxes(const bkf::QZPackValue& value);
    /// Objects for the table-valued slots of the room's table whose keys `objects` lacks (added to it).
    bool createObjectsFromTable(Room* pRoom, std::unordered_map<std::string, HSQOBJECT>& objects);
};

} // namespace bk
