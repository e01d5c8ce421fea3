/*
 * Holds one actor's animations and chooses which one plays. A state name such as "stand" is first
 * mapped to its configured animation name, then looked up exactly, then with a facing suffix, then
 * by prefix, and the result is handed to the anim control. Layer visibility lives in a set of
 * hidden names that survives animation changes and is copied onto an animation's layers when it is
 * selected. Head and mouth shapes, eye directions and the blink timer all work through that set.
 * Facing can be locked through a per-facing substitution map, and left is drawn as a mirrored
 * right.
 */
#include "world/Costume.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/AnimDrawable.h"
#include "world/AnimationLoader.h"
#include "world/ResourceManager.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace bk {

namespace {

constexpr int MouthShapes = 6;

// Gives the suffix that updateAnimation appends to a state name when no animation has the bare
// name.
const char* facingSuffix(Facing facing)
{
    switch (facing) {
    case Facing::RIGHT:
    case Facing::LEFT: // drawn mirrored
        return "right";
    case Facing::FRONT:
        return "front";
    case Facing::BACK:
        return "back";
    }
    return "";
}

void setIdentity(std::unordered_map<Facing, Facing>& facings)
{
    facings[Facing::LEFT] = Facing::LEFT;
    facings[Facing::RIGHT] = Facing::RIGHT;
    facings[Facing::FRONT] = Facing::FRONT;
    facings[Facing::BACK] = Facing::BACK;
}

} // namespace

Costume::Costume(ResourceManager& resourceManager) : m_resourceManager(resourceManager)
{
    // All four keys exist from the start, so the .at lookups in getLockFacing always find them.
    setIdentity(m_lockFacings);
}

Costume::~Costume() = default;

void Costume::loadCostume(const std::string& path, const std::string& sheet)
{
    // The animations are parsed against the actor, which is dereferenced below, so loading needs
    // one.
    if (m_actor == nullptr)
        throw std::logic_error("A costume without an actor cannot load '" + path + "'");
    // For example "costumes/guy" reads "costumes/guy.json", while "costumes/guy.txt" is read as it
    // is.
    const std::string fileName = std::filesystem::path(path).has_extension() ? path : path + ".json";
    const bkf::QZPackValue file = Locator<EngineSettings>::get()->readEntry(fileName);
    // Only a table or a null value gets past here to be indexed by key.
    if (!file.isNull() && !file.isHash())
        throw std::logic_error("cannot use operator[] with a string argument");

    // Everything is read into new values first, so a failure leaves the costume as it was.
    SpriteSheet newSheet = m_sheet;
    newSheet.setTextureManager(&m_resourceManager);
    const bkf::QZPackValue fileSheet = file["sheet"];
    // An explicit sheet argument wins over the file's "sheet" entry. With neither, the copied
    // current sheet is kept.
    if (!sheet.empty())
        newSheet.load(sheet);
    else if (fileSheet.isString() && !fileSheet.getString().empty())
        newSheet.load(fileSheet.getString());
    std::vector<Animation> animations = AnimationLoader::parseAnimations(*m_actor, file["animations"], newSheet);

    m_path = path;
    // Stores the argument, so an empty sheet argument is recorded as empty even when the file's
    // own sheet was loaded.
    m_sheetName = sheet;
    m_sheet = std::move(newSheet);
    // The old animations are replaced just below, so the pointers into them are cleared first.
    m_animation = nullptr;
    m_animControl.setAnimation(nullptr);
    m_animations = std::move(animations);
    // Puts the head and mouth layers into the hidden set before the stand animation is selected;
    // selecting it copies that set onto its layers.
    setHeadIndex(m_headIndex);
    // A load always ends on the stand animation, played once, whatever state was set before.
    setState(m_standAnimName, false);
}

// For example, after setAnimationNames("", "idle", "", "") the state "stand" maps to "idle". Names
// other than the four generic words pass through unchanged.
std::string Costume::mapStateName(const std::string& name) const
{
    if (name == "stand")
        return m_standAnimName;
    if (name == "head")
        return m_headAnimName;
    if (name == "walk")
        return m_walkAnimName;
    if (name == "reach")
        return m_reachAnimName;
    return name;
}

