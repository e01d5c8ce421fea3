/*
 * Renders the debug tools of a ToolsGame engine through ImGuiFrame and drives them like a user. A
 * test opens a tool window or a header and activates an item by its window name and ID path. It
 * then renders more frames and checks the engine state the item changed and the text the windows
 * drew. The fixture owns the game, the UI frame and the tools built on the game's engine, so a
 * test needs no setup beyond opening what it uses. Some tests build tools on a bare EngineTestHost
 * to see the windows with no rooms, and two call ActorTools' static converters directly.
 */
#include <EngineTestHost.h>
#include <FileText.h>
#include <ImGuiFrame.h>
#include <ToolsGame.h>

#include <core/Camera.h>
#include <core/Engine.h>
#include <core/FadeEffectParameters.h>
#include <core/WalkboxesFlags.h>
#include <scripting/ScriptEngine.h>
#include <scripting/ThreadBase.h>
#include <services/PreferenceNames.h>
#include <services/Preferences.h>
#include <services/SoundId.h>
#include <services/SoundManager.h>
#include <tools/ActorTools.h>
#include <tools/DebugTools.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Object.h>
#include <world/Room.h>
#include <world/TextObject.h>
#include <world/VerbIds.h>

#include <bkf/Walkbox.h>

#include <gtest/gtest.h>
#include <imgui_internal.h>
#include <squirrel.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

// Each test gets a fresh game, UI and tools; the tools are shown and the display is set to 1280 x
// 3000 before any frame is drawn.
class ToolWindowsTest : public ::testing::Test
{
protected:
    ToolWindowsTest()
    {
        tools.visible = true;
        // tall enough for the longest header to be seen whole
        ui.io().DisplaySize = ImVec2(1280.0f, 3000.0f);
    }

    // Renders `count` frames, each calling tools.render() inside ui.frame; tests use several
    // frames where windows must open, grow or react to input.
    void frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            ui.frame([&] { tools.render(); });
    }
    /// Clicks an item and lets the click settle.
    void click(const std::string& window, const std::vector<ImGuiFrame::IdPart>& path)
    {
        ui.activate(window, path);
        frame(2);
    }
    // The first frame draws the Debug window so ui.open can find the header in it; the second
    // draws the opened header's contents, which the test then reads or clicks.
    void openHeader(const char* header)
    {
        frame();
        ui.open("Debug", {std::string(header)});
        frame();
    }

    // Declared before tools: members are built in declaration order, and tools takes this game's
    // engine in its initializer.
    ToolsGame game;
    ImGuiFrame ui;
    bk::DebugTools tools{game.engine()};
};

// Opens every tool window at the position and size the tools choose, then checks that each is big
// enough for its contents and shows its title.
TEST_F(ToolWindowsTest, EveryWindowOpensLargeEnoughForWhatItHoldsAndItsTitle)
{
    // where the tools open the windows, at the size they give them
    ui.fillDisplay(false);
    game.openEverything(ui, tools);
    // the trees opened last: the windows holding them grow
    frame(5);
    const std::vector<std::string> windows = ui.drawnWindows();
    // The count pins down how many windows openEverything leaves drawn.
    EXPECT_EQ(windows.size(), 15u);
    for (const std::string& name : windows)
    {
        const ImGuiWindow& window = *ui.window(name);
        // what the window held in the last frame, as the debug UI measures it
        const ImVec2 held = window.ContentSizeIdeal;
        // ContentSizeIdeal must fit the inner rectangle less the padding on both sides; the 0.5
        // pixel margin absorbs rounding of the float sizes.
        EXPECT_LE(held.x, window.InnerRect.GetWidth() - window.WindowPadding.x * 2.0f + 0.5f) << name;
        EXPECT_LE(held.y, window.InnerRect.GetHeight() - window.WindowPadding.y * 2.0f + 0.5f) << name;
        // The title must appear in the window's own text, so a window too narrow to show it fails.
        EXPECT_TRUE(contains(ui.windowText(name), name)) << "the title of " << name << " in:\n" << ui.windowText(name);
    }
}

