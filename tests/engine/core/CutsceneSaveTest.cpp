// Saving while the game takes no clicks: a cutscene runs, or a script has the input off. A savegame holds
// neither the cutscene nor the script that would turn the input on again, but keeps the input off, so the
// options offer no saving meanwhile and the automatic save waits: it is made once, as soon as the game takes
// clicks again (the last cutscene has given its input state back, or a script turned the input on), before
// any script runs on.
#include <EngineTestHost.h>

#include <core/Engine.h>
#include <core/EngineImpl.h>
#include <core/InputStateFlags.h>
#include <menus/OptionsDialog.h>
#include <services/SavegameManager.h>
#include <world/Actor.h>
#include <world/Room.h>

#include <bkf/QZPackValue.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

using Calls = EngineTestHost::Calls;

/// Joe in the hall (shown) with the input on, an attic beside it, and globals in ::g: a game that saves.
class CutsceneSaveTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, so host exists before engine, the rooms
    // and Joe are taken from it.
    CutsceneSaveTest() : hall(host.addRoom("Hall")), attic(host.addRoom("Attic")), joe(host.addActor("Joe"))
    {
        joe.setRoom(&hall);
        engine.setRoom(&hall);
        engine.setCurrentActor(&joe, false);
        // With the options closed and both input flags on, the game takes clicks from the start;
        // the saves compared later against the input state begin from here.
        engine.showOptions(false);
        engine.setInputActive(true);
        engine.setInputVerbs(true);
        EXPECT_TRUE(host.run("::g <- { score = 1 }"));
        // A capture callback that ignores its argument is installed for the saves to call.
        engine.setScreenCapture([](const std::string&) {});
        // The calls the set-up made are dropped, so the first play() in a test returns only what
        // the test caused.
        host.takeCalls();
    }

    /// Runs the code in a thread of its own (where a cutscene can wait).
    void startThread(const std::string& code)
    {
        // An ASSERT inside a helper leaves only the helper, not the test; the script errors are
        // added to the failure message.
        ASSERT_TRUE(host.run("startthread(function() { " + code + " })")) << host.scriptErrors();
    }

    /// The updates' saves, cutscene ends and the scripts' own lines, in order (the room hooks left out).
    Calls play(int updates)
    {
        // The updates run first; the calls they recorded are then taken and filtered.
        host.step(updates);
        Calls kept;
        for (const std::string& call : host.takeCalls())
        {
            // A call is kept when it is one of the three hooks or has no '(' at all, which is how
            // the text a script gives to _log shows up: "preSave()" and "after" stay, any other
            // call with parentheses goes.
            if (call == "preSave()" || call == "postSave()" || call == "onCutsceneEnded()" ||
                call.find('(') == std::string::npos)
                kept.push_back(call);
        }
        return kept;
    }

    // The file the automatic save writes; the tests read it back with loadGame(1).
    [[nodiscard]] std::filesystem::path autoSlot() const { return host.folder() / "Savegame1.save"; }
    // True when the options dialog would let the player save.
    [[nodiscard]] bool saveOffered() { return engine.getImpl().optionsDialog.getSaveEnabled(); }

    EngineTestHost host;
    bk::Engine& engine{host.engine()};
    bk::Room& hall;
    bk::Room& attic;
    bk::Actor& joe;
};

