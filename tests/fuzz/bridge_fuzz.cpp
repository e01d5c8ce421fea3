// Runs arbitrary script text on a fresh script engine bound to a windowless engine, with every native
// the packs register, then steps the engine a few updates, stops every thread and steps once more:
// a crash, a memory error, a hang or a main VM stack top left changed fails the run. Runaway scripts end
// with the runtime's step budget. The engine's current room "fuzzRoom" holds the objects fuzzDoor and
// fuzzLamp and the actors fuzzJoe (current) and fuzzAnn, each a root-table global of that name, so that
// the natives of actors and objects meet real ones as well as hostile values.

#include "core/Engine.h"
#include "core/Services.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ThreadBase.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include <squirrel.h>

#include <bkf/TimeSpan.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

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

/// Makes the value on top of the stack the root-table global `name` and pops it.
void setGlobal(HSQUIRRELVM v, const std::string& name, HSQOBJECT value)
{
    sq_pushroottable(v);
    sq_pushstring(v, name.c_str(), -1);
    sq_pushobject(v, value);
    sq_newslot(v, -3, SQFalse);
    sq_poptop(v);
}

HSQOBJECT newTable(HSQUIRRELVM v, const std::string& key)
{
    sq_newtable(v);
    sq_pushstring(v, "_key", -1);
    sq_pushstring(v, key.c_str(), -1);
    sq_newslot(v, -3, SQFalse);
    HSQOBJECT table;
    sq_getstackobj(v, -1, &table);
    return table; // still on the stack: the caller keeps it alive until it is a global
}

/// The room, its objects and the actors that the fuzzed script finds as globals.
void addScene(bk::Engine& engine, HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    const HSQOBJECT roomTable = newTable(v, "fuzzRoom");
    setGlobal(v, "fuzzRoom", roomTable);
    auto room = std::make_unique<bk::Room>(roomTable);
    room->setName("fuzzRoom");
    room->setRoomSize({640, 360});
    bk::Room& fuzzRoom = *room;
    engine.addRoom(std::move(room));
    for (const char* name : {"fuzzDoor", "fuzzLamp"})
    {
        bk::Object& object = *fuzzRoom.createObject();
        object.setKey(name);
        object.setHotspot({{0, 0}, {40, 60}});
        object.setPosition({100.0f, 50.0f});
        setGlobal(v, name, object.getTable());
    }
    for (const char* name : {"fuzzJoe", "fuzzAnn"})
    {
        auto actor = std::make_unique<bk::Actor>(engine);
        const HSQOBJECT table = newTable(v, name);
        sq_pushstring(v, "_id", -1);
        sq_pushinteger(v, actor->getId());
        sq_newslot(v, -3, SQFalse);
        setGlobal(v, name, table);
        actor->setTable(table);
        actor->setKey(name);
        actor->setRoom(&fuzzRoom);
        engine.addActor(std::move(actor));
    }
    sq_settop(v, top);
    engine.setRoom(&fuzzRoom);
    engine.setCurrentActor(engine.getActors().front().get(), false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startServices();
    // every input starts with the ids of a fresh game (the previous input's engine is gone)
    bk::EntityManager& entities = *bk::Locator<bk::EntityManager>::get();
    entities.threadCounter = 0;
    entities.actorCounter = 0;
    entities.roomCounter = 0;
    entities.objectCounter = 0;
    entities.lightCounter = 0;
    bk::Locator<bk::ScriptEngine>::set(std::make_shared<bk::ScriptEngine>());
    bk::Locator<bk::Engine>::set(std::make_shared<bk::Engine>());
    bk::Engine& engine = *bk::Locator<bk::Engine>::get();
    bk::Locator<bk::ScriptEngine>::get()->setEngine(engine);
    engine.showOptions(false);

    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    addScene(engine, v);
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
