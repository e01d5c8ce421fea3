#pragma once

#include "core/Function.h"

namespace bk {

/// A script thread's wait for another thread: resumes the waiting thread at the first step at which the
/// watched thread is gone or stopped.
class BreakWhileRunningFunction final : public Function
{
public:
    BreakWhileRunningFunction(int threadId, int watchedThreadId)
        : m_threadId(threadId), m_watchedThreadId(watchedThreadId)
    {
    }

    [[nodiscard]] bool isElapsed() override { return m_elapsed; }
    void operator()(const bkf::TimeSpan& elapsed) override;

    [[nodiscard]] int getThreadId() const { return m_threadId; }
    [[nodiscard]] int getWatchedThreadId() const { return m_watchedThreadId; }

private:
    int m_threadId;
    int m_watchedThreadId;
    bool m_elapsed{false};
};

} // namespace bk