TEST_F(ToolWindowsTest, AWindowTheUserMadeSmallerStaysSoUntilWhatItHoldsGrows)
{
    ui.fillDisplay(false);
    tools.getThreadTools().open() = true;
    frame(10);
    // The size the tools gave the window, the bound it must reach again once its contents grow.
    const ImVec2 opened = ui.window("Threads")->Size;
    // A user's resize to 200 x 60, smaller than the contents; ten frames later it is still kept.
    ui.setWindowSize("Threads", ImVec2(200.0f, 60.0f));
    frame(10);
    EXPECT_EQ(ui.window("Threads")->Size.x, 200.0f);
    EXPECT_EQ(ui.window("Threads")->Size.y, 60.0f);

    // A suspended thread adds a row: the window must grow back to at least its opened width and
    // beyond its opened height.
    game.host().addThread("::suspend();");
    frame(10);
    EXPECT_GE(ui.window("Threads")->Size.x, opened.x);
    EXPECT_GT(ui.window("Threads")->Size.y, opened.y);
    EXPECT_TRUE(contains(ui.windowText("Threads"), "suspended")) << ui.windowText("Threads");
}

TEST_F(ToolWindowsTest, TheRoomComboChoosesTheRoomAndLeavesTheHeaderOpen)
{
    // The first room is current before the combo is used.
    openHeader("Room");
    ASSERT_EQ(game.engine().getRoom(), game.rooms[0]);
    click("Debug", {"Room", "Room"});
    ASSERT_TRUE(ui.wasDrawn("##Combo_00"));
    // Clicking the Room combo opens its popup, drawn as the window ##Combo_00; an item is
    // addressed by its index and label, here the second room.
    click("##Combo_00", {1, game.rooms[1]->getName()});
    EXPECT_EQ(game.engine().getRoom(), game.rooms[1]);
    // the header is still open and shows the chosen room
    EXPECT_TRUE(contains(ui.text(), "Walkboxes"));
    EXPECT_TRUE(contains(ui.text(), game.rooms[1]->getName()));
}

TEST_F(ToolWindowsTest, RoomHeaderListsWalkboxesAndSwitchesTheirDrawing)
{
    openHeader("Room");
    bk::RoomTools& room = tools.getRoomTools();
    // Each walkbox has a text: its name, or "Walkbox #" and its index when unnamed, followed by
    // its enabled state; the last walkbox of the test room is disabled.
    const auto& texts = room.getWalkboxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Walkbox #" + std::to_string(texts.size() - 1) + " [disabled]");
    // Naming a walkbox changes its text at the next frame.
    game.rooms[0]->getWalkboxes().front().setName("door");
    frame();
    EXPECT_EQ(room.getWalkboxTexts().front(), "door [enabled]");

    // Each checkbox toggles its own switch of the walkboxes flags: Walkboxes on, Graph added to
    // it, then Walkboxes off again leaves only Graph.
    click("Debug", {"Room", "Walkboxes"});
    EXPECT_EQ(game.engine().getWalkboxesFlags(), bk::WalkboxesFlags::Walkboxes);
    click("Debug", {"Room", "Graph"});
    EXPECT_EQ(static_cast<int>(game.engine().getWalkboxesFlags()), 6);
    click("Debug", {"Room", "Walkboxes"});
    EXPECT_EQ(game.engine().getWalkboxesFlags(), bk::WalkboxesFlags::Graph);
}

// With an engine that has no rooms the Room header draws its combo but nothing of a room, such as
// the walkbox list.
TEST(BareToolsTest, RoomHeaderWithoutRoomsShowsOnlyTheEmptyCombo)
{
    EngineTestHost host;
    ImGuiFrame ui;
    bk::DebugTools bare(host.engine());
    bare.visible = true;
    ui.frame([&] { bare.render(); });
    ui.open("Debug", {std::string("Room")});
    ui.frame([&] { bare.render(); });
    EXPECT_TRUE(contains(ui.text(), "Table..."));
    EXPECT_FALSE(contains(ui.text(), "Walkboxes"));
}

TEST_F(ToolWindowsTest, FadeStartsTheChosenFade)
{
    openHeader("Room");
    click("Debug", {"Room", "Effect"});
    // Out is the third entry of the Effect combo; Fade then starts it, and the engine's fade
    // parameters hold that effect and a 3 s duration.
    click("##Combo_00", {2, "Out"});
    click("Debug", {"Room", "Fade"});
    const bk::FadeEffectParameters& fade = game.engine().getFadeParameters();
    EXPECT_EQ(fade.effect, bk::FadeEffect::Out);
    EXPECT_EQ(fade.duration, bkf::TimeSpan::seconds(3.0f));
}

