#pragma once

#include "core/Function.h"
#include "world/Reaching.h"

#include <bkf/TimeSpan.h>

namespace bk {

class Actor;
class Entity;

/// The step that plays the actor's reach animation at the height noun1's flags ask for, holds it
/// for a third of a second and stands the actor again (without reach flags: only the standing).
class ReachAnim : public Function
{
public:
    ReachAnim(Actor& actor, const Entity* noun1);

    [[nodiscard]] bool isElapsed() override { return m_state == 3; }
    void operator()(const bkf::TimeSpan& elapsed) override;
    /// 0 start, 1 reaching, 2 back to standing, 3 done.
    [[nodiscard]] int getState() const { return m_state; }
    [[nodiscard]] Reaching getReaching() const { return m_reaching; }

private:
    void playReachAnim();

    int m_state{0};
    Actor& m_actor;
    Reaching m_reaching{Reaching::Med};
    bkf::TimeSpan m_elapsed;
};

} // namespace bk