TEST_F(CutsceneSaveTest, AnAutomaticSaveAskedForDuringACutsceneIsMadeOnceWhenTheLastCutsceneGivesTheInputBack)
{
    // Each case runs its code in a fresh thread and compares the filtered calls of the next 30
    // updates; the second case shows three requests giving a single preSave/postSave pair.
    const struct
    {
        const char* what;
        const char* code;
        Calls calls;
    } cases[] = {
        {"outside a cutscene: at once", "exCommand(EX_AUTOSAVE); _log(\"after\")", {"preSave()", "postSave()", "after"}},
        {"asked three times in a cutscene: once, at its end, before the scripts go on",
         "cutscene(function() { exCommand(EX_AUTOSAVE); exCommand(EX_AUTOSAVE); breakhere(3); exCommand(EX_AUTOSAVE) });"
         "_log(\"after\")",
         {"preSave()", "postSave()", "onCutsceneEnded()", "after"}},
        {"asked again by the script the cutscene hands back to: at the end, and again for the new request",
         "cutscene(function() { exCommand(EX_AUTOSAVE); breakhere(2) }); exCommand(EX_AUTOSAVE); _log(\"after\")",
         {"preSave()", "postSave()", "onCutsceneEnded()", "preSave()", "postSave()", "after"}},
        {"asked in a cutscene inside another: at the end of the outer one",
         "cutscene(function() {"
         "  cutscene(function() { exCommand(EX_AUTOSAVE); breakhere(1) }); _log(\"inner over\"); breakhere(2) });"
         "_log(\"after\")",
         {"onCutsceneEnded()", "inner over", "preSave()", "postSave()", "onCutsceneEnded()", "after"}},
        {"asked by the outer cutscene as the inner one hands back to it: at the end of the outer one",
         "cutscene(function() { cutscene(function() { breakhere(1) }); exCommand(EX_AUTOSAVE); _log(\"asked\");"
         "  breakhere(2) });"
         "_log(\"after\")",
         {"onCutsceneEnded()", "asked", "preSave()", "postSave()", "onCutsceneEnded()", "after"}},
        {"a cutscene started with the input off: when the script turns it on again",
         "inputOff(); cutscene(function() { exCommand(EX_AUTOSAVE); breakhere(1) }); _log(\"over\"); breakhere(2);"
         "inputOn(); _log(\"after\")",
         {"onCutsceneEnded()", "over", "preSave()", "postSave()", "after"}},
        {"the auto-save flag cleared before the end: none",
         "cutscene(function() { exCommand(EX_AUTOSAVE); exCommand(EX_AUTOSAVE_STATE, NO); breakhere(1) });"
         "_log(\"after\")",
         {"onCutsceneEnded()", "after"}},
        {"asked while the auto-save flag was cleared: none, though it is set again before the end",
         "exCommand(EX_AUTOSAVE_STATE, NO);"
         "cutscene(function() { exCommand(EX_AUTOSAVE); exCommand(EX_AUTOSAVE_STATE, YES); breakhere(1) });"
         "_log(\"after\")",
         {"onCutsceneEnded()", "after"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, and the last two clear the auto-save flag, so it is set
        // again before each case.
        engine.setAutoSave(true);
        startThread(c.code);
        EXPECT_EQ(play(30), c.calls);
        // A cutscene still running here would also hold back the next case's saves.
        EXPECT_FALSE(engine.inCutscene());
    }
}

TEST_F(CutsceneSaveTest, TheWaitingAutomaticSaveKeepsTheInputTheCutsceneGaveBackAndLoadsIntoALiveGame)
{
    // The input state as it stands before any cutscene changes it, for comparing with the saved
    // one.
    const int inputBefore = engine.getInputState();
    startThread("cutscene(function() { exCommand(EX_AUTOSAVE); breakhere(3) })");
    // Two updates leave the cutscene inside its breakhere(3), with the request waiting.
    host.step(2);
    ASSERT_TRUE(engine.inCutscene());
    EXPECT_FALSE(std::filesystem::exists(autoSlot())) << "nothing saved while the cutscene runs";
    host.step(5);
    ASSERT_FALSE(engine.inCutscene());
    ASSERT_TRUE(std::filesystem::exists(autoSlot()));
    // The saved input state equals the earlier one: the cutscene had given its input back before
    // the save was made.
    EXPECT_EQ(bk::SavegameManager::loadGame(autoSlot())["inputState"].getInt(), inputBefore);

    // With the input off before the load, the flags checked below can only be on if the load set
    // them from the file.
    ASSERT_TRUE(host.run("inputOff()"));
    engine.loadGame(1);
    EXPECT_TRUE(engine.getInputActive());
    EXPECT_TRUE(engine.getInputVerbs());
    EXPECT_EQ(host.eval("isInputOn()"), "1");
}

TEST_F(CutsceneSaveTest, TheWaitingAutomaticSaveFollowsTheGameIntoAnotherRoomButNotIntoALoadedOne)
{
    // a room changed meanwhile: the save is of the room shown when the cutscene is over
    startThread("cutscene(function() { exCommand(EX_AUTOSAVE); actorAt(::Joe, ::Attic, 100, 100);"
                "  cameraInRoom(::Attic); breakhere(2) })");
    // Ten updates carry the cutscene past its breakhere(2), so the waiting save has been made.
    host.step(10);
    ASSERT_TRUE(std::filesystem::exists(autoSlot()));
    EXPECT_EQ(bk::SavegameManager::loadGame(autoSlot())["currentRoom"].getString(), "Attic");
    // Removed so that the check at the end of this test sees only a file written after this point.
    std::filesystem::remove(autoSlot());

    // a load meanwhile: the request was the replaced game's, and goes with its cutscene
    engine.saveGame(2);
    startThread("cutscene(function() { exCommand(EX_AUTOSAVE); breakhere(100) })");
    host.step(2);
    ASSERT_TRUE(engine.inCutscene());
    engine.loadGame(2);
    EXPECT_FALSE(engine.inCutscene());
    // The calls made by the load are dropped, leaving play() only the new cutscene's.
    host.takeCalls();
    // nor is it made when a cutscene of the loaded game ends
    startThread("cutscene(function() { breakhere(1) })");
    // 150 updates reach well beyond the breakhere(100) of the replaced cutscene, so a request that
    // outlived the load would have had its moment to save.
    EXPECT_EQ(play(150), Calls{"onCutsceneEnded()"});
    EXPECT_FALSE(std::filesystem::exists(autoSlot()));
}

TEST_F(CutsceneSaveTest, WhileAScriptHasTheInputOffNothingIsSavedAndTheAutomaticSaveIsMadeWhenItComesBack)
{
    const struct
    {
        const char* off;
        const char* on;
    } cases[] = {
        {"inputOff()", "inputOn()"},
        {"inputSilentOff()", "inputOn()"},
        {"inputState(UI_INPUT_OFF)", "inputState(UI_INPUT_ON)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.off);
        // Each case starts without the file, so its existence below comes from this case alone.
        std::filesystem::remove(autoSlot());
        // The previous case ended with the input on, so saving is offered again before this one
        // starts.
        ASSERT_TRUE(saveOffered());
        startThread(std::string(c.off) + "; exCommand(EX_AUTOSAVE); exCommand(EX_AUTOSAVE); _log(\"asked\"); breakhere(3);" +
                    c.on + "; _log(\"after\")");
        // One update runs the script up to its breakhere(3); both requests have been made but
        // neither saved.
        EXPECT_EQ(play(1), Calls{"asked"});
        EXPECT_FALSE(saveOffered()) << "the options offer no saving while the input is off";
        EXPECT_FALSE(std::filesystem::exists(autoSlot()));
        // Five more updates cover the rest of the wait, the turn-on and the final log; the two
        // requests give one save.
        EXPECT_EQ(play(5), (Calls{"preSave()", "postSave()", "after"})) << "once, before the script goes on";
        EXPECT_TRUE(saveOffered());
        ASSERT_TRUE(std::filesystem::exists(autoSlot()));
        // Only the UI_INPUT_ON bit is compared, the other bits of the saved state being left
        // unchecked.
        EXPECT_EQ(bk::SavegameManager::loadGame(autoSlot())["inputState"].getInt() & bk::UI_INPUT_ON, bk::UI_INPUT_ON);
    }
}

TEST_F(CutsceneSaveTest, TheSaveACutsceneWaitedForIsMadeBeforeItsParentTurnsTheInputOffAgain)
{
    startThread("cutscene(function() { exCommand(EX_AUTOSAVE); breakhere(2) }); inputOff(); breakhere(40); inputOn()");
    // Ten updates pass the cutscene's breakhere(2) but stay inside the parent's breakhere(40), so
    // the input is still off.
    host.step(10);
    ASSERT_FALSE(engine.inCutscene());
    ASSERT_FALSE(engine.getInputActive()) << "the parent has turned the input off";
    ASSERT_TRUE(std::filesystem::exists(autoSlot()));
    // The file holds the input on, so it was written before the parent's inputOff() ran.
    EXPECT_EQ(bk::SavegameManager::loadGame(autoSlot())["inputState"].getInt() & bk::UI_INPUT_ON, bk::UI_INPUT_ON);
    engine.loadGame(1);
    EXPECT_EQ(host.eval("isInputOn()"), "1") << "the loaded game takes clicks";
}

TEST_F(CutsceneSaveTest, TheOptionsOfferNoSavingWhileACutsceneRunsAndTheGamesOwnRefusalOutlastsIt)
{
    const struct
    {
        const char* what;
        /// Run before the cutscene, in it (before it waits) and after it.
        const char* before;
        const char* during;
        bool offeredAfter;
    } cases[] = {
        {"the game allows saving", "", "", true},
        {"the game refuses saving before", "exCommand(EX_ALLOW_SAVEGAMES, NO)", "", false},
        {"the game refuses saving in the cutscene", "", "exCommand(EX_ALLOW_SAVEGAMES, NO)", false},
        {"the game allows saving again in the cutscene", "exCommand(EX_ALLOW_SAVEGAMES, NO)",
         "exCommand(EX_ALLOW_SAVEGAMES, YES)", true},
        {"a cutscene inside the cutscene", "",
         "cutscene(function() { breakhere(1) }); exCommand(EX_ALLOW_SAVEGAMES, YES)", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Saving is allowed again before each case, since earlier cases refuse it.
        engine.allowSaveGames(true);
        // The fragments are joined with newlines, so an empty before or during still gives valid
        // code.
        startThread(std::string(c.before) + "\ncutscene(function() {\n" + c.during + "\nbreakhere(3); ::inside <- 1 })");
        // The cutscene sets ::inside only after its wait, so this reset comes before that line can
        // run.
        ASSERT_TRUE(host.run("::inside <- 0"));
        // Every update is checked while the cutscene runs; the bound of 30 ends the loop should
        // the cutscene not end.
        for (int update = 0; update < 30 && engine.inCutscene(); ++update)
        {
            EXPECT_FALSE(saveOffered()) << "update " << update;
            host.step();
        }
        EXPECT_FALSE(engine.inCutscene());
        EXPECT_EQ(host.eval("::inside"), "1") << "the cutscene ran to its end";
        EXPECT_EQ(saveOffered(), c.offeredAfter);
    }
}

TEST_F(CutsceneSaveTest, ALoadDuringACutsceneOffersSavingAgain)
{
    // Slot 2 is written before the cutscene starts, so it holds a game where none runs.
    engine.saveGame(2);
    startThread("cutscene(function() { breakhere(100) })");
    host.step();
    // The running cutscene has taken saving away before the load.
    ASSERT_FALSE(saveOffered());
    engine.loadGame(2);
    EXPECT_TRUE(saveOffered());
}

} // namespace
} // namespace brelk::testing
