/*
 * Builds a small game on the engine test host for the debug tools and then drives their UI fully
 * open. The constructor packs costumes and a tone clip into the host options, then adds rooms,
 * their objects, a text object, actors, sounds and script threads in that order, since actors are
 * placed in rooms and pick up objects. openEverything sets every tool window's open flag, then
 * clicks selections and opens tree nodes through ImGuiFrame, rendering frames in between. The
 * destructor detaches the audio system before the host and then the audio system are destroyed.
 */
#include "ToolsGame.h"

#include <CostumeFixture.h>
#include <ImGuiFrame.h>
#include <WalkboxRooms.h>
#include <WavWriter.h>

#include <core/Engine.h>
#include <services/SoundManager.h>
#include <tools/DebugTools.h>
#include <world/Actor.h>
#include <world/Animation.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/TextObject.h>

#include <bkf/AudioSystem.h>
#include <bkf/Color.h>

#include <cstdlib>

namespace brelk::testing {

namespace {

EngineTestOptions gameOptions(const ToolsGame::Size& size)
{
    EngineTestOptions options;
    const CostumeBuilder costume = CostumeBuilder().standard();
    for (int a = 0; a < size.actors; ++a)
    {
        for (auto& entry : costume.entries("Actor" + std::to_string(a) + "Animation"))
        {
            // the sheet is shared: once is enough
            if (a > 0 && entry.first.rfind("Actor", 0) != 0)
                continue;
            options.packEntries.push_back(std::move(entry));
        }
    }
    // two more for the first actor: another costume, and one that is no costume
    if (size.actors > 0)
    {
        // Only the ghost costume's own "Actor" entries are taken; it reuses the sheet already
        // packed.
        for (auto& entry : costume.entries("Actor0GhostAnimation"))
            if (entry.first.rfind("Actor", 0) == 0)
                options.packEntries.push_back(std::move(entry));
        options.packEntries.emplace_back("Actor0BrokenAnimation.json", "not a costume");
    }
    const auto tone = bktest::makeToneWav(22050, 22050);
    // The constructor defines this clip once and plays it both as music and as sounds.
    options.packEntries.emplace_back("Hum.wav", std::string(tone.begin(), tone.end()));
    return options;
}

// Two named, otherwise empty frames and a chain of nested layers depth deep: animation("state0",
// 2) gives state0 with layer state0_layer, which holds state0_layer_layer with no layers.
bk::Animation animation(const std::string& name, int depth)
{
    bk::Animation result;
    result.name = name;
    for (int f = 0; f < 2; ++f)
    {
        bk::SpriteSheetItem frame;
        frame.name = name + "_frame" + std::to_string(f);
        result.frames.push_back(frame);
    }
    if (depth > 0)
        result.layers.push_back(animation(name + "_layer", depth - 1));
    return result;
}

} // namespace

ToolsGame::ToolsGame() : ToolsGame(Size{}) {}

ToolsGame::ToolsGame(Size size)
{
    // Overwrite flag 0 keeps any driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    m_host = std::make_unique<EngineTestHost>(gameOptions(size));
    bk::Engine& game = engine();

    for (int r = 0; r < size.rooms; ++r)
    {
        bk::Room& room = m_host->addRoom("Room" + std::to_string(r));
        // The grid walkboxes get one small disabled square appended after them.
        room.getWalkboxes() = brelk::test::makeGridRoomWalkboxes();
        bkf::Walkbox hidden({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        hidden.setEnabled(false);
        room.getWalkboxes().push_back(hidden);
        room.createLight(bkf::Color(255, 200, 100, 255), {100, 100});
        room.createLight(bkf::Color(100, 200, 255, 255), {600, 300});
        for (int o = 0; o < size.objectsPerRoom; ++o)
        {
            bk::Object& object = m_host->addObject(room, "Object" + std::to_string(r) + "_" + std::to_string(o));
            object.setPosition({10.0f * static_cast<float>(o), 100.0f});
            object.getAnims().push_back(animation("state0", 2));
            object.getAnims().push_back(animation("state1", 0));
            objects.push_back(&object);
        }
        rooms.push_back(&room);
    }
    // The text object and the current room are set up only when at least one room exists.
    if (!rooms.empty())
    {
        auto textObject = std::make_unique<bk::TextObject>();
        text = textObject.get();
        text->setText("A text object of some length");
        text->setRoom(rooms.front());
        rooms.front()->getObjects().push_back(std::move(textObject));
        rooms.front()->setAsParallaxLayer(text, 0);
        game.setRoom(rooms.front());
    }

    for (int a = 0; a < size.actors; ++a)
    {
        const std::string key = "Actor" + std::to_string(a);
        bk::Actor& actor = m_host->addActor(key);
        actor.setCostume(key + "Animation", "");
        if (!rooms.empty())
            actor.setRoom(rooms[static_cast<std::size_t>(a) % rooms.size()]);
        actor.setPosition({100.0f + static_cast<float>(a), 200.0f});
        actors.push_back(&actor);
    }
    if (!actors.empty())
    {
        game.setCurrentActor(actors.front(), false);
        // Objects are stored room after room, so r * objectsPerRoom is the first object of room r;
        // with three per room these are objects[0] and objects[3].
        for (std::size_t r = 0; r < rooms.size(); ++r)
            if (size.objectsPerRoom > 0)
                actors.front()->pickupObject(objects[r * static_cast<std::size_t>(size.objectsPerRoom)]);
    }

    if (size.sounds > 0)
    {
        // The audio system is created only when sounds are asked for, and the destructor relies on
        // this being null otherwise.
        m_audio = std::make_unique<bkf::AudioSystem>();
        bk::SoundManager& sounds = game.getSoundManager();
        sounds.setAudioSystem(m_audio.get());
        const auto hum = sounds.defineSound("Hum.wav");
        // music looping for ever first, then sounds played a few times
        for (int s = 0; s < size.sounds; ++s)
        {
            if (s == 0)
                sounds.playMusic(hum, -1, bkf::TimeSpan::Zero);
            else
                sounds.playSound(hum, 3, bkf::TimeSpan::Zero, 0);
        }
    }

    // t % 3 picks the script and t % 2 the flag: with three threads, t = 0 suspends, t = 1 and t =
    // 2 loop, and only t = 0 and t = 2 pass true.
    for (int t = 0; t < size.threads; ++t)
    {
        // suspended ones, and ones waiting in a loop that an update resumes
        if (t % 3 == 0)
            m_host->addThread("::suspend();", t % 2 == 0);
        else
            m_host->addThread("while (true) ::breakhere(1);", t % 2 == 0);
    }
}

void ToolsGame::openEverything(ImGuiFrame& ui, bk::DebugTools& tools)
{
    const auto frame = [&] { ui.frame([&] { tools.render(); }); };
    tools.visible = true;
    // All windows are opened before the first frame so they exist when the clicks below look for
    // them.
    for (bool* flag : {&tools.getActorTools().open(), &tools.getObjectTools().open(), &tools.getSoundTools().open(),
                       &tools.getThreadTools().open(), &tools.getTextureTools().open(),
                       &tools.getConsoleTools().open(), &tools.roomTableOpen(), &tools.globalsTableOpen()})
        *flag = true;
    frame();
    using Path = std::vector<ImGuiFrame::IdPart>;
    std::vector<std::pair<std::string, Path>> clicks;
    if (!actors.empty())
        clicks.push_back({"Actors", {static_cast<const void*>(actors.front()), actors.front()->getTranslatedName()}});
    for (const char* checkbox : {"General", "Inventory", "Costume", "Table..."})
        clicks.push_back({"Actors", {std::string(checkbox)}});
    if (objects.size() > 1)
        clicks.push_back({"Objects", {static_cast<const void*>(objects[1]), objects[1]->getKey()}});
    for (const char* checkbox : {"Properties", "Animations"})
        clicks.push_back({"Objects", {std::string(checkbox)}});
    for (const auto& [window, path] : clicks)
    {
        // Two frames follow each click so its effect has rendered before the next one.
        ui.activate(window, path);
        frame();
        frame();
    }

    for (const char* header : {"Camera", "Input", "Preferences", "Room", "Performance"})
        ui.open("Debug", {std::string(header)});
    // Every light header up to MaxLights is opened, although each room creates only two lights.
    for (int light = 1; light <= bk::Room::MaxLights; ++light)
        ui.open("Debug", {std::string("Room"), "Light " + std::to_string(light)});
    // a tree node pushes its id, then the tree pushes its name again before each key
    const Path nested = {std::string("Globals"), std::string("Globals"), std::string("nested"), std::string("nested")};
    ui.open("Globals table", {std::string("Globals")});
    ui.open("Globals table", nested);
    for (const char* inner : {"deeper", "self"})
    {
        Path path = nested;
        path.insert(path.end(), {std::string("nested"), std::string(inner), std::string(inner)});
        ui.open("Globals table", path);
    }
    if (!rooms.empty())
        ui.open("Room table", {rooms.front()->getName()});
    if (!actors.empty())
    {
        ui.open("Actor table", {actors.front()->getName()});
        // Each inventory entry is opened by the object's pointer as its id.
        for (bk::Object* object : actors.front()->getObjects())
            ui.open("Inventory", {static_cast<const void*>(object)});
    }
    if (objects.size() > 1)
    {
        const auto& anims = objects[1]->getAnims();
        for (const auto& anim : anims)
        {
            ui.open("Object Animations", {static_cast<const void*>(&anim)});
            for (const auto& layer : anim.layers)
                ui.open("Object Animations", {static_cast<const void*>(&anim), static_cast<const void*>(&layer)});
        }
    }
    // A last frame renders everything opened above.
    frame();
}

ToolsGame::~ToolsGame()
{
    // Sounds are stopped and the manager lets go of the audio system while both still exist.
    if (m_audio != nullptr)
    {
        engine().getSoundManager().stopAllSounds();
        engine().getSoundManager().setAudioSystem(nullptr);
    }
    // The host goes before the audio system it was attached to.
    m_host.reset();
    m_audio.reset();
}

} // namespace brelk::testing