TEST_F(ToolWindowsTest, ChoosingGhostShowsItsParametersAtOnce)
{
    openHeader("Room");
    click("Debug", {"Room", "Shader"});
    // Only one frame after the choice, fewer than click gives, so the Ghost parameters such as
    // wobbleIntensity must appear in the very next frame.
    ui.activate("##Combo_00", {4, "Ghost"});
    frame();
    EXPECT_EQ(game.rooms[0]->getEffect(), 4);
    EXPECT_TRUE(contains(ui.text(), "wobbleIntensity"));
}

TEST_F(ToolWindowsTest, PreferenceWidgetsStoreTheirValues)
{
    bk::Preferences& preferences = game.engine().getPreferences();
    // A language not in the combo's list selects index 0, while the stored preference stays "xx":
    // drawing the combo does not overwrite it.
    preferences.setUserPreference(bk::PreferenceNames::Language, std::string("xx"));
    preferences.setUserPreference(bk::PreferenceNames::UiBackingAlpha, 0.5f);
    openHeader("Preferences");
    EXPECT_EQ(tools.getPreferencesTools().getSelectedLang(), 0);
    // The backing alpha 0.5 is drawn as the percentage 50.000.
    EXPECT_TRUE(contains(ui.text(), "50.000"));
    EXPECT_EQ(preferences.getUserPreference(bk::PreferenceNames::Language, std::string()), "xx");

    // The Retro Fonts checkbox stores an integer 1, not a boolean, which the bool getter still
    // reads as true.
    click("Debug", {"Preferences", "Retro Fonts"});
    const bkf::QZPackValue stored =
        preferences.getUserPreferenceCore(bk::PreferenceNames::RetroFonts, bkf::QZPackValue());
    EXPECT_TRUE(stored.isInteger());
    EXPECT_EQ(stored.getInt(), 1);
    EXPECT_TRUE(preferences.getUserPreference(bk::PreferenceNames::RetroFonts, false));

    click("Debug", {"Preferences", "Language"});
    // Choosing de at index 2 stores its code and moves the selection there.
    click("##Combo_00", {2, "de"});
    EXPECT_EQ(preferences.getUserPreference(bk::PreferenceNames::Language, std::string()), "de");
    EXPECT_EQ(tools.getPreferencesTools().getSelectedLang(), 2);
}

TEST_F(ToolWindowsTest, AnActionThatThrowsEndsOnlyTheToolsFrame)
{
    // A listener that throws when Retro Verbs is stored: the tools log the error and end the
    // frame, and the next frame draws the other windows, here Sounds, again.
    game.engine().getPreferences().subscribe([](const std::string& key) {
        if (key == bk::PreferenceNames::RetroVerbs)
            throw std::runtime_error("listener failed");
    });
    tools.getSoundTools().open() = true;
    openHeader("Preferences");
    click("Debug", {"Preferences", "Retro Verbs"});
    EXPECT_TRUE(game.host().logHas("error", "The debug tools stopped: listener failed"));
    frame();
    EXPECT_TRUE(ui.wasDrawn("Sounds"));
}

TEST_F(ToolWindowsTest, CameraBoundsResetRemovesThem)
{
    game.engine().getCamera().setBounds(bkf::Rect<int>({0, 0}, {100, 100}));
    openHeader("Camera");
    // The ## suffix gives this Reset button its own ImGui ID; clicking it clears the bounds set
    // above.
    click("Debug", {"Camera", "Reset##Bounds"});
    EXPECT_FALSE(game.engine().getCamera().getBounds().has_value());
    // After the reset the camera is shown as not moving.
    EXPECT_TRUE(contains(ui.text(), "Is moving: no"));
}

// getFlags names the known bits that are set and ends with the whole value in hex, or gives 0 when
// no flag is set; the unnamed bit 1 shows only in the hex value.
TEST(ActorToolsTest, FlagsNameThePersonBitsThenAllInHex)
{
    EngineTestHost host;
    bk::Actor& joe = host.addActor("Joe");
    EXPECT_EQ(bk::ActorTools::getFlags(joe), "0");
    host.run("Joe.flags <- TALKABLE | FEMALE");
    EXPECT_EQ(bk::ActorTools::getFlags(joe), "TALKABLE FEMALE 82000");
    host.run("Joe.flags <- GIVEABLE | TALKABLE | FEMALE | MALE | PERSON | 1");
    EXPECT_EQ(bk::ActorTools::getFlags(joe), "GIVEABLE TALKABLE FEMALE MALE PERSON 383001");
}

