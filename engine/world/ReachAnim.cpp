/*
 * Runs an actor's reach as a step that advances one stage per call. The constructor picks the
 * reach height from noun1's flags, or starts at the standing stage when there are none. Later
 * calls play the reach, wait out ReachTime, restore the stand animation and then report elapsed.
 */
#include "world/ReachAnim.h"

#include "world/Actor.h"
#include "world/Costume.h"
#include "world/VerbIds.h"

namespace bk {

namespace {

const bkf::TimeSpan ReachTime = bkf::TimeSpan::milliseconds(330.0f);

} // namespace

ReachAnim::ReachAnim(Actor& actor, const Entity* noun1) : m_actor(actor)
{
    // A null noun counts as no flags. High is tested first, so a noun with several reach flags
    // reaches high.
    const int flags = noun1 != nullptr ? noun1->getFlags() : 0;
    if ((flags & VerbIds::REACH_HIGH) != 0)
        m_reaching = Reaching::High;
    else if ((flags & VerbIds::REACH_MED) != 0)
        m_reaching = Reaching::Med;
    else if ((flags & VerbIds::REACH_LOW) != 0)
        m_reaching = Reaching::Low;
    else
        m_state = 2; // no reach: only back to standing
}

void ReachAnim::playReachAnim()
{
    Costume& costume = m_actor.getCostume();
    costume.setReachState(m_reaching);
    costume.getAnimControl().play(false);
}

void ReachAnim::operator()(const bkf::TimeSpan& elapsed)
{
    switch (m_state) {
    case 0:
        playReachAnim();
        m_state = 1;
        break;
    // The state-0 tick's elapsed time is not counted. With 100 ms ticks, m_elapsed reaches 100,
    // 200, 300, 400, so the fourth tick here moves on. The test is strict, so exactly 330 ms waits
    // one more tick.
    case 1:
        m_elapsed += elapsed;
        if (m_elapsed > ReachTime)
            m_state = 2;
        break;
    case 2: {
        Costume& costume = m_actor.getCostume();
        costume.setState(costume.getStandAnimName(), false);
        m_state = 3;
        break;
    }
    default:
        break;
    }
}

} // namespace bk
