/*
 * Sets up and drives engine tests. The constructor lays out a data folder, then starts the
 * services, the script engine and a windowless engine that reads a `ScriptedInputSource`. The
 * remaining methods talk to the main Squirrel VM through its C API. They run code, evaluate
 * expressions, drain the `_calls` log and create rooms, actors, objects and threads whose script
 * tables are root-table globals. A host made with `program` set skips the engine start-up.
 * `runProgram` then runs the real application under a clock callback that advances the fake clock,
 * calls the test's driver and ends the run. Most VM helpers use `bk::ScriptStackGuard` so the VM
 * stack is restored however they return.
 */
#include "EngineTestHost.h"

#include "InterfaceSheets.h"
#include "TsvWriter.h"

#include <PackWriter.h>
#include <PushedInput.h>

#include <bkf/StopWatch.h>
#include <core/BrelkApplication.h>
#include <core/Engine.h>
#include <core/Services.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <scripting/ThreadBase.h>
#include <services/InputMappings.h>
#include <services/Locator.h>
#include <world/Actor.h>
#include <world/Object.h>
#include <world/Room.h>

#include <SDL.h>
#include <squirrel.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace brelk::testing {

namespace {

/// The hooks the engine calls by name, each logging its call.
const char* const Prelude = R"nut(
::_calls <- []
function _log(text) { ::_calls.append(text) }
function _name(value) {
    if (value == null) return "null"
    if (typeof value == "table") {
        if (value.rawin("_key")) return value._key
        if (value.rawin("name")) return value.name
        return "table"
    }
    return value.tostring()
}
function enteredRoom(room) { _log("enteredRoom(" + _name(room) + ")") }
function exitedRoom(room) { _log("exitedRoom(" + _name(room) + ")") }
function actorEnter(actor) { _log("actorEnter(" + _name(actor) + ")") }
function onActorSelected(actor, userSelected) { _log("onActorSelected(" + _name(actor) + "," + userSelected + ")") }
function onLanguageChange() { _log("onLanguageChange()") }
function start(newGame) { _log("start(" + newGame + ")") }
function onCutsceneEnded() { _log("onCutsceneEnded()") }
function onObjectClick(object) { _log("onObjectClick(" + _name(object) + ")") }
function onVerbClick() { _log("onVerbClick()") }
function preSave() { _log("preSave()") }
function postSave() { _log("postSave()") }
function preLoad() { _log("preLoad()") }
function postLoad() { _log("postLoad()") }
function onDialogEnded() { _log("onDialogEnded()") }
function onChoiceClick() { _log("onChoiceClick()") }
)nut";

// Truncates any existing file and throws `std::runtime_error` if the stream fails.
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}


/// A script thread of the tests: a coroutine of the main VM running one closure.
class TestThread final : public bk::ThreadBase
{
public:
    // Compiles the body wrapped in a function and runs that code once, which leaves the closure on
    // the stack. It then references both the coroutine and the closure so they outlive the guard's
    // stack restore. A body that fails to compile or run throws `std::logic_error`.
    TestThread(const std::string& body, bool global) : m_global(global)
    {
        HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        bk::ScriptStackGuard guard(v);
        sq_resetobject(&m_thread);
        // The new coroutine, with an initial stack of 1024 slots, is pushed on the main VM's
        // stack. That is why its handle is read from index -1.
        m_coroutine = sq_newthread(v, 1024);
        sq_getstackobj(v, -1, &m_thread);
        sq_addref(v, &m_thread);
        // Example: body "suspend()" becomes "return function() {\nsuspend()\n}", whose run returns
        // the inner closure.
        const std::string code = "return function() {\n" + body + "\n}";
        if (SQ_FAILED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "thread", SQTrue)))
            throw std::logic_error("the thread's code does not compile");
        sq_pushroottable(v);
        if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue)))
            throw std::logic_error("the thread's code does not run");
        sq_resetobject(&m_closure);
        sq_getstackobj(v, -1, &m_closure);
        sq_addref(v, &m_closure);
    }

    // Releases the references only while the script engine's VM still exists; otherwise it does
    // nothing.
    ~TestThread() override
    {
        if (HSQUIRRELVM v = bk::ScriptEngine::m_vm)
        {
            sq_release(v, &m_closure);
            sq_release(v, &m_thread);
        }
    }

    /// Runs the closure until its first suspension or its end.
    void start()
    {
        // no stack guard: a suspended coroutine keeps its frame on its stack
        sq_pushobject(m_coroutine, m_closure);
        sq_pushroottable(m_coroutine);
        // The closure runs with the root table as `this`, no return value kept, and errors raised
        // to the VM's handler. The call's result is ignored.
        sq_call(m_coroutine, 1, SQFalse, SQTrue);
    }

    [[nodiscard]] HSQUIRRELVM getThread() const override { return m_coroutine; }
    [[nodiscard]] std::string getName() const override { return "test thread"; }
    [[nodiscard]] bool isGlobal() const override { return m_global; }

