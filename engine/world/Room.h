#pragma once

#include "services/ScriptObject.h"
#include "world/Light.h"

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
class RenderTarget;
}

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

    /// Takes the next room id and writes it into the table's "_id". The room takes no reference of
    /// its own on the table.
    explicit Room(HSQOBJECT table);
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

    /// Layers by z-sort (-3 to 5); a key without a layer does nothing.
    void roomLayer(int z, bool visible);
    void setAsParallaxLayer(Entity* entity, int z);
    /// The layer of that z-sort, or null.
    [[nodiscard]] RoomLayer* getLayer(int z);
    [[nodiscard]] const std::map<int, std::unique_ptr<RoomLayer>, CmpLayer>& getLayers() const;
    /// Takes the entity out of every layer and, when it is one of the room's objects, deletes it.
    void removeEntity(Entity* entity);

    /// An empty temporary object (z-order 1, layer 0), owned by the room.
    Object* createObject();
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

    // Lights
    /// The next unused light record with its colour and position; null when all 50 are in use.
    Light* createLight(const bkf::Color& color, const glm::ivec2& position);
    [[nodiscard]] std::array<Light, MaxLights>& getLights();
    [[nodiscard]] const std::array<Light, MaxLights>& getLights() const;
    [[nodiscard]] int getNumberLights() const;
    [[nodiscard]] LightingShader& getLightingShader() const;

private:
    void addObject(std::unique_ptr<Object> object);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
