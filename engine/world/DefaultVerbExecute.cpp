/*
 * Turns a verb on up to two things into one of two results. The first is a pending use flag, which
 * waits for a second thing; the second is a new sentence of steps handed to the engine. The verb
 * record is looked up through the HUD, and the pre-walk scripts may then cancel the verb. The
 * sentence is built in order: walk and post-walk when the target is not in the inventory, a reach
 * animation when the thing has a script function for the verb, the verb's function, and finally
 * the return to the default verb.
 */
#include "world/DefaultVerbExecute.h"

#include "core/Engine.h"
#include "core/Hud.h"
#include "core/Sentence.h"
#include "core/Verb.h"
#include "world/Actor.h"
#include "world/ActorWalk.h"
#include "world/Object.h"
#include "world/PostWalk.h"
#include "world/ReachAnim.h"
#include "world/ScriptCalls.h"
#include "world/SetDefaultVerb.h"
#include "world/VerbExecuteFunction.h"
#include "world/VerbIds.h"

#include <memory>

namespace bk {

using namespace VerbIds;

const Verb* DefaultVerbExecute::getVerb(const Entity* noun1, const Verb* verb) const
{
    int id = 0;
    if (verb != nullptr)
        id = verb->id;
    else if (noun1 != nullptr)
        id = noun1->getDefaultVerb(VERB_LOOKAT);
    if (id == 0)
        return nullptr;
    return m_engine.getHud().getVerb(id);
}

bool DefaultVerbExecute::needsToWalkTo(int verbId, const Entity* entity)
{
    return !(verbId == VERB_LOOKAT && isFarLook(entity));
}

bool DefaultVerbExecute::needsReachAnim(int verbId)
{
    // Every id from VERB_PICKUP to VERB_PULL counts, so this depends on the numeric order of those
    // ids.
    return (verbId >= VERB_PICKUP && verbId <= VERB_PULL) || verbId == VERB_USE;
}

bool DefaultVerbExecute::isFarLook(const Entity* entity)
{
    return entity != nullptr && (entity->getFlags() & FAR_LOOK) != 0;
}

UseFlag DefaultVerbExecute::useFlags(const Entity* entity)
{
    const int flags = entity != nullptr ? entity->getFlags() : 0;
    if ((flags & USE_WITH) != 0)
        return UseFlag::UseWith;
    if ((flags & USE_ON) != 0)
        return UseFlag::UseOn;
    if ((flags & USE_IN) != 0)
        return UseFlag::UseIn;
    return UseFlag::None;
}

bool DefaultVerbExecute::callObjectOrActorPreWalk(int verbId, Entity* noun1, Entity* noun2)
{
    Actor* actor = m_engine.getCurrentActor();
    // The actor's own callback runs first; when it returns true, noun1's callback is never called.
    if (ScriptCalls::hasOwn(actor, "actorPreWalk") &&
        ScriptCalls::callForTrue(actor->getTable(), "actorPreWalk", verbId, noun1, noun2))
        return true;
    // Objects answer to objectPreWalk, and any other entity to actorPreWalk.
    const char* name = dynamic_cast<const Object*>(noun1) != nullptr ? "objectPreWalk" : "actorPreWalk";
    if (!ScriptCalls::hasOwn(noun1, name))
        return false;
    return ScriptCalls::callForTrue(noun1->getTable(), name, verbId, noun1, noun2);
}

void DefaultVerbExecute::execute(const Verb* verb, Entity* noun1, Entity* noun2)
{
    const Verb* record = getVerb(noun1, verb);
    if (record == nullptr)
        return;
    // the steps keep their own copy: the scripts may change the actor's verbs meanwhile
    auto copy = std::make_shared<const Verb>(*record);
    const int id = copy->id;

    // Talking is always aimed at the current actor, which becomes the second noun.
    if (id == VERB_TALKTO)
        noun2 = m_engine.getCurrentActor();
    // For example, using a thing flagged USE_WITH on its own sets the use flag and waits for the
    // second click. A thing without a use flag goes on to its sentence.
    if (id == VERB_USE && noun2 == nullptr) {
        const UseFlag flag = useFlags(noun1);
        if (flag != UseFlag::None) {
            m_engine.setUseFlag(flag, noun1);
            return;
        }
    }
    if (id == VERB_GIVE && noun2 == nullptr) {
        m_engine.setUseFlag(UseFlag::GiveTo, noun1);
        return;
    }
    if (callObjectOrActorPreWalk(id, noun1, noun2))
        return;
    Actor* actor = m_engine.getCurrentActor();
    if (actor == nullptr)
        return;

    auto sentence = std::make_unique<Sentence>();
    // Give and use walk to the second thing, other verbs to the first. Inventory things are never
    // walked to.
    Entity* target = (id == VERB_GIVE || id == VERB_USE) ? noun2 : noun1;
    if (!needsToWalkTo(id, noun1))
        target = nullptr;
    if (target != nullptr && !target->isInventoryObject()) {
        sentence->push_back(std::make_unique<ActorWalk>(m_engine, *actor, target, sentence.get(), copy));
        sentence->push_back(std::make_unique<PostWalk>(*sentence, noun1, noun2, id));
    }
    // The reach is added only when noun1's table has the verb's script function.
    if (needsReachAnim(id) && noun1 != nullptr && ScriptCalls::has(noun1->getTable(), copy->func.c_str()))
        sentence->push_back(std::make_unique<ReachAnim>(*actor, noun1));
    sentence->push_back(std::make_unique<VerbExecuteFunction>(m_engine, *actor, noun1, noun2, copy, *sentence));
    sentence->push_back(std::make_unique<SetDefaultVerb>(m_engine));
    // Replaces any sentence already in progress.
    m_engine.setSentence(std::move(sentence));
}

} // namespace bk
