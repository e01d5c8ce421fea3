// Runs arbitrary script text on a fresh script engine bound to a windowless engine, with every native
// the packs register, then steps the engine a few updates, stops every thread and steps once more:
// a crash, a memory error, a hang or a main VM stack top left changed fails the run. Runaway scripts end
// with the runtime's step budget.

#include "core/Engine.h"
#include "core/Services.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ThreadBase.h"
#include "services/EntityManager.h"
#include "services/Locator.h"

#include <squirrel.h>

#include <bkf/TimeSpan.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr SQInteger StepBudget = 20000;
constexpr int Updates = 4;
const bkf::TimeSpan Step = bkf::TimeSpan::milliseconds(17);

/// The services live for the whole run, in a working directory of their own.
void startServices()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    char folder[] = "/tmp/brelk-bridge-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    std::filesystem::current_path(folder);
    bk::Services::init();
}

void check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "bridge_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startServices();
    bk::Locator<bk::EntityManager>::get()->threadCounter = 0;
    bk::Locator<bk::ScriptEngine>::set(std::make_shared<bk::ScriptEngine>());
    bk::Locator<bk::Engine>::set(std::make_shared<bk::Engine>());
    bk::Engine& engine = *bk::Locator<bk::Engine>::get();
    bk::Locator<bk::ScriptEngine>::get()->setEngine(engine);
    engine.showOptions(false);

    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const SQInteger top = sq_gettop(v);
    sq_setstepbudget(v, StepBudget);
    const std::string code(reinterpret_cast<const char*>(data), size);
    if (SQ_SUCCEEDED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "fuzz", SQTrue)))
    {
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQTrue);
    }
    sq_settop(v, top);

    for (int i = 0; i < Updates; ++i)
    {
        sq_setstepbudget(v, StepBudget);
        engine.update(Step);
        check(sq_gettop(v) == top, "an update left the main VM's stack top changed");
    }
    for (auto& thread : engine.getThreads())
        thread->stop();
    sq_setstepbudget(v, StepBudget);
    engine.update(Step);
    check(sq_gettop(v) == top, "the last update left the main VM's stack top changed");
    sq_setstepbudget(v, SQ_STEPBUDGET_OFF);

    // the engine first: its threads and callbacks hold references into the VM
    bk::Locator<bk::Engine>::reset();
    bk::Locator<bk::ScriptEngine>::reset();
    bk::ScriptEngine::m_printCallbacks.clear();
    bk::ScriptEngine::m_errorCallbacks.clear();
    return 0;
}
