/*
 * Implements a room object behind a private Impl: its animations and state, hotspot, trigger,
 * script table, inventory icon and pop, and a visibility link to another object. update takes one
 * of two paths: objects held by an actor only advance their pop and icon timers, while room
 * objects run the entity update, follow their link, animate and fire their trigger. Each
 * visibility link is stored on both objects, the target in dependentObject and the follower in the
 * target's dependents, so the destructor of either can clear it. Each object holds one reference
 * to its script table from construction until destruction.
 */
#include "world/Object.h"

#include "core/Engine.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Util.h"
#include "core/Trigger.h"
#include "world/Actor.h"
#include "world/AnimControl.h"
#include "world/AnimDrawable.h"
#include "world/Animation.h"
#include "world/Room.h"
#include "world/ScriptTable.h"

#include <bkf/RenderTarget.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

namespace bk {

struct Object::Impl
{
    std::vector<Animation> animations;
    // Points into `animations`, so it has to be chosen again after that vector grows or shrinks.
    Animation* animation{nullptr};
    int zorder{0};
    ObjectType type{ObjectType::Object};
    bkf::Rect<int> hotspot;
    Room* room{nullptr};
    // State 4 makes the object untouchable, as isTouchable shows.
    int state{0};
    // Empty until addTrigger, and it may then hold a null pointer, so update checks both.
    std::optional<std::shared_ptr<Trigger>> trigger;
    HSQOBJECT table{};
    bool hotspotVisible{false};
    bool triggerEnabled{true};
    Object* dependentObject{nullptr};
    int dependentState{0};
    Actor* owner{nullptr};
    int iconFps{0};
    std::vector<std::string> icons;
    bkf::TimeSpan iconElapsed;
    bkf::TimeSpan popElapsed;
    int iconIndex{0};
    ScreenSpace screenSpace{ScreenSpace::Room};
    bool temporary{false};
    bool jiggle{false};
    // The number of half-second pulses still to play.
    int pop{0};
    AnimControl animControl;
    /// The objects whose visibility follows this one's state.
    std::vector<Object*> dependents;
};

namespace {

// Returns the same handle after adding a reference, so the member owns a reference of its own.
HSQOBJECT referenced(HSQOBJECT table)
{
    ScriptTable::addRef(table);
    return table;
}

} // namespace

// Delegating adds a second reference to the new table, on top of the one newTable gives.
Object::Object() : Object(ScriptTable::newTable())
{
    // newTable already holds the one reference this object keeps
    ScriptTable::release(m_pImpl->table);
}

Object::Object(HSQOBJECT table)
    : Entity(Locator<EntityManager>::get()->newObjectId()), m_pImpl(std::make_unique<Impl>())
{
    m_pImpl->table = referenced(table);
    // Stores the entity id in the table's "_id" slot.
    ScriptTable::setInt(m_pImpl->table, "_id", getId());
}

// Teardown order: leave every inventory that may hold the object, unlink both directions of
// visibility links, and release the table last.
Object::~Object()
{
    // no inventory keeps a destroyed object
    if (Actor* owner = m_pImpl->owner)
        owner->removeInventory(this);
    if (Engine* engine = getEngine()) {
        for (const auto& actor : engine->getActors())
            actor->removeInventory(this);
    }
    // Removes this object from the dependents list of the object it follows.
    dependentOn(nullptr, 0);
    // Followers stop following, so none keeps a pointer to this object.
    for (Object* dependent : m_pImpl->dependents)
        dependent->m_pImpl->dependentObject = nullptr;
    ScriptTable::release(m_pImpl->table);
}

void Object::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    if (isInventoryObject()) {
        if (impl.pop > 0) {
            impl.popElapsed += elapsed;
            // Subtracting instead of zeroing keeps the surplus. With pop 2 and 0.3 s frames, 0.6 s
            // drops pop to 1 and leaves 0.1 s.
            if (impl.popElapsed.getTotalSeconds() > 0.5f) {
                --impl.pop;
                impl.popElapsed -= bkf::TimeSpan::seconds(0.5f);
            }
        }
        if (impl.iconFps != 0) {
            impl.iconElapsed += elapsed;
            // At 4 fps the icon changes after more than 0.25 s; the reset drops any surplus. Three
            // icons cycle 0, 1, 2, 0.
            if (impl.iconElapsed.getTotalSeconds() > 1.0f / static_cast<float>(impl.iconFps)) {
                impl.iconElapsed = bkf::TimeSpan::Zero;
                if (!impl.icons.empty())
                    impl.iconIndex = (impl.iconIndex + 1) % static_cast<int>(impl.icons.size());
            }
        }
        // Held objects skip the entity update, animation and trigger.
        return;
    }

