#pragma once

#include "services/ScriptObject.h"

#include <squirrel.h>

#include <string>

namespace bk {

/// The engine's record of a script coroutine: script threads, cutscenes and room-trigger threads.
/// Every record takes one thread id (300000 + the entity manager's thread counter) when it is built.
///
/// A record is suspended by the break natives (`suspend`) and resumed by the wait that ends
/// (`resume`); the engine's pause suspends pauseable records and its end wakes only the records the
/// pause really suspended (`pause`, `endPause`). A stopped record is never run again; the engine
/// deletes it at its next thread sweep.
class ThreadBase : public ScriptObject
{
public:
    ThreadBase();
    ~ThreadBase() override;
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    /// The coroutine's VM.
    virtual HSQUIRRELVM getThread() const = 0;
    virtual std::string getName() const = 0;
    /// A global thread survives leaving the room; a local one is stopped then.
    virtual bool isGlobal() const { return false; }
    /// True once `stop` was called or the coroutine is idle (its closure returned or failed).
    virtual bool isStopped() const;

    /// The suspended flag is set, or the coroutine is not running.
    bool isSuspended() const;
    bool isPauseable() const { return m_pauseable; }
    void setPauseable(bool pauseable) { m_pauseable = pauseable; }

    /// Marks the record stopped; it never runs again.
    void stop() { m_stopped = true; }

    /// Asks the running coroutine to suspend when the calling native returns the suspend code. False
    /// when the VM refuses (inside a metamethod or a call the VM makes on its own behalf): the
    /// native then raises the VM's error instead of suspending. True when there is nothing to do.
    bool suspend();

    /// As `suspend`, for pauseable records only; marks the record when it really suspended it.
    /// Returns the pauseable flag.
    bool pause();

    /// Wakes a suspended coroutine, which runs at once until its next wait or its end. Nothing for a
    /// stopped record or a coroutine that is not suspended.
    void resume();

    /// The end of a pause: resumes the record only when `pause` suspended it.
    void endPause();

    /// Whether the last pause suspended this record (cleared by `endPause`).
    bool isPausedByPause() const { return m_pausedByPause; }

    /// The engine's record with that id (the running cutscene included); null when there is none.
    static ThreadBase* fromId(int id);
    /// The record whose coroutine is that VM (the running cutscene first); null for the main VM.
    static ThreadBase* fromVm(HSQUIRRELVM vm);
    /// Resumes the record with that id, when it still exists.
    static void resumeThread(int id);

protected:
    /// Whether `stop` was called.
    bool isStopFlagSet() const { return m_stopped; }

private:
    bool m_suspended{false};
    bool m_pauseable{true};
    bool m_stopped{false};
    bool m_pausedByPause{false};
};

} // namespace bk
