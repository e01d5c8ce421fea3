#pragma once

// Script threads, waits and cutscenes on the engine test host, with the engine in its game state.

#include <EngineTestHost.h>

#include <core/Engine.h>
#include <scripting/Cutscene.h>
#include <scripting/ScriptArgs.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ThreadBase.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace brelk::testing {

class EngineScriptTest : public ::testing::Test
{
protected:
    using Calls = EngineTestHost::Calls;

    explicit EngineScriptTest(EngineTestOptions options = {}) : host(std::move(options))
    {
        engine.showOptions(false);
        bk::ScriptEngine::registerGlobalFunction(&startCutscene, "_cutscene", 0, nullptr);
    }

    /// Runs code on the main VM; a failure fails the test with the script's errors.
    void run(const std::string& code) { ASSERT_TRUE(host.run(code)) << host.scriptErrors(); }

    /// Steps the engine until `call` is logged; the number of updates it took (0: logged already), or
    /// -1 when it did not come within `limit` updates. Every other call logged is kept in `seen`.
    int updatesUntil(const std::string& call, int limit = 200)
    {
        for (int updates = 0; updates <= limit; ++updates)
        {
            if (updates > 0)
                host.step();
            for (const auto& logged : host.takeCalls())
            {
                if (logged == call)
                    return updates;
                seen.push_back(logged);
            }
        }
        return -1;
    }

    /// The engine's record with that id, or null.
    [[nodiscard]] static bk::ThreadBase* thread(int id) { return bk::ThreadBase::fromId(id); }

    /// `_cutscene(closure[, override])`: starts a cutscene as the General pack's `cutscene` does.
    static SQInteger startCutscene(HSQUIRRELVM v)
    {
        HSQOBJECT environment;
        HSQOBJECT closure;
        HSQOBJECT closureOverride;
        sq_resetobject(&closureOverride);
        bk::ScriptArgs::get(v, 1, environment);
        bk::ScriptArgs::get(v, 2, closure);
        if (bk::ScriptArgs::top(v) == 3)
            bk::ScriptArgs::get(v, 3, closureOverride);
        return bk::Cutscene::start(*bk::ScriptEngine::getEngine(), v, closure, closureOverride, environment);
    }

    EngineTestHost host;
    bk::Engine& engine{host.engine()};
    Calls seen;
};

} // namespace brelk::testing