    Entity::update(elapsed);
    // Runs every frame, so the link overrides any other setVisible call.
    if (impl.dependentObject)
        setVisible(impl.dependentState == impl.dependentObject->getState());
    impl.animControl.update(elapsed);
    if (impl.triggerEnabled && impl.trigger && *impl.trigger) {
        // the trigger may run script code that replaces it: keep it alive for this call
        const std::shared_ptr<Trigger> trigger = *impl.trigger;
        trigger->trig();
    }
}

int Object::getZOrder() const
{
    return m_pImpl->zorder;
}

bool Object::isTouchable() const
{
    if (m_pImpl->type != ObjectType::Object || m_pImpl->state == 4)
        return false;
    return Entity::isTouchable();
}

bool Object::isInventoryObject() const
{
    return m_pImpl->owner != nullptr;
}

Room* Object::getRoom()
{
    return m_pImpl->room;
}

const Room* Object::getRoom() const
{
    return m_pImpl->room;
}

void Object::setFps(int fps)
{
    if (m_pImpl->animation)
        m_pImpl->animation->fps = fps;
}

HSQOBJECT& Object::getTable()
{
    return m_pImpl->table;
}

const HSQOBJECT& Object::getTable() const
{
    return m_pImpl->table;
}

void Object::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    if (!isVisible() || m_pImpl->screenSpace == ScreenSpace::Screen)
        return;
    bkf::Transform transform = getTransform();
    if (const Animation* animation = m_pImpl->animation) {
        const glm::vec2 position = transform.getPosition();
        // Flips room y (up) into screen y (down). With a screen height of 180, y 30, render offset
        // 10 and scale 1, y becomes 140. Without a room the height is 0.
        const float screenHeight = m_pImpl->room ? static_cast<float>(m_pImpl->room->getScreenSize().y) : 0.0f;
        transform.setPosition(
            {position.x, screenHeight - position.y - static_cast<float>(getRenderOffset().y) * getScale()});
        AnimDrawable drawable;
        drawable.setAnim(animation);
        drawable.setColor(getColor());
        bkf::RenderStates animStates = states;
        animStates.transform = bkf::combineTransforms(transform.getTransform(), states.transform);
        drawable.draw(position, target, animStates);
    }
    bkf::RenderStates childStates = states;
    // Children get the object's transform, which carries the flipped position only when an
    // animation exists.
    childStates.transform = bkf::combineTransforms(transform.getTransform(), states.transform);
    for (const Entity* child : getChildren())
        child->draw(target, childStates);
}

void Object::setZOrder(int zorder)
{
    m_pImpl->zorder = zorder;
}

void Object::setType(ObjectType type)
{
    m_pImpl->type = type;
}

ObjectType Object::getType() const
{
    return m_pImpl->type;
}

void Object::setHotspot(const bkf::Rect<int>& hotspot)
{
    m_pImpl->hotspot = hotspot;
}

bkf::Rect<int> Object::getHotspot() const
{
    return m_pImpl->hotspot;
}

