#pragma once

// Script threads, waits and cutscenes on the engine test host, with the engine in its game state.

#include <EngineTestHost.h>

#include <core/Engine.h>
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

    EngineTestHost host;
    bk::Engine& engine{host.engine()};
    Calls seen;
};

} // namespace brelk::testing
