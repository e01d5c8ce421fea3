/*
 * Walks an actor to a sentence's target and reports when that step is over. The constructor starts
 * the walk at once through Actor::walkTo and records where the path ends and whether that end lies
 * within reach of the destination. isElapsed is then polled until the actor stands, and it decides
 * whether the sentence goes on or stops and whether the target's or the default object's
 * "verbCantReach" runs. A null from the EntityRef while polling stops the sentence.
 */
#include "world/ActorWalk.h"

#include "core/Engine.h"
#include "core/Sentence.h"
#include "scripting/ScriptEngine.h"
#include "services/Util.h"
#include "world/Actor.h"
#include "world/Costume.h"
#include "world/ScriptCalls.h"
#include "world/ScriptTable.h"
#include "world/VerbIds.h"

#include <algorithm>
#include <utility>

namespace bk {

namespace {

/// How close the walk must end to the destination.
constexpr int MinReach = 4;

} // namespace

ActorWalk::ActorWalk(Engine& engine, Actor& actor, Entity* target, Sentence* sentence,
                     std::shared_ptr<const Verb> verb)
    : m_engine(engine), m_actor(actor), m_target(target), m_sentence(sentence), m_verb(std::move(verb))
{
    // With no target no path is made and the step is over at once, without stopping the sentence.
    if (target == nullptr) {
        m_done = true;
        return;
    }
    glm::vec2 destination = target->getPosition();
    // Only a non-actor adds its use position: an object at (100, 50) with use position (10, -5) is
    // walked to (110, 45), while an actor is walked to its own position.
    if (dynamic_cast<const Actor*>(target) == nullptr)
        destination += target->getUsePosition().value_or(glm::vec2(0.0f, 0.0f));
    m_path = m_actor.walkTo(destination, getFacing(target));
    m_end = m_path.empty() ? m_actor.getPosition() : m_path.back();
    // The target's "useDist", but never below MinReach: a useDist of 2 gives 4 and one of 20 gives
    // 20.
    const int reach = std::max(MinReach, ScriptTable::getRawInt(target->getTable(), "useDist").value_or(0));
    m_reached = distance(m_end, destination) <= static_cast<float>(reach);
}

Facing ActorWalk::getFacing(const Entity* entity)
{
    if (const auto* actor = dynamic_cast<const Actor*>(entity))
        return getOppositeFacing(actor->getCostume().getFacing());
    return toFacing(entity != nullptr ? entity->getUseDirection() : std::nullopt);
}

bool ActorWalk::isElapsed()
{
    if (m_done)
        return true;
    Entity* target = m_target.get();
    if (target == nullptr) {
        // the thing walked to is gone: the sentence has nothing left to do
        m_done = true;
        m_sentence->stop();
        return true;
    }
    if (m_actor.isWalking())
        return false;
    m_done = true;
    // Talking goes on even when the walk ended out of reach.
    if (m_reached || m_verb->id == VerbIds::VERB_TALKTO)
        return true;
    m_sentence->stop();
    // Standing anywhere but the path's end means the walk was cut short, so the sentence is
    // stopped without "verbCantReach".
    if (m_actor.getPosition() != m_end)
        return true; // the walk was stopped before its end
    if (ScriptCalls::hasOwn(target, "verbCantReach"))
        ScriptEngine::objCall(target->getTable(), "verbCantReach");
    else
        callDefaultObjectVerb(target);
    return true;
}

void ActorWalk::callDefaultObjectVerb(Entity* target)
{
    ScriptEngine::objCall(m_engine.getDefaultObject(), "verbCantReach", target, nullptr);
}

} // namespace bk
