/*
 * Implements the scene entity on top of its script table and a private implementation record.
 * Visibility, touchability, colour, volume, name, flags and default verb live in the script table,
 * where scripts see them. Position, rotation, scale, offsets, talking state and triggers live in
 * the record. Seven motor slots run timed functions (moves, fades, shakes, jiggles) on each
 * update, and setting a property directly cancels the motor that animates it. Parent and child
 * links are kept in both directions and cleared when either side is destroyed.
 */
#include "world/Entity.h"

#include "core/Camera.h"
#include "core/Engine.h"
#include "core/Trigger.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/ChangeProperty.h"
#include "world/JiggleFunction.h"
#include "world/Motor.h"
#include "world/Room.h"
#include "world/ScriptTable.h"
#include "world/ShakeFunction.h"
#include "world/TalkingState.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

namespace bk {

struct Entity::Impl
{
    std::string key;
    // Taken from the locator when the entity is made. An entity made while no engine is registered
    // keeps null, and say then places text by the talk offset alone.
    Engine* engine{Locator<Engine>::get()};
    // Not owned: setTrigger stores whatever pointer it is given, and removeTrigger only forgets
    // it.
    std::map<int, Trigger*> triggers;
    /// The sound triggers made by `createSoundTrigger` (owned).
    std::vector<std::unique_ptr<Trigger>> soundTriggers;
    std::optional<glm::vec2> usePosition;
    std::optional<UseDirection> useDirection;
    glm::vec2 offset{0.0f, 0.0f};
    // Added on top of offset by the shake motor; both move the drawn transform but not
    // getPosition.
    glm::vec2 shakeOffset{0.0f, 0.0f};
    float jiggleAngle{0.0f};
    bool lit{false};
    glm::ivec2 renderOffset{0, 0};
    // Indexed by MotorKind; this file uses position, offset, rotation, scale, alpha, shake and
    // jiggle.
    std::array<Motor, 7> motors;
    bool objectBumperCycle{true};
    bkf::Color talkColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::ivec2 talkOffset{0, 90};
    TalkingState talkingState;
    bkf::Transform transform;
    Entity* parent{nullptr};
    std::vector<Entity*> children;

    Motor& motor(MotorKind kind) { return motors[static_cast<std::size_t>(kind)]; }
    const Motor& motor(MotorKind kind) const { return motors[static_cast<std::size_t>(kind)]; }
    // Replacing a slot's function destroys the previous one, so a new moveTo ends a running move.
    void start(MotorKind kind, std::unique_ptr<Function> function)
    {
        Motor& slot = motor(kind);
        slot.function = std::move(function);
        slot.enabled = true;
    }
    // Cancelling keeps the function object; update simply skips the slot.
    void cancel(MotorKind kind) { motor(kind).enabled = false; }
};

Entity::Entity(int id) : ScriptObject(id), m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->talkingState.setEngine(m_pImpl->engine);
}

Entity::~Entity()
{
    // neither a parent nor a child keeps a pointer to a destroyed entity
    setParent(nullptr);
    // setParent(nullptr) above takes this entity out of its parent's list. The children only lose
    // their parent pointer.
    for (Entity* child : m_pImpl->children)
        child->m_pImpl->parent = nullptr;
}

Engine* Entity::getEngine() const
{
    return m_pImpl->engine;
}

const bkf::Transform& Entity::getStoredTransform() const
{
    return m_pImpl->transform;
}

void Entity::update(const bkf::TimeSpan& elapsed)
{
    m_pImpl->talkingState.update(elapsed);
    // A slot turns off once its function reports that it has elapsed. Looping ChangeProperty
    // functions never do, so they run until they are cancelled or replaced.
    for (Motor& motor : m_pImpl->motors) {
        if (!motor.enabled)
            continue;
        (*motor.function)(elapsed);
        if (motor.enabled && motor.function->isElapsed())
            motor.enabled = false;
    }
}

