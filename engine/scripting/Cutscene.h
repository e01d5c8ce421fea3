#pragma once

#include "core/Function.h"
#include "scripting/ThreadBase.h"

#include <squirrel.h>

#include <string>

namespace bk {

class Engine;

/// A scripted sequence run with the player's input off: a script thread record and, at the same time,
/// a per-frame function the engine steps while it is the current cutscene.
class Cutscene : public ThreadBase, public Function
{
public:
    Cutscene(Engine& engine, HSQUIRRELVM parentVm, HSQOBJECT thread, HSQOBJECT closure, HSQOBJECT closureOverride,
             HSQOBJECT environment);
    ~Cutscene() override;

    [[nodiscard]] HSQUIRRELVM getThread() const override;
    [[nodiscard]] std::string getName() const override;
    [[nodiscard]] bool isGlobal() const override { return true; }
    [[nodiscard]] bool isStopped() const override;

    [[nodiscard]] bool isElapsed() override;
    void operator()(const bkf::TimeSpan& elapsed) override;

    /// The player's skip request.
    virtual void cutsceneOverride();
    /// Whether the cutscene was started with an override closure.
    [[nodiscard]] virtual bool hasOverride() const;

private:
    HSQOBJECT m_thread;
};

} // namespace bk
