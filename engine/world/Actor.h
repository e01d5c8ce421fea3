#pragma once

#include "world/Entity.h"

#include "services/Facing.h"

#include <bkf/Rect.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bk {

class Costume;
class Engine;
class Object;
class PathDrawable;
class WalkingState;

/// A character: an entity with a costume, a walk along the room's walkboxes at its own speed, an
/// inventory of objects (owned by their rooms) and a hotspot. Owned by the engine; its script table is
/// attached by its creator.
class Actor : public Entity
{
public:
    /// Takes the next actor id.
    explicit Actor(Engine& engine);
    ~Actor() override;

    /// The entity's work, then the costume, then the walk.
    void update(const bkf::TimeSpan& elapsed) override;
    /// The position's y.
    [[nodiscard]] int getZOrder() const override;
    [[nodiscard]] bool isInventoryObject() const override { return false; }
    /// The room's scaling at the actor's y (1 without a room); the entity's own scale does not count.
    [[nodiscard]] float getScale() const override;
    [[nodiscard]] Room* getRoom() override;
    [[nodiscard]] const Room* getRoom() const override;
    /// Kept for the scripts.
    void setFps(int fps) override;
    [[nodiscard]] int getFps() const;
    [[nodiscard]] HSQOBJECT& getTable() override;
    [[nodiscard]] const HSQOBJECT& getTable() const override;
    /// The costume at the actor's position, scaled by the room, y flipped to the screen.
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;
    /// Whether the point (room coordinates) lies on a drawn pixel rectangle of the current animation's
    /// frame or of one of its visible layers.
    [[nodiscard]] bool contains(const glm::vec2& point) const;

    /// Binds the script table and takes a reference to it (dropping the one on an earlier table).
    void setTable(HSQOBJECT table);

    /// Moves the actor out of its room's layers into layer 0 of the given room. Null is refused (logged).
    void setRoom(Room* room);

    [[nodiscard]] Costume& getCostume();
    [[nodiscard]] const Costume& getCostume() const;
    /// Loads the costume file name + ".json" with the sheet (empty: the file's own); on failure the
    /// costume stays as it was and the error is thrown.
    void setCostume(const std::string& name, const std::string& sheet);
    /// The name as the text table gives it in the current language.
    [[nodiscard]] std::string getTranslatedName() const;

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

    /// The table's own "icon" string; empty when absent. Valid until the next call.
    [[nodiscard]] const std::string& getIcon() const;

    void setHotspot(const bkf::Rect<int>& hotspot);
    [[nodiscard]] bkf::Rect<int> getHotspot() const;
    void showHotspot(bool show);
    [[nodiscard]] bool isHotspotVisible() const;

    void useWalkboxes(bool use);
    [[nodiscard]] bool useWalkboxes() const;
    void setWalkSpeed(const glm::ivec2& speed);
    [[nodiscard]] glm::ivec2 getWalkSpeed() const;
    [[nodiscard]] bool isWalking() const;
    [[nodiscard]] const WalkingState& getWalkingState() const;
    /// Starts a walk to the destination (along the walkboxes when the actor uses them) and returns
    /// its path, which begins at the actor's position; a path of fewer than two points leaves the
    /// actor where it is. The facing is taken on arrival.
    std::vector<glm::vec2> walkTo(const glm::vec2& destination, std::optional<Facing> facing = std::nullopt);
    /// Ends a walk (or not): the stand animation, then the table's "postWalking".
    void stopWalking();
    /// Hands over the debug path of the last walk (none afterwards).
    [[nodiscard]] std::unique_ptr<PathDrawable> getPath();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
