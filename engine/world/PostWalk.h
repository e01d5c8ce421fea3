#pragma once

#include "core/Function.h"
#include "world/SentenceNouns.h"

namespace bk {

class Entity;
class Sentence;

/// The step after the walk: noun1's "objectPostWalk" (an object) or "actorPostWalk" may stop the
/// sentence by returning true.
class PostWalk : public Function
{
public:
    PostWalk(Sentence& sentence, Entity* noun1, Entity* noun2, int verbId);

    [[nodiscard]] bool isElapsed() override { return m_elapsed; }
    void operator()(const bkf::TimeSpan& elapsed) override;

private:
    Sentence& m_sentence;
    SentenceNouns m_nouns;
    int m_verbId;
    bool m_elapsed{false};
};

} // namespace bk
