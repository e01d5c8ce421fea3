#pragma once

#include "world/EntityRef.h"

namespace bk {

class Entity;

/// The one or two things a verb sentence acts on, kept by id so that a step finds out when one of
/// them was deleted during the sentence.
class SentenceNouns
{
public:
    SentenceNouns(const Entity* noun1, const Entity* noun2) : m_noun1(noun1), m_noun2(noun2) {}

    /// The nouns as they are now; false when one that was given is gone.
    bool take(Entity*& noun1, Entity*& noun2) const
    {
        noun1 = m_noun1.get();
        noun2 = m_noun2.get();
        return !(m_noun1.isSet() && noun1 == nullptr) && !(m_noun2.isSet() && noun2 == nullptr);
    }

private:
    EntityRef m_noun1;
    EntityRef m_noun2;
};

} // namespace bk
