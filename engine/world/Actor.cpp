/*
 * Implements an actor entity whose state lives in a private Impl: a costume that animates and
 * draws it, a walking state that moves it, its room, its inventory and its script table. update
 * advances the entity, then the costume, then the walking state. Drawing and hit-testing both
 * scale by the room's scaling at the actor's y and add the render offset. Drawing flips y against
 * the room's screen height, while hit-testing maps the point back into the pixels of the current
 * animation frame. The inventory calls keep each object's owner in step with the actor's object
 * list.
 */
#include "world/Actor.h"

#include "core/Engine.h"
#include "scripting/ScriptEngine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Util.h"
#include "world/Animation.h"
#include "world/Costume.h"
#include "world/Object.h"
#include "world/PathDrawable.h"
#include "world/ResourceManager.h"
#include "world/Room.h"
#include "world/ScriptCalls.h"
#include "world/RoomScaling.h"
#include "world/ScriptTable.h"
#include "world/WalkingState.h"

#include <bkf/RenderStates.h>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace bk {

// Holds back pointers: the constructor gives the actor to the costume and the walking state, so an
// Impl must be built with the actor that owns it.
struct Actor::Impl
{
    Impl(Engine& e, Actor* self) : engine(e), actor(self), costume(e.getResourceManager())
    {
        costume.setActor(self);
        walkingState.setActor(self);
    }

    Engine& engine;
    Actor* actor;
    Costume costume;
    bool useWalkboxes{true};
    Room* room{nullptr};
    bkf::Rect<int> hotspot;
    std::vector<Object*> objects;
    WalkingState walkingState;
    // Default walk speed, horizontal first, then vertical.
    glm::ivec2 walkSpeed{30, 15};
    std::unique_ptr<PathDrawable> path;
    /// The last icon read by getIcon.
    std::string icon;
    // Reset in the actor's constructor and released in its destructor. setTable swaps it while
    // keeping the reference counts right.
    HSQOBJECT table{};
    bool hotspotVisible{false};
    int inventoryOffset{0};
    int fps{10};
};

Actor::Actor(Engine& engine)
    : Entity(Locator<EntityManager>::get()->newActorId()), m_pImpl(std::make_unique<Impl>(engine, this))
{
    sq_resetobject(&m_pImpl->table);
}

Actor::~Actor()
{
    // the objects stay with their rooms; none keeps this actor as its owner
    for (Object* object : m_pImpl->objects)
        object->setOwner(nullptr);
    ScriptTable::release(m_pImpl->table);
}

void Actor::update(const bkf::TimeSpan& elapsed)
{
    Entity::update(elapsed);
    m_pImpl->costume.update(elapsed);
    m_pImpl->walkingState.update(elapsed);
}

float Actor::getScale() const
{
    const Room* room = m_pImpl->room;
    // The room's scaling at the actor's y, or 1 when there is no room.
    return room ? room->getRoomScaling().getScaling(getPosition().y) : 1.0f;
}

int Actor::getZOrder() const
{
    // y truncated to an integer: 120.7 gives 120.
    return static_cast<int>(getPosition().y);
}

Room* Actor::getRoom()
{
    return m_pImpl->room;
}

const Room* Actor::getRoom() const
{
    return m_pImpl->room;
}

void Actor::setFps(int fps)
{
    m_pImpl->fps = fps;
}

int Actor::getFps() const
{
    return m_pImpl->fps;
}

HSQOBJECT& Actor::getTable()
{
    return m_pImpl->table;
}

const HSQOBJECT& Actor::getTable() const
{
    return m_pImpl->table;
}

void Actor::setTable(HSQOBJECT table)
{
    // The new table is referenced before the old one is released. Setting the current table again
    // therefore cannot drop its last reference in between.
    ScriptTable::addRef(table);
    ScriptTable::release(m_pImpl->table);
    m_pImpl->table = table;
}

