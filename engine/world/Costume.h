#pragma once

#include "services/Facing.h"
#include "world/AnimControl.h"
#include "world/Animation.h"
#include "world/BlinkState.h"
#include "world/Reaching.h"
#include "world/SpriteSheet.h"

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace bk {

class Actor;
class ResourceManager;

/// The look of one actor: the animations of a costume file (stand, walk, reach and special ones per
/// facing, each built of layers such as head, mouth shapes, eyes and blink), the facing, the mouth
/// shape shown and the blink timer. Generic state names ("stand", "walk", ...) are turned into the
/// animation that fits the facing.
class Costume : public bkf::Drawable
{
public:
    explicit Costume(ResourceManager& resourceManager);
    ~Costume() override;
    Costume(const Costume&) = delete;
    Costume& operator=(const Costume&) = delete;

    /// The owning actor (the animations' frame triggers fire on it); set once by the actor.
    void setActor(Actor* actor) { m_actor = actor; }
    [[nodiscard]] Actor* getActor() const { return m_actor; }

    /// Reads the costume file `path` (".json" appended when it has no extension) from the packs and
    /// its sprite sheet (`sheet`, else the file's own), then selects the stand animation. Everything
    /// is read before anything is replaced: a failure throws and leaves the costume as it was. A
    /// costume without an actor refuses to load.
    void loadCostume(const std::string& path, const std::string& sheet);
    [[nodiscard]] const std::string& getPath() const { return m_path; }
    [[nodiscard]] const std::string& getSheetName() const { return m_sheetName; }

    /// Selects the animation for a generic or special name and plays it (resumed when it is already
    /// the current one).
    void setState(const std::string& name, bool loop);
    [[nodiscard]] const std::string& getState() const { return m_stateName; }
    void setReachState(Reaching reaching);

    /// Re-selects the current action for the new facing when it changed.
    void setFacing(Facing facing);
    /// The facing, as the lock substitutes it while locked (a facing the lock does not know stays).
    [[nodiscard]] Facing getFacing() const;
    void lockFacing(Facing left, Facing right, Facing front, Facing back);
    void unlockFacing();
    void resetLockFacing();
    /// The one facing front and back are both locked to; none when unlocked or when they differ.
    [[nodiscard]] std::optional<Facing> getLockFacing() const;
    [[nodiscard]] bool isFacingLocked() const { return m_facingLocked; }

    /// Replaces the names that are not empty and restarts the current action under the new names.
    void setAnimationNames(const std::string& head, const std::string& stand, const std::string& walk,
                           const std::string& reach);
    void getAnimationNames(std::string& head, std::string& stand, std::string& walk, std::string& reach) const;
    [[nodiscard]] const std::string& getStandAnimName() const { return m_standAnimName; }
    [[nodiscard]] const std::string& getWalkAnimName() const { return m_walkAnimName; }

    /// 0: the neutral head with mouth shape 1; 1 to 5: mouth shape 2 to 6 alone; other: no head.
    void setHeadIndex(int index);
    [[nodiscard]] int getHeadIndex() const { return m_headIndex; }
    /// Shows or hides a layer in the current animation and in every animation selected later.
    void setLayerVisible(const std::string& name, bool visible);
    [[nodiscard]] const std::set<std::string>& getHiddenLayers() const { return m_hiddenLayers; }
    /// Blinks every min to max seconds; 0 and 0 stop blinking.
    void setBlinkRate(float min, float max);
    [[nodiscard]] const BlinkState& getBlinkState() const { return m_blinkState; }

    /// Plays the current animation and the blink timer; nothing without a current animation.
    void update(const bkf::TimeSpan& elapsed);
    /// The current animation at the actor's position in the actor's colour, mirrored when facing left.
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    /// Makes the animation of that name current and plays it once; false (nothing changes) when there
    /// is none. The current one is kept when it already has the name.
    bool setAnimation(const std::string& name);
    /// The same with the first animation whose name begins with the prefix.
    bool setMatchingAnimation(const std::string& prefix);
    /// Selects the animation for the current state name and facing again.
    void updateAnimation();

    /// The current animation (an element of the animations), or null.
    [[nodiscard]] Animation* getAnimation() const { return m_animation; }
    [[nodiscard]] std::vector<Animation>& getAnimations() { return m_animations; }
    [[nodiscard]] const std::vector<Animation>& getAnimations() const { return m_animations; }
    [[nodiscard]] AnimControl& getAnimControl() { return m_animControl; }
    [[nodiscard]] const AnimControl& getAnimControl() const { return m_animControl; }

private:
    template <typename Match>
    bool selectAnimation(const Match& matches);
    /// The animation name a generic state name stands for.
    [[nodiscard]] std::string mapStateName(const std::string& name) const;

    ResourceManager& m_resourceManager;
    std::string m_path;
    std::string m_sheetName;
    std::vector<Animation> m_animations;
    Animation* m_animation{nullptr};
    Facing m_facing{Facing::FRONT};
    std::set<std::string> m_hiddenLayers{"eyes_left", "eyes_right"};
    /// Entries taken out of the hidden layers, kept for the next name hidden: blinking and lip-sync
    /// show and hide the same layers many times a second without allocating.
    std::vector<std::set<std::string>::node_type> m_spareLayerNodes;
    std::string m_stateName{"stand"};
    std::string m_standAnimName{"stand"};
    std::string m_headAnimName{"head"};
    std::string m_walkAnimName{"walk"};
    std::string m_reachAnimName{"reach"};
    int m_headIndex{0};
    Actor* m_actor{nullptr};
    BlinkState m_blinkState{*this};
    std::unordered_map<Facing, Facing> m_lockFacings;
    bool m_facingLocked{false};
    SpriteSheet m_sheet;
    AnimControl m_animControl;
};

} // namespace bk
