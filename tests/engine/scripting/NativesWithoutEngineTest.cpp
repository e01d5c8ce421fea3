// The six packs registered while no engine is bound (and no service beyond the script engine's own):
// a native that needs the engine or a missing service raises a script error instead of reaching
// through a null pointer.

#include "ScriptEngineFixture.h"

#include <NativeCases.h>

#include <scripting/ActorPack.h>
#include <scripting/GeneralPack.h>
#include <scripting/ObjectPack.h>
#include <scripting/RoomPack.h>
#include <scripting/SoundPack.h>
#include <scripting/SystemPack.h>

#include <set>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

/// The names of the root table's slots.
std::set<std::string> rootNames()
{
    const HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    std::set<std::string> names;
    sq_pushroottable(v);
    sq_pushnull(v);
    // Starting from a null iterator, each sq_next pushes a key and a value. Popping two afterwards
    // leaves the iterator at -1 and the table at -2 for the next call.
    while (SQ_SUCCEEDED(sq_next(v, -2)))
    {
        const SQChar* key = nullptr;
        // Only string keys go into the set; keys of other types are passed over.
        if (SQ_SUCCEEDED(sq_getstring(v, -2, &key)))
            names.insert(key);
        sq_pop(v, 2);
    }
    return names;
}

class NativesWithoutEngineTest : public ScriptEngineFixture
{
protected:
    NativesWithoutEngineTest()
    {
        // Taking the names before registering means natives gets only the slots the six packs add,
        // whatever the fixture had already put in the root table.
        const std::set<std::string> before = rootNames();
        scripts->registerPack<bk::ActorPack>();
        scripts->registerPack<bk::GeneralPack>();
        scripts->registerPack<bk::ObjectPack>();
        scripts->registerPack<bk::RoomPack>();
        scripts->registerPack<bk::SoundPack>();
        scripts->registerPack<bk::SystemPack>();
        for (const std::string& name : rootNames())
        {
            if (before.count(name) == 0)
                natives.push_back(name);
        }
    }

    std::vector<std::string> natives;
    // Built with the services' log text, so a case can also check what was logged.
    NativeCases cases{[this] { return services.logText(); }};
};

TEST_F(NativesWithoutEngineTest, ANativeThatNeedsTheEngineRaisesAScriptError)
{
    // With no engine bound, each of these natives raises the same message. The last case shows the
    // error can be caught and the script keeps running.
    ASSERT_EQ(bk::ScriptEngine::getEngine(), nullptr);
    cases.run({
        {"masterActorArray()", "error: no engine available"},
        {"cameraPos()", "error: no engine available"},
        {"masterRoomArray()", "error: no engine available"},
        {"isInputOn()", "error: no engine available"},
        {"gameTime()", "error: no engine available"},
        {"startthread(function() {})", "error: no engine available"},
        {"addCallback(1, function() {})", "error: no engine available"},
        {"exCommand(EX_SHOW_OPTIONS)", "error: no engine available"},
        // the script goes on after catching it
        {"local said = \"\"; try { cameraAt(1, 2) } catch (e) { said = e } return said + \"!\"",
         "\"no engine available!\""},
    });
}

TEST_F(NativesWithoutEngineTest, ANativeThatNeedsAMissingServiceRaisesAScriptError)
{
    // Each missing service gives its own message, even though the engine check above is not what
    // fails here.
    cases.run({
        {"random(1, 5)", "error: no random number generator available"},
        {"getUserPref(\"x\", 1)", "error: no preferences available"},
        {"stopAllSounds()", "error: no sound manager available"},
    });
}

TEST_F(NativesWithoutEngineTest, EveryNativeCalledWithAnyArgumentsReturnsOrRaisesAnError)
{
    // The exact count pins down the set of natives registered, so a native added or removed fails
    // this assertion before the loop runs.
    ASSERT_EQ(natives.size(), 243u);
    // The lists cover no arguments, each basic type, tables with an _id field, and several
    // argument counts, so every native meets arguments it cannot use.
    const char* const argumentLists[] = {"", "1", "\"x\"", "{}", "{_id = 1000}", "{_id = 3000}, 1",
                                         "1, 2, 3, 4", "null, null, null", "[1, 2], 0.5, true"};
    for (const std::string& name : natives)
    {
        for (const char* arguments : argumentLists)
        {
            const std::string code = name + "(" + arguments + ")";
            // Only a compile error fails the check. A returned value and a raised error both pass,
            // which shows the call ended in one of those two ways.
            EXPECT_NE(NativeCases::evaluate(code), "compile error") << code;
        }
    }
}

} // namespace
} // namespace brelk::testing