namespace {

/// Whether the point (in the animation's own pixels) lies on the rectangle of the animation's current
/// frame, placed as drawing centres its untrimmed source image.
bool frameContains(const Animation& animation, const glm::vec2& point)
{
    if (animation.frames.empty())
        return false;
    // An out-of-range frame index is clamped: 7 with five frames reads frame 4, and -1 reads frame
    // 0.
    const auto index = static_cast<std::size_t>(
        std::clamp(animation.frameIndex, 0, static_cast<int>(animation.frames.size()) - 1));
    const SpriteSheetItem& item = animation.frames[index];
    // The origin is the integer half of the source size: 61x40 gives (30, 20). With a trimmed
    // offset of (5, 2) and a 20x30 frame, the box runs from (-25, -18) to (-5, 12), with the right
    // and bottom edges excluded.
    const glm::vec2 origin(static_cast<float>(item.sourceSize.x / 2), static_cast<float>(item.sourceSize.y / 2));
    const glm::vec2 min = glm::vec2(item.spriteSourceSize.min) - origin;
    const glm::vec2 max = min + (glm::vec2(item.frame.max) - glm::vec2(item.frame.min));
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
}

} // namespace

void Actor::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    if (!isVisible())
        return;
    const float scale = getScale();
    bkf::Transform transform = getTransform();
    transform.setScale({scale, scale});
    const glm::vec2 position = transform.getPosition();
    const glm::vec2 renderOffset(getRenderOffset());
    // y is flipped against the room's screen height. For height 180, y 40, offset y 10 and scale
    // 0.5, the actor is drawn at 180 - 40 - 5 = 135. Without a room the height is 0.
    const float screenHeight = m_pImpl->room ? static_cast<float>(m_pImpl->room->getScreenSize().y) : 0.0f;
    transform.setPosition(
        {position.x + renderOffset.x * scale, screenHeight - position.y - renderOffset.y * scale});
    states.transform = bkf::combineTransforms(transform.getTransform(), states.transform);
    m_pImpl->costume.draw(target, states);
}

bool Actor::contains(const glm::vec2& point) const
{
    const Animation* animation = m_pImpl->costume.getAnimation();
    if (animation == nullptr)
        return false;
    const float scale = getScale();
    bkf::Transform transform = getTransform();
    transform.setScale({scale, scale});
    // Uses the same scale and offset as draw but no y flip. The inverse transform maps the point
    // into the animation's pixels for frameContains.
    transform.setPosition(transform.getPosition() + glm::vec2(getRenderOffset()) * scale);
    const glm::mat3 inverse = glm::inverse(transform.getTransform());
    const glm::vec2 local = bkf::transform(inverse, point);
    if (frameContains(*animation, local))
        return true;
    // The main frame is tested first, then each visible layer. Hidden layers never count.
    for (const Animation& layer : animation->layers) {
        if (layer.visible && frameContains(layer, local))
            return true;
    }
    return false;
}

void Actor::setRoom(Room* room)
{
    // A null room is logged and ignored, and the actor stays in its current room.
    if (room == nullptr) {
        logError("Actor {} cannot be put into no room", getKey());
        return;
    }
    if (m_pImpl->room)
        m_pImpl->room->removeEntity(this);
    m_pImpl->room = room;
    room->setAsParallaxLayer(this, 0);
}

Costume& Actor::getCostume()
{
    return m_pImpl->costume;
}

const Costume& Actor::getCostume() const
{
    return m_pImpl->costume;
}

void Actor::setCostume(const std::string& name, const std::string& sheet)
{
    // The name is the costume file without its ".json" extension.
    m_pImpl->costume.loadCostume(name + ".json", sheet);
}

std::string Actor::getTranslatedName() const
{
    return toUtf8(Engine::getText(getName()));
}

const std::vector<Object*>& Actor::getObjects() const
{
    return m_pImpl->objects;
}

void Actor::pickupObject(Object* object)
{
    if (!object)
        return;
    // There is no duplicate check, so picking up an object already held adds it a second time. The
    // global onPickup runs before the object's own handler.
    object->setOwner(this);
    m_pImpl->objects.push_back(object);
    ScriptEngine::call("onPickup", object->getTable(), getTable());
    // the object's own handler, when its table has one
    ScriptCalls::callOwn(*object, "onPickUp", getTable());
}

void Actor::pickupReplacementObject(Object* old, Object* replacement)
{
    if (replacement)
        replacement->setOwner(this);
    // Every occurrence of old is replaced. If old is not held, replacement still gets this actor
    // as its owner but is not added to the list.
    std::replace(m_pImpl->objects.begin(), m_pImpl->objects.end(), old, replacement);
    if (old && old != replacement)
        old->setOwner(nullptr);
}

