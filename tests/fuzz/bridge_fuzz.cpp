// Runs arbitrary script text on a fresh script engine bound to a windowless engine, with every native
// the packs register, then steps the engine a few updates, stops every thread and steps once more:
// a crash, a memory error, a hang or a main VM stack top left changed fails the run. Runaway scripts end
// with the runtime's step budget. The engine's current room "fuzzRoom" holds the walkboxes fuzzFloor and
// fuzzStep, the objects fuzzDoor and fuzzLamp and the actors fuzzJoe (current) and fuzzAnn, the room,
// objects and actors each a root-table global of that name, so that the natives meet real ones as well
// as hostile values. The working directory holds generated sound files (fuzzTone.wav, fuzzLong.wav and
// fuzzNoise.wav, which is no sound) that the sound natives define and play on a mixer over SDL's dummy
// audio driver. Each input starts a fresh game: new preferences, private preferences and sound manager,
// the random seed and every id counter back to where they start.

#include "core/Engine.h"
#include "core/Services.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ThreadBase.h"
#include "services/AchievementManager.h"
#include "services/EntityManager.h"
#include "services/Locator.h"
#include "services/Preferences.h"
#include "services/RandomNumberGenerator.h"
#include "services/SoundManager.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/Room.h"

#include <squirrel.h>

#include <bkf/AudioSystem.h>
#include <bkf/TimeSpan.h>
#include <bkf/Walkbox.h>

#include "WavWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr SQInteger StepBudget = 20000;
constexpr int Updates = 4;
const bkf::TimeSpan Step = bkf::TimeSpan::milliseconds(17);

constexpr int SampleRate = 22050;

/// The mixer lives for the whole run (never destroyed: its thread may still report a channel at exit).
bkf::AudioSystem* audioSystem = nullptr;

void writeFile(const char* name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        std::abort();
}

/// The services and the mixer live for the whole run, in a working directory of their own that holds
/// the sound files.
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
    writeFile("fuzzTone.wav", bktest::makeToneWav(SampleRate, SampleRate / 50)); // 20 ms: ends during a run
    writeFile("fuzzLong.wav", bktest::makeToneWav(SampleRate, SampleRate / 4));  // 250 ms: outlasts most runs
    const std::vector<std::uint8_t> noise = {'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0x7f, 'W', 'A', 'V', 'E'};
    writeFile("fuzzNoise.wav", noise);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bk::Services::init();
    audioSystem = new bkf::AudioSystem();
}

/// Gives the input a fresh game's stores and sounds: what one input stored or played must not reach
/// the next (nor pile up over the run).
void startGame()
{
    bk::Locator<bk::Preferences>::set(std::make_shared<bk::Preferences>());
    bk::Locator<bk::AchievementManager>::set(std::make_shared<bk::AchievementManager>());
    auto sounds = std::make_shared<bk::SoundManager>();
    sounds->setAudioSystem(audioSystem);
    bk::Locator<bk::SoundManager>::set(std::move(sounds));
    bk::Locator<bk::RandomNumberGenerator>::get()->setSeed(1);
    bk::EntityManager& entities = *bk::Locator<bk::EntityManager>::get();
    entities.threadCounter = 0;
    entities.actorCounter = 0;
    entities.roomCounter = 0;
    entities.objectCounter = 0;
    entities.lightCounter = 0;
    entities.soundCounter = 0;
    entities.callbackCounter = 0;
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

bkf::Walkbox walkbox(const char* name, std::vector<glm::ivec2> vertices)
{
    bkf::Walkbox box(std::move(vertices));
    box.setName(name);
    return box;
}

/// The room, its walkboxes, its objects and the actors that the fuzzed script finds as globals.
void addScene(bk::Engine& engine, HSQUIRRELVM v)
{
    const SQInteger top = sq_gettop(v);
    const HSQOBJECT roomTable = newTable(v, "fuzzRoom");
    setGlobal(v, "fuzzRoom", roomTable);
    auto room = std::make_unique<bk::Room>(roomTable);
    room->setName("fuzzRoom");
    room->setRoomSize({640, 360});
    room->getWalkboxes() = {walkbox("fuzzFloor", {{0, 0}, {640, 0}, {640, 200}, {0, 200}}),
                            walkbox("fuzzStep", {{300, 150}, {400, 150}, {400, 300}, {300, 300}})};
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
    startGame(); // the previous input's engine is gone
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
    // halted before the next input's sound manager replaces this one and frees the sounds' buffers
    bk::Locator<bk::SoundManager>::get()->stopAllSounds();
    return 0;
}