// The hotspot rectangle is mapped through the object's transform and truncated. With a hotspot of
// (-10,0)-(10,20) at position (100,50) and scale 1, the result is (90,50)-(110,70).
bkf::Rect<int> Object::getRealHotspot() const
{
    const bkf::Rect<int>& hotspot = m_pImpl->hotspot;
    const bkf::Rect<float> local(glm::vec2(hotspot.min), glm::vec2(hotspot.max));
    const bkf::Rect<float> mapped = bkf::transform(getTransform().getTransform(), local);
    // saturated: a huge scale or position gives the widest rectangle, never an overflow
    const glm::ivec2 min(truncateToInt(mapped.min.x), truncateToInt(mapped.min.y));
    const glm::ivec2 size(truncateToInt(mapped.getWidth()), truncateToInt(mapped.getHeight()));
    // The sum is taken in long long and then saturated, so min plus size cannot overflow an int.
    const glm::ivec2 max(saturateToInt(static_cast<long long>(min.x) + size.x),
                         saturateToInt(static_cast<long long>(min.y) + size.y));
    return {min, max};
}

void Object::setOwner(Actor* owner)
{
    m_pImpl->owner = owner;
}

Actor* Object::getOwner() const
{
    return m_pImpl->owner;
}

std::vector<Animation>& Object::getAnims()
{
    return m_pImpl->animations;
}

const std::vector<Animation>& Object::getAnims() const
{
    return m_pImpl->animations;
}

void Object::setRoom(Room* room)
{
    m_pImpl->room = room;
}

int Object::getState() const
{
    return m_pImpl->state;
}

Animation* Object::getAnimation()
{
    return m_pImpl->animation;
}

const Animation* Object::getAnimation() const
{
    return m_pImpl->animation;
}

AnimControl& Object::getAnimControl()
{
    return m_pImpl->animControl;
}

void Object::showDebugHotspot(bool show)
{
    m_pImpl->hotspotVisible = show;
}

bool Object::isHotspotVisible() const
{
    return m_pImpl->hotspotVisible;
}

void Object::setScreenSpace(ScreenSpace screenSpace)
{
    m_pImpl->screenSpace = screenSpace;
}

ScreenSpace Object::getScreenSpace() const
{
    return m_pImpl->screenSpace;
}

void Object::setTemporary(bool temporary)
{
    m_pImpl->temporary = temporary;
}

bool Object::isTemporary() const
{
    return m_pImpl->temporary;
}

// Searches from the back, so the last animation named, for example, "state2" wins. When none
// matches, both the pointer and the anim control get null.
void Object::setStateAnimIndex(int state)
{
    m_pImpl->state = state;
    const std::string name = "state" + std::to_string(state);
    auto& animations = m_pImpl->animations;
    const auto it = std::find_if(animations.rbegin(), animations.rend(),
                                 [&name](const Animation& animation) { return animation.name == name; });
    m_pImpl->animation = it == animations.rend() ? nullptr : &*it;
    m_pImpl->animControl.setAnimation(m_pImpl->animation);
}

void Object::playAnim(int state, bool loop)
{
    setStateAnimIndex(state);
    m_pImpl->animControl.play(loop);
}

void Object::setAnimation(const std::string& name)
{
    auto& animations = m_pImpl->animations;
    // Searches from the front, unlike setStateAnimIndex.
    const auto it = std::find_if(animations.begin(), animations.end(),
                                 [&name](const Animation& animation) { return animation.name == name; });
    m_pImpl->animation = it == animations.end() ? nullptr : &*it;
    m_pImpl->animControl.setAnimation(m_pImpl->animation);
}

void Object::playAnim(const std::string& name, bool loop)
{
    setAnimation(name);
    m_pImpl->animControl.play(loop);
}

void Object::addTrigger(const std::shared_ptr<Trigger>& trigger)
{
    // Replaces any earlier trigger; the enabled flag keeps its value.
    m_pImpl->trigger = trigger;
}

void Object::removeTrigger()
{
    if (Trigger* trigger = getTrigger())
        trigger->disable();
}

Trigger* Object::getTrigger() const
{
    // Null both when no trigger was added and when a null one was added.
    return m_pImpl->trigger ? m_pImpl->trigger->get() : nullptr;
}

void Object::enableTrigger(bool enabled)
{
    m_pImpl->triggerEnabled = enabled;
}

bool Object::isTriggerEnabled() const
{
    return m_pImpl->triggerEnabled;
}