void Actor::removeInventory(Object* object)
{
    if (!object)
        return;
    auto& objects = m_pImpl->objects;
    if (std::find(objects.begin(), objects.end(), object) == objects.end())
        return;
    object->setOwner(nullptr);
    // Removes every occurrence of the object, whereas giveTo moves only the first.
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
}

void Actor::clearInventory()
{
    for (Object* object : m_pImpl->objects)
        object->setOwner(nullptr);
    m_pImpl->objects.clear();
}

void Actor::giveTo(Object* object, Actor* receiver)
{
    // Does nothing for a null object or receiver, for a gift to the actor itself, or for an object
    // this actor does not hold. No script handlers are called.
    if (!object || !receiver || receiver == this)
        return;
    auto& objects = m_pImpl->objects;
    const auto it = std::find(objects.begin(), objects.end(), object);
    if (it == objects.end())
        return;
    objects.erase(it);
    object->setOwner(receiver);
    receiver->m_pImpl->objects.push_back(object);
}

int Actor::getInventoryOffset()
{
    const auto count = static_cast<long long>(m_pImpl->objects.size());
    // The offset resets to 0 once the list is shorter than offset times 4. With 6 objects, an
    // offset of 2 resets and an offset of 1 stays. The product is computed in long long so that a
    // large offset cannot overflow.
    if (count < static_cast<long long>(m_pImpl->inventoryOffset) * 4)
        m_pImpl->inventoryOffset = 0;
    return m_pImpl->inventoryOffset;
}

void Actor::setInventoryOffset(int offset)
{
    m_pImpl->inventoryOffset = offset;
}

const std::string& Actor::getIcon() const
{
    // read anew each time (scripts change it), into a kept string: drawing the icons every frame
    // allocates nothing
    const HSQOBJECT icon = ScriptTable::getRaw(m_pImpl->table, "icon");
    std::string& kept = m_pImpl->icon;
    // A missing or non-string icon entry gives an empty string.
    if (sq_type(icon) != OT_STRING)
        kept.clear();
    else if (kept != sq_objtostring(&icon))
        kept.assign(sq_objtostring(&icon));
    return kept;
}

void Actor::setHotspot(const bkf::Rect<int>& hotspot)
{
    m_pImpl->hotspot = hotspot;
}

bkf::Rect<int> Actor::getHotspot() const
{
    return m_pImpl->hotspot;
}

void Actor::showHotspot(bool show)
{
    m_pImpl->hotspotVisible = show;
}

bool Actor::isHotspotVisible() const
{
    return m_pImpl->hotspotVisible;
}

void Actor::useWalkboxes(bool use)
{
    m_pImpl->useWalkboxes = use;
}

bool Actor::useWalkboxes() const
{
    return m_pImpl->useWalkboxes;
}

void Actor::setWalkSpeed(const glm::ivec2& speed)
{
    m_pImpl->walkSpeed = speed;
}

glm::ivec2 Actor::getWalkSpeed() const
{
    return m_pImpl->walkSpeed;
}

bool Actor::isWalking() const
{
    return m_pImpl->walkingState.isWalking();
}

const WalkingState& Actor::getWalkingState() const
{
    return m_pImpl->walkingState;
}

std::vector<glm::vec2> Actor::walkTo(const glm::vec2& destination, std::optional<Facing> facing)
{
    const glm::vec2 position = getPosition();
    Room* room = m_pImpl->room;
    // Without a room, the path is just the current position and no walk starts.
    if (room == nullptr)
        return {position};
    std::vector<glm::vec2> path;
    if (m_pImpl->useWalkboxes) {
        path = room->calculatePath(position, destination);
        // Fewer than two points means no walk: the drawable path is dropped and the short path is
        // returned as it is.
        if (path.size() < 2) {
            m_pImpl->path.reset();
            return path;
        }
    } else {
        // A straight line from the current position to the destination, ignoring walkboxes.
        path = {position, destination};
    }
    m_pImpl->path = std::make_unique<PathDrawable>(path);
    // preWalking runs before the walking state receives the new path.
    ScriptCalls::callOwn(*this, "preWalking");
    m_pImpl->walkingState.setDestination(path, facing);
    return path;
}

void Actor::stopWalking()
{
    m_pImpl->walkingState.stop();
}

std::unique_ptr<PathDrawable> Actor::getPath()
{
    // Hands over the drawable path. Later calls return null until a walkTo creates a new one.
    return std::move(m_pImpl->path);
}

} // namespace bk
