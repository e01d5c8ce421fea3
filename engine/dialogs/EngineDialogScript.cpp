/*
 * Implements the dialog player's callbacks on the engine: each waiting statement returns a
 * predicate that is polled until it yields true, while the other statements act at once. The
 * predicates capture the engine pointer, the start time or an entity reference by value, never
 * this object.
 */
#include "dialogs/EngineDialogScript.h"

#include "core/Engine.h"
#include "services/Logger.h"
#include "world/Actor.h"
#include "world/Entity.h"
#include "world/EntityRef.h"

namespace bk {

namespace {

// A predicate that is over at its first poll, for lines that do not hold the dialog.
std::function<bool()> noWait()
{
    return [] { return true; };
}

} // namespace

EngineDialogScript::EngineDialogScript(Engine& engine) : m_pEngine(&engine) {}

EngineDialogScript::~EngineDialogScript() = default;

std::function<bool()> EngineDialogScript::pause(bkf::TimeSpan time)
{
    Engine* pEngine = m_pEngine;
    // The start is taken when the pause is created, not at its first poll; e.g. a 2 s pause
    // created at 10 s is over at any poll at 12 s or later.
    const bkf::TimeSpan start = pEngine->getTime();
    return [pEngine, start, time] { return pEngine->getTime() - start >= time; };
}

std::function<bool()> EngineDialogScript::say(const std::string& actor, const std::string& text)
{
    Entity* pEntity = m_pEngine->getEntity(actor);
    if (pEntity == nullptr)
    {
        logWarn("Dialog line of '{}' who is no actor or object: {}", actor, text);
        return noWait();
    }

    // Animation lines apply only to actors; a "^" line of a non-actor entity falls through and is
    // spoken as text.
    if (!text.empty() && text[0] == '^')
    {
        if (const auto* pActor = dynamic_cast<const Actor*>(pEntity))
        {
            // "^" + an opening character + the animation name + a closing character
            if (text.size() < 2)
            {
                logError("Dialog animation line of '{}' names no animation: {}", actor, text);
                return noWait();
            }
            // Drops the "^" and the enclosing characters: "^(wave)" gives "wave".
            const std::string animation = text.substr(2, text.size() - 3);
            m_pEngine->execute("actorPlayAnimation(" + pActor->getKey() + ", \"" + animation + "\", NO)");
            return noWait();
        }
    }

    // A "$" line is evaluated by the engine first, and its resulting text is said.
    if (!text.empty() && text[0] == '$')
        pEntity->say(m_pEngine->executeDollar(text.substr(1)), false);
    else
        pEntity->say(text, false);
    // The speaker may be deleted while the line runs: a speaker that is gone no longer holds the dialog.
    return [speaker = EntityRef(pEntity)] {
        const Entity* pSpeaker = speaker.get();
        return pSpeaker == nullptr || !pSpeaker->isTalking();
    };
}

void EngineDialogScript::shutup()
{
    m_pEngine->stopTalking();
}

std::function<bool()> EngineDialogScript::waitFor(const std::string& actor)
{
    logTrace("TODO: waitFor {}", actor);
    return noWait();
}

std::function<bool()> EngineDialogScript::waitWhile(const std::string& condition)
{
    Engine* pEngine = m_pEngine;
    return [pEngine, condition] { return !pEngine->executeCondition(condition); };
}

void EngineDialogScript::execute(const std::string& code)
{
    m_pEngine->execute(code);
}

bool EngineDialogScript::executeCondition(const std::string& code) const
{
    // Actor keys take precedence over script: code equal to an actor's key is compared only with
    // the current actor, and no script runs.
    for (const auto& actor : m_pEngine->getActors())
    {
        if (actor->getKey() != code)
            continue;
        const Actor* pCurrent = m_pEngine->getCurrentActor();
        return pCurrent != nullptr && pCurrent->getKey() == actor->getKey();
    }
    return m_pEngine->executeCondition(code);
}

} // namespace bk
