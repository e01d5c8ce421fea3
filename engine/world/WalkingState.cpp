/*
 * Moves an actor along a path one segment at a time: setDestination drops the starting point and
 * starts the first segment, update interpolates from the segment start toward the front point and
 * pops it on arrival, and stop plays the stand animation and calls the actor's "postWalking"
 * script.
 */
#include "world/WalkingState.h"

#include "services/Logger.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/ScriptCalls.h"

#include <algorithm>
#include <cmath>

namespace bk {

namespace {

/// Pixels per second along one axis: a speed of 0 or less counts as 1 (it would never arrive).
float axisSpeed(int speed)
{
    // A speed of 0 would divide by zero in update; 1 keeps the segment time finite.
    return speed > 0 ? static_cast<float>(speed) : 1.0f;
}

} // namespace

Facing WalkingState::getFacing(const glm::vec2& d)
{
    // Ties go vertical: d = (3, 3) or (0, 0) gives BACK.
    if (std::fabs(d.x) > std::fabs(d.y))
        return d.x > 0.0f ? Facing::RIGHT : Facing::LEFT;
    return d.y < 0.0f ? Facing::FRONT : Facing::BACK;
}

Facing WalkingState::getFacing() const
{
    if (m_actor == nullptr || m_path.empty())
        return Facing::FRONT;
    return getFacing(m_path.front() - m_actor->getPosition());
}

void WalkingState::startSegment()
{
    Costume& costume = m_actor->getCostume();
    costume.setFacing(getFacing());
    costume.setState(costume.getWalkAnimName(), true);
    m_start = m_actor->getPosition();
    m_elapsed = bkf::TimeSpan::Zero;
    logTrace("{} go to : {},{}", m_actor->getName(), m_path.front().x, m_path.front().y);
}

void WalkingState::setDestination(const std::vector<glm::vec2>& path, std::optional<Facing> facing)
{
    m_path = path;
    m_facing = facing;
    // A one-point path leaves nothing to walk; a walk already running then stops at its next
    // update.
    if (!m_path.empty())
        m_path.erase(m_path.begin());
    if (m_actor == nullptr || m_path.empty())
        return;
    m_walking = true;
    startSegment();
}

void WalkingState::update(const bkf::TimeSpan& elapsed)
{
    if (!m_walking || m_actor == nullptr)
        return;
    if (m_path.empty()) {
        stop();
        return;
    }
    m_elapsed += elapsed;
    const glm::vec2 target = m_path.front();
    const glm::vec2 d = target - m_start;
    const glm::ivec2 speed = m_actor->getWalkSpeed();
    // Time needed by the slower axis: d = (100, 20) at speed (50, 10) takes max(2, 2) = 2 s.
    const float segmentSeconds = std::max(std::fabs(d.x) / axisSpeed(speed.x), std::fabs(d.y) / axisSpeed(speed.y));
    // The factor 2 makes t reach 1 at half that time, so the example arrives after 1 s; a
    // zero-length segment arrives at once.
    const float t = segmentSeconds > 0.0f ? 2.0f * m_elapsed.getTotalSeconds() / segmentSeconds : 1.0f;
    if (t < 1.0f) {
        m_actor->setPosition(m_start + d * t);
        return;
    }
    m_actor->setPosition(target);
    m_path.erase(m_path.begin());
    if (!m_path.empty()) {
        startSegment();
        return;
    }
    // stop runs first, so "postWalking" precedes "actorArrived", and the requested facing is set
    // after the stand animation.
    stop();
    logTrace("Play anim stand");
    if (m_facing)
        m_actor->getCostume().setFacing(*m_facing);
    ScriptCalls::callOwn(*m_actor, "actorArrived");
}

void WalkingState::stop()
{
    m_walking = false;
    if (m_actor == nullptr)
        return;
    Costume& costume = m_actor->getCostume();
    costume.setState(costume.getStandAnimName(), false);
    ScriptCalls::callOwn(*m_actor, "postWalking");
}

} // namespace bk
