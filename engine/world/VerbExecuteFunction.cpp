/*
 * Runs a sentence's verb once, when the sentence reaches this step. Each call takes the nouns,
 * stopping the sentence when they cannot be taken. It then tries, in order, the verb function (for
 * giving only when needToExecuteVerb allows it). For giving, objectGive and the transfer to the
 * receiver follow; for other verbs, noun1's verbDefault and finally the default object's function
 * of the verb.
 */
#include "world/VerbExecuteFunction.h"

#include "core/Engine.h"
#include "core/Sentence.h"
#include "scripting/ScriptEngine.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/ScriptCalls.h"
#include "world/ScriptTable.h"
#include "world/VerbIds.h"

#include <utility>

namespace bk {

using namespace VerbIds;

namespace {

/// Who receives a given thing: the actor itself, or the actor of the same name.
Actor* getReceiver(Entity* noun2)
{
    // An actor is its own receiver; otherwise Entity::getActor decides.
    if (auto* actor = dynamic_cast<Actor*>(noun2))
        return actor;
    return Entity::getActor(noun2);
}

} // namespace

VerbExecuteFunction::VerbExecuteFunction(Engine& engine, Actor& actor, Entity* noun1, Entity* noun2,
                                         std::shared_ptr<const Verb> verb, Sentence& sentence)
    : m_engine(engine), m_verb(std::move(verb)), m_nouns(noun1, noun2), m_actor(actor), m_sentence(sentence)
{
}

void VerbExecuteFunction::operator()(const bkf::TimeSpan&)
{
    // Marked elapsed first, so the step runs once even when it stops the sentence.
    m_elapsed = true;
    Entity* noun1 = nullptr;
    Entity* noun2 = nullptr;
    if (!m_nouns.take(noun1, noun2)) {
        m_sentence.stop();
        return;
    }
    const int id = m_verb->id;

    // Giving to a receiver whose selectable is 1 skips the verb function and goes straight to
    // objectGive; other verbs always try it first.
    const bool call = !(id == VERB_GIVE && !needToExecuteVerb(noun2));
    if (call && callVerb(noun1, noun2)) {
        if (id == VERB_PICKUP)
            onPickup(noun1);
        return;
    }
    if (id == VERB_GIVE) {
        callVerbGive(noun1, noun2);
        return;
    }
    if (!callVerbDefault(noun1))
        callDefaultObjectVerb(noun1, noun2);
}

bool VerbExecuteFunction::needToExecuteVerb(Entity* noun2) const
{
    if (m_verb->id != VERB_GIVE || noun2 == nullptr)
        return true;
    const Actor* receiver = getReceiver(noun2);
    if (receiver == nullptr)
        return false;
    // A missing selectable counts as selectable, so the give goes through objectGive.
    const auto selectable = ScriptTable::getRawInt(receiver->getTable(), "selectable");
    return selectable.has_value() && *selectable == 0;
}

bool VerbExecuteFunction::callVerb(Entity* noun1, Entity* noun2)
{
    const char* name = m_verb->func.c_str();
    // For giving, the actor's own verb function is tried first with the thing; a nonzero result
    // ends the verb.
    if (m_verb->id == VERB_GIVE && ScriptCalls::hasOwn(m_actor.getTable(), name)) {
        int result = 0;
        if (ScriptEngine::rawCallFunc(result, m_actor.getTable(), name, noun1) && result != 0)
            return true;
    }
    if (!ScriptCalls::hasOwn(noun1, name))
        return false;
    // A verb function taking two parameters also receives noun2.
    if (ScriptEngine::getParameterCount(noun1->getTable(), name) == 2)
        return ScriptEngine::objCall(noun1->getTable(), name, noun2);
    return ScriptEngine::objCall(noun1->getTable(), name);
}

bool VerbExecuteFunction::callVerbGive(Entity* noun1, Entity* noun2)
{
    Actor* receiver = getReceiver(noun2);
    ScriptEngine::call("objectGive", noun1, static_cast<Entity*>(&m_actor), static_cast<Entity*>(receiver));
    // When noun1 is no Object, the cast gives null and giveTo receives null.
    m_actor.giveTo(dynamic_cast<Object*>(noun1), receiver);
    return true;
}

bool VerbExecuteFunction::callVerbDefault(Entity* entity)
{
    return ScriptEngine::objCall(entity, "verbDefault");
}

void VerbExecuteFunction::callDefaultObjectVerb(Entity* noun1, Entity* noun2)
{
    ScriptEngine::objCall(m_engine.getDefaultObject(), m_verb->func.c_str(), noun1, noun2);
}

void VerbExecuteFunction::onPickup(Entity* noun1)
{
    ScriptEngine::call("onPickup", noun1, static_cast<Entity*>(&m_actor));
}

} // namespace bk
