#pragma once

#include "services/Facing.h"

#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace bk {

class Actor;

/// Moves an actor along a path, point by point, at its walk speed, turning its costume toward each
/// point; on arrival the actor stands, takes the requested facing and the scripts hear of it.
class WalkingState
{
public:
    void setActor(Actor* actor) { m_actor = actor; }

    /// Starts a walk along the path, whose first point is where the actor stands.
    void setDestination(const std::vector<glm::vec2>& path, std::optional<Facing> facing);
    void update(const bkf::TimeSpan& elapsed);
    /// Stands the actor (stand animation, then its "postWalking"), walking or not.
    void stop();
    [[nodiscard]] bool isWalking() const { return m_walking; }
    /// The points still to reach; the first is the current target.
    [[nodiscard]] const std::vector<glm::vec2>& getPath() const { return m_path; }
    [[nodiscard]] std::optional<Facing> getDestinationFacing() const { return m_facing; }
    /// The direction from the actor to the current target.
    [[nodiscard]] Facing getFacing() const;

    /// Right or left when d runs more across than up or down, else front (d.y < 0: toward the
    /// viewer) or back.
    [[nodiscard]] static Facing getFacing(const glm::vec2& d);

private:
    /// Turns toward the current target and walks on.
    void startSegment();

    Actor* m_actor{nullptr};
    std::vector<glm::vec2> m_path;
    std::optional<Facing> m_facing;
    bool m_walking{false};
    glm::vec2 m_start{0.0f, 0.0f};
    bkf::TimeSpan m_elapsed;
};

} // namespace bk