// The object is first removed from the old target's list, so it appears at most once on its
// target's list, even after repeated calls with the same target.
void Object::dependentOn(Object* other, int state)
{
    if (Object* old = m_pImpl->dependentObject) {
        auto& dependents = old->m_pImpl->dependents;
        dependents.erase(std::remove(dependents.begin(), dependents.end(), this), dependents.end());
    }
    m_pImpl->dependentObject = other;
    m_pImpl->dependentState = state;
    if (other)
        other->m_pImpl->dependents.push_back(this);
}

Object* Object::getDependentObject() const
{
    return m_pImpl->dependentObject;
}

void Object::setIcon(const std::string& icon)
{
    // One icon at 0 fps, so it never cycles.
    setIcon(0, {icon});
}

void Object::setIcon(int fps, const std::vector<std::string>& icons)
{
    m_pImpl->icons = icons;
    m_pImpl->iconFps = fps;
    // Timing and index restart, so the new list begins at its first icon.
    m_pImpl->iconElapsed = bkf::TimeSpan::Zero;
    m_pImpl->iconIndex = 0;
}

const std::string& Object::getIcon()
{
    static const std::string none;
    Impl& impl = *m_pImpl;
    // Filled only while the list is empty. Once it holds icons, later changes to the table's
    // "icon" slot are not read.
    if (impl.icons.empty()) {
        HSQUIRRELVM vm = ScriptTable::vm();
        const HSQOBJECT icon = ScriptTable::getRaw(impl.table, "icon");
        if (sq_type(icon) == OT_STRING) {
            impl.icons.emplace_back(sq_objtostring(&icon));
        } else if (sq_type(icon) == OT_ARRAY && vm) {
            // In an array, the first element is the fps and the rest are icon names. Entries that
            // are not of those types are skipped; a non-integer fps leaves the old value.
            const SQInteger top = sq_gettop(vm);
            sq_pushobject(vm, icon);
            sq_pushnull(vm);
            bool first = true;
            while (SQ_SUCCEEDED(sq_next(vm, -2))) {
                if (first) {
                    SQInteger fps = 0;
                    if (SQ_SUCCEEDED(sq_getinteger(vm, -1, &fps)))
                        impl.iconFps = static_cast<int>(fps);
                    first = false;
                } else {
                    const SQChar* name = nullptr;
                    if (SQ_SUCCEEDED(sq_getstring(vm, -1, &name)))
                        impl.icons.emplace_back(name);
                }
                // Pops the key and value that sq_next pushed, leaving the array and the iterator
                // for the next step.
                sq_pop(vm, 2);
            }
            // Restores the stack as it was before the array was pushed.
            sq_settop(vm, top);
            impl.iconIndex = 0;
        }
    }
    // The index is out of range when the list is empty, which gives the static empty string.
    if (impl.iconIndex < 0 || static_cast<std::size_t>(impl.iconIndex) >= impl.icons.size())
        return none;
    return impl.icons[static_cast<std::size_t>(impl.iconIndex)];
}

void Object::setJiggle(bool jiggle)
{
    m_pImpl->jiggle = jiggle;
}

bool Object::getJiggle() const
{
    return m_pImpl->jiggle;
}

void Object::setPop(int count)
{
    m_pImpl->pop = count;
    m_pImpl->popElapsed = bkf::TimeSpan::Zero;
}

int Object::getPop() const
{
    return m_pImpl->pop;
}

float Object::getPopScale() const
{
    constexpr float Pi = 3.14159265f;
    const float seconds = m_pImpl->popElapsed.getTotalSeconds();
    // A half-second period: t = 0 gives 0, t = 0.25 s gives 1 and t = 0.5 s gives 0 again.
    return 0.5f + 0.5f * std::sin(seconds * 4.0f * Pi - Pi / 2.0f);
}

std::wostream& operator<<(std::wostream& os, const Object& object)
{
    // For example, "door (120,40:3)".
    const glm::vec2 position = object.getPosition();
    return os << towstring(object.getName()) << L" (" << position.x << L"," << position.y << L":"
              << object.getZOrder() << L")";
}

} // namespace bk
