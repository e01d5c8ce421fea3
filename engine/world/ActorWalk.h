#pragma once

#include "core/Function.h"
#include "core/Verb.h"
#include "services/Facing.h"
#include "world/EntityRef.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace bk {

class Actor;
class Engine;
class Entity;
class Sentence;

/// The step that walks the actor to the sentence's target (the walk starts when the step is made)
/// and ends when the actor stands. A walk that ends out of reach stops the sentence (except for
/// talking) and tells the target's "verbCantReach"; a target that is gone stops it too.
class ActorWalk : public Function
{
public:
    ActorWalk(Engine& engine, Actor& actor, Entity* target, Sentence* sentence, std::shared_ptr<const Verb> verb);

    [[nodiscard]] bool isElapsed() override;

    /// The facing to take at the target: opposite an actor's, toward an object's use direction.
    [[nodiscard]] static Facing getFacing(const Entity* entity);
    [[nodiscard]] const std::vector<glm::vec2>& getPath() const { return m_path; }
    [[nodiscard]] bool isReached() const { return m_reached; }

private:
    void callDefaultObjectVerb(Entity* target);

    Engine& m_engine;
    Actor& m_actor;
    EntityRef m_target;
    Sentence* m_sentence;
    std::shared_ptr<const Verb> m_verb;
    std::vector<glm::vec2> m_path;
    /// Where the walk ends: the path's last point (the actor's position for an empty path).
    glm::vec2 m_end{0.0f, 0.0f};
    bool m_reached{false};
    bool m_done{false};
};

} // namespace bk
