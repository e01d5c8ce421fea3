/*
 * Implements the script waits that poll a game condition once per engine update. operator()
 * resumes the waiting thread exactly once, at the first step where the subclass's isOver() reports
 * true. The waits on actors, objects and sounds look their target up anew at each test, through
 * the EntityManager found by the Locator.
 */
#include "scripting/BreakFunction.h"

#include "core/Camera.h"
#include "core/Engine.h"
#include "dialogs/DialogManager.h"
#include "scripting/ThreadBase.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/SoundId.h"
#include "world/Actor.h"
#include "world/AnimControl.h"
#include "world/Costume.h"
#include "world/Entity.h"
#include "world/Object.h"

#include <utility>

namespace bk {

namespace {

// Gives null both when no EntityManager is registered and when the id does not resolve to a T.
// Callers treat either case as an ended wait.
template <typename T>
T* lookUp(int id)
{
    const auto* entities = Locator<EntityManager>::get();
    return entities != nullptr ? entities->getScriptObjectFromId<T>(id) : nullptr;
}

} // namespace

void BreakFunction::operator()(const bkf::TimeSpan&)
{
    if (m_done || !isOver())
        return;
    // The flag is set before the resume, so isElapsed() reports true from here on and a later step
    // can never resume the thread a second time.
    m_done = true;
    ThreadBase::resumeThread(m_threadId);
}

BreakHereFunction::BreakHereFunction(Engine& engine, int threadId, std::int64_t frames)
    : BreakFunction(engine, threadId), m_startFrame(engine.getFrameCounter()), m_frames(frames)
{
}

// For example, a start at frame 100 with 3 frames ends at the step that sees frame 103. With 0
// frames, or a negative count, the wait ends at the first step.
bool BreakHereFunction::isOver()
{
    // in 64 bits: a huge number of frames waits (practically) forever instead of wrapping around
    return m_engine.getFrameCounter() >= m_startFrame + m_frames;
}

BreakWhileAnimatingFunction::BreakWhileAnimatingFunction(Engine& engine, int threadId, int actorId,
                                                         std::string animationName, const Animation* animation)
    : BreakFunction(engine, threadId), m_actorId(actorId), m_animationName(std::move(animationName)),
      m_animation(animation)
{
}

bool BreakWhileAnimatingFunction::isOver()
{
    Actor* actor = lookUp<Actor>(m_actorId);
    if (actor == nullptr)
        return true;
    const AnimControl& control = actor->getCostume().getAnimControl();
    // The pointers are compared, never dereferenced. Any other animation, including none, or any
    // state other than Playing ends the wait.
    return control.getAnimation() != m_animation || control.getState() != AnimState::Playing;
}

bool BreakWhileAnimatingObjectFunction::isOver()
{
    Object* object = lookUp<Object>(m_objectId);
    return object == nullptr || object->getAnimControl().getState() != AnimState::Playing;
}

bool BreakWhileCameraFunction::isOver()
{
    return !m_engine.getCamera().isMoving();
}

bool BreakWhileCutsceneFunction::isOver()
{
    return !m_engine.inCutscene();
}

bool BreakWhileDialogFunction::isOver()
{
    return m_engine.getDialogManager().getState() == DialogState::None;
}

bool BreakWhileInputOffFunction::isOver()
{
    return m_engine.getInputActive();
}

bool BreakWhileSoundFunction::isOver()
{
    const auto* entities = Locator<EntityManager>::get();
    // The dynamic_cast gives null for anything that is not a started SoundId, so such an id ends
    // the wait at once.
    const auto* sound = entities != nullptr ? dynamic_cast<const SoundId*>(entities->getSoundFromId(m_soundId)) : nullptr;
    return sound == nullptr || !sound->isPlaying();
}

bool BreakWhileTalkingFunction::isOver()
{
    const Entity* entity = lookUp<Entity>(m_entityId);
    return entity == nullptr || !entity->isTalking();
}

bool BreakWhileAnyActorTalkingFunction::isOver()
{
    // Null entries are skipped, and an empty actor list ends the wait at the first step.
    for (const auto& actor : m_engine.getActors())
    {
        if (actor != nullptr && actor->isTalking())
            return false;
    }
    return true;
}

bool BreakWhileWalkingFunction::isOver()
{
    const Actor* actor = lookUp<Actor>(m_actorId);
    return actor == nullptr || !actor->isWalking();
}

} // namespace bk