private:
    bool m_global;
    HSQUIRRELVM m_coroutine{nullptr};
    HSQOBJECT m_thread;
    HSQOBJECT m_closure;
};

} // namespace

// A button counts as held if its test flag is set or the fed events left it held. Any other button
// value gives false.
bool ScriptedInputSource::isMouseButtonPressed(bkf::Mouse::Button button) const
{
    switch (button)
    {
    case bkf::Mouse::Button::Left: return leftButton || isHeldByEvents(button);
    case bkf::Mouse::Button::Middle: return middleButton || isHeldByEvents(button);
    case bkf::Mouse::Button::Right: return rightButton || isHeldByEvents(button);
    }
    return false;
}

// Time starts at one second (`TicksPerSecond` ticks). The shared pointer lets the lambda given to
// `StopWatch` see every later `advance`.
FakeClock::FakeClock() : m_now(std::make_shared<bkf::TimeSpan>(bkf::TimeSpan::TicksPerSecond))
{
    bkf::StopWatch::setClock([now = m_now] { return *now; });
}

// Hands `StopWatch` an empty function in place of the one installed by the constructor.
FakeClock::~FakeClock()
{
    bkf::StopWatch::setClock({});
}

// The data is written before `bk::Services::init`, so the services find the pack and preferences.
// A program host returns right after, leaving `m_pEngine` and `m_pInput` null until `runProgram`.
EngineTestHost::EngineTestHost(EngineTestOptions options)
    : m_services(ScopedServices::NoLogger{}), m_prelude(options.prelude)
{
    writeData(options);
    if (options.program)
        return;

    bk::Services::init();
    bk::Locator<bk::ScriptEngine>::set(std::make_shared<bk::ScriptEngine>());
    // Collects every script error text for `scriptErrors`. The destructor clears this callback
    // because it captures `this`.
    bk::ScriptEngine::m_errorCallbacks.emplace_back(
        [this](HSQUIRRELVM, const SQChar* text) { m_scriptErrors.emplace_back(text); });
    bk::Locator<bk::Engine>::set(std::make_shared<bk::Engine>());
    m_pEngine = bk::Locator<bk::Engine>::get();
    auto input = std::make_unique<ScriptedInputSource>();
    m_pInput = input.get();
    // The engine owns the input source; `m_pInput` only points at it.
    m_pEngine->setInputSource(std::move(input));
    bk::Locator<bk::ScriptEngine>::get()->setEngine(*m_pEngine);
    bk::InputMappings::registerMappings();

    if (m_prelude && !run(Prelude))
        throw std::logic_error("the engine test host's prelude does not run: " + scriptErrors());
}

// Test texts and pack entries replace defaults of the same id or name. Example: if `options.texts`
// holds id 5, the default text 5 is skipped and only the test's text 5 is added.
void EngineTestHost::writeData(const EngineTestOptions& options)
{
    TsvWriter texts;
    for (const auto& [id, text] : InterfaceSheets::texts())
    {
        const bool given = std::any_of(options.texts.begin(), options.texts.end(),
                                       [id = id](const auto& entry) { return entry.first == id; });
        if (!given)
            texts.add(id, text);
    }
    for (const auto& [id, text] : options.texts)
        texts.add(id, text);
    PackWriter pack;
    pack.add("MarrowfenText_en.tsv", texts.build());
    // the interface's sheets and fonts, unless the test brings its own of the same name
    for (const auto& [name, bytes] : InterfaceSheets::packEntries())
    {
        const bool given = std::any_of(options.packEntries.begin(), options.packEntries.end(),
                                       [&name = name](const auto& entry) { return entry.first == name; });
        if (!given)
            pack.add(name, bytes);
    }
    for (const auto& [name, bytes] : options.packEntries)
        pack.add(name, bytes);
    // The generated pack is written only when no pack files are given. Otherwise the given packs
    // are copied in its place.
    if (options.packs.empty())
        pack.write(folder() / "Test.qzpack");
    // `copy_file` with default options fails if the target exists, so two packs with the same file
    // name throw.
    for (const std::filesystem::path& file : options.packs)
        std::filesystem::copy_file(file, folder() / file.filename());
    if (!options.preferences.empty())
        writeText(folder() / "Prefs.json", options.preferences);
    for (const auto& [name, text] : options.files)
        writeText(folder() / name, text);
}

