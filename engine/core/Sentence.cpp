/*
 * Runs a sentence's steps front first: each call with steps left either clears them all after
 * stop, drops a finished front step, or advances that step by the elapsed time.
 */
#include "core/Sentence.h"

namespace bk {

Sentence::~Sentence() = default;

void Sentence::push_back(std::unique_ptr<Function> step)
{
    m_steps.push_back(std::move(step));
}

void Sentence::operator()(const bkf::TimeSpan& elapsed)
{
    if (m_steps.empty())
        return;
    if (m_stopped)
    {
        m_steps.clear();
        return;
    }
    Function& front = *m_steps.front();
    if (front.isElapsed())
    {
        m_steps.erase(m_steps.begin());
        return;
    }
    front(elapsed);
}

} // namespace bk
