// Reads arbitrary bytes as a savegame's tree (a binary dictionary) and loads it into one headless game
// built once: two rooms (one of them pseudo), an actor in a slot holding an object, globals and a dialog
// file. Then the same tree is summarised as a slot with both of its time texts. A load may refuse the
// tree or keep defaults; nothing may crash, hang or grow from one input to the next.

#include "FuzzEngine.h"

#include "core/EngineImpl.h"
#include "core/SaveGameSystem.h"
#include "core/SavegameSlot.h"
#include "world/Object.h"
#include "world/Room.h"

#include <bkf/MemoryStream.h>
#include <bkf/QZPackHashReader.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A published script table of that name with the key, holding `extra` slots.
HSQOBJECT publish(const std::string& name, const std::string& extra = {})
{
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const std::string code = "::" + name + " <- { _key = \"" + name + "\"" + extra + " }";
    const SQInteger top = sq_gettop(v);
    sq_compilebuffer(v, code.c_str(), static_cast<SQInteger>(code.size()), "fuzz", SQTrue);
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQTrue);
    sq_settop(v, top);
    sq_pushroottable(v);
    sq_pushstring(v, name.c_str(), -1);
    sq_rawget(v, -2);
    HSQOBJECT table;
    sq_getstackobj(v, -1, &table);
    sq_settop(v, top);
    return table;
}

/// The game every input loads into.
bk::Engine& game()
{
    static bk::Engine* built = [] {
        auto& fuzz = brelk::fuzz::FuzzEngine::get();
        fuzz.mount({{"Talk2.bvorn", "label start\n"}});
        bk::Engine& engine = fuzz.engine();
        for (const char* name : {"Hall", "Attic"})
        {
            auto room = std::make_unique<bk::Room>(publish(name, ", visits = 0"));
            room->setName(name);
            room->setRoomSize({1280, 720});
            room->setPseudoRoom(std::string(name) == "Attic");
            engine.addRoom(std::move(room));
        }
        bk::Room& hall = *engine.getImpl().rooms.front();
        for (const char* name : {"Key", "Coin"})
        {
            bk::Object& object = *hall.createObject();
            object.setKey(name);
            object.setTemporary(false);
        }
        publish("g", ", score = 1, who = null, list = []");
        fuzz.actor().setRoom(&hall);
        engine.addSelectableActor(1, &fuzz.actor());
        engine.setRoom(&hall);
        engine.setCurrentActor(&fuzz.actor(), false);
        return &engine;
    }();
    return *built;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bk::Engine& engine = game();
    std::vector<char> bytes(data, data + size);
    bkf::MemoryStream stream(bytes.data(), bytes.data() + bytes.size());
    bkf::QZPackValue tree;
    try
    {
        tree = bkf::QZPackHashReader::read(stream);
    }
    catch (const std::logic_error&)
    {
        // a damaged file reads as no tree
    }
    bk::Engine::Impl::SaveGameSystem(engine.getImpl()).loadGame(tree);

    bk::SavegameSlot slot;
    bk::Engine::Impl::SaveGameSystem::readSlot(tree, slot);
    (void)slot.getSaveTimeString();
    (void)slot.getGameTimeString();
    return 0;
}
