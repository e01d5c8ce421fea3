#include "world/Actor.h"

#include "core/Engine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "scripting/ScriptEngine.h"
#include "world/Object.h"
#include "world/PathDrawable.h"
#include "world/Room.h"
#include "world/ScriptTable.h"

#include <algorithm>

namespace bk {

struct Actor::Impl
{
    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;
    bool useWalkboxes{true};
    Room* room{nullptr};
    bkf::Rect<int> hotspot;
    std::vector<Object*> objects;
    glm::ivec2 walkSpeed{30, 15};
    std::unique_ptr<PathDrawable> path;
    HSQOBJECT table{};
    bool hotspotVisible{false};
    int inventoryOffset{0};
    int fps{10};
};

Actor::Actor(Engine& engine)
    : Entity(Locator<EntityManager>::get()->newActorId()), m_pImpl(std::make_unique<Impl>(engine))
{
    sq_resetobject(&m_pImpl->table);
}

Actor::~Actor()
{
    ScriptTable::release(m_pImpl->table);
}

void Actor::update(const bkf::TimeSpan& elapsed)
{
    Entity::update(elapsed);
}

int Actor::getZOrder() const
{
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
    ScriptTable::addRef(table);
    ScriptTable::release(m_pImpl->table);
    m_pImpl->table = table;
}

void Actor::draw(bkf::RenderTarget&, bkf::RenderStates) const {}

void Actor::setRoom(Room* room)
{
    if (m_pImpl->room)
        m_pImpl->room->removeEntity(this);
    m_pImpl->room = room;
    if (room)
        room->setAsParallaxLayer(this, 0);
}

const std::vector<Object*>& Actor::getObjects() const
{
    return m_pImpl->objects;
}

void Actor::pickupObject(Object* object)
{
    if (!object)
        return;
    object->setOwner(this);
    m_pImpl->objects.push_back(object);
    ScriptEngine::call("onPickup", object->getTable(), getTable());
    // the object's own handler, when its table has one
    const HSQOBJECT handler = ScriptTable::getRaw(object->getTable(), "onPickUp");
    if (sq_type(handler) != OT_NULL)
        ScriptEngine::objCall(object->getTable(), "onPickUp", getTable());
}

void Actor::pickupReplacementObject(Object* old, Object* replacement)
{
    if (replacement)
        replacement->setOwner(this);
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
    if (count < static_cast<long long>(m_pImpl->inventoryOffset) * 4)
        m_pImpl->inventoryOffset = 0;
    return m_pImpl->inventoryOffset;
}

void Actor::setInventoryOffset(int offset)
{
    m_pImpl->inventoryOffset = offset;
}

std::string Actor::getIcon() const
{
    const HSQOBJECT icon = ScriptTable::getRaw(m_pImpl->table, "icon");
    return sq_type(icon) == OT_STRING ? std::string(sq_objtostring(&icon)) : std::string();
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
    return false;
}

std::unique_ptr<PathDrawable> Actor::getPath()
{
    return std::move(m_pImpl->path);
}

} // namespace bk
