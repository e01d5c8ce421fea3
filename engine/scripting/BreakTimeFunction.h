#pragma once

#include "core/TimeFunction.h"

namespace bk {

/// A script thread's wait for an amount of game time: resumes the thread, found again by its id, at
/// the first step after which more than the duration has passed.
class BreakTimeFunction final : public TimeFunction
{
public:
    BreakTimeFunction(const bkf::TimeSpan& duration, int threadId) : TimeFunction(duration), m_threadId(threadId) {}

    void operator()(const bkf::TimeSpan& elapsed) override;

    [[nodiscard]] int getThreadId() const { return m_threadId; }

private:
    int m_threadId;
};

} // namespace bk
