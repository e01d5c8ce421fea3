#pragma once

#include "services/ScriptObject.h"
#include "world/Light.h"
#include "world/RoomScaling.h"

#include <bkf/Color.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>
#include <squirrel.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bkf {
class Graph;
class RenderTarget;
class Walkbox;
} // namespace bkf

namespace bk {

class Entity;
class LightingShader;
class Object;
class RoomLayer;
class SpriteSheet;
class TextObject;

/// The order of a room's layers: the highest z-sort first.
struct CmpLayer
{
    bool operator()(int a, int b) const { return a > b; }
};

/// One location of the game: a script table, nine parallax layers with the background tiles and
/// the room's entities, the room's objects (owned), 50 light records and the lighting shader, and
/// what the engine reads when it draws the room.
class Room : public ScriptObject
{
public:
    static constexpr int MaxLights = 50;

    /// Takes the next room id and writes it into the table's "_id"; holds a reference on the table
    /// while it lives.
    explicit Room(HSQOBJECT table);

    /// A room on the script table, filled from the description its "background" slot names and
    /// published in the root table under its name; a non-null name makes a pseudo room of that name
    /// (pass a clone of the template table then). Null, with an error logged, when the table names no
    /// background or the description cannot be read.
    static std::unique_ptr<Room> define(HSQOBJECT table, const char* name = nullptr);
    /// Reads the room description name + ".klemp" from the packs (nothing when no pack holds it).
    /// Throws when the description is damaged.
    void load(const char* name);
    ~Room() override;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    [[nodiscard]] const std::string& getName() const;
    void setName(const std::string& name);
    [[nodiscard]] std::vector<std::unique_ptr<Object>>& getObjects();
    [[nodiscard]] const std::vector<std::unique_ptr<Object>>& getObjects() const;
    [[nodiscard]] HSQOBJECT& getTable();
    [[nodiscard]] const HSQOBJECT& getTable() const;

    [[nodiscard]] glm::ivec2 getRoomSize() const;
    void setRoomSize(const glm::ivec2& size);
    [[nodiscard]] int getScreenHeight() const;
    void setScreenHeight(int height);
    [[nodiscard]] int getFullscreen() const;
    void setFullscreen(int fullscreen);
    /// The room's screen size in pixels: from the full-screen flag, else the screen height.
    [[nodiscard]] glm::ivec2 getScreenSize() const;
    [[nodiscard]] const SpriteSheet& getSpriteSheet() const;
    [[nodiscard]] SpriteSheet& getSpriteSheet();

    void setAmbientLight(const bkf::Color& color);
    [[nodiscard]] bkf::Color getAmbientLight() const;
    void setOverlayColor(const bkf::Color& color);
    [[nodiscard]] bkf::Color getOverlayColor() const;
    void setEffect(int effect);
    [[nodiscard]] int getEffect() const;
    void setRotation(float degrees);
    [[nodiscard]] float getRotation() const;
    void setPseudoRoom(bool pseudo);
    [[nodiscard]] bool isPseudoRoom() const;

    /// Layers by z-sort: -3 to 5 always exist; another key makes its layer (parallax (1, 1), visible)
    /// when first shown, hidden or given an entity.
    void roomLayer(int z, bool visible);
    void setAsParallaxLayer(Entity* entity, int z);
    /// The layer of that z-sort, or null.
    [[nodiscard]] RoomLayer* getLayer(int z);
    [[nodiscard]] const std::map<int, std::unique_ptr<RoomLayer>, CmpLayer>& getLayers() const;
    /// Takes the entity out of every layer and, when it is one of the room's objects, deletes it.
    void removeEntity(Entity* entity);

    /// An empty temporary object (z-order 1, layer 0), owned by the room.
    Object* createObject();
    /// A temporary object showing the whole image image + ".png" (its language suffix put in place)
    /// as its animation "state0". Throws when the image cannot be read, leaving the room as it was.
    Object* createObject(const std::string& image);
    /// A temporary object whose animation "state0" plays the frames of the sheet. Throws when the
    /// sheet cannot be read, leaving the room as it was.
    Object* createObject(const std::string& sheet, const std::vector<std::string>& frames);
    /// The same with the room's sheet.
    Object* createObject(const std::vector<std::string>& frames);
    /// A temporary text object in the ".fnt" font fontName + ".fnt" (or fontName + "Font.fnt" when
    /// the packs lack the first).
    TextObject* createTextObject(const std::string& fontName);
    /// Deletes the object at the next update.
    void deleteObject(Object& object);

    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, const glm::vec2& cameraOffset) const;
    void drawForeground(bkf::RenderTarget& target, const glm::vec2& cameraOffset) const;
    /// Leaving the room: lights are given out anew next time, temporary objects are deleted.
    void exit();

    // Walkboxes, paths and scalings
    /// The room's walkboxes in description order. Set them before the first path request (or call
    /// `setWalkboxEnabled`, which drops the path finder, after changing them).
    [[nodiscard]] std::vector<bkf::Walkbox>& getWalkboxes();
    [[nodiscard]] const std::vector<bkf::Walkbox>& getWalkboxes() const;
    /// The first walkbox of that name, or null.
    [[nodiscard]] const bkf::Walkbox* getWalkbox(const std::string& name) const;
    /// Enables or disables the first walkbox of that name; the next path request merges the walkboxes
    /// again. An unknown name is logged and changes nothing.
    void setWalkboxEnabled(const std::string& name, bool enabled);
    /// The merged walkboxes of the last path request: the walkable outline the request started in
    /// first, then the other outlines and the holes.
    [[nodiscard]] std::vector<bkf::Walkbox>& getGraphWalkboxes();
    /// The path finder's visibility graph, or null before the first path request and after a change
    /// of the walkboxes.
    [[nodiscard]] const bkf::Graph* getGraph() const;
    /// The points an actor walks through from start to end (room coordinates), start and end moved
    /// into the walkable area; empty when the room has no walkboxes.
    [[nodiscard]] std::vector<glm::vec2> calculatePath(const glm::vec2& start, const glm::vec2& end) const;

    [[nodiscard]] std::vector<RoomScaling>& getScalings();
    [[nodiscard]] const std::vector<RoomScaling>& getScalings() const;
    /// The scaling actors use now (chosen by the engine every frame).
    [[nodiscard]] const RoomScaling& getRoomScaling() const;
    void setRoomScaling(const RoomScaling& scaling);

    // Lights
    /// The next unused light record with its colour and position; null when all 50 are in use.
    Light* createLight(const bkf::Color& color, const glm::ivec2& position);
    [[nodiscard]] std::array<Light, MaxLights>& getLights();
    [[nodiscard]] const std::array<Light, MaxLights>& getLights() const;
    [[nodiscard]] int getNumberLights() const;
    [[nodiscard]] LightingShader& getLightingShader() const;

private:
    void sortWalkboxes(const glm::vec2& start) const;
    void addObject(std::unique_ptr<Object> object);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