// Every clock reading advances the fake clock by 17 ms. Once the engine exists, the prelude runs
// and the driver is called at each reading. When the driver returns false or `limit` readings
// pass, an SDL quit event is pushed. If the program is still reading the clock 300 readings later,
// it is told to quit and `quitIgnored` is set. Example: with a limit of 3000 the quit event comes
// at reading 3000 and the forced quit at 3300.
EngineTestHost::ProgramRun EngineTestHost::runProgram(const std::function<bool()>& driver, int limit)
{
    ProgramRun result;
    // The box callback writes into `result`, a local, so it is cleared before returning.
    bk::BrelkApplication::setMessageBox([&result](const std::string& title, const std::string& message) {
        result.boxes.push_back(title + ": " + message);
    });
    bk::ScriptEngine::m_errorCallbacks.emplace_back(
        [this](HSQUIRRELVM, const SQChar* text) { m_scriptErrors.emplace_back(text); });
    // readings after the quit event before the program is taken to ignore it
    constexpr int QuitGrace = 300;
    const PushedInput input;
    int readings = 0;
    int quitReading = 0;
    result.status = bk::BrelkApplication::runProgram([&](bk::BrelkApplication& application) {
        m_pApplication = &application;
        application.setClock([&] {
            m_clock.advance(Step);
            ++readings;
            if (quitReading != 0)
            {
                if (readings - quitReading == QuitGrace)
                {
                    result.quitIgnored = true;
                    application.quit();
                }
                return m_clock.now();
            }
            // The engine is looked up only while `m_pEngine` is null. Once it is found, the
            // prelude runs exactly once for the run; a failure throws out of the clock callback.
            if (m_pEngine == nullptr && (m_pEngine = bk::Locator<bk::Engine>::get()) != nullptr && m_prelude &&
                !run(Prelude))
                throw std::logic_error("the engine test host's prelude does not run: " + scriptErrors());
            // The limit counts readings from the start, including those before the engine exists.
            if (readings >= limit || (m_pEngine != nullptr && !driver()))
            {
                quitReading = readings;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
            return m_clock.now();
        });
    });
    // These pointers refer to the finished program's objects, so they are reset. Every error
    // callback is cleared, not only this run's.
    m_pEngine = nullptr;
    m_pApplication = nullptr;
    bk::ScriptEngine::m_errorCallbacks.clear();
    bk::BrelkApplication::setMessageBox({});
    return result;
}

// Runs for program hosts too; there the engine and script engine were never set by this host.
EngineTestHost::~EngineTestHost()
{
    // The engine first (its callbacks and threads hold references into the VM), then the script engine,
    // then the services in reverse order of creation.
    bk::Locator<bk::Engine>::reset();
    bk::Locator<bk::ScriptEngine>::reset();
    bk::ScriptEngine::m_errorCallbacks.clear();
    bk::Services::release();
}

// Uses `m_pEngine` without a check, so it needs a non-program host or a running program.
void EngineTestHost::step(int updates)
{
    for (int i = 0; i < updates; ++i)
    {
        m_clock.advance(Step);
        m_pEngine->update(Step);
    }
}

// The compiled function is called with the root table as `this`. A compile or runtime error
// returns false, and the text reaches the error callbacks.
bool EngineTestHost::run(const std::string& code)
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    if (SQ_FAILED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "test", SQTrue)))
        return false;
    sq_pushroottable(v);
    return SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
}

// Wraps the expression in a return: `eval("1 + 2")` compiles "return (1 + 2)" and gives "3".
std::string EngineTestHost::eval(const std::string& expression)
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    const std::string code = "return (" + expression + ")";
    if (SQ_FAILED(sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "eval", SQTrue)))
        return "<error>";
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue)) || SQ_FAILED(sq_tostring(v, -1)))
        return "<error>";
    const SQChar* text = nullptr;
    sq_getstring(v, -1, &text);
    return text != nullptr ? text : "";
}

