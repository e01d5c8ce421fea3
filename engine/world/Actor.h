#pragma once

#include "world/Entity.h"

#include <bkf/Rect.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bk {

class Engine;
class Object;
class PathDrawable;

/// A character: an entity with a costume, a walk, an inventory of objects (owned by their rooms)
/// and a hotspot. Owned by the engine; its script table is attached by its creator.
class Actor : public Entity
{
public:
    /// Takes the next actor id.
    explicit Actor(Engine& engine);
    ~Actor() override;

    void update(const bkf::TimeSpan& elapsed) override;
    /// The position's y.
    [[nodiscard]] int getZOrder() const override;
    [[nodiscard]] bool isInventoryObject() const override { return false; }
    [[nodiscard]] Room* getRoom() override;
    [[nodiscard]] const Room* getRoom() const override;
    /// Kept for the scripts.
    void setFps(int fps) override;
    [[nodiscard]] int getFps() const;
    [[nodiscard]] HSQOBJECT& getTable() override;
    [[nodiscard]] const HSQOBJECT& getTable() const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    /// Binds the script table and takes a reference to it (dropping the one on an earlier table).
    void setTable(HSQOBJECT table);

    /// Moves the actor out of its room's layers into layer 0 of the given room (not null).
    void setRoom(Room* room);

    // Inventory
    [[nodiscard]] const std::vector<Object*>& getObjects() const;
    /// The object's owner becomes this actor, it joins the inventory, then "onPickup" (root) and the
    /// object's own "onPickUp" are called.
    void pickupObject(Object* object);
    void pickupReplacementObject(Object* old, Object* replacement);
    void removeInventory(Object* object);
    void clearInventory();
    void giveTo(Object* object, Actor* receiver);
    /// Rows of four; reset to 0 when the inventory holds fewer than offset x 4 objects.
    [[nodiscard]] int getInventoryOffset();
    void setInventoryOffset(int offset);

    /// The table's own "icon" string; empty when absent.
    [[nodiscard]] std::string getIcon() const;

    void setHotspot(const bkf::Rect<int>& hotspot);
    [[nodiscard]] bkf::Rect<int> getHotspot() const;
    void showHotspot(bool show);
    [[nodiscard]] bool isHotspotVisible() const;

    void useWalkboxes(bool use);
    [[nodiscard]] bool useWalkboxes() const;
    void setWalkSpeed(const glm::ivec2& speed);
    [[nodiscard]] glm::ivec2 getWalkSpeed() const;
    [[nodiscard]] bool isWalking() const;
    /// Hands over the debug path of the last walk (none afterwards).
    [[nodiscard]] std::unique_ptr<PathDrawable> getPath();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
