#pragma once

#include "core/UseFlag.h"
#include "core/VerbExecute.h"

namespace bk {

class Engine;
class Entity;
struct Verb;

/// The engine's verb executor: turns a verb on one or two things into a use flag waiting for the
/// second thing, or into a sentence of steps (walk there, tell the scripts, reach, run the verb's
/// script function, back to the default verb) that replaces the sentence in progress.
class DefaultVerbExecute : public VerbExecute
{
public:
    explicit DefaultVerbExecute(Engine& engine) : m_engine(engine) {}

    void execute(const Verb* verb, Entity* noun1, Entity* noun2) override;

    /// The current actor's verb record for the given verb, or for noun1's default verb without one;
    /// null when there is none.
    [[nodiscard]] const Verb* getVerb(const Entity* noun1, const Verb* verb) const;
    /// Whether a sentence with the verb walks to its target (a far look does not).
    [[nodiscard]] static bool needsToWalkTo(int verbId, const Entity* entity);
    /// Pick up, open, close, push, pull and use reach for their thing.
    [[nodiscard]] static bool needsReachAnim(int verbId);
    [[nodiscard]] static bool isFarLook(const Entity* entity);
    /// The use flag a thing's flags ask for when it is used without a second thing (none: None).
    [[nodiscard]] static UseFlag useFlags(const Entity* entity);
    /// The current actor's, then noun1's pre-walk callback; true when one cancels the verb.
    bool callObjectOrActorPreWalk(int verbId, Entity* noun1, Entity* noun2);

private:
    Engine& m_engine;
};

} // namespace bk
