#include "world/PostWalk.h"

#include "core/Sentence.h"
#include "world/Object.h"
#include "world/ScriptCalls.h"

namespace bk {

PostWalk::PostWalk(Sentence& sentence, Entity* noun1, Entity* noun2, int verbId)
    : m_sentence(sentence), m_noun1(noun1), m_noun2(noun2), m_verbId(verbId)
{
}

void PostWalk::operator()(const bkf::TimeSpan&)
{
    m_elapsed = true;
    if (m_noun1.isGone() || m_noun2.isGone()) {
        m_sentence.stop();
        return;
    }
    Entity* noun1 = m_noun1.get();
    Entity* noun2 = m_noun2.get();
    const char* name = dynamic_cast<const Object*>(noun1) != nullptr ? "objectPostWalk" : "actorPostWalk";
    if (ScriptCalls::hasOwn(noun1, name) &&
        ScriptCalls::callForTrue(noun1->getTable(), name, m_verbId, noun1, noun2))
        m_sentence.stop();
}

} // namespace bk
