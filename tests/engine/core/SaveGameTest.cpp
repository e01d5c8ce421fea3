// Savegames of the engine: the tree of a game, saving into a slot, loading it back into the engine's own
// rooms, actors and objects, and the slots' summaries.
#include <CostumeFixture.h>
#include <EngineTestHost.h>
#include <VornWriter.h>

#include <core/Callback.h>
#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/EngineState.h>
#include <core/InputStateFlags.h>
#include <core/SaveGameSystem.h>
#include <dialogs/DialogManager.h>
#include <dialogs/DialogPlayer.h>
#include <scripting/Cutscene.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ScriptStackGuard.h>
#include <scripting/ThreadBase.h>
#include <services/CommandManager.h>
#include <services/EntityManager.h>
#include <services/Locator.h>
#include <services/SavegameManager.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/ObjectType.h>
#include <world/Room.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace brelk::testing {
namespace {

using bkf::QZPackValue;
using SaveGameSystem = bk::Engine::Impl::SaveGameSystem;

// Reads the whole file as bytes. A file that cannot be opened yields an empty string.
std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so shorter bytes fully replace a longer savegame. The tests use it to damage,
// cut or empty a slot's file.
void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

EngineTestOptions slotTexts()
{
    EngineTestOptions options;
    // Ids 99945 and 99946 are the singular and plural minute texts, and 99947 to 99950 the four
    // hour/hours by min/mins mixes. SavegameSlots shows that 0 and 1 minute take the singular.
    options.texts = {{99944, "%Y-%m-%d"},      {99945, "%d minute"},          {99946, "%d minutes"},
                     {99947, "%d hour %d min"}, {99948, "%d hour %d mins"},    {99949, "%d hours %d min"},
                     {99950, "%d hours %d mins"}};
    return options;
}

/// The slot texts plus two costumes and dialog files, two of whose names end in digits.
EngineTestOptions gameFiles()
{
    // Each costume's sheet is its name plus "Sheet", e.g. "JoeCoatSheet".
    EngineTestOptions options = slotTexts();
    for (const char* costume : {"JoeCostume", "JoeCoat"})
    {
        const auto entries = CostumeBuilder(std::string(costume) + "Sheet").standard().entries(costume);
        options.packEntries.insert(options.packEntries.end(), entries.begin(), entries.end());
    }
    // Talk2 and Dlg15 end in digits, just like the numbers that follow dialog names in once-state
    // keys such as "?Talk215Joe".
    for (const char* dialog : {"Intro.bvorn", "Talk2.bvorn", "Dlg15.bvorn"})
        options.packEntries.emplace_back(dialog, "label start\n");
    // Chat offers two choices under "start", so starting it leaves the dialog waiting for a
    // choice.
    options.packEntries.emplace_back(
        "Chat.bvorn", VornWriter().label("start").choice(1, "Hello", "start").choice(2, "Bye", "start").bytes());
    return options;
}

using State = bk::DialogConditionState;
using Mode = bk::DialogConditionMode;

/// A small game: the hall (current) and the attic, Joe (current, slot 1, in a costume) and Ann (slot 2, in
/// none) in the hall, objects in both rooms, globals in ::g, and the thumbnail capture writing a file.
class SaveGameTest : public ::testing::Test
{
protected:
    SaveGameTest()
        : hall(host.addRoom("Hall")), attic(host.addRoom("Attic")), joe(host.addActor("Joe")), ann(host.addActor("Ann")),
          key(host.addObject(hall, "Key")), lamp(host.addObject(attic, "Lamp")), coin(host.addObject(hall, "Coin"))
    {
        for (bk::Object* object : {&key, &lamp, &coin})
            object->setTemporary(false);
        joe.setRoom(&hall);
        ann.setRoom(&hall);
        joe.setCostume("JoeCostume", "");
        engine.addSelectableActor(1, &joe);
        engine.addSelectableActor(2, &ann);
        // The hall is shown and Joe is current; the tree reports these as currentRoom and
        // selectedActor.
        engine.setRoom(&hall);
        engine.setCurrentActor(&joe, false);
        // easy_mode in ::g becomes the tree's top-level easy_mode. who refers to Ann and is saved
        // as an _actorKey entry.
        EXPECT_TRUE(host.run(R"(
            ::g <- { easy_mode = true, score = 10, who = ::Ann, list = [1, "two"], gone = 5 }
            ::Key.polished <- false
            ::Hall.visits <- 1
            ::Joe.mood <- "calm")"));
        // Each capture writes "picture N", with N counting from 1, and records its path. A slot's
        // png thus shows which capture made it, and captures.back() is the newest.
        engine.setScreenCapture([this](const std::string& path) {
            writeBytes(path, "picture " + std::to_string(++pictures));
            captures.push_back(path);
        });
        // Drops the calls logged during setup, so each test's first calls() holds only its own.
        host.takeCalls();
    }

    /// The tree of the game now.
    QZPackValue tree() { return SaveGameSystem(engine.getImpl()).buildTree(1234); }

    /// Makes the table the root-table global `name`.
    static void bindGlobal(const std::string& name, const HSQOBJECT& table)
    {
        // sq_newslot creates the slot if it is missing, so the name need not exist in script. The
        // root table sits at -3, beneath the name and the table.
        HSQUIRRELVM v = bk::ScriptEngine::m_vm;
        bk::ScriptStackGuard guard(v);
        sq_pushroottable(v);
        sq_pushstring(v, name.c_str(), static_cast<SQInteger>(name.size()));
        sq_pushobject(v, table);
        sq_newslot(v, -3, SQFalse);
    }

    /// Calls the engine logged since the last take.
    EngineTestHost::Calls calls() { return host.takeCalls(); }

    /// The dialog player's once-state records.
    bk::DialogPlayer& dialogs() { return *engine.getDialogManager().getPlayer(); }

    /// Whether a warning line of the log, from that offset on, holds the text.
    bool warned(const std::string& text, std::size_t from = 0) const
    {
        // Only text logged from the offset on is searched, so a test can ignore warnings from
        // earlier loads. A line counts only if it holds both "[warning] " and the text.
        std::istringstream log(host.logText().substr(from));
        for (std::string line; std::getline(log, line);)
        {
            if (line.find("[warning] ") != std::string::npos && line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // host is declared before every reference member, because members are built in declaration
    // order and each reference's initialiser calls into it.
    EngineTestHost host{gameFiles()};
    bk::Engine& engine = host.engine();
    bk::Room& hall;
    bk::Room& attic;
    bk::Actor& joe;
    bk::Actor& ann;
    bk::Object& key;
    bk::Object& lamp;
    bk::Object& coin;
    int pictures{0};
    std::vector<std::string> captures;
};

TEST_F(SaveGameTest, TheTreeHoldsTheGameUnderItsSeventeenKeys)
{
    // The offset 0.4 is saved as 0, since positions are written as truncated integers.
    key.setOffset({0.4f, 0.0f});
    key.setTouchable(false);
    joe.setPosition({-3.7f, 120.2f});
    // Joe's render offset (0, 45) is left out of the tree, while Ann's (3, 40) is written.
    joe.setRenderOffset({0, 45});
    ann.setRenderOffset({3, 40});
    joe.pickupObject(&coin);
    ann.setUseDirection(bk::UseDirection::BACK);
    const QZPackValue t = tree();

    std::vector<std::string> keys;
    for (const auto& member : bkf::detail::HashIterator(t))
        keys.push_back(member.key());
    // The list is in byte order, the order the hash iterates in, and holds exactly these seventeen
    // keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"actors", "callbacks", "currentRoom", "dialog", "easy_mode", "gameGUID",
                                              "gameScene", "gameTime", "globals", "inputState", "inventory",
                                              "objects", "rooms", "savebuild", "savetime", "selectedActor",
                                              "version"}));
    // Version 3 is refused and an unreadable file reads as version 0, as the refusal tests below
    // show.
    EXPECT_EQ(t["version"].getInt(), 2);
    EXPECT_EQ(t["savebuild"].getInt(), 958);
    EXPECT_EQ(t["savetime"].getInt(), 1234);
    EXPECT_EQ(t["gameGUID"].getString(), "");
    // ::g.easy_mode was true and is saved as 1.
    EXPECT_EQ(t["easy_mode"].getInt(), 1);
    EXPECT_EQ(t["currentRoom"].getString(), "Hall");
    EXPECT_EQ(t["selectedActor"].getString(), "Joe");

    EXPECT_EQ(t["globals"]["score"].getInt(), 10);
    EXPECT_EQ(t["globals"]["who"]["_actorKey"].getString(), "Ann");
    EXPECT_EQ(t["actors"]["Joe"]["mood"].getString(), "calm");
    // (-3.7, 120.2) truncates toward zero to "{-3,120}".
    EXPECT_EQ(t["actors"]["Joe"]["_pos"].getString(), "{-3,120}");
    EXPECT_EQ(t["actors"]["Joe"]["_roomKey"].getString(), "Hall");
    EXPECT_TRUE(t["actors"]["Joe"]["_renderOffset"].isNull()); // (0,45)
    EXPECT_TRUE(t["actors"]["Joe"]["_usePos"].isNull());
    // UseDirection BACK is saved as 8.
    EXPECT_EQ(t["actors"]["Ann"]["_useDir"].getInt(), 8);
    EXPECT_EQ(t["actors"]["Ann"]["_renderOffset"].getString(), "{3,40}");
    EXPECT_TRUE(t["actors"]["Ann"]["_usePos"].isNull());

    EXPECT_EQ(t["objects"]["Key"]["_offset"].getString(), "{0,0}");
    EXPECT_EQ(t["objects"]["Key"]["_touchable"].getInt(), 0);
    EXPECT_TRUE(t["objects"]["Key"]["_state"].isNull());
    EXPECT_TRUE(t["objects"]["Lamp"].isNull()); // nothing to store
    EXPECT_EQ(t["rooms"]["Hall"]["visits"].getInt(), 1);

    const QZPackValue callbacks = t["callbacks"];
    EXPECT_TRUE(callbacks["callbacks"].isNull());
    // With no callbacks pending, the list is null and the next id is 8000000.
    EXPECT_EQ(callbacks["nextGuid"].getInt(), 8000000);

    const QZPackValue slots = t["inventory"]["slots"];
    // Six inventory slots are written though only two actors are selectable. Slot 0 holds Joe's
    // objects and slot 1 Ann's.
    ASSERT_EQ(slots.size(), 6u);
    EXPECT_EQ(slots.at(0)["objects"].at(0).getString(), "Coin");
    EXPECT_TRUE(slots.at(1)["objects"].isNull()); // Ann carries nothing
    EXPECT_EQ(slots.at(2).size(), 1u); // an empty slot: {"scroll": 0}
    EXPECT_EQ(slots.at(2)["scroll"].getInt(), 0);
    const QZPackValue selectable = t["gameScene"]["selectableActors"];
    ASSERT_EQ(selectable.size(), 6u);
    EXPECT_EQ(selectable.at(0)["_actorKey"].getString(), "Joe");
    // Slot 5 holds no actor and is saved unselectable.
    EXPECT_EQ(selectable.at(5)["selectable"].getInt(), 0);
}

TEST_F(SaveGameTest, PositionTextTruncatesTowardZero)
{
    // The values truncate rather than floor: -3.7 gives -3, and -0.9 gives 0 rather than -1.
    EXPECT_EQ(SaveGameSystem::toString({-3.7f, 120.2f}), "{-3,120}");
    EXPECT_EQ(SaveGameSystem::toString({0.9f, -0.9f}), "{0,0}");
}

TEST_F(SaveGameTest, ALoadPutsTheSavedGameBackIntoTheEnginesOwnObjects)
{
    auto& entities = *bk::Locator<bk::EntityManager>::get();
    HSQOBJECT noArgument;
    sq_resetobject(&noArgument);
    // A callback with no argument and a five-second delay, which the load must bring back.
    engine.addCallback(std::make_unique<bk::Callback>(entities.newCallbackId(), bkf::TimeSpan::seconds(5.0f),
                                                      "later", noArgument));
    joe.setPosition({100.0f, 50.0f});
    joe.pickupObject(&coin);
    key.setOffset({3.0f, 4.0f});
    // The save writes Savegame3.save and takes the fixture's first capture, so its picture reads
    // "picture 1".
    engine.saveGame(3);
    EXPECT_EQ(calls(), (EngineTestHost::Calls{"preSave()", "postSave()"}));
    ASSERT_TRUE(std::filesystem::exists(host.folder() / "Savegame3.save"));
    EXPECT_EQ(readBytes(host.folder() / "Savegame3.png"), "picture 1");

    // the game goes on
    ASSERT_TRUE(host.run("::g.score = 99; ::g.who = null; ::Key.polished = true; ::Hall.visits = 7; ::Joe.mood = 1"));
    joe.setPosition({900.0f, 9.0f});
    joe.removeInventory(&coin);
    key.setOffset({0.0f, 0.0f});
    engine.setRoom(&attic);
    engine.setCurrentActor(&ann, false);
    engine.getImpl().clearCallbacks();
    // The counter is moved off its value so the check after the load can see that the load sets it
    // to 1.
    entities.callbackCounter = 40;
    // Drops the calls made by the changes above, so the log read after the load holds only the
    // load's calls.
    calls();

    engine.loadGame(3);
    EXPECT_EQ(host.eval("::g.score"), "10");
    EXPECT_EQ(host.eval("::g.who == ::Ann"), "true");
    EXPECT_EQ(host.eval("::g.list[1]"), "two");
    EXPECT_EQ(host.eval("::Key.polished"), "0"); // booleans are kept as integers
    EXPECT_EQ(host.eval("::Hall.visits"), "1");
    EXPECT_EQ(host.eval("::Joe.mood"), "calm");
    // The load sets the script global SAVEBUILD from the tree's savebuild, 958.
    EXPECT_EQ(host.eval("::SAVEBUILD"), "958");
    EXPECT_EQ(joe.getPosition(), glm::vec2(100.0f, 50.0f));
    EXPECT_EQ(key.getOffset(), glm::vec2(3.0f, 4.0f));
    // The coin removed after saving is back with Joe.
    EXPECT_EQ(joe.getObjects(), (std::vector<bk::Object*>{&coin}));
    EXPECT_EQ(engine.getRoom(), &hall);
    EXPECT_EQ(engine.getCurrentActor(), &joe);
    ASSERT_EQ(engine.getCallbacks().size(), 1u);
    EXPECT_EQ(engine.getCallbacks().front()->getName(), "later");
    EXPECT_EQ(entities.callbackCounter, 1);
    const auto log = calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "preLoad()");
    EXPECT_EQ(log.back(), "postLoad()");
    // A load also writes the savegame's tree beside the slot as Savegame3.save.json.
    EXPECT_TRUE(std::filesystem::exists(host.folder() / "Savegame3.save.json"));

