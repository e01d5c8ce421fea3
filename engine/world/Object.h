#pragma once

#include "world/Entity.h"
#include "world/ObjectType.h"
#include "world/ScreenSpace.h"

#include <bkf/Rect.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace bk {

class AnimControl;
class Trigger;
struct Animation;

/// Everything in a room that is not a character: furniture, hotspots, walk-in triggers, doors and
/// the items an actor carries. Owned by its room; it holds a reference to its script table.
class Object : public Entity
{
public:
    /// A new empty script table, referenced.
    Object();
    /// Binds the given table and takes a reference to it.
    explicit Object(HSQOBJECT table);
    ~Object() override;

    void update(const bkf::TimeSpan& elapsed) override;
    [[nodiscard]] int getZOrder() const override;
    /// Only ordinary objects, and not in state 4 (gone); then the entity's rule.
    [[nodiscard]] bool isTouchable() const override;
    /// True while an actor holds the object.
    [[nodiscard]] bool isInventoryObject() const override;
    [[nodiscard]] Room* getRoom() override;
    [[nodiscard]] const Room* getRoom() const override;
    /// The fps of the current animation (nothing without one).
    void setFps(int fps) override;
    [[nodiscard]] HSQOBJECT& getTable() override;
    [[nodiscard]] const HSQOBJECT& getTable() const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    void setZOrder(int zorder);
    void setType(ObjectType type);
    [[nodiscard]] ObjectType getType() const;
    /// Relative to the object's position, y up.
    void setHotspot(const bkf::Rect<int>& hotspot);
    [[nodiscard]] bkf::Rect<int> getHotspot() const;
    /// The hotspot in room coordinates (maximum corner exclusive).
    [[nodiscard]] bkf::Rect<int> getRealHotspot() const;
    void setOwner(Actor* owner);
    [[nodiscard]] Actor* getOwner() const;
    [[nodiscard]] std::vector<Animation>& getAnims();
    [[nodiscard]] const std::vector<Animation>& getAnims() const;
    void setRoom(Room* room);
    [[nodiscard]] int getState() const;
    [[nodiscard]] Animation* getAnimation();
    [[nodiscard]] const Animation* getAnimation() const;
    [[nodiscard]] AnimControl& getAnimControl();
    void showDebugHotspot(bool show);
    [[nodiscard]] bool isHotspotVisible() const;
    void setScreenSpace(ScreenSpace screenSpace);
    [[nodiscard]] ScreenSpace getScreenSpace() const;
    void setTemporary(bool temporary);
    [[nodiscard]] bool isTemporary() const;

    // States and animations
    /// The state becomes n and the current animation the last one named "state" + n (or none).
    void setStateAnimIndex(int state);
    void playAnim(int state, bool loop);
    /// The first animation of that name (or none); the state number stays.
    void setAnimation(const std::string& name);
    void playAnim(const std::string& name, bool loop);

    // Room trigger
    using Entity::removeTrigger;
    void addTrigger(const std::shared_ptr<Trigger>& trigger);
    /// Disables the held trigger, which stays attached.
    void removeTrigger();
    [[nodiscard]] Trigger* getTrigger() const;
    void enableTrigger(bool enabled);
    [[nodiscard]] bool isTriggerEnabled() const;

    /// From now on the object is visible exactly while `other` is in `state`; null ends it. The
    /// dependency ends as well when either object is destroyed.
    void dependentOn(Object* other, int state);
    [[nodiscard]] Object* getDependentObject() const;

    // Inventory icon, pop and jiggle
    void setIcon(const std::string& icon);
    void setIcon(int fps, const std::vector<std::string>& icons);
    /// The icon shown now; the table's "icon" slot fills an empty list first. Empty when there is
    /// no usable icon.
    [[nodiscard]] const std::string& getIcon();
    void setJiggle(bool jiggle);
    [[nodiscard]] bool getJiggle() const;
    void setPop(int count);
    [[nodiscard]] int getPop() const;
    /// Rises from 0 to 1 and back in each half second of a pop.
    [[nodiscard]] float getPopScale() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

/// "name (x,y:zorder)".
std::wostream& operator<<(std::wostream& os, const Object& object);

} // namespace bk