bool Entity::isTouchable() const
{
    if (!isVisible())
        return false;
    const HSQOBJECT& table = getTable();
    // Looked up in order: the runtime _touchable, then initTouchable, then true. A key that is
    // present but has no integer value counts as not touchable.
    if (ScriptTable::hasRaw(table, "_touchable")) {
        const std::optional<int> touchable = ScriptTable::getRawInt(table, "_touchable");
        return touchable.value_or(0) != 0;
    }
    if (ScriptTable::hasRaw(table, "initTouchable")) {
        const std::optional<int> touchable = ScriptTable::getRawInt(table, "initTouchable");
        return touchable.value_or(0) != 0;
    }
    return true;
}

float Entity::getScale() const
{
    // Scale is always set uniformly, so x stands for both axes.
    return m_pImpl->transform.getScale().x;
}

void Entity::drawForeground(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    if (m_pImpl->talkingState.isTalking())
        m_pImpl->talkingState.draw(target, states);
}

void Entity::setKey(const std::string& key)
{
    m_pImpl->key = key;
}

const std::string& Entity::getKey() const
{
    return m_pImpl->key;
}

// Matches by name: any entity whose name equals an actor's name maps to that actor, and the first
// such actor wins.
Actor* Entity::getActor(const Entity* entity)
{
    Engine* engine = Locator<Engine>::get();
    if (!entity || !engine)
        return nullptr;
    const std::string name = entity->getName();
    for (const auto& actor : engine->getActors()) {
        if (actor->getName() == name)
            return actor.get();
    }
    return nullptr;
}

void Entity::setPosition(const glm::vec2& position)
{
    m_pImpl->transform.setPosition(position);
    // A direct set stops a running moveTo, which would otherwise overwrite the value on its next
    // step.
    m_pImpl->cancel(MotorKind::Position);
}

glm::vec2 Entity::getPosition() const
{
    return m_pImpl->transform.getPosition();
}

glm::vec2 Entity::getRealPosition() const
{
    // Includes the scripted offset but not the shake offset.
    return getPosition() + m_pImpl->offset;
}

void Entity::setOffset(const glm::vec2& offset)
{
    m_pImpl->offset = offset;
    m_pImpl->cancel(MotorKind::Offset);
}

glm::vec2 Entity::getOffset() const
{
    // Unlike getRealPosition, this includes the shake displacement.
    return m_pImpl->offset + m_pImpl->shakeOffset;
}

void Entity::setRotation(float degrees)
{
    m_pImpl->transform.setRotation(degrees);
    m_pImpl->cancel(MotorKind::Rotation);
}

float Entity::getRotation() const
{
    const float rotation = m_pImpl->transform.getRotation();
    // For example, a stored 270 reads as -90, while 180 stays 180.
    return rotation > 180.0f ? rotation - 360.0f : rotation;
}

void Entity::setScale(float scale)
{
    m_pImpl->transform.setScale({scale, scale});
    m_pImpl->cancel(MotorKind::Scale);
}

void Entity::setRenderOffset(const glm::ivec2& offset)
{
    m_pImpl->renderOffset = offset;
}

glm::ivec2 Entity::getRenderOffset() const
{
    return m_pImpl->renderOffset;
}

bkf::Transform Entity::getTransform() const
{
    bkf::Transform transform = m_pImpl->transform;
    // The drawn transform adds offset, shake and jiggle angle to the stored one;
    // getStoredTransform returns it without them.
    transform.setPosition(transform.getPosition() + m_pImpl->offset + m_pImpl->shakeOffset);
    transform.setRotation(transform.getRotation() + m_pImpl->jiggleAngle);
    return transform;
}

void Entity::setUsePosition(std::optional<glm::vec2> position)
{
    m_pImpl->usePosition = position;
}

std::optional<glm::vec2> Entity::getUsePosition() const
{
    return m_pImpl->usePosition;
}