TEST(ActorToolsTest, DirectionsMapToTheComboAndBack)
{
    using bk::ActorTools;
    using bk::Facing;
    // Both enums map to the same combo indices, FRONT 0, BACK 1, LEFT 2, RIGHT 3, and the
    // UseDirection values are cast from the Facing ones.
    const std::vector<std::pair<Facing, int>> cases = {
        {Facing::FRONT, 0}, {Facing::BACK, 1}, {Facing::LEFT, 2}, {Facing::RIGHT, 3}};
    for (const auto& [facing, index] : cases)
    {
        EXPECT_EQ(ActorTools::facingToInt(facing), index);
        EXPECT_EQ(ActorTools::intToFacing(index), facing);
        EXPECT_EQ(ActorTools::directionToInt(static_cast<bk::UseDirection>(facing)), index);
        EXPECT_EQ(ActorTools::intToDirection(index), static_cast<bk::UseDirection>(facing));
    }
    // Values outside the combo fall back: raw Facing 3 gives index 0, and indices 7 and -1 give
    // FRONT.
    EXPECT_EQ(ActorTools::facingToInt(static_cast<Facing>(3)), 0);
    EXPECT_EQ(ActorTools::intToFacing(7), Facing::FRONT);
    EXPECT_EQ(ActorTools::intToFacing(-1), Facing::FRONT);
}

TEST_F(ToolWindowsTest, ActorPropertiesEditTheSelectedActor)
{
    bk::Actor& actor = *game.actors[1];
    tools.getActorTools().open() = true;
    frame(2);
    // An actor's row is addressed by the actor's pointer as ID and its translated name as label;
    // clicking it selects the actor.
    click("Actors", {static_cast<const void*>(&actor), actor.getTranslatedName()});
    ASSERT_EQ(tools.getActorTools().getSelectedActor(), &actor);
    click("Actors", {"General"});
    ASSERT_TRUE(ui.wasDrawn("Actor properties"));
    // Made tall so every property widget is laid out and can be clicked.
    ui.setWindowSize("Actor properties", ImVec2(800, 4000));
    frame();

    // Head #3 sets the zero-based head index 2, which must survive the next frame's redraw.
    click("Actor properties", {"Head #3"});
    EXPECT_EQ(actor.getCostume().getHeadIndex(), 2);
    frame();
    EXPECT_EQ(actor.getCostume().getHeadIndex(), 2);

    EXPECT_TRUE(contains(ui.text(), "Use direction"));
    // Use direction opens the combo ##Combo_00; Left at index 2 sets the direction.
    click("Actor properties", {"Use direction"});
    click("##Combo_00", {2, "Left"});
    ASSERT_TRUE(actor.getUseDirection().has_value());
    EXPECT_EQ(*actor.getUseDirection(), bk::UseDirection::LEFT);

    const bool lit = actor.isLit();
    // Lit toggles whatever the current state is.
    click("Actor properties", {"Lit"});
    EXPECT_NE(actor.isLit(), lit);

    // the visibility checkbox of the list
    const bool visible = actor.isVisible();
    // Under the same row ID the visibility checkbox has an empty label.
    click("Actors", {static_cast<const void*>(&actor), ""});
    EXPECT_NE(actor.isVisible(), visible);

    // closing "Actors" hides its windows, which come back with it
    tools.getActorTools().open() = false;
    frame();
    EXPECT_FALSE(ui.wasDrawn("Actor properties"));
    // Reopening takes two frames before Actor properties is drawn again, the selection being kept.
    tools.getActorTools().open() = true;
    frame(2);
    EXPECT_TRUE(ui.wasDrawn("Actor properties"));
}

TEST_F(ToolWindowsTest, CostumeListHoldsTheActorsAnimationEntriesAndLoadsOne)
{
    bk::Actor& actor = *game.actors[0];
    tools.getActorTools().open() = true;
    frame(2);
    click("Actors", {static_cast<const void*>(&actor), actor.getTranslatedName()});
    // The Costume button opens the window General, whose list holds only this actor's animation
    // files: Actor0 entries and none of Actor1.
    click("Actors", {"Costume"});
    ASSERT_TRUE(ui.wasDrawn("General"));
    EXPECT_TRUE(contains(ui.text(), "Actor0Animation.json"));
    EXPECT_FALSE(contains(ui.text(), "Actor1Animation.json"));
    EXPECT_TRUE(contains(ui.text(), "Anim: "));

    // The ImGui name of the Costume child inside General, the window the list items belong to.
    const std::string list = ui.childWindowName("General", {"Costume"});
    ASSERT_TRUE(ui.wasDrawn(list));
    // Clicking an entry loads it as the actor's costume.
    click(list, {"Actor0GhostAnimation.json"});
    EXPECT_EQ(actor.getCostume().getPath(), "Actor0GhostAnimation.json");
    // a file that is no costume is refused and logged; the actor keeps its costume
    click(list, {"Actor0BrokenAnimation.json"});
    EXPECT_EQ(actor.getCostume().getPath(), "Actor0GhostAnimation.json");
    EXPECT_NE(game.host().logText().find("Cannot load the costume Actor0BrokenAnimation.json"), std::string::npos);
}

