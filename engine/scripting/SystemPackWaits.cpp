// The wait natives of the system pack: each suspends the calling script thread and queues the wait
// that resumes it.
#include "scripting/SystemPack.h"

#include "core/Engine.h"
#include "scripting/BreakFunction.h"
#include "scripting/BreakTimeFunction.h"
#include "scripting/BreakWhileRunningFunction.h"
#include "scripting/ScriptArgs.h"
#include "scripting/ThreadBase.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "world/Actor.h"
#include "world/Animation.h"
#include "world/Costume.h"
#include "world/Entity.h"
#include "world/Object.h"

#include <memory>

namespace bk {

namespace {

constexpr const char* NoThread = "failed to get thread";

/// Suspends the calling thread and queues the wait `make(threadId)` builds. Without a calling thread
/// the error is raised; when the VM refuses to suspend (inside a metamethod or a sort comparator) its
/// own error is raised and nothing is queued.
template <typename TMake>
SQInteger waitOn(HSQUIRRELVM v, const char* noThreadError, TMake make)
{
    // Only a script thread can wait; the main VM has no record and raises the given error.
    ThreadBase* thread = ThreadBase::fromVm(v);
    if (thread == nullptr)
        return sq_throwerror(v, noThreadError);
    Engine& engine = SystemPack::engine(); // fails before anything is suspended
    // The wait is built with the thread's id, so when it ends it can resume this thread.
    std::unique_ptr<Function> wait = make(thread->getId());
    // A refused suspension drops the unqueued wait with its unique pointer and returns the VM's
    // error code.
    if (!thread->suspend())
        return SQ_ERROR;
    engine.addFunction(std::move(wait));
    // The suspend code makes the VM suspend the coroutine as this native returns.
    return SQ_SUSPEND_FLAG;
}

/// The id of the sound a value names (a started sound or a definition), or 0.
int soundIdOf(HSQUIRRELVM v, SQInteger index)
{
    // Answers 0 when there is no entity manager, the value has no script id, the id is outside the
    // sound ids, or no sound has that id.
    const auto* entities = Locator<EntityManager>::get();
    const auto id = EntityManager::getScriptId(v, index);
    if (entities == nullptr || !id || !EntityManager::SoundIds.contains(*id))
        return 0;
    return entities->getSoundFromId(static_cast<int>(*id)) != nullptr ? static_cast<int>(*id) : 0;
}

SQInteger waitOnSound(HSQUIRRELVM v, const char* noThreadError)
{
    // The id is looked up before suspending; 0 is passed on to the wait as is.
    const int soundId = soundIdOf(v, 2);
    return waitOn(v, noThreadError, [&](int threadId) {
        return std::make_unique<BreakWhileSoundFunction>(SystemPack::engine(), threadId, soundId);
    });
}

template <typename TWait>
SQInteger waitOnEngine(HSQUIRRELVM v)
{
    // Serves the waits that need only the engine and the thread id.
    return waitOn(v, NoThread, [](int threadId) { return std::make_unique<TWait>(SystemPack::engine(), threadId); });
}

} // namespace

SQInteger SystemPack::breakhere(HSQUIRRELVM v)
{
    SQInteger frames = 0;
    if (!ScriptArgs::get(v, 2, frames))
        return ScriptArgs::fail(v, "numFrames");
    return waitOn(v, NoThread, [&](int threadId) {
        return std::make_unique<BreakHereFunction>(engine(), threadId, static_cast<std::int64_t>(frames));
    });
}

SQInteger SystemPack::breaktime(HSQUIRRELVM v)
{
    bkf::TimeSpan time;
    if (!ScriptArgs::get(v, 2, time))
        return ScriptArgs::fail(v, "time");
    // The wait keeps only the time span and the thread id; it does not take the engine.
    return waitOn(v, NoThread, [&](int threadId) { return std::make_unique<BreakTimeFunction>(time, threadId); });
}

SQInteger SystemPack::breakwhileanimating(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    Object* object = nullptr;
    // An actor is tried first; only when position 2 is not an actor is it read as an object.
    if (ScriptArgs::get(v, 2, actor))
    {
        const Animation* animation = actor->getCostume().getAnimation();
        // nothing plays: nothing to wait for
        if (animation == nullptr)
            return 0;
        // The lambda runs inside waitOn, so capturing `animation` by reference is enough; the wait
        // gets the animation's name and pointer.
        const int actorId = actor->getId();
        return waitOn(v, NoThread, [&](int threadId) {
            return std::make_unique<BreakWhileAnimatingFunction>(engine(), threadId, actorId, animation->name,
                                                                 animation);
        });
    }
    // A value that is neither an actor nor an object fails naming both.
    if (!ScriptArgs::get(v, 2, object))
        return ScriptArgs::fail(v, "actor or object");
    const int objectId = object->getId();
    return waitOn(v, NoThread, [&](int threadId) {
        return std::make_unique<BreakWhileAnimatingObjectFunction>(engine(), threadId, objectId);
    });
}

SQInteger SystemPack::breakwhilecamera(HSQUIRRELVM v)
{
    return waitOnEngine<BreakWhileCameraFunction>(v);
}

SQInteger SystemPack::breakwhilecutscene(HSQUIRRELVM v)
{
    return waitOnEngine<BreakWhileCutsceneFunction>(v);
}

SQInteger SystemPack::breakwhiledialog(HSQUIRRELVM v)
{
    return waitOnEngine<BreakWhileDialogFunction>(v);
}

SQInteger SystemPack::breakwhileinputoff(HSQUIRRELVM v)
{
    return waitOnEngine<BreakWhileInputOffFunction>(v);
}

SQInteger SystemPack::breakwhilesound(HSQUIRRELVM v)
{
    return waitOnSound(v, NoThread);
}

SQInteger SystemPack::breakwhilerunning(HSQUIRRELVM v)
{
    constexpr const char* NotAThread = "Current thread should be created with startthread";
    SQInteger watched = 0;
    // A non-integer, or an integer outside the thread ids, is taken as a sound to wait on, with
    // the same error for a missing calling thread.
    if (ScriptArgs::getType(v, 2) != OT_INTEGER || !ScriptArgs::get(v, 2, watched) ||
        !EntityManager::ThreadIds.contains(watched))
        return waitOnSound(v, NotAThread);

    // The calling thread is checked before the watched one, so the main VM raises the error even
    // when the watched thread is gone.
    if (ThreadBase::fromVm(v) == nullptr)
        return sq_throwerror(v, NotAThread);
    // A watched thread that no longer exists ends the wait at once: nothing is suspended.
    if (ThreadBase::fromId(static_cast<int>(watched)) == nullptr)
        return 0;
    return waitOn(v, NotAThread, [&](int threadId) {
        return std::make_unique<BreakWhileRunningFunction>(threadId, static_cast<int>(watched));
    });
}

SQInteger SystemPack::breakwhiletalking(HSQUIRRELVM v)
{
    // Any count other than exactly one argument after `this` waits until no actor is talking.
    if (ScriptArgs::top(v) != 2)
        return waitOnEngine<BreakWhileAnyActorTalkingFunction>(v);
    Entity* entity = nullptr;
    // An entity covers actors and objects alike.
    if (!ScriptArgs::get(v, 2, entity))
        return ScriptArgs::fail(v, "actor/object");
    const int entityId = entity->getId();
    return waitOn(v, NoThread, [&](int threadId) {
        return std::make_unique<BreakWhileTalkingFunction>(engine(), threadId, entityId);
    });
}

SQInteger SystemPack::breakwhilewalking(HSQUIRRELVM v)
{
    Actor* actor = nullptr;
    if (!ScriptArgs::get(v, 2, actor))
        return ScriptArgs::fail(v, "actor");
    const int actorId = actor->getId();
    return waitOn(v, NoThread, [&](int threadId) {
        return std::make_unique<BreakWhileWalkingFunction>(engine(), threadId, actorId);
    });
}

} // namespace bk
