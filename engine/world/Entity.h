#pragma once

#include "services/ScriptObject.h"
#include "services/InterpolationMethod.h"
#include "services/Facing.h"

#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>
#include <bkf/Transform.h>

#include <glm/vec2.hpp>
#include <squirrel.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bk {

class Actor;
class Engine;
class Room;
class SoundDefinition;
class SoundTrigger;
class TalkingState;
class Trigger;

/// The base of everything placed in a room that scripts reach through a table: actors, objects and
/// text objects. The properties scripts may also touch directly (visibility, touchability, colour,
/// volume, name, flags, default verb, dialog) live in the entity's script table; the rest (position,
/// offsets, motors, parent and children, triggers, the talking state) in its private state.
class Entity : public ScriptObject, public bkf::Drawable
{
public:
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    /// The per-frame work: the talking state, then the seven motors.
    virtual void update(const bkf::TimeSpan& elapsed);
    [[nodiscard]] virtual int getZOrder() const = 0;
    /// Not while invisible; else "_touchable", else "initTouchable", else true.
    [[nodiscard]] virtual bool isTouchable() const;
    [[nodiscard]] virtual bool isInventoryObject() const = 0;
    /// The x scale of the entity's transform.
    [[nodiscard]] virtual float getScale() const;
    /// Draws the spoken text while the entity talks.
    virtual void drawForeground(bkf::RenderTarget& target, bkf::RenderStates states) const;
    [[nodiscard]] virtual Room* getRoom() = 0;
    [[nodiscard]] virtual const Room* getRoom() const = 0;
    virtual void setFps(int fps) = 0;
    /// The entity's script table (the entity holds a reference to it).
    [[nodiscard]] virtual HSQOBJECT& getTable() = 0;
    [[nodiscard]] virtual const HSQOBJECT& getTable() const = 0;

    // Identity
    void setKey(const std::string& key);
    [[nodiscard]] const std::string& getKey() const;
    /// The first actor of the engine whose name equals the entity's name, or null.
    static Actor* getActor(const Entity* entity);

    // Placement
    /// Room coordinates, y up. Cancels a running move motor.
    void setPosition(const glm::vec2& position);
    [[nodiscard]] glm::vec2 getPosition() const;
    /// Position plus offset (without the shake).
    [[nodiscard]] glm::vec2 getRealPosition() const;
    /// Cancels a running offset motor.
    void setOffset(const glm::vec2& offset);
    /// The offset plus the shake offset.
    [[nodiscard]] glm::vec2 getOffset() const;
    /// Degrees; cancels a running rotation motor.
    void setRotation(float degrees);
    /// The stored angle, above 180 reported as angle - 360.
    [[nodiscard]] float getRotation() const;
    /// Both axes; cancels a running scale motor.
    void setScale(float scale);
    void setRenderOffset(const glm::ivec2& offset);
    [[nodiscard]] glm::ivec2 getRenderOffset() const;
    /// The stored transform moved by the offset and the shake, turned by the jiggle.
    [[nodiscard]] bkf::Transform getTransform() const;
    void setUsePosition(std::optional<glm::vec2> position);
    [[nodiscard]] std::optional<glm::vec2> getUsePosition() const;
    void setUseDirection(std::optional<UseDirection> direction);
    [[nodiscard]] std::optional<UseDirection> getUseDirection() const;
    void setLit(bool lit);
    [[nodiscard]] bool isLit() const;

    // Script-table properties
    void setVisible(bool visible);
    [[nodiscard]] bool isVisible() const;
    void setTouchable(bool touchable);
    /// Writes "_color" (0xAARRGGBB); cancels a running alpha motor.
    void setColor(const bkf::Color& color);
    /// White when "_color" is absent.
    [[nodiscard]] bkf::Color getColor() const;
    /// Clamped to 0..1.
    void setVolume(float volume);
    [[nodiscard]] float getVolume() const;
    void setName(const std::string& name);
    /// "name" through the table's delegates; empty when absent or no string.
    [[nodiscard]] std::string getName() const;
    [[nodiscard]] int getFlags() const;
    /// 3 for an entity with a "dialog", else its "defaultVerb", else those of the actor of the same
    /// name, else the given verb.
    [[nodiscard]] int getDefaultVerb(int defaultVerb) const;

    // Parent and children
    /// Moves the entity to the new parent's children (null detaches). The entity itself or one of
    /// its descendants is refused (logged), and the old parent stays.
    void setParent(Entity* parent);
    [[nodiscard]] Entity* getParent();
    [[nodiscard]] const Entity* getParent() const;
    [[nodiscard]] bool hasParent() const;
    [[nodiscard]] std::vector<Entity*> getChildren() const;

    // Speech
    void setTalkColor(const bkf::Color& color);
    [[nodiscard]] bkf::Color getTalkColor() const;
    void setTalkOffset(const glm::ivec2& offset);
    [[nodiscard]] glm::ivec2 getTalkOffset() const;
    /// Says a line (a text reference "@id" or literal text), or queues it while talking, and places
    /// the text above the entity.
    void say(const std::string& text, bool mumble);
    void stopTalking();
    [[nodiscard]] bool isTalking() const;
    [[nodiscard]] TalkingState& getTalkingState();
    [[nodiscard]] const TalkingState& getTalkingState() const;

    // Triggers
    /// Registers or replaces trigger n (not owned).
    void setTrigger(int number, Trigger* trigger);
    void removeTrigger(int number);
    /// Fires what an animation frame names: after a marker character, a trigger number or the name of
    /// a sound definition (played once).
    void trig(const std::string& name);
    /// A sound trigger with this entity as emitter, owned by the entity.
    SoundTrigger* createSoundTrigger(Engine& engine, const std::vector<std::shared_ptr<SoundDefinition>>& definitions);
    /// Plays the root-table sound definition of that name once (nothing when there is none).
    static void playSoundDefinition(const std::string& name);

    void objectBumperCycle(bool enabled);
    [[nodiscard]] bool objectBumperCycle() const;

    // Motors: each replaces the motor of its kind and starts it.
    void offsetTo(const glm::vec2& destination, const bkf::TimeSpan& time, InterpolationMethod method);
    void scaleTo(float destination, const bkf::TimeSpan& time, InterpolationMethod method);
    void rotateTo(float destination, const bkf::TimeSpan& time, InterpolationMethod method);
    void moveTo(const glm::vec2& destination, const bkf::TimeSpan& time, InterpolationMethod method);
    void alphaTo(float destination, const bkf::TimeSpan& time, InterpolationMethod method);
    void shake(float amount);
    void jiggle(float amount);
    /// Disables every motor of the entity and of its children, to any depth.
    void stopObjectMotors();

    /// The motor slots, in the order they run.
    enum class MotorKind : int
    {
        Offset,
        Scale,
        Rotation,
        Position,
        Alpha,
        Shake,
        Jiggle,
    };
    [[nodiscard]] bool isMotorEnabled(MotorKind kind) const;

protected:
    /// The engine comes from its locator, so it must exist before any entity.
    explicit Entity(int id);
    [[nodiscard]] Engine* getEngine() const;
    /// The transform as stored (without offsets, shake and jiggle).
    [[nodiscard]] const bkf::Transform& getStoredTransform() const;

private:
    void addSoundTrigger(std::unique_ptr<Trigger> trigger);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