void Entity::setUseDirection(std::optional<UseDirection> direction)
{
    m_pImpl->useDirection = direction;
}

std::optional<UseDirection> Entity::getUseDirection() const
{
    return m_pImpl->useDirection;
}

void Entity::setLit(bool lit)
{
    m_pImpl->lit = lit;
}

bool Entity::isLit() const
{
    return m_pImpl->lit;
}

void Entity::setVisible(bool visible)
{
    // Stored inverted as _hidden, so a table without the key counts as visible.
    ScriptTable::setBool(getTable(), "_hidden", !visible);
}

bool Entity::isVisible() const
{
    return ScriptTable::getRawInt(getTable(), "_hidden").value_or(0) == 0;
}

void Entity::setTouchable(bool touchable)
{
    ScriptTable::setBool(getTable(), "_touchable", touchable);
}

void Entity::setColor(const bkf::Color& color)
{
    ScriptTable::setInt(getTable(), "_color", toInteger(color));
    // Cancels a running fade, which would otherwise overwrite the alpha on its next step.
    m_pImpl->cancel(MotorKind::Alpha);
}

bkf::Color Entity::getColor() const
{
    const HSQOBJECT& table = getTable();
    if (!ScriptTable::hasRaw(table, "_color"))
        return bkf::Colors::White;
    return fromRgba(ScriptTable::getRawInt(table, "_color").value_or(0));
}

void Entity::setVolume(float volume)
{
    // For example 1.5 is stored as 1 and -0.2 as 0.
    ScriptTable::setFloat(getTable(), "_volume", std::clamp(volume, 0.0f, 1.0f));
}

float Entity::getVolume() const
{
    const HSQOBJECT& table = getTable();
    // A missing _volume means full volume.
    if (!ScriptTable::hasRaw(table, "_volume"))
        return 1.0f;
    return ScriptTable::getRawFloat(table, "_volume").value_or(0.0f);
}

void Entity::setName(const std::string& name)
{
    ScriptTable::setString(getTable(), "name", name);
}

std::string Entity::getName() const
{
    return ScriptTable::getString(getTable(), "name").value_or(std::string());
}

int Entity::getFlags() const
{
    return ScriptTable::getRawInt(getTable(), "flags").value_or(0);
}

namespace {

/// The default verb a table names itself: 3 (talk to) with a "dialog", else its "defaultVerb".
std::optional<int> ownDefaultVerb(const HSQOBJECT& table)
{
    if (ScriptTable::getRawString(table, "dialog"))
        return 3;
    return ScriptTable::getRawInt(table, "defaultVerb");
}

} // namespace

int Entity::getDefaultVerb(int defaultVerb) const
{
    // The entity's own table wins, then the table of the actor with the same name, then the
    // caller's fallback.
    if (const auto verb = ownDefaultVerb(getTable()))
        return *verb;
    if (const Actor* actor = getActor(this)) {
        if (const auto verb = ownDefaultVerb(actor->getTable()))
            return *verb;
    }
    return defaultVerb;
}