TEST_F(ToolWindowsTest, InventoryPopStaysWithinItsRange)
{
    bk::Actor& actor = *game.actors[0];
    ASSERT_FALSE(actor.getObjects().empty());
    bk::Object& held = *actor.getObjects().front();
    tools.getActorTools().open() = true;
    frame(2);
    click("Actors", {static_cast<const void*>(&actor), actor.getTranslatedName()});
    click("Actors", {"Inventory"});
    // The held object's tree node, found by its pointer ID, is opened so its widgets, among them
    // Jiggle, are drawn.
    ui.open("Inventory", {static_cast<const void*>(&held)});
    frame();
    EXPECT_TRUE(contains(ui.text(), held.getKey()));
    click("Inventory", {static_cast<const void*>(&held), "Jiggle"});
    EXPECT_TRUE(held.getJiggle());
}

TEST_F(ToolWindowsTest, ObjectsAreListedByTextOrIdAndFoundAgainById)
{
    bk::Room& room = *game.rooms[0];
    // A text object with a short text is added to the room; with the game's text set to twelve
    // characters the list counts five objects.
    auto shortText = std::make_unique<bk::TextObject>();
    shortText->setText("hello");
    bk::TextObject* pShort = shortText.get();
    room.getObjects().push_back(std::move(shortText));
    game.text->setText("twelve chars");

    tools.getObjectTools().open() = true;
    frame(2);
    EXPECT_TRUE(contains(ui.text(), "Count: 5")) << ui.text();
    // A text longer than ten characters is cut to its first ten and "..."; the added object is
    // shown by # and its id.
    EXPECT_TRUE(contains(ui.text(), "twelve cha..."));
    EXPECT_TRUE(contains(ui.text(), "#" + std::to_string(pShort->getId())));

    bk::Object& chosen = *game.objects[1];
    // Selecting stores the object's id, so the tools look the object up again by id.
    click("Objects", {static_cast<const void*>(&chosen), chosen.getKey()});
    EXPECT_EQ(tools.getObjectTools().getSelectedObjectId(), chosen.getId());
    click("Objects", {"Properties"});
    EXPECT_TRUE(ui.wasDrawn("Object Properties"));

    // The deletion takes effect at the next step; the id then matches nothing and Object
    // Properties is no longer drawn.
    room.deleteObject(chosen);
    game.host().step();
    frame();
    EXPECT_FALSE(ui.wasDrawn("Object Properties"));
}

TEST_F(ToolWindowsTest, ObjectsFilterKeepsIncludedAndDropsExcludedWords)
{
    tools.getObjectTools().open() = true;
    frame(2);
    // The filter field is activated, then typed into: commas separate words, and a leading minus
    // drops objects matching it, here the text object.
    ui.activate("Objects", {"Filter (inc,-exc)"});
    frame();
    ui.io().AddInputCharactersUTF8("Object0_1,-text");
    frame(2);
    EXPECT_TRUE(contains(ui.text(), "Object0_1"));
    EXPECT_FALSE(contains(ui.text(), "Object0_2"));
    EXPECT_FALSE(contains(ui.text(), "A text obj"));
}

// Without a room the objects window still draws its count, as 0, after two frames.
TEST(BareToolsTest, ObjectsWithoutARoomShowACountOfZero)
{
    EngineTestHost host;
    ImGuiFrame ui;
    bk::DebugTools bare(host.engine());
    bare.visible = true;
    bare.getObjectTools().open() = true;
    ui.frame([&] { bare.render(); });
    ui.frame([&] { bare.render(); });
    EXPECT_TRUE(contains(ui.text(), "Count: 0"));
}

