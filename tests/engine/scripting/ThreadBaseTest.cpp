/*
 * Tests the thread record base by driving a real Squirrel coroutine. Each CoroutineRecord owns a
 * thread made on the engine's main VM and starts it on a root-table function defined by the
 * fixture's script. The natives wait and pauseNow reach the record only through the file-level
 * current pointer, so each test sets it before start. A test then alternates start, resume, stop,
 * pause and endPause with reads of the script global n, which counts how far the script got.
 */
#include "ScriptEngineFixture.h"

#include <scripting/ThreadBase.h>

#include <string>

namespace brelk::testing {
namespace {

using bk::ScriptEngine;

/// A thread record over a coroutine of its own, started on a root-table function.
class CoroutineRecord final : public bk::ThreadBase
{
public:
    CoroutineRecord()
    {
        const auto main = ScriptEngine::m_vm;
        // sq_newthread leaves the new thread on the main VM's stack, with 1024 as its initial
        // stack size; taking a handle and adding a reference keeps it alive after the pop, and the
        // destructor drops that reference.
        m_vm = sq_newthread(main, 1024);
        sq_resetobject(&m_object);
        sq_getstackobj(main, -1, &m_object);
        sq_addref(main, &m_object);
        sq_pop(main, 1);
    }
    ~CoroutineRecord() override { sq_release(ScriptEngine::m_vm, &m_object); }

    HSQUIRRELVM getThread() const override { return m_vm; }
    std::string getName() const override { return "record"; }

    bool start(const char* function)
    {
        bk::ScriptStackGuard guard(m_vm);
        sq_pushroottable(m_vm);
        sq_pushstring(m_vm, function, -1);
        // sq_get swaps the name on top for the closure found in the root table; the second root
        // table pushed is the call's this, counted as its one parameter.
        sq_get(m_vm, -2);
        sq_pushroottable(m_vm);
        // A closure that suspends still counts as a successful call, which is why start on loop
        // returns true after the first wait.
        return SQ_SUCCEEDED(sq_call(m_vm, 1, SQFalse, SQTrue));
    }

private:
    HSQUIRRELVM m_vm = nullptr;
    HSQOBJECT m_object;
};

// Natives are handed only a VM, so they find their record here; it must point at the running
// record before any script reaches wait or pauseNow.
CoroutineRecord* current = nullptr;

/// The break natives' protocol: suspend the caller's record, then return the suspend code.
SQInteger wait(HSQUIRRELVM)
{
    // A refused suspend becomes a script error; otherwise the suspend flag makes the VM yield this
    // thread.
    if (!current->suspend())
        return SQ_ERROR;
    return SQ_SUSPEND_FLAG;
}

/// The engine's pause arriving while the thread runs.
SQInteger pauseNow(HSQUIRRELVM)
{
    current->pause();
    // Yields only when the pause took hold of this thread; returning 0 lets the script go on with
    // no return value.
    return current->isPausedByPause() ? SQ_SUSPEND_FLAG : 0;
}

class ThreadBaseTest : public ScriptEngineFixture
{
protected:
    ThreadBaseTest()
    {
        ScriptEngine::registerGlobalFunction(wait, "wait");
        ScriptEngine::registerGlobalFunction(pauseNow, "pauseNow");
        // sorting calls wait from a comparator run by the native sort, where the VM can't suspend,
        // and stores the caught message in ::refused.
        EXPECT_TRUE(run(R"(
            ::n <- 0
            function loop() { while (true) { ::n++; wait() } }
            function once() { ::n++ }
            function pausing() { ::n++; pauseNow(); ::n += 10 }
            function sorting() {
                try { [2, 1].sort(function(a, b) { wait(); return a <=> b }) } catch (e) { ::refused <- e }
                ::n++
            }
        )"));
    }
    // Clears the shared pointer so a record of this test can't be reached by a later test's
    // natives.
    ~ThreadBaseTest() override { current = nullptr; }

    static std::string n() { return eval("::n"); }
};

TEST_F(ThreadBaseTest, RecordsTakeConsecutiveThreadIds)
{
    CoroutineRecord first;
    CoroutineRecord second;
    EXPECT_EQ(first.getId(), 300000);
    EXPECT_EQ(second.getId(), 300001);
}

TEST_F(ThreadBaseTest, AWaitingRecordRunsOnceForEachResumeUntilItIsStopped)
{
    {
        CoroutineRecord record;
        current = &record;
        // start runs loop up to its first wait, so n is 1; each resume runs one more turn of the
        // loop.
        ASSERT_TRUE(record.start("loop"));
        EXPECT_EQ(n(), "1");
        EXPECT_TRUE(record.isSuspended());
        EXPECT_FALSE(record.isStopped());
        record.resume();
        EXPECT_EQ(n(), "2");
        record.resume();
        EXPECT_EQ(n(), "3");
        record.stop();
        EXPECT_TRUE(record.isStopped());
        // Once stopped, a resume runs nothing and n stays at 3.
        record.resume();
        EXPECT_EQ(n(), "3");
    }
    // Checked after the scope, so the trace line may come from stop or from the record's
    // destruction.
    EXPECT_TRUE(logHas("trace", "stop thread 300000"));
}

TEST_F(ThreadBaseTest, ARecordWhoseClosureEndedIsStoppedAndNeverRunsAgain)
{
    CoroutineRecord record;
    current = &record;
    ASSERT_TRUE(record.start("once"));
    // once returns without waiting, so the record is already stopped when start comes back.
    EXPECT_TRUE(record.isStopped());
    record.resume();
    EXPECT_EQ(n(), "1");
    EXPECT_TRUE(errors.empty()) << errorText();
}

TEST_F(ThreadBaseTest, TheEndOfAPauseWakesOnlyWhatThePauseSuspended)
{
    CoroutineRecord waiting;
    current = &waiting;
    ASSERT_TRUE(waiting.start("loop"));
    // pause reports success on a thread already suspended by wait but doesn't mark it as paused by
    // the pause, so endPause leaves it waiting.
    EXPECT_TRUE(waiting.pause());
    EXPECT_FALSE(waiting.isPausedByPause());
    waiting.endPause();
    EXPECT_EQ(n(), "1") << "a waiting thread keeps waiting";

    waiting.setPauseable(false);
    EXPECT_FALSE(waiting.pause());

    CoroutineRecord running;
    current = &running;
    // pausing runs up to pauseNow, where n is 2 and the thread yields; endPause resumes it to add
    // 10, giving 12.
    ASSERT_TRUE(running.start("pausing"));
    EXPECT_EQ(n(), "2");
    EXPECT_TRUE(running.isPausedByPause());
    running.endPause();
    EXPECT_EQ(n(), "12");
    EXPECT_FALSE(running.isPausedByPause());
}

TEST_F(ThreadBaseTest, ASuspensionTheVmRefusesIsReportedAndLeavesTheRecordRunnable)
{
    CoroutineRecord record;
    current = &record;
    ASSERT_TRUE(record.start("sorting"));
    // The refused suspension doesn't leave the record suspended: the script catches the error and
    // runs to its end, so the record is stopped.
    EXPECT_EQ(eval("::refused"), "cannot suspend through native calls/metamethods");
    EXPECT_EQ(n(), "1");
    EXPECT_TRUE(record.isStopped());
    record.resume();
    EXPECT_EQ(n(), "1");
}

} // namespace
} // namespace brelk::testing