void Entity::setParent(Entity* parent)
{
    // Walks up from the new parent; finding this entity on the way means the link would close a
    // loop. A null parent skips the loop.
    for (const Entity* ancestor = parent; ancestor; ancestor = ancestor->m_pImpl->parent) {
        if (ancestor == this) {
            logError("Entity {} cannot become a child of itself or of its own child", getKey());
            return;
        }
    }
    if (Entity* old = m_pImpl->parent) {
        auto& siblings = old->m_pImpl->children;
        // The erase-remove step drops every occurrence of this entity from the old parent's list.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_pImpl->parent = parent;
    if (parent)
        parent->m_pImpl->children.push_back(this);
}

Entity* Entity::getParent()
{
    return m_pImpl->parent;
}

const Entity* Entity::getParent() const
{
    return m_pImpl->parent;
}

bool Entity::hasParent() const
{
    return m_pImpl->parent != nullptr;
}

std::vector<Entity*> Entity::getChildren() const
{
    // Returns a copy, so callers may change the hierarchy while iterating over it.
    return m_pImpl->children;
}

void Entity::setTalkColor(const bkf::Color& color)
{
    m_pImpl->talkColor = color;
}

bkf::Color Entity::getTalkColor() const
{
    return m_pImpl->talkColor;
}

void Entity::setTalkOffset(const glm::ivec2& offset)
{
    m_pImpl->talkOffset = offset;
}

glm::ivec2 Entity::getTalkOffset() const
{
    return m_pImpl->talkOffset;
}

void Entity::say(const std::string& text, bool mumble)
{
    m_pImpl->talkingState.loadLip(text, this, mumble);

    const glm::ivec2 talkOffset = m_pImpl->talkOffset;
    const Room* currentRoom = m_pImpl->engine ? m_pImpl->engine->getRoom() : nullptr;
    if (!currentRoom) {
        // without a room there is no screen to place the text in: the talk offset alone
        m_pImpl->talkingState.setPosition(glm::vec2(talkOffset));
        return;
    }
    const glm::ivec2 screenSize = currentRoom->getScreenSize();
    glm::vec2 position(talkOffset);
    // Only an entity in the room on screen is placed by its position; one in another room keeps
    // the bare talk offset.
    if (getRoom() == currentRoom) {
        const glm::vec2 camera = m_pImpl->engine->getCamera().getRect().min;
        const glm::vec2 at = getPosition();
        const glm::vec2 renderOffset(m_pImpl->renderOffset);
        position.x = at.x - camera.x + static_cast<float>(talkOffset.x) + renderOffset.x;
        // Screen y grows downward while room y grows upward. For example, screen height 180,
        // entity y 40, camera y 0 and talk offset 90 give 180 - 40 - 0 - 90 = 50.
        position.y = static_cast<float>(screenSize.y) - at.y - camera.y - static_cast<float>(talkOffset.y) -
                     renderOffset.y;
    }
    // Truncates toward zero, so for example 50.7 becomes 50.
    const glm::ivec2 truncated(static_cast<int>(position.x), static_cast<int>(position.y));
    m_pImpl->talkingState.setPosition(toDefaultView(truncated, screenSize));
}

void Entity::stopTalking()
{
    m_pImpl->talkingState.stop();
}

bool Entity::isTalking() const
{
    return m_pImpl->talkingState.isTalking();
}

TalkingState& Entity::getTalkingState()
{
    return m_pImpl->talkingState;
}

const TalkingState& Entity::getTalkingState() const
{
    return m_pImpl->talkingState;
}

void Entity::setTrigger(int number, Trigger* trigger)
{
    // Replaces any trigger already stored under that number.
    m_pImpl->triggers[number] = trigger;
}

void Entity::removeTrigger(int number)
{
    m_pImpl->triggers.erase(number);
}

void Entity::trig(const std::string& name)
{
    // the first character is a marker
    if (name.size() < 2)
        return;
    // With any marker character, for example "x3" fires trigger 3 and "xstep" plays the sound
    // definition "step". "x3a" still fires trigger 3, since strtol stops at the first non-digit.
    const std::string rest = name.substr(1);
    const char* begin = rest.c_str();
    char* end = nullptr;
    const long number = std::strtol(begin, &end, 10);
    if (end != begin) {
        // long may be wider than int, so out-of-range numbers are ignored instead of being
        // narrowed to another trigger number.
        if (number < INT_MIN || number > INT_MAX)
            return;
        const auto it = m_pImpl->triggers.find(static_cast<int>(number));
        // A missing or null trigger does nothing.
        if (it != m_pImpl->triggers.end() && it->second)
            it->second->trig();
        return;
    }
    playSoundDefinition(rest);
}

void Entity::addSoundTrigger(std::unique_ptr<Trigger> trigger)
{
    m_pImpl->soundTriggers.push_back(std::move(trigger));
}

void Entity::objectBumperCycle(bool enabled)
{
    m_pImpl->objectBumperCycle = enabled;
}

bool Entity::objectBumperCycle() const
{
    return m_pImpl->objectBumperCycle;
}

void Entity::offsetTo(const glm::vec2& destination, const bkf::TimeSpan& time, InterpolationMethod method)
{
    Impl* impl = m_pImpl.get();
    // The lambdas write the record's fields directly, so each motor step does not cancel its own
    // motor the way setOffset would.
    impl->start(MotorKind::Offset,
                std::make_unique<ChangeProperty<glm::vec2>>([impl] { return impl->offset; },
                                                             [impl](const glm::vec2& value) { impl->offset = value; },
                                                             destination, time, method));
}

void Entity::scaleTo(float destination, const bkf::TimeSpan& time, InterpolationMethod method)
{
    Impl* impl = m_pImpl.get();
    impl->start(MotorKind::Scale, std::make_unique<ChangeProperty<float>>(
                                      [impl] { return impl->transform.getScale().x; },
                                      [impl](const float& value) { impl->transform.setScale({value, value}); },
                                      destination, time, method));
}

void Entity::rotateTo(float destination, const bkf::TimeSpan& time, InterpolationMethod method)
{
    Impl* impl = m_pImpl.get();
    impl->start(MotorKind::Rotation, std::make_unique<ChangeProperty<float>>(
                                         [impl] { return impl->transform.getRotation(); },
                                         [impl](const float& value) { impl->transform.setRotation(value); },
                                         destination, time, method));
}

void Entity::moveTo(const glm::vec2& destination, const bkf::TimeSpan& time, InterpolationMethod method)
{
    Impl* impl = m_pImpl.get();
    impl->start(MotorKind::Position, std::make_unique<ChangeProperty<glm::vec2>>(
                                         [impl] { return impl->transform.getPosition(); },
                                         [impl](const glm::vec2& value) { impl->transform.setPosition(value); },
                                         destination, time, method));
}

void Entity::alphaTo(float destination, const bkf::TimeSpan& time, InterpolationMethod method)
{
    // Alpha lives in the script colour, so this motor works through the entity and keeps the
    // colour's RGB at each step.
    m_pImpl->start(MotorKind::Alpha, std::make_unique<ChangeProperty<float>>(
                                         [this] { return getColor().a; },
                                         [this](const float& alpha) {
                                             // Rebuilds the colour with the new alpha and writes
                                             // it without setColor, which would cancel this motor.
                                             const bkf::Color color(getColor(), alpha);
                                             ScriptTable::setInt(getTable(), "_color", toInteger(color));
                                         },
                                         destination, time, method));
}

void Entity::shake(float amount)
{
    Impl* impl = m_pImpl.get();
    // Shaking writes only shakeOffset, so it leaves the scripted offset and any offset motor
    // alone.
    impl->start(MotorKind::Shake, std::make_unique<ShakeFunction>(
                                      [impl](const glm::vec2& value) { impl->shakeOffset = value; }, amount));
}

void Entity::jiggle(float amount)
{
    Impl* impl = m_pImpl.get();
    impl->start(MotorKind::Jiggle,
                std::make_unique<JiggleFunction>([impl](float value) { impl->jiggleAngle = value; }, amount));
}

void Entity::stopObjectMotors()
{
    // Disables every slot of this entity and, recursively, of all its descendants; the functions
    // stay in their slots.
    for (Motor& motor : m_pImpl->motors)
        motor.enabled = false;
    for (Entity* child : m_pImpl->children)
        child->stopObjectMotors();
}

bool Entity::isMotorEnabled(MotorKind kind) const
{
    return m_pImpl->motor(kind).enabled;
}

} // namespace bk