template <typename Match>
bool Costume::selectAnimation(const Match& matches)
{
    // Keeping a current animation that matches avoids restarting it; setState then resumes it
    // instead of playing it.
    if (m_animation != nullptr && matches(m_animation->name))
        return true;
    Animation* found = nullptr;
    // The first match in file order wins, which decides the result for prefix lookups.
    for (Animation& animation : m_animations) {
        if (matches(animation.name)) {
            found = &animation;
            break;
        }
    }
    if (found == nullptr)
        return false;
    m_animation = found;
    m_animControl.setAnimation(found);
    for (Animation& layer : found->layers)
        layer.visible = m_hiddenLayers.count(layer.name) == 0;
    // Plays once; setState follows with its own play or resume carrying the loop flag.
    m_animControl.play(false);
    return true;
}

bool Costume::setAnimation(const std::string& name)
{
    return selectAnimation([&name](const std::string& candidate) { return candidate == name; });
}

bool Costume::setMatchingAnimation(const std::string& prefix)
{
    return selectAnimation([&prefix](const std::string& candidate) { return startsWith(candidate, prefix); });
}

void Costume::updateAnimation()
{
    const std::string name = mapStateName(m_stateName);
    // Eye-direction states need a current animation. Without one, the name falls through to the
    // ordinary lookup.
    if (m_animation != nullptr && startsWith(name, "eyes_")) {
        // an eye direction: only the eye layers of the current animation change
        std::vector<std::string> eyeLayers;
        for (const Animation& layer : m_animation->layers) {
            if (startsWith(layer.name, "eyes_"))
                eyeLayers.push_back(layer.name);
        }
        for (const std::string& layer : eyeLayers)
            setLayerVisible(layer, false);
        // Here the state name is itself a layer name, so exactly one eye layer of the current
        // animation ends up visible.
        setLayerVisible(name, true);
        return;
    }
    // Lookup order, for example for state "walk" while facing left: "walk", then "walk_right",
    // then the first name beginning with "walk_right". When all three miss, the current animation
    // stays.
    if (!setAnimation(name)) {
        const std::string withFacing = name + "_" + facingSuffix(getFacing());
        if (!setAnimation(withFacing))
            setMatchingAnimation(withFacing);
    }
    // Reapplies the head and mouth layers to whatever animation is now current.
    setHeadIndex(m_headIndex);
}

void Costume::setState(const std::string& name, bool loop)
{
    m_stateName = name;
    const Animation* previous = m_animation;
    updateAnimation();
    // updateAnimation may keep the same animation (same name, or nothing found). In that case it
    // is resumed rather than restarted.
    if (m_animation == previous)
        m_animControl.resume(loop);
    else
        m_animControl.play(loop);
}

void Costume::setReachState(Reaching reaching)
{
    std::string name;
    switch (reaching) {
    case Reaching::High:
        name = m_reachAnimName + "_high";
        break;
    case Reaching::Med:
        name = m_reachAnimName + "_med";
        break;
    case Reaching::Low:
        name = m_reachAnimName + "_low";
        break;
    }
    setState(name, false);
    if (m_animation == nullptr)
        setState(m_reachAnimName, false);
}

void Costume::setFacing(Facing facing)
{
    // An unchanged facing returns early, so repeated calls do not rerun the animation search.
    if (m_facing == facing)
        return;
    m_facing = facing;
    updateAnimation();
}

Facing Costume::getFacing() const
{
    // For example, with lockFacing(FRONT, FRONT, FRONT, BACK) and m_facing LEFT, the front
    // animations are shown and draw does not mirror them.
    if (!m_facingLocked)
        return m_facing;
    const auto it = m_lockFacings.find(m_facing);
    return it != m_lockFacings.end() ? it->second : m_facing;
}

void Costume::lockFacing(Facing left, Facing right, Facing front, Facing back)
{
    m_lockFacings[Facing::LEFT] = left;
    m_lockFacings[Facing::RIGHT] = right;
    m_lockFacings[Facing::FRONT] = front;
    m_lockFacings[Facing::BACK] = back;
    m_facingLocked = true;
}

void Costume::unlockFacing()
{
    m_facingLocked = false;
}

