#pragma once

#include "core/Function.h"
#include "scripting/ThreadBase.h"

#include <squirrel.h>

#include <string>

namespace bk {

class Engine;

/// The steps of a cutscene, one per engine update at most.
enum class CutsceneState : int
{
    Start = 0,
    CheckEnd = 1,
    Override = 2,
    CheckEndOverride = 3,
    End = 4,
    Ended = 5,
};

/// A scripted sequence run with the player's input off: a script thread record and, at the same time,
/// a per-frame function the engine steps while it is the current cutscene. When it ends it restores the
/// input state of its start, lets the camera follow the current actor, calls "onCutsceneEnded" and
/// resumes the script thread that started it.
class Cutscene : public ThreadBase, public Function
{
public:
    /// Saves the engine's input state and switches input and verbs off; `parentVm` is the VM of the
    /// script that started the cutscene (its thread record, when it has one, is resumed at the end).
    Cutscene(Engine& engine, HSQUIRRELVM parentVm, HSQOBJECT thread, HSQOBJECT closure, HSQOBJECT closureOverride,
             HSQOBJECT environment);
    ~Cutscene() override;

    /// Starts a cutscene for the script running on `v`: a new coroutine runs the closure (and, when
    /// skipped, the override closure, which may be null) with the environment as `this`. The cutscene
    /// becomes the engine's current one; the calling script thread waits until it has ended (the
    /// result is the suspend code). Called from the main VM, nothing waits and the result is 0. A VM
    /// that cannot suspend here (inside a metamethod) raises its error and no cutscene starts.
    static SQInteger start(Engine& engine, HSQUIRRELVM v, HSQOBJECT closure, HSQOBJECT closureOverride,
                           HSQOBJECT environment);

    [[nodiscard]] HSQUIRRELVM getThread() const override;
    [[nodiscard]] std::string getName() const override { return "cutscene"; }
    [[nodiscard]] bool isGlobal() const override { return true; }
    [[nodiscard]] bool isStopped() const override { return m_state == CutsceneState::Ended; }

    [[nodiscard]] bool isElapsed() override { return m_state == CutsceneState::Ended; }
    /// One step of the cutscene (the time plays no part).
    void operator()(const bkf::TimeSpan& elapsed) override;

    /// The player's skip request: runs the override closure at the next step, when there is one and
    /// the cutscene closure runs; nothing otherwise.
    virtual void cutsceneOverride();
    /// Whether the cutscene was started with an override closure.
    [[nodiscard]] virtual bool hasOverride() const { return m_hasOverride; }

    [[nodiscard]] CutsceneState getState() const { return m_state; }
    [[nodiscard]] HSQUIRRELVM getParentVm() const { return m_parentVm; }
    /// The id of the thread record that started the cutscene; 0 for the main VM.
    [[nodiscard]] int getParentId() const { return m_parentId; }
    [[nodiscard]] int getInputState() const { return m_inputState; }

private:
    void startCutscene();
    void checkEndCutscene();
    void doCutsceneOverride();
    void checkEndCutsceneOverride();
    void endCutscene();

    /// Runs a closure on the coroutine with the environment as `this`; false when the call failed.
    bool callOnCoroutine(const HSQOBJECT& closure);
    /// Whether the coroutine has finished: stopped, or no longer suspended in a wait (no script runs
    /// while the engine steps the cutscene, so a coroutine that is not suspended has nothing left to do).
    [[nodiscard]] bool isCoroutineDone() const;

    Engine& m_engine;
    HSQUIRRELVM m_parentVm;
    int m_parentId{0};
    HSQOBJECT m_thread;
    CutsceneState m_state{CutsceneState::Start};
    HSQOBJECT m_closure;
    HSQOBJECT m_closureOverride;
    HSQOBJECT m_environment;
    int m_inputState{0};
    bool m_hasOverride{false};
};

} // namespace bk