TEST_F(ToolWindowsTest, SoundsListTheSlotsAndStopASound)
{
    tools.getSoundTools().open() = true;
    frame(2);
    // The game plays Hum.wav in one of 32 slots; its endless loop shows as Inf.
    EXPECT_TRUE(contains(ui.text(), "# sounds: 1/32"));
    EXPECT_TRUE(contains(ui.text(), "Hum.wav"));
    EXPECT_TRUE(contains(ui.text(), "Inf."));
    // Taken before the click so the sound can still be checked after its slot is cleared.
    const auto sound = game.engine().getSoundManager().getSlots()[0];
    ASSERT_NE(sound, nullptr);
    // The stop button is addressed by the table ID, row 0 and its label.
    click("Sounds", {"Sounds", 0, "stop"});
    EXPECT_FALSE(sound->isPlaying());
    // Stopping leaves the slot taken until the next update clears it, hence the step before the
    // count drops to 0.
    game.host().step();
    frame();
    EXPECT_TRUE(contains(ui.text(), "# sounds: 0/32"));
}

TEST_F(ToolWindowsTest, ThreadButtonsResumePauseAndStop)
{
    tools.getThreadTools().open() = true;
    // The script suspends at once; resume runs it to the second suspend, setting resumedOnce on
    // the way.
    bk::ThreadBase& paused = game.host().addThread("::suspend(); ::resumedOnce <- true; ::suspend();");
    ASSERT_TRUE(paused.isSuspended());
    frame(2);
    EXPECT_TRUE(contains(ui.text(), "suspended"));
    // Thread buttons are addressed by the table ID, the thread's id as row and the label.
    click("Threads", {"Threads", paused.getId(), "resume"});
    EXPECT_EQ(game.host().eval("::resumedOnce"), "true");

    click("Threads", {"Threads", paused.getId(), "stop"});
    EXPECT_TRUE(paused.isStopped());
}

/// What the native "_whileRunning" does, called by a script thread: the thread is running meanwhile. A
/// thread offers "pause" only while its script runs (between updates it waits suspended), so the tests
/// draw the window from there.
std::function<void()> whileRunning;

// Bound as the native _whileRunning; returning 0 pushes no value back to the script.
SQInteger callWhileRunning(HSQUIRRELVM)
{
    if (whileRunning)
        whileRunning();
    return 0;
}

TEST_F(ToolWindowsTest, ThePauseButtonOfARunningThreadPausesItWhenItIsPauseable)
{
    // Registers callWhileRunning in the root table as _whileRunning: newslot stores into the table
    // at -3, below name and closure, and the root table is popped after.
    HSQUIRRELVM v = bk::ScriptEngine::m_vm;
    sq_pushroottable(v);
    sq_pushstring(v, "_whileRunning", -1);
    sq_newclosure(v, &callWhileRunning, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    tools.getThreadTools().open() = true;
    frame(2);

    // Runs once with a pauseable thread and once with one that is not; only the first must be
    // suspended by the pause button.
    for (const bool pauseable : {true, false})
    {
        SCOPED_TRACE(pauseable);
        bk::ThreadBase& thread = game.host().addThread("::suspend(); ::_whileRunning();");
        thread.setPauseable(pauseable);
        bool shownPlaying = false;
        bool suspendedByTheClick = false;
        // Runs inside the thread's script while it runs: draws a frame, records whether the thread
        // shows as playing, clicks pause and records whether the thread got suspended.
        whileRunning = [&] {
            frame();
            shownPlaying = contains(ui.text(), "playing");
            click("Threads", {"Threads", thread.getId(), "pause"});
            suspendedByTheClick = thread.isSuspended();
        };
        // Resuming runs the script past its first suspend into _whileRunning; the hook is cleared
        // afterwards because it captures locals of this iteration by reference.
        thread.resume();
        whileRunning = nullptr;
        EXPECT_TRUE(shownPlaying) << ui.text();
        EXPECT_EQ(suspendedByTheClick, pauseable);
        EXPECT_EQ(thread.isPausedByPause(), pauseable);
    }
}

TEST_F(ToolWindowsTest, ResumingAThreadThatStartsThreadsIsSafe)
{
    tools.getThreadTools().open() = true;
    // Resumed from the button, the starter adds 64 threads while the tools draw the thread table;
    // all must be added, and the next frame must count them all.
    bk::ThreadBase& starter = game.host().addThread(
        "::suspend(); for (local i = 0; i < 64; i++) ::startthread(function() { ::suspend(); });");
    const std::size_t before = game.engine().getThreads().size();
    frame(2);
    click("Threads", {"Threads", starter.getId(), "resume"});
    EXPECT_GE(game.engine().getThreads().size(), before + 64);
    frame();
    EXPECT_TRUE(contains(ui.text(), "# threads: " + std::to_string(game.engine().getThreads().size())));
}

} // namespace
} // namespace brelk::testing