void Costume::resetLockFacing()
{
    // Restores the identity map but leaves the lock flag set, so a locked costume then reports its
    // own facing.
    setIdentity(m_lockFacings);
}

std::optional<Facing> Costume::getLockFacing() const
{
    if (!m_facingLocked)
        return std::nullopt;
    const Facing front = m_lockFacings.at(Facing::FRONT);
    // Only front and back are compared; left and right may map anywhere.
    if (front != m_lockFacings.at(Facing::BACK))
        return std::nullopt;
    return front;
}

void Costume::setAnimationNames(const std::string& head, const std::string& stand, const std::string& walk,
                                const std::string& reach)
{
    if (!head.empty()) {
        // Hides every old head and mouth layer first, so none of them stays shown in animations
        // that do not use the new head name.
        setLayerVisible(m_headAnimName, false);
        for (int k = 1; k <= MouthShapes; ++k)
            setLayerVisible(m_headAnimName + std::to_string(k), false);
        m_headAnimName = head;
        setHeadIndex(m_headIndex);
    }
    if (!stand.empty())
        m_standAnimName = stand;
    if (!walk.empty())
        m_walkAnimName = walk;
    if (!reach.empty())
        m_reachAnimName = reach;
    // Clearing the pointer makes selectAnimation search again instead of keeping a same-named
    // animation. The loop flag of the running action is carried over.
    if (m_animation != nullptr) {
        m_animation = nullptr;
        setState(m_stateName, m_animControl.getLoop());
    }
}

void Costume::getAnimationNames(std::string& head, std::string& stand, std::string& walk, std::string& reach) const
{
    head = m_headAnimName;
    stand = m_standAnimName;
    walk = m_walkAnimName;
    reach = m_reachAnimName;
}

void Costume::setHeadIndex(int index)
{
    // With head name "head", the layer "head" is visible only for index 0, and "headk" only for
    // index k-1. For example, index 2 shows "head3" alone.
    m_headIndex = index;
    setLayerVisible(m_headAnimName, index == 0);
    for (int k = 1; k <= MouthShapes; ++k)
        setLayerVisible(m_headAnimName + std::to_string(k), index == k - 1);
}

void Costume::setLayerVisible(const std::string& name, bool visible)
{
    if (visible) {
        // extract returns an empty node when the name is not hidden, so showing a layer that is
        // already shown changes nothing.
        if (auto node = m_hiddenLayers.extract(name))
            m_spareLayerNodes.push_back(std::move(node));
    } else if (m_hiddenLayers.count(name) == 0) {
        if (m_spareLayerNodes.empty()) {
            m_hiddenLayers.insert(name);
        } else {
            // Overwriting an extracted node's value reuses its storage. A node's key may be
            // written only while the node is outside the set.
            auto node = std::move(m_spareLayerNodes.back());
            m_spareLayerNodes.pop_back();
            node.value() = name;
            m_hiddenLayers.insert(std::move(node));
        }
    }
    // The hidden set changes even without a current animation, so the change takes effect when one
    // is next selected.
    if (m_animation == nullptr)
        return;
    for (Animation& layer : m_animation->layers) {
        // Only the first layer with that name is changed.
        if (layer.name == name) {
            layer.visible = visible;
            break;
        }
    }
}

void Costume::setBlinkRate(float min, float max)
{
    m_blinkState.setRate(min, max);
}

void Costume::update(const bkf::TimeSpan& elapsed)
{
    // Without a current animation the blink timer is not advanced either.
    if (m_animation == nullptr)
        return;
    m_animControl.update(elapsed);
    m_blinkState.update(elapsed);
}

void Costume::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    if (m_animation == nullptr)
        return;
    AnimDrawable drawable;
    drawable.setAnim(m_animation);
    // Uses the substituted facing, so a lock can keep a left-facing actor from being mirrored.
    drawable.setFlipX(getFacing() == Facing::LEFT);
    glm::vec2 position{0.0f, 0.0f};
    // Without an actor, the animation is drawn at the origin and no actor colour is set.
    if (m_actor != nullptr) {
        drawable.setColor(m_actor->getColor());
        position = m_actor->getPosition();
    }
    drawable.draw(position, target, states);
}

} // namespace bk
