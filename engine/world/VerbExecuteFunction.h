#pragma once

#include "core/Function.h"
#include "core/Verb.h"
#include "world/SentenceNouns.h"

#include <memory>

namespace bk {

class Actor;
class Engine;
class Entity;
class Sentence;

/// The step that runs the verb: noun1's verb function, else its "verbDefault", else the default
/// object's function of the verb; giving and picking up have their own endings. A noun that is gone
/// stops the sentence instead.
class VerbExecuteFunction : public Function
{
public:
    VerbExecuteFunction(Engine& engine, Actor& actor, Entity* noun1, Entity* noun2,
                        std::shared_ptr<const Verb> verb, Sentence& sentence);

    [[nodiscard]] bool isElapsed() override { return m_elapsed; }
    void operator()(const bkf::TimeSpan& elapsed) override;

    /// Whether the verb's function is to be called (giving calls it only for a receiver whose
    /// "selectable" is false).
    [[nodiscard]] bool needToExecuteVerb(Entity* noun2) const;
    /// Calls "verbDefault" of the entity; true when the call was made and succeeded.
    static bool callVerbDefault(Entity* entity);

private:
    bool callVerb(Entity* noun1, Entity* noun2);
    bool callVerbGive(Entity* noun1, Entity* noun2);
    void callDefaultObjectVerb(Entity* noun1, Entity* noun2);
    void onPickup(Entity* noun1);

    Engine& m_engine;
    std::shared_ptr<const Verb> m_verb;
    SentenceNouns m_nouns;
    Actor& m_actor;
    Sentence& m_sentence;
    bool m_elapsed{false};
};

} // namespace bk