// `sq_next` pushes each key and value, which are popped together. Entries that are not strings are
// skipped. `sq_clear` then empties the array in place, so the next take starts fresh. A missing or
// non-array `_calls` gives an empty list.
EngineTestHost::Calls EngineTestHost::takeCalls()
{
    Calls calls;
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    sq_pushroottable(v);
    sq_pushstring(v, "_calls", -1);
    if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) != OT_ARRAY)
        return calls;
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2)))
    {
        const SQChar* text = nullptr;
        if (SQ_SUCCEEDED(sq_getstring(v, -1, &text)))
            calls.emplace_back(text);
        sq_pop(v, 2);
    }
    sq_pop(v, 1);
    sq_clear(v, -1);
    return calls;
}

// The handle takes no reference of its own. It is read before the guard restores the stack, and a
// missing or non-table value throws.
HSQOBJECT EngineTestHost::globalTable(const std::string& name)
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    bk::ScriptStackGuard guard(v);
    HSQOBJECT table;
    sq_resetobject(&table);
    sq_pushroottable(v);
    sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
    if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) != OT_TABLE)
        throw std::logic_error("no table " + name);
    sq_getstackobj(v, -1, &table);
    return table;
}

bk::Room& EngineTestHost::addRoom(const std::string& name, glm::ivec2 roomSize, int screenHeight)
{
    // The name is pasted into script code unescaped, so it must be a valid identifier without
    // quotes.
    if (!run("::" + name + " <- { _key = \"" + name + "\" }"))
        throw std::logic_error("cannot create the room table " + name);
    // The room is built on the new global's table and keeps that handle.
    auto room = std::make_unique<bk::Room>(globalTable(name));
    room->setName(name);
    room->setRoomSize(roomSize);
    room->setScreenHeight(screenHeight);
    bk::Room& result = *room;
    m_pEngine->addRoom(std::move(room));
    return result;
}

bk::Actor& EngineTestHost::addActor(const std::string& name)
{
    // The actor exists first so its id can go into the script table as `_id`.
    auto actor = std::make_unique<bk::Actor>(*m_pEngine);
    // as the script function that creates actors does: the table carries the key and the actor's id
    if (!run("::" + name + " <- { _key = \"" + name + "\", _id = " + std::to_string(actor->getId()) + " }"))
        throw std::logic_error("cannot create the actor table " + name);
    actor->setTable(globalTable(name));
    actor->setKey(name);
    bk::Actor& result = *actor;
    m_pEngine->addActor(std::move(actor));
    return result;
}

bk::Object& EngineTestHost::addObject(bk::Room& room, const std::string& name)
{
    // The room creates the object with its own table. That table is then bound to the root-table
    // global `name`, and "_key" is set on it by script.
    bk::Object& object = *room.createObject();
    object.setKey(name);
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    {
        bk::ScriptStackGuard guard(v);
        sq_pushroottable(v);
        sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
        sq_pushobject(v, object.getTable());
        // `sq_newslot` pops the key and value, leaving the root table for the guard to remove.
        sq_newslot(v, -3, SQFalse);
    }
    if (!run("::" + name + "._key <- \"" + name + "\""))
        throw std::logic_error("cannot name the object table " + name);
    return object;
}

bk::ThreadBase& EngineTestHost::addThread(const std::string& body, bool global)
{
    auto thread = std::make_unique<TestThread>(body, global);
    TestThread& result = *thread;
    m_pEngine->addThread(std::move(thread));
    // The engine already owns the thread when its closure first runs up to its first suspension or
    // its end.
    result.start();
    return result;
}

bool EngineTestHost::logHas(const std::string& level, const std::string& message) const
{
    // Matches a substring ending in a newline. Example: `logHas("error", "x")` finds "[error] x\n"
    // anywhere in the log.
    return logText().find("[" + level + "] " + message + "\n") != std::string::npos;
}

std::string EngineTestHost::scriptErrors() const
{
    // The texts are joined with no separator.
    std::string all;
    for (const auto& text : m_scriptErrors)
        all += text;
    return all;
}

} // namespace brelk::testing
