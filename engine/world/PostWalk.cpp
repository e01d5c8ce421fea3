/*
 * A sentence step that finishes on its first call: it marks itself elapsed, then lets noun1's
 * post-walk script handler cancel the sentence.
 */
#include "world/PostWalk.h"

#include "core/Sentence.h"
#include "world/Object.h"
#include "world/ScriptCalls.h"

namespace bk {

PostWalk::PostWalk(Sentence& sentence, Entity* noun1, Entity* noun2, int verbId)
    : m_sentence(sentence), m_nouns(noun1, noun2), m_verbId(verbId)
{
}

void PostWalk::operator()(const bkf::TimeSpan&)
{
    m_elapsed = true;
    Entity* noun1 = nullptr;
    Entity* noun2 = nullptr;
    // When the nouns cannot be taken, the whole sentence stops.
    if (!m_nouns.take(noun1, noun2)) {
        m_sentence.stop();
        return;
    }
    // The handler name depends on noun1's dynamic type.
    const char* name = dynamic_cast<const Object*>(noun1) != nullptr ? "objectPostWalk" : "actorPostWalk";
    if (ScriptCalls::hasOwn(noun1, name) &&
        ScriptCalls::callForTrue(noun1->getTable(), name, m_verbId, noun1, noun2))
        m_sentence.stop();
}

} // namespace bk