    // loading twice keeps one callback
    engine.loadGame(3);
    // A second load replaces the callbacks rather than adding to them.
    EXPECT_EQ(engine.getCallbacks().size(), 1u);
}

TEST_F(SaveGameTest, ALoadEndsTheDialogAndTheThreadsOfTheGameItReplaces)
{
    // Slot 2 is saved before the dialog, threads, speech and cutscene exist, so the load must end
    // all of them.
    engine.saveGame(2);
    engine.showOptions(false);
    bk::DialogManager& manager = engine.getDialogManager();
    engine.startDialog("Chat", "start");
    ASSERT_EQ(manager.getState(), bk::DialogState::WaitingForChoice);
    // One local and one global thread that only suspend. The load is expected to stop the local
    // one and leave the global one running.
    bk::ThreadBase& local = host.addThread("suspend()");
    bk::ThreadBase& global = host.addThread("suspend()", true);
    joe.say("Hello", false);
    ASSERT_TRUE(joe.isTalking());
    // a global thread that waits for its cutscene, which turned the input off
    ASSERT_TRUE(host.run("startglobalthread(function() { cutscene(function() { breakhere(1000) }); _log(\"after\") })"));
    // Two steps let the global thread run and enter its cutscene. The cutscene's parent id then
    // names the thread waiting on it.
    host.step(2);
    ASSERT_NE(engine.getCutscene(), nullptr);
    bk::ThreadBase* pWaiting = bk::ThreadBase::fromId(engine.getCutscene()->getParentId());
    ASSERT_NE(pWaiting, nullptr);
    calls();

    engine.loadGame(2);
    EXPECT_EQ(manager.getState(), bk::DialogState::None);
    for (const bk::DialogSlot& slot : manager.getSlots())
        EXPECT_EQ(slot.pStatement, nullptr);
    EXPECT_TRUE(local.isStopped());
    EXPECT_FALSE(global.isStopped());
    EXPECT_FALSE(joe.isTalking());
    EXPECT_EQ(engine.getCutscene(), nullptr);
    EXPECT_TRUE(pWaiting->isStopped());
    for (const auto& thread : engine.getThreads())
        EXPECT_EQ(dynamic_cast<bk::Cutscene*>(thread.get()), nullptr);
    const int inputState = engine.getInputState();
    const EngineTestHost::Calls hooks = calls();
    // The dialog is ended without calling its onDialogEnded hook.
    EXPECT_EQ(std::find(hooks.begin(), hooks.end(), "onDialogEnded()"), hooks.end()) << "the old dialog has no say";

    // neither the choice keys nor a click where the first line was choose anything
    bk::Locator<bk::CommandManager>::get()->execute("SelectChoice1");
    host.input().mousePosition = {40, 510};
    host.input().leftButton = true;
    // These two steps make a press and then a release at the spot where the first choice line was
    // shown.
    host.step();
    host.input().leftButton = false;
    host.step();
    EXPECT_EQ(manager.getState(), bk::DialogState::None);
    const EngineTestHost::Calls after = calls();
    EXPECT_EQ(std::find(after.begin(), after.end(), "onChoiceClick()"), after.end());
    EXPECT_EQ(std::find(after.begin(), after.end(), "after"), after.end()) << "the old cutscene's thread is gone";
    EXPECT_EQ(engine.getInputState(), inputState) << "no cutscene hands back its old input state";
}

TEST_F(SaveGameTest, AfterALoadTheRoomShownRunsAsAfterEnteringItAndNoRoomThreadOfTheReplacedGameGoesOn)
{
    // the hall's enter starts a thread that counts every update
    ASSERT_TRUE(host.run(R"(
        ::ticks <- 0
        ::stray <- 0
        ::Hall.enter <- function() { startthread(function() { while (true) { ::ticks++; breakhere(1) } }) }
        ::Title <- null)"));
    bk::Room& title = host.addRoom("Title");
    // Returns how much a script counter grows over five steps: 5 when one counting thread runs, 0
    // when none does.
    const auto counting = [&](const char* counter) {
        const int before = std::stoi(host.eval(counter));
        host.step(5);
        return std::stoi(host.eval(counter)) - before;
    };
    struct Case
    {
        std::string what;
        /// Where the game is when it saves; the save is made in the hall.
        std::function<void()> beforeSave;
        /// Where the game has gone when it loads.
        std::function<void()> beforeLoad;
        /// The room hooks of the load, in order.
        EngineTestHost::Calls hooks;
        bool fromStartScreen = false;
    };
    // The hooks show the order of a load. It leaves the room shown, enters the saved actor's room
    // if that differs, and ends in the saved room. A room already shown is still left and entered
    // again. In the third row Joe was saved in the attic while the hall was shown, so the attic is
    // entered and left on the way to the hall.
    const Case cases[] = {
        {"in the room shown", [] {}, [] {},
         {"preLoad()", "exitedRoom(Hall)", "enteredRoom(Hall)", "postLoad()"}},
        {"into the actor's room from another", [] {}, [&] { engine.setRoom(&attic); },
         {"preLoad()", "exitedRoom(Attic)", "enteredRoom(Hall)", "postLoad()"}},
        {"into the saved room with the actor saved in another", [&] { joe.setRoom(&attic); }, [] {},
         {"preLoad()", "exitedRoom(Hall)", "enteredRoom(Attic)", "exitedRoom(Attic)", "enteredRoom(Hall)",
          "postLoad()"}},
        {"from the start screen", [] {}, [&] { engine.setRoom(&title); },
         {"preLoad()", "exitedRoom(Title)", "enteredRoom(Hall)", "postLoad()"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine.showOptions(false);
        // Joe is put in the hall, and the game goes to the attic and back so the hall's enter
        // starts its counter. The assert then proves exactly one counting thread runs before the
        // save.
        joe.setRoom(&hall);
        engine.setRoom(&attic);
        engine.setRoom(&hall);
        engine.setCurrentActor(&joe, false);
        c.beforeSave();
        ASSERT_EQ(counting("::ticks"), 5) << "the enter's thread counts";
        engine.saveGame(2);

        // the game goes on, and starts a thread of its own in the room it is in then
        c.beforeLoad();
        // This thread is started after the save, in whatever room the game is in then, and the
        // load must stop it.
        ASSERT_TRUE(host.run("startthread(function() { while (true) { ::stray++; breakhere(1) } })"));
        ASSERT_EQ(counting("::stray"), 5);
        calls();

        if (c.fromStartScreen)
        {
            // This row loads through onSlotChosen, the start screen's handler, which also switches
            // the state to Game.
            engine.getImpl().state = bk::EngineState::StartScreen;
            engine.getImpl().onSlotChosen(2);
            EXPECT_EQ(engine.getState(), bk::EngineState::Game);
        }
        else
        {
            engine.loadGame(2);
        }
        EngineTestHost::Calls hooks = calls();
        // Keeps only the room enter and exit hooks and preLoad and postLoad, matched by prefix
        // with rfind at position 0.
        hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                                   [](const std::string& call) {
                                       return call.rfind("enteredRoom", 0) != 0 && call.rfind("exitedRoom", 0) != 0 &&
                                              call.rfind("preLoad", 0) != 0 && call.rfind("postLoad", 0) != 0;
                                   }),
                    hooks.end());
        EXPECT_EQ(hooks, c.hooks);
        EXPECT_EQ(engine.getRoom(), &hall);
        // Exactly one enter thread runs after the load, not one left from before plus one from the
        // new enter.
        EXPECT_EQ(counting("::ticks"), 5) << "one thread of the enter counts again";
        EXPECT_EQ(counting("::stray"), 0) << "the replaced game's thread is stopped";
    }
    EXPECT_TRUE(host.scriptErrors().empty()) << host.scriptErrors();
}

TEST_F(SaveGameTest, ARefusedLoadLeavesTheRoomAndItsThreadsRunning)
{
    ASSERT_TRUE(host.run(R"(
        ::ticks <- 0
        ::Hall.enter <- function() { startthread(function() { while (true) { ::ticks++; breakhere(1) } }) })"));
    // The options are closed so threads run. Going to the attic and back runs the hall's enter
    // once, which starts its counter.
    engine.showOptions(false);
    engine.setRoom(&attic);
    engine.setRoom(&hall);
    QZPackValue newer = tree();
    // A tree claiming version 3 is written straight through SavegameManager, without the engine's
    // save.
    newer["version"] = 3;
    ASSERT_TRUE(bk::SavegameManager::saveGame(host.folder() / "Savegame4.save", newer));
    calls();

    engine.loadGame(4);
    // The refused load calls no hook at all, not even preLoad.
    EXPECT_TRUE(calls().empty());
    const std::string before = host.eval("::ticks");
    host.step(3);
    // The hall's thread still counts one per step, so the refused load stopped nothing.
    EXPECT_EQ(std::stoi(host.eval("::ticks")) - std::stoi(before), 3);
}

TEST_F(SaveGameTest, ASaveThatFailsSaysWhyLogsNoSuccessAndLeavesTheSlotsSavegameAndPicture)
{
    const std::filesystem::path file = host.folder() / "Savegame3.save";
    const std::filesystem::path picture = host.folder() / "Savegame3.png";
    // Each row blocks a different step: a folder at the temporary file's path, a folder at the
    // slot file's path, or ::g.score doubled twenty times from "x" to 2^20 = 1,048,576 characters,
    // more than a savegame holds.
    const struct
    {
        const char* what;
        std::function<void()> block;
        /// The player's message.
        std::string why;
        /// The slot keeps a savegame (the folder in its place keeps none).
        bool keepsSavegame;
    } cases[] = {
        {"a folder where the temporary file goes",
         [&] { std::filesystem::create_directory(host.folder() / "Savegame3.save.tmp"); },
         "The game was not saved: its file cannot be written (Is a directory)", true},
        {"a folder where the slot's file goes",
         [&] {
             // The old savegame is removed here and replaced by a folder, so this row checks only
             // the message and the kept picture.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         "The game was not saved: its file cannot be written (Is a directory)", false},
        {"more than a savegame holds",
         [&] { ASSERT_TRUE(host.run("::g.score = \"x\"; for (local i = 0; i < 20; ++i) ::g.score += ::g.score")); },
         "The game was not saved: its data takes", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row first saves successfully with score 10, so a savegame and a picture exist to
        // compare against.
        ASSERT_TRUE(host.run("::g.score = 10"));
        ASSERT_EQ(engine.saveGame(3), "");
        const std::string savegame = readBytes(file);
        const std::string thumbnail = readBytes(picture);
        ASSERT_FALSE(thumbnail.empty());
        c.block();
        calls();
        const std::size_t logged = host.logText().size();

        const std::string why = engine.saveGame(3);
        // rfind at position 0 checks only that the message starts with the row's text.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        // "Save game in" is the line a successful save logs. A failed save must not log it, and
        // must log an error instead.
        EXPECT_EQ(host.logText().find("Save game in", logged), std::string::npos) << "no success is logged";
        EXPECT_NE(host.logText().find("[error]", logged), std::string::npos) << "the failure is";
        // preSave stays paired with postSave whether the save succeeds or fails.
        EXPECT_EQ(calls(), (EngineTestHost::Calls{"preSave()", "postSave()"})) << "the hooks come in pairs";
        EXPECT_EQ(readBytes(picture), thumbnail) << "the slot's picture is kept";
        if (c.keepsSavegame)
        {
            EXPECT_EQ(readBytes(file), savegame);
            EXPECT_EQ(bk::SavegameManager::loadGame(file)["globals"]["score"].getInt(), 10)
                << "the earlier savegame is still readable";
        }
        for (const auto& entry : std::filesystem::directory_iterator(host.folder()))
        {
            const std::string name = entry.path().filename().string();
            // Only regular files count as left half-written, because the first row's own blocking
            // folder also has ".tmp" in its name.
            if (entry.is_regular_file())
            {
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a file left half-written: " << name;
            }
            // No entry, file or folder, may keep ".new.png" in its name.
            EXPECT_EQ(name.find(".new.png"), std::string::npos) << "a picture left waiting: " << name;
        }
        // The error_code overloads keep the cleanup from throwing when a path is already gone.
        std::error_code error;
        std::filesystem::remove_all(host.folder() / "Savegame3.save.tmp", error);
        std::filesystem::remove_all(file, error);
    }
}

TEST_F(SaveGameTest, AnAutomaticSaveThatFailsIsLoggedAndTheScriptGoesOn)
{
    // A folder at the slot's path makes the automatic save into slot 1 fail.
    std::filesystem::create_directory(host.folder() / "Savegame1.save");
    engine.setInputActive(true); // a game that takes clicks saves at once
    const std::size_t logged = host.logText().size();
    ASSERT_TRUE(host.run("exCommand(EX_AUTOSAVE); _log(\"after\")"));
    // "after" is logged after postSave, so the failed save does not stop the script.
    EXPECT_EQ(calls(), (EngineTestHost::Calls{"preSave()", "postSave()", "after"}));
    EXPECT_NE(host.logText().find("[error] Cannot write", logged), std::string::npos);
    EXPECT_EQ(host.logText().find("Save game in", logged), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(host.folder() / "Savegame1.save"));
}

TEST_F(SaveGameTest, ADamagedOrTruncatedSavegameChangesNothing)
{
    engine.saveGame(2);
    const std::string good = readBytes(host.folder() / "Savegame2.save");
    ASSERT_TRUE(host.run("::g.score = 99"));
    std::string flipped = good;
    // XOR with 0x40 flips one bit of the middle byte, damaging the body while keeping the length.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
    // Half the bytes, one flipped bit, and no bytes at all: each must be refused in full.
    for (const std::string& bytes : {good.substr(0, good.size() / 2), flipped, std::string()})
    {
        writeBytes(host.folder() / "Savegame2.save", bytes);
        calls();
        engine.loadGame(2);
        EXPECT_EQ(host.eval("::g.score"), "99");
        EXPECT_TRUE(calls().empty()); // not even "preLoad"
        // Every unreadable file is reported as version 0.
        EXPECT_TRUE(host.logHas("warning", "Cannot load savegame version 0"));
    }
}

TEST_F(SaveGameTest, TreesOfAnotherVersionOrKindAreRefusedBeforeAnythingChanges)
{
    const QZPackValue good = tree();
    ASSERT_TRUE(host.run("::g.score = 99"));
    QZPackValue newer = good;
    newer["version"] = 3;
    // A list holding a good tree is not a tree. It reads as version 0, like the default value,
    // while the changed tree reads as 3.
    QZPackValue list;
    list.push_back(good);
    for (const QZPackValue& refused : {newer, list, QZPackValue()})
    {
        calls();
        // The refusal comes back as false before any hook runs, so preLoad never appears.
        EXPECT_FALSE(SaveGameSystem(engine.getImpl()).loadGame(refused));
        EXPECT_EQ(host.eval("::g.score"), "99");
        EXPECT_TRUE(calls().empty());
    }
    EXPECT_TRUE(host.logHas("warning", "Cannot load savegame version 3"));
    EXPECT_TRUE(host.logHas("warning", "Cannot load savegame version 0"));
}

TEST_F(SaveGameTest, DamagedPartsOfATreeKeepTheirDefaultsWithAWarningAndTheRestLoads)
{
    joe.setPosition({100.0f, 50.0f});
    joe.getCostume().setFacing(bk::Facing::LEFT);
    joe.pickupObject(&coin);
    dialogs().setStates({{Mode::Once, "Joe", "Intro", 2}});
    engine.setActorSlotSelectable(bk::ActorSlotSelectableMode::On);
    HSQOBJECT noArgument;
    sq_resetobject(&noArgument);
    engine.addCallback(std::make_unique<bk::Callback>(bk::Locator<bk::EntityManager>::get()->newCallbackId(),
                                                      bkf::TimeSpan::seconds(5.0f), "later", noArgument));
    // Every damaged copy is cut from this tree: Joe at (100, 50) facing left with the coin, the
    // Intro once-state 2, actor slots On, and one callback.
    const QZPackValue good = tree();
    const int allInputOn = bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_HUDOBJECTS_ON | bk::UI_CURSOR_ON;
    // kept checks the damaged part after the load. It holds either the default that part falls
    // back to, or the value the game had moved to, which the load then leaves alone.
    struct Case
    {
        std::string what;
        std::function<void(QZPackValue&)> damage;
        /// Written by the load, when not empty.
        std::string warning;
        std::function<bool()> kept;
        /// Whether "globals" is left intact (the rest of the game must then load).
        bool globalsIntact = true;
    };
    // A bad position puts Joe at (0, 0) and a bad facing falls back to FRONT. A bad room, costume
    // or input state leaves what the game had moved to. A NaN lock is dropped without a warning. A
    // NaN or out-of-int state gives the key state 0, and a savebuild below an int gives SAVEBUILD
    // 0.
    std::vector<Case> cases = {
        {"an actor missing", [&](QZPackValue& t) { t["actors"] = QZPackValue(); t["actors"]["Joe"] = good["actors"]["Joe"]; },
         "actor 'Ann' is not in the savegame", [&] { return ann.getPosition() == glm::vec2(7.0f, 7.0f); }},
        {"an inventory slot missing",
         [&](QZPackValue& t) {
             // Only slot 0 is left. Ann's missing slot still ends empty, so the key she picked up
             // before the load is gone.
             t["inventory"]["slots"] = QZPackValue();
             t["inventory"]["slots"].push_back(good["inventory"]["slots"].at(0));
         },
         "no inventory for actor slot 2", [&] { return ann.getObjects().empty(); }},
        {"no inventory at all", [](QZPackValue& t) { t["inventory"] = 5; }, "no inventory for actor slot 1",
         [&] { return joe.getObjects().empty(); }},
        {"a game time beyond a time span", [](QZPackValue& t) { t["gameTime"] = 1e300; }, "game time is out of range",
         [&] { return engine.getImpl().time == bkf::TimeSpan(); }},
        {"a game time that is no number", [](QZPackValue& t) { t["gameTime"] = std::nan(""); },
         "game time is out of range", [&] { return engine.getImpl().time == bkf::TimeSpan(); }},
        {"a position that is no text", [](QZPackValue& t) { t["actors"]["Joe"]["_pos"] = 5; }, "'_pos' is no position",
         [&] { return joe.getPosition() == glm::vec2(0.0f, 0.0f); }},
        {"a position that is not finite", [](QZPackValue& t) { t["actors"]["Joe"]["_pos"] = "{nan,inf}"; },
         "'_pos' is no finite position", [&] { return joe.getPosition() == glm::vec2(0.0f, 0.0f); }},
        {"a facing that is none", [](QZPackValue& t) { t["actors"]["Joe"]["_dir"] = 3; }, "no valid facing",
         [&] { return joe.getCostume().getFacing() == bk::Facing::FRONT; }},
        {"a locked facing that is none", [](QZPackValue& t) { t["actors"]["Joe"]["_lockFacing"] = std::nan(""); },
         "", [&] { return !joe.getCostume().isFacingLocked(); }},
        {"a costume that cannot load", [](QZPackValue& t) { t["actors"]["Joe"]["_costume"] = "NoSuchCostume"; },
         "keeps its costume, 'NoSuchCostume' cannot be loaded",
         [&] { return joe.getCostume().getPath() == "JoeCostume.json"; }},
        {"a room that does not exist", [](QZPackValue& t) { t["actors"]["Joe"]["_roomKey"] = "Nowhere"; },
         "there is no room 'Nowhere'", [&] { return joe.getRoom() == &attic; }},
        {"an actor in no room", [](QZPackValue& t) { t["actors"]["Joe"]["_roomKey"] = QZPackValue(); },
         "there is no room 'Void'", [&] { return joe.getRoom() == &attic; }},
        {"an input state beyond an int", [](QZPackValue& t) { t["inputState"] = 1e300; }, "\"inputState\" is",
         [&] { return engine.getInputState() == allInputOn; }},
        {"an object state that is no number", [](QZPackValue& t) { t["objects"]["Key"]["_state"] = std::nan(""); },
         "\"_state\" is nan", [&] { return key.getState() == 0; }},
        {"an object state beyond an int", [](QZPackValue& t) { t["objects"]["Key"]["_state"] = 1e10; },
         "\"_state\" is", [&] { return key.getState() == 0; }},
        {"a build below an int", [](QZPackValue& t) { t["savebuild"] = -1e12; }, "\"savebuild\" is",
         [&] { return host.eval("::SAVEBUILD") == "0"; }},
        {"a callback time that is no number",
         [](QZPackValue& t) {
             // A second callback with a NaN time is added next to the saved one. Both are expected
             // back, with a warning about this one's time.
             QZPackValue callback;
             callback["function"] = "later";
             callback["guid"] = 8000001;
             callback["time"] = std::nan("");
             t["callbacks"]["callbacks"].push_back(callback);
         },
         "callback 'later' has no usable time", [&] { return engine.getCallbacks().size() == 2u; }},
        {"a once-state of no dialog",
         [](QZPackValue& t) {
             // No dialog file is named Gone, so "?Gone3Joe" is dropped with a warning, which is
             // checked after the loop. "?Talk24Joe" splits into Talk2, 4 and Joe because
             // Talk2.bvorn exists.
             t["dialog"]["?Gone3Joe"] = 1;
             t["dialog"]["?Talk24Joe"] = 1;
         },
         "",
         [&] {
             // Ann's Intro state, set before the load, is replaced by the saved state and the
             // added Talk2 state.
             return dialogs().getStates() ==
                    std::vector<State>{{Mode::Once, "Joe", "Intro", 2}, {Mode::Once, "Joe", "Talk2", 4}};
         }},
    };
    // every part of the tree that must be a hash, as a number and as a text: that part reads as empty
    const auto& iconSlots = engine.getImpl().actorsIconSlots;
    // Each part's check says what an empty part means. Actors stay as moved, callbacks and
    // once-states are cleared, and actor slots go Off and unselectable. Inventories are emptied,
    // and objects and rooms keep their moved-on values.
    const std::pair<const char*, std::function<bool()>> parts[] = {
        {"actors", [&] { return joe.getPosition() == glm::vec2(9.0f, 9.0f) && joe.getRoom() == &attic &&
                                ann.getPosition() == glm::vec2(7.0f, 7.0f); }},
        {"callbacks", [&] { return engine.getCallbacks().empty(); }},
        {"dialog", [&] { return dialogs().getStates().empty(); }},
        {"gameScene",
         [&] {
             return engine.getActorSlotSelectable() == bk::ActorSlotSelectableMode::Off && !iconSlots[0].selectable &&
                    !iconSlots[1].selectable;
         }},
        {"globals", [&] { return host.eval("::g.score") == "99" && host.eval("::g.who == null") == "true"; }},
        {"inventory", [&] { return joe.getObjects().empty() && ann.getObjects().empty(); }},
        {"objects", [&] { return key.getState() == 3 && host.eval("::Key.polished") == "true"; }},
        {"rooms", [&] { return host.eval("::Hall.visits") == "7"; }},
    };
    for (const auto& [part, kept] : parts)
    {
        // Two wrong kinds for each of the eight parts add sixteen rows.
        for (const QZPackValue& wrong : {QZPackValue(5), QZPackValue("five")})
        {
            const std::string partName = part;
            // The lambda copies partName and wrong because the row outlives this loop iteration.
            // Among these rows, only a wrong "globals" keeps ::g from coming back.
            cases.push_back({"\"" + partName + "\" is " + (wrong.isString() ? "a text" : "a number"),
                             [partName, wrong](QZPackValue& t) { t[partName] = wrong; },
                             "\"" + partName + "\" is no hash", kept, partName != "globals"});
        }
    }
    for (const Case& c : cases)
    {
        QZPackValue damaged = good;
        c.damage(damaged);
        // the game has moved on
        ASSERT_TRUE(host.run("::g.score = 99; ::g.who = null; ::Key.polished = true; ::Hall.visits = 7"));
        joe.setPosition({9.0f, 9.0f});
        ann.setPosition({7.0f, 7.0f});
        joe.setRoom(&attic);
        // The costume is reset and its facing locked BACK, so the facing rows have a lock to
        // clear.
        joe.setCostume("JoeCostume", "");
        joe.getCostume().lockFacing(bk::Facing::BACK, bk::Facing::BACK, bk::Facing::BACK, bk::Facing::BACK);
        ann.pickupObject(&key);
        key.setStateAnimIndex(3);
        engine.setInputState(allInputOn);
        engine.getImpl().clearCallbacks();
        dialogs().setStates({{Mode::Once, "Ann", "Intro", 1}});
        engine.setActorSlotSelectable(bk::ActorSlotSelectableMode::On);
        // Both actors are made unselectable, so the gameScene rows can show whether the slots were
        // restored.
        engine.actorSlotSelectable(&joe, false);
        engine.actorSlotSelectable(&ann, false);
        calls();
        const std::size_t logged = host.logText().size();

        // Every damaged copy still loads: loadGame returns true.
        EXPECT_TRUE(SaveGameSystem(engine.getImpl()).loadGame(damaged)) << c.what;
        if (c.globalsIntact)
        {
            EXPECT_EQ(host.eval("::g.score"), "10") << c.what;
            EXPECT_EQ(host.eval("::g.who == ::Ann"), "true") << c.what;
        }
        EXPECT_TRUE(c.kept()) << c.what;
        if (!c.warning.empty())
        {
            EXPECT_TRUE(warned(c.warning, logged)) << c.what;
        }
        const auto log = calls();
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.front(), "preLoad()") << c.what;
        EXPECT_EQ(log.back(), "postLoad()") << c.what;
    }
    // The warning for the missing dialog's once-state was logged by the row that added it.
    EXPECT_TRUE(warned("?Gone3Joe"));
    EXPECT_TRUE(host.scriptErrors().empty());
}

TEST_F(SaveGameTest, CostumesFacingsAndOnceStatesComeBack)
{
    // JoeCoat is put on JoeCostumeSheet, another costume's sheet, so the costume and the sheet are
    // saved as separate names.
    joe.setCostume("JoeCoat", "JoeCostumeSheet");
    joe.getCostume().setFacing(bk::Facing::RIGHT);
    joe.getCostume().lockFacing(bk::Facing::BACK, bk::Facing::BACK, bk::Facing::BACK, bk::Facing::BACK);
    // The TempOnce record is not saved, and the ShowOnce record has no actor.
    const std::vector<State> states = {{Mode::Once, "Joe", "Talk2", 15},
                                       {Mode::ShowOnce, "", "Intro", 3},
                                       {Mode::OnceEver, "Ann", "Dlg15", 7},
                                       {Mode::TempOnce, "Joe", "Intro", 9}};
    dialogs().setStates(states);

    const QZPackValue t = tree();
    const QZPackValue entry = t["actors"]["Joe"];
    EXPECT_EQ(entry["_costume"].getString(), "JoeCoat");
    EXPECT_EQ(entry["_costumeSheet"].getString(), "JoeCostumeSheet");
    // The BACK lock overrides the RIGHT facing, so both _dir and _lockFacing save BACK as 8.
    EXPECT_EQ(entry["_dir"].getInt(), 8) << "the locked facing shows";
    EXPECT_EQ(entry["_lockFacing"].getInt(), 8);
    EXPECT_EQ(t["actors"]["Ann"]["_costume"].getString(), "");
    EXPECT_TRUE(t["actors"]["Ann"]["_costumeSheet"].isNull());
    EXPECT_EQ(t["actors"]["Ann"]["_dir"].getInt(), 4);
    EXPECT_EQ(t["actors"]["Ann"]["_lockFacing"].getInt(), 0);
    // Each key joins a mode sign, the dialog, the number and the actor: "?" for Once, "#" for
    // ShowOnce (value 2), "&" for OnceEver. "?Talk215Joe" must read back as Talk2 and 15, not Talk
    // and 215 or Talk21 and 5.
    EXPECT_EQ(t["dialog"]["?Talk215Joe"].getInt(), 1);
    EXPECT_EQ(t["dialog"]["#Intro3"].getInt(), 2);
    EXPECT_EQ(t["dialog"]["&Dlg157Ann"].getInt(), 1);
    EXPECT_EQ(t["dialog"].size(), 3u) << "temponce records are not kept";

    // through the sealed file
    ASSERT_TRUE(bk::SavegameManager::saveGame(host.folder() / "Round.save", t));
    // The tree goes through SavegameManager's file and back before the load.
    const QZPackValue read = bk::SavegameManager::loadGame(host.folder() / "Round.save");
    // The costume, facing and once-states are reset, so the load has to restore each of them.
    joe.setCostume("JoeCostume", "");
    joe.getCostume().unlockFacing();
    joe.getCostume().setFacing(bk::Facing::FRONT);
    dialogs().setStates({});

    ASSERT_TRUE(SaveGameSystem(engine.getImpl()).loadGame(read));
    EXPECT_EQ(joe.getCostume().getPath(), "JoeCoat");
    EXPECT_EQ(joe.getCostume().getSheetName(), "JoeCostumeSheet");
    EXPECT_EQ(joe.getCostume().getLockFacing(), bk::Facing::BACK);
    // The use direction follows the saved facing, BACK.
    EXPECT_EQ(joe.getUseDirection(), bk::UseDirection::BACK) << "the saved facing";
    EXPECT_FALSE(ann.getCostume().isFacingLocked());
    // in key order; the name ends where a dialog file of that name exists
    EXPECT_EQ(dialogs().getStates(), (std::vector<State>{{Mode::ShowOnce, "", "Intro", 3},
                                                         {Mode::OnceEver, "Ann", "Dlg15", 7},
                                                         {Mode::Once, "Joe", "Talk2", 15}}));
}

TEST_F(SaveGameTest, InputStateAndActorSlotsComeBack)
{
    using Selectable = bk::ActorSlotSelectableMode;
    struct Case
    {
        Selectable mode;
        int input;
        bool joeSelectable;
        bool annSelectable;
    };
    const Case cases[] = {
        {Selectable::Off, bk::UI_INPUT_OFF | bk::UI_VERBS_ON | bk::UI_HUDOBJECTS_OFF | bk::UI_CURSOR_ON, false, true},
        {Selectable::On, bk::UI_INPUT_ON | bk::UI_VERBS_OFF | bk::UI_HUDOBJECTS_ON | bk::UI_CURSOR_OFF, true, false},
        {Selectable::TemporaryUnselectable, bk::UI_INPUT_ON | bk::UI_VERBS_ON | bk::UI_HUDOBJECTS_ON | bk::UI_CURSOR_ON,
         true, true},
        {Selectable::On | Selectable::TemporaryUnselectable,
         bk::UI_INPUT_OFF | bk::UI_VERBS_OFF | bk::UI_HUDOBJECTS_OFF | bk::UI_CURSOR_OFF, false, false},
    };
    const auto& slots = engine.getImpl().actorsIconSlots;
    for (const Case& c : cases)
    {
        // The row's index, taken from its address in the array and printed with each failing
        // check.
        const int n = static_cast<int>(&c - cases);
        engine.setActorSlotSelectable(c.mode);
        engine.setInputState(c.input);
        engine.actorSlotSelectable(&joe, c.joeSelectable);
        engine.actorSlotSelectable(&ann, c.annSelectable);
        // The tree is written to a file and read back, so only what the file keeps can come back.
        ASSERT_TRUE(bk::SavegameManager::saveGame(host.folder() / "Slots.save", tree()));

        // everything the other way
        engine.setActorSlotSelectable(c.mode == Selectable::Off ? Selectable::On : Selectable::Off);
        // Swaps neighbouring bits of the low byte, 0 with 1, 2 with 3, 4 with 5 and 6 with 7: for
        // example 0x05 becomes 0x0A.
        engine.setInputState(((c.input & 0x55) << 1) | ((c.input & 0xAA) >> 1));
        engine.actorSlotSelectable(&joe, !c.joeSelectable);
        engine.actorSlotSelectable(&ann, !c.annSelectable);

        const QZPackValue saved = bk::SavegameManager::loadGame(host.folder() / "Slots.save");
        ASSERT_TRUE(SaveGameSystem(engine.getImpl()).loadGame(saved));
        // The mode, the input flags and each slot's selectable flag come back, and the slots still
        // hold Joe and Ann in order.
        EXPECT_EQ(engine.getActorSlotSelectable(), c.mode) << n;
        EXPECT_EQ(engine.getInputState(), c.input) << n;
        EXPECT_EQ(slots[0].selectable, c.joeSelectable) << n;
        EXPECT_EQ(slots[1].selectable, c.annSelectable) << n;
        EXPECT_EQ(slots[0].pActor, &joe) << n;
        EXPECT_EQ(slots[1].pActor, &ann) << n;
    }
}

TEST_F(SaveGameTest, InventoriesAreEmptiedBeforeAnyIsRefilled)
{
    joe.pickupObject(&coin);
    const QZPackValue t = tree();
    joe.removeInventory(&coin);
    // The coin now sits with Ann, whose slot comes after Joe's. After the load it must be in Joe's
    // inventory alone and owned by Joe.
    ann.pickupObject(&coin); // now held by the later slot's actor
    ASSERT_TRUE(SaveGameSystem(engine.getImpl()).loadGame(t));
    EXPECT_EQ(joe.getObjects(), (std::vector<bk::Object*>{&coin}));
    EXPECT_TRUE(ann.getObjects().empty());
    EXPECT_EQ(coin.getOwner(), &joe);
}

TEST_F(SaveGameTest, ASlotThatCannotLoadFromTheStartScreenStaysOnTheStartScreen)
{
    // Slot 2 holds a good savegame, slot 3 damaged bytes, and slot 4 nothing.
    engine.saveGame(2);
    writeBytes(host.folder() / "Savegame3.save", "damaged");
    // The fixture never leaves the start screen.
    ASSERT_EQ(engine.getState(), bk::EngineState::StartScreen);
    for (const int slot : {3, 4}) // damaged, missing
    {
        engine.getImpl().onSlotChosen(slot);
        EXPECT_EQ(engine.getState(), bk::EngineState::StartScreen) << slot;
    }
    engine.getImpl().onSlotChosen(2);
    EXPECT_EQ(engine.getState(), bk::EngineState::Game);
}

TEST_F(SaveGameTest, AFailedSaveKeepsTheOldSavegameAndItsPicture)
{
    engine.saveGame(4);
    const std::string saved = readBytes(host.folder() / "Savegame4.save");
    // a global too large for the savegame's fixed size
    ASSERT_TRUE(host.run("::g.big <- \"x\"; for (local i = 0; i < 20; ++i) ::g.big += ::g.big"));
    engine.saveGame(4);
    EXPECT_EQ(readBytes(host.folder() / "Savegame4.save"), saved);
    EXPECT_EQ(readBytes(host.folder() / "Savegame4.png"), "picture 1");
    // The failed save's own capture is removed, and the slot keeps the first picture.
    EXPECT_FALSE(std::filesystem::exists(captures.back()));
}

TEST_F(SaveGameTest, ObjectsOfAPseudoRoomComeBackWithTheirValuesAndTheReferencesToThem)
{
    // the attic is a pseudo room holding the lamp and a prop with the key of the hall's coin
    attic.setPseudoRoom(true);
    // The prop is the attic's own object under the key "Coin", the same key as the hall's coin.
    // bindGlobal makes it reachable as ::Prop.
    bk::Object& prop = *attic.createObject();
    prop.setKey("Coin");
    prop.setType(bk::ObjectType::Prop);
    prop.setTemporary(false);
    bindGlobal("Prop", prop.getTable());
    ASSERT_TRUE(host.run(R"(
        ::Lamp.lit <- true
        ::Lamp.owner <- ::Ann
        ::Lamp.home <- ::Hall
        ::Lamp.twin <- ::Prop
        ::Prop.shine <- 3
        ::Coin.shine <- 5
        ::g.light <- ::Lamp
        ::g.spare <- ::Prop
        ::g.plain <- ::Coin)"));
    lamp.setStateAnimIndex(2);
    lamp.setOffset({5.0f, 6.0f});
    lamp.setTouchable(false);
    prop.setStateAnimIndex(1);
    prop.setOffset({7.0f, 8.0f});
    coin.setOffset({1.0f, 2.0f});

    engine.saveGame(5);
    const QZPackValue t = bk::SavegameManager::loadGame(host.folder() / "Savegame5.save");
    // Objects of a pseudo room are saved under the room's _pseudoObjects, not under objects.
    EXPECT_TRUE(t["objects"]["Lamp"].isNull()) << "kept with its room";
    EXPECT_EQ(t["objects"]["Coin"]["_offset"].getString(), "{1,2}");
    const QZPackValue pseudo = t["rooms"]["Attic"]["_pseudoObjects"];
    EXPECT_EQ(pseudo["Lamp"]["_state"].getInt(), 2);
    EXPECT_EQ(pseudo["Lamp"]["_offset"].getString(), "{5,6}");
    EXPECT_EQ(pseudo["Lamp"]["_touchable"].getInt(), 0);
    EXPECT_EQ(pseudo["Lamp"]["owner"]["_actorKey"].getString(), "Ann");
    // The prop is saved under its key "Coin" with its state, even though its type is Prop.
    EXPECT_EQ(pseudo["Coin"]["_state"].getInt(), 1) << "whatever its type";
    EXPECT_EQ(pseudo["Coin"]["shine"].getInt(), 3);
    EXPECT_EQ(t["globals"]["spare"]["_objectKey"].getString(), "Coin");
    // A reference to the pseudo room's object carries its _roomKey and the hall's coin's reference
    // does not. This is how the load tells the two "Coin" objects apart.
    EXPECT_EQ(t["globals"]["spare"]["_roomKey"].getString(), "Attic");
    EXPECT_TRUE(t["globals"]["plain"]["_roomKey"].isNull());

    // the game goes on
    ASSERT_TRUE(host.run(R"(
        ::Lamp.lit = false; ::Lamp.owner = null; ::Lamp.home = null; ::Lamp.twin = null
        ::Prop.shine = 0; ::Coin.shine = 0
        ::g.light = null; ::g.spare = null; ::g.plain = null)"));
    lamp.setStateAnimIndex(0);
    lamp.setOffset({0.0f, 0.0f});
    lamp.setTouchable(true);
    prop.setStateAnimIndex(0);
    prop.setOffset({0.0f, 0.0f});
    // The coin's state 4 must fall back to 0 on load, its state when saved.
    coin.setStateAnimIndex(4);
    coin.setOffset({9.0f, 9.0f});

    engine.loadGame(5);
    EXPECT_EQ(lamp.getState(), 2);
    EXPECT_EQ(lamp.getOffset(), glm::vec2(5.0f, 6.0f));
    EXPECT_FALSE(lamp.isTouchable());
    // lit was saved as an integer, so it reads back as 1.
    EXPECT_EQ(host.eval("::Lamp.lit"), "1");
    EXPECT_EQ(host.eval("::Lamp.owner == ::Ann"), "true");
    EXPECT_EQ(host.eval("::Lamp.home == ::Hall"), "true");
    EXPECT_EQ(host.eval("::Lamp.twin == ::Prop"), "true");
    // the pseudo room's own object of that key, not the hall's
    EXPECT_EQ(prop.getState(), 1);
    EXPECT_EQ(prop.getOffset(), glm::vec2(7.0f, 8.0f));
    EXPECT_EQ(host.eval("::Prop.shine"), "3");
    EXPECT_EQ(coin.getState(), 0);
    EXPECT_EQ(coin.getOffset(), glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(host.eval("::Coin.shine"), "5");
    EXPECT_EQ(host.eval("::g.light == ::Lamp"), "true");
    EXPECT_EQ(host.eval("::g.spare == ::Prop"), "true");
    EXPECT_EQ(host.eval("::g.plain == ::Coin"), "true");
    EXPECT_TRUE(host.scriptErrors().empty());
}

TEST_F(SaveGameTest, LoadHooksRunInTheOrderThePartsAreRestored)
{
    ASSERT_TRUE(host.run(R"nut(
        function onPickup(object, actor) { _log("onPickup(" + _name(object) + "," + _name(actor) + ")") }
        function logPostLoad() { _log(_key + ".postLoad") }
        function logEnter() { _log(_key + ".enter") }
        function logExit() { _log(_key + ".exit") }
        function logSelected(actor, userSelected) { _log(_key + ".onActorSelected(" + _name(actor) + ")") }
        foreach (table in [::Joe, ::Ann, ::Hall, ::Attic, ::Key]) table.postLoad <- logPostLoad
        foreach (room in [::Hall, ::Attic]) {
            room.enter <- logEnter
            room.exit <- logExit
            room.onActorSelected <- logSelected
        }
        ::Attic.dusty <- true
        ::Coin.onPickUp <- function(actor) { _log("Coin.onPickUp(" + _name(actor) + ")") })nut"));
    // Joe holds the coin, so refilling the inventories on load runs onPickup and Coin.onPickUp.
    joe.pickupObject(&coin);

    /// Who is current, in which room each actor is, and the room shown.
    struct Scene
    {
        bk::Actor* current;
        bk::Room* joeIn;
        bk::Room* annIn;
        bk::Room* shown;
    };
    // Places each actor, chooses the current one, then shows a room.
    const auto arrange = [&](const Scene& scene) {
        joe.setRoom(scene.joeIn);
        ann.setRoom(scene.annIn);
        engine.setCurrentActor(scene.current, false);
        engine.setRoom(scene.shown);
    };
    // restoring the actors, the inventories and the rooms, in byte order of their names
    const EngineTestHost::Calls restored = {"preLoad()",         "Joe.postLoad",          "Ann.postLoad",
                                            "onPickup(Coin,Joe)", "Coin.onPickUp(Joe)",   "Attic.postLoad",
                                            "Hall.postLoad"};
    // Every row starts with the restore calls and ends with postLoad. The rooms' postLoad comes
    // after the inventories are refilled, Attic before Hall.
    const auto then = [&](EngineTestHost::Calls more) {
        EngineTestHost::Calls all = restored;
        all.insert(all.end(), more.begin(), more.end());
        all.push_back("postLoad()");
        return all;
    };
    struct Case
    {
        const char* what;
        Scene saved;
        Scene before;
        EngineTestHost::Calls expected;
    };
    // The room hook after onActorSelected belongs to the room the chosen actor was saved in: Attic
    // for Ann, Hall for Joe. The hall is shown before every load, so Hall.exit comes first and the
    // saved room's enter follows.
    const Case cases[] = {
        {"the chosen actor leads into the saved room",
         {&ann, &hall, &attic, &attic},
         {&joe, &hall, &hall, &hall},
         then({"onActorSelected(Ann,false)", "Attic.onActorSelected(Ann)", "Hall.exit", "exitedRoom(Hall)",
               "Attic.enter", "actorEnter(Ann)", "enteredRoom(Attic)"})},
        {"the saved room is entered after the actor is chosen",
         {&joe, &hall, &attic, &attic},
         {&ann, &attic, &hall, &hall},
         then({"onActorSelected(Joe,false)", "Hall.onActorSelected(Joe)", "Hall.exit", "exitedRoom(Hall)",
               "Attic.enter", "actorEnter(Joe)", "enteredRoom(Attic)"})},
        {"the saved room is shown already: the load stopped its threads, so it is left and entered again",
         {&joe, &hall, &attic, &hall},
         {&joe, &hall, &hall, &hall},
         then({"onActorSelected(Joe,false)", "Hall.onActorSelected(Joe)", "Hall.exit", "exitedRoom(Hall)",
               "Hall.enter", "actorEnter(Joe)", "enteredRoom(Hall)"})},
    };
    for (const Case& c : cases)
    {
        arrange(c.saved);
        // Each row saves its scene in slot 7, then switches to the other scene before loading.
        engine.saveGame(7);
        arrange(c.before);
        calls();
        engine.loadGame(7);
        EXPECT_EQ(calls(), c.expected) << c.what;
        EXPECT_EQ(engine.getCurrentActor(), c.saved.current) << c.what;
        EXPECT_EQ(engine.getRoom(), c.saved.shown) << c.what;
    }
    EXPECT_TRUE(host.scriptErrors().empty());
}

TEST_F(SaveGameTest, ADumpThatCannotBeWrittenKeepsWhatWasThereAndTheLoadGoesOn)
{
    engine.saveGame(3);
    const std::filesystem::path save = host.folder() / "Savegame3.save";
    const std::filesystem::path dump = host.folder() / "Savegame3.save.json";
    const std::filesystem::path temporary = host.folder() / "Savegame3.save.json.tmp"; // the writer's
    const std::string good = readBytes(save);
    const std::string previous = "the previous dump\n";
    struct Case
    {
        const char* what;
        /// A folder with a file in it stands here.
        std::filesystem::path blocked;
        bool damaged;
    };
    // A folder holding a file blocks either the dump's path or the temporary file's path, once
    // with a good savegame and once with a damaged one.
    const Case cases[] = {
        {"a folder where the dump goes", dump, false},
        {"a folder where the dump goes, and a damaged savegame", dump, true},
        {"a folder where the new dump is written first", temporary, false},
        {"a folder where the new dump is written first, and a damaged savegame", temporary, true},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(dump);
        std::filesystem::remove_all(temporary);
        // A previous dump is written unless the dump's own path is the blocking folder.
        if (c.blocked != dump)
            writeBytes(dump, previous);
        std::filesystem::create_directory(c.blocked);
        writeBytes(c.blocked / "inside", "kept");
        writeBytes(save, c.damaged ? std::string("damaged") : good);
        ASSERT_TRUE(host.run("::g.score = 99"));
        calls();
        const std::size_t logged = host.logText().size();

        engine.loadGame(3);
        const std::string log = host.logText().substr(logged);
        // The dump is attempted in every row, even when the savegame is damaged and the load then
        // refuses.
        EXPECT_NE(log.find("[error] Cannot write " + dump.string() + ": "), std::string::npos) << c.what;
        if (c.damaged)
        {
            EXPECT_EQ(host.eval("::g.score"), "99") << c.what;
            EXPECT_TRUE(calls().empty()) << c.what;
            EXPECT_NE(log.find("[warning] Cannot load savegame version 0"), std::string::npos) << c.what;
        }
        else
        {
            EXPECT_EQ(host.eval("::g.score"), "10") << c.what;
            const auto hooks = calls();
            ASSERT_FALSE(hooks.empty()) << c.what;
            EXPECT_EQ(hooks.front(), "preLoad()") << c.what;
            EXPECT_EQ(hooks.back(), "postLoad()") << c.what;
        }
        // nothing written halfway: the folder in the way and the old dump as they were, no stray file
        EXPECT_EQ(readBytes(c.blocked / "inside"), "kept") << c.what;
        // The blocking folder still holds its one file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.blocked), {}), 1) << c.what;
        if (c.blocked != dump)
        {
            EXPECT_EQ(readBytes(dump), previous) << c.what;
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(host.folder()))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Savegame3", 0) == 0)
                files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        // Only the slot's three names remain, plus the temporary path where it was the blocking
        // folder, so no stray file was added.
        std::vector<std::string> expected = {"Savegame3.png", "Savegame3.save", "Savegame3.save.json"};
        if (c.blocked == temporary)
            expected.push_back("Savegame3.save.json.tmp");
        EXPECT_EQ(files, expected) << c.what;
    }

    // with the way clear, the dump is written again
    std::filesystem::remove_all(temporary);
    writeBytes(save, good);
    engine.loadGame(3);
    std::ostringstream text;
    // Once the way is clear, the dump is the text form of the savegame's tree.
    QZPackValue::_dumpValue(text, bk::SavegameManager::loadGame(save), 0);
    EXPECT_EQ(readBytes(dump), text.str());
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(SaveGameTest, ARestoredCallbackWaitsTheTimeSavedWithItAndGetsItsArgumentBack)
{
    // ring's argument refers to Ann. bare takes any number of arguments and logs how many it got.
    ASSERT_TRUE(host.run(R"nut(
        function ring(value) { _log("ring " + (value.who == ::Ann) + " " + value.n + " " + value.text) }
        function bare(...) { _log("bare " + vargv.len()) }
        ::_argument <- { who = ::Ann, n = 3, text = "x" })nut"));
    engine.showOptions(false); // the game runs
    auto& entities = *bk::Locator<bk::EntityManager>::get();
    HSQOBJECT none;
    sq_resetobject(&none);
    const int ringId = entities.newCallbackId();
    const int bareId = entities.newCallbackId();
    // The argument comes from a root global that is deleted right after, so only the callback
    // still refers to the table.
    engine.addCallback(std::make_unique<bk::Callback>(ringId, bkf::TimeSpan::seconds(5.0f), "ring",
                                                      EngineTestHost::globalTable("_argument")));
    engine.addCallback(std::make_unique<bk::Callback>(bareId, bkf::TimeSpan::seconds(2.0f), "bare", none));
    ASSERT_TRUE(host.run("delete ::_argument"));
    host.step(30); // 510 ms have elapsed on both

    engine.saveGame(6);
    const QZPackValue saved = bk::SavegameManager::loadGame(host.folder() / "Savegame6.save")["callbacks"];
    ASSERT_EQ(saved["callbacks"].size(), 2u);
    // The saved time is the 510 ms already elapsed, 30 steps of 17 ms, and it is the same for both
    // callbacks.
    EXPECT_DOUBLE_EQ(saved["callbacks"].at(0)["time"].getDouble(), 510.0);
    EXPECT_EQ(saved["callbacks"].at(0)["param"]["who"]["_actorKey"].getString(), "Ann");
    // A callback without an argument saves a null param.
    EXPECT_TRUE(saved["callbacks"].at(1)["param"].isNull());
    EXPECT_EQ(calls(), (EngineTestHost::Calls{"preSave()", "postSave()"}));
    // Ten more steps, 170 ms, leave both callbacks waiting.
    host.step(10); // the game goes on, nothing due yet
    EXPECT_TRUE(calls().empty());

    engine.loadGame(6);
    ASSERT_EQ(engine.getCallbacks().size(), 2u);
    // The saved ids come back in the saved order.
    EXPECT_EQ(engine.getCallbacks()[0]->getId(), ringId);
    EXPECT_EQ(engine.getCallbacks()[1]->getId(), bareId);
    calls();
    // both wait the 510 ms saved with them, from the load on: not what was left of 5 s or 2 s
    host.step(29);
    // 29 steps of 17 ms make 493 ms, under 510. Two more steps make 527 ms, and both callbacks
    // fire in that update.
    EXPECT_TRUE(calls().empty()) << "493 ms";
    host.step(2);
    EXPECT_EQ(calls(), (EngineTestHost::Calls{"ring true 3 x", "bare 0"})) << "527 ms";
    host.step(300);
    // 300 more steps fire neither again, since each is removed after it runs.
    EXPECT_TRUE(calls().empty()) << "each fires once";
    EXPECT_TRUE(engine.getCallbacks().empty());
    EXPECT_TRUE(host.scriptErrors().empty());
}

TEST_F(SaveGameTest, SavedReferencesComeBackAsTablesOrNull)
{
    SaveGameSystem system(engine.getImpl());
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    const auto same = [&](const QZPackValue& value, const std::string& expression) {
        // Converts the value, stores it as ::_probe, pops the root table and releases its own
        // reference. The script comparison then sees the stored object.
        HSQOBJECT object = system.toSquirrel(value);
        sq_pushroottable(v);
        sq_pushstring(v, "_probe", -1);
        sq_pushobject(v, object);
        sq_newslot(v, -3, SQFalse);
        sq_pop(v, 1);
        sq_release(v, &object);
        return host.eval("::_probe == " + expression) == "true";
    };
    // The attic becomes a pseudo room, so an object key with _roomKey "Attic" is looked up among
    // its own objects.
    attic.setPseudoRoom(true);
    // "player" names the current actor, Joe.
    EXPECT_TRUE(same({{"_actorKey", "player"}}, "::Joe")); // the current actor
    EXPECT_TRUE(same({{"_actorKey", "Nobody"}}, "null"));
    EXPECT_TRUE(same({{"_objectKey", "Lamp"}}, "::Lamp"));
    EXPECT_TRUE(same({{"_objectKey", "Lamp"}, {"_roomKey", "Attic"}}, "::Lamp"));
    // The lamp is in the attic, so looking it up in the hall finds nothing: the result is null and
    // a warning is logged.
    EXPECT_TRUE(same({{"_objectKey", "Lamp"}, {"_roomKey", "Hall"}}, "null"));
    EXPECT_TRUE(host.logHas("warning", "load: object Lamp not found"));
    EXPECT_TRUE(same({{"_roomKey", "Attic"}}, "::Attic"));
    // A table with no key entry comes back as a plain table holding its values.
    EXPECT_TRUE(same({{"a", 1}, {"b", 2.5}}, "::_probe"));
    EXPECT_EQ(host.eval("::_probe.a + \",\" + ::_probe.b"), "1,2.5");
}

// the menus list the slots without an engine at hand
static_assert(std::is_same_v<decltype(&bk::Engine::getSlotSavegames), void (*)(std::vector<bk::SavegameSlot>&)>);

TEST(SavegameSlots, NineSummariesAreAppendedAndDamagedFilesGiveZeros)
{
    EngineTestHost host(slotTexts());
    host.engine().setScreenCapture([](const std::string&) {});
    ASSERT_TRUE(host.run("::g <- { easy_mode = 1 }"));
    // 3600 steps of 17 ms are 61.2 s of play.
    host.step(60 * 60 / 1); // about a minute of play
    host.engine().saveGame(5);
    writeBytes(host.folder() / "Savegame6.save", "damaged");

    // The vector starts with two entries, and the nine summaries are appended after them, so slot
    // n sits at index n + 1.
    std::vector<bk::SavegameSlot> slots(2);
    bk::Engine::getSlotSavegames(slots);
    ASSERT_EQ(slots.size(), 11u);
    for (int n = 1; n <= 9; ++n)
    {
        const bk::SavegameSlot& slot = slots[static_cast<std::size_t>(n + 1)];
        EXPECT_EQ(slot.slot, n);
        EXPECT_EQ(slot.path, host.folder() / ("Savegame" + std::to_string(n) + ".save"));
        // Only slot 5 holds a savegame. Slot 6's damaged file and the missing slots all give
        // zeros.
        EXPECT_EQ(slot.easyMode, n == 5) << n;
        EXPECT_EQ(slot.savetime != 0, n == 5) << n;
        EXPECT_EQ(slot.gameTime.getTicks() != 0, n == 5) << n;
    }
}

/// A play time in whole minutes and the text a slot shows for it.
struct PlayTime
{
    int minutes;
    std::wstring text;
};

void expectPlayTimeTexts(const std::vector<PlayTime>& cases)
{
    for (const PlayTime& c : cases)
    {
        bk::SavegameSlot slot;
        slot.gameTime = bkf::TimeSpan::seconds(static_cast<float>(c.minutes) * 60.0f);
        EXPECT_EQ(slot.getGameTimeString(), c.text) << c.minutes;
    }
}

TEST(SavegameSlots, PlayTimeTextsFollowTheMinutesAndHours)
{
    EngineTestHost host(slotTexts());
    // 0 and 1 minute take the singular and 59 the plural. 60 is 1 hour 0 min, 62 takes "mins", 120
    // takes "hours", and 125 is 2 hours 5 mins.
    expectPlayTimeTexts({{0, L"0 minute"},       {1, L"1 minute"},       {59, L"59 minutes"},
                         {60, L"1 hour 0 min"},   {61, L"1 hour 1 min"},  {62, L"1 hour 2 mins"},
                         {120, L"2 hours 0 min"}, {125, L"2 hours 5 mins"}});
}

TEST(SavegameSlots, ATextThatIsNoSafeFormatIsShownAsItStands)
{
    EngineTestOptions options;
    // %s and %n, and three conversions where only two numbers are given, are not safe formats.
    options.texts = {{99946, "%s minutes %n"}, {99950, "%d h %d m %d"}};
    EngineTestHost host(options);
    bk::SavegameSlot slot;
    // 30 minutes use the plural-minutes text and 200 minutes (3 h 20) the hours-and-mins text;
    // both come back unformatted.
    slot.gameTime = bkf::TimeSpan::seconds(30.0f * 60.0f);
    EXPECT_EQ(slot.getGameTimeString(), L"%s minutes %n");
    slot.gameTime = bkf::TimeSpan::seconds(200.0f * 60.0f);
    EXPECT_EQ(slot.getGameTimeString(), L"%d h %d m %d");
}

TEST(SavegameSlots, OnlyPlainIntegerConversionsFormatAPlayTimeText)
{
    EngineTestOptions options;
    // Width, precision, flags, %x and %u are refused, while %i, %d and %% are accepted. So 30
    // minutes read "30% of an hour" and 125 read "2 hours 5 mins".
    options.texts = {{99945, "%5d minute"},        {99946, "%i%% of an hour"},  {99947, "%x hour %d min"},
                     {99948, "%d hour %.2i mins"}, {99949, "%u hours %-d min"}, {99950, "%i hours %d mins"}};
    EngineTestHost host(options);
    expectPlayTimeTexts({{1, L"%5d minute"},         {30, L"30% of an hour"},    {60, L"%x hour %d min"},
                         {62, L"%d hour %.2i mins"}, {120, L"%u hours %-d min"}, {125, L"2 hours 5 mins"}});
}

TEST(SavegameSlots, TheSaveTimeTextIsCutAt119CharactersAndEmptyWithoutALocalTime)
{
    EngineTestOptions options;
    // 117 x's and "%Y" make 121 characters. Cut at 119, the year 1982 keeps only "19".
    options.texts = {{99944, std::string(117, 'x') + "%Y"}};
    EngineTestHost host(options);
    bk::SavegameSlot slot;
    slot.savetime = 400000000; // 1982, whatever the time zone
    EXPECT_EQ(slot.getSaveTimeString(), std::wstring(117, L'x') + L"19");
    // The largest time_t has no local time, so the text is empty.
    slot.savetime = std::numeric_limits<std::time_t>::max();
    EXPECT_EQ(slot.getSaveTimeString(), L"");
}

TEST(SavegameSlots, TheSaveTimeTextFollowsTheTextTable)
{
    EngineTestHost host(slotTexts());
    bk::SavegameSlot slot;
    slot.savetime = 400000000;
    std::tm local{};
    // The expected text is built with the same format and the same local time, so it holds in any
    // time zone. Widening each char is enough because the result is only digits and dashes.
    ASSERT_NE(localtime_r(&slot.savetime, &local), nullptr);
    char expected[32] = {};
    std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
    const std::string text(expected);
    EXPECT_EQ(slot.getSaveTimeString(), std::wstring(text.begin(), text.end()));
}

} // namespace
} // namespace brelk::testing
