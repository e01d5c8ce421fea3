// The sample game's save and load pages in the real program, with what a player meets there: savegames
// that cannot be loaded, side by side, and a save that cannot be written. What a slot says must be read
// whole, inside its own frame; a save that fails says so there, keeps the page open and loses nothing.
#include "SamplePlayer.h"

#include "ScopedWorkingDirectory.h"
#include "SpriteSheetFixture.h"

#include "menus/SaveLoadDialog.h"
#include "menus/StartScreenDialogImpl.h"
#include "services/SavegameManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing::sample {
namespace {

/// The pixels the notice lines of the dialog's slot (1 to 9) add to the frame: the picture as the player
/// sees it against the frame drawn again with that slot's lines left out.
Drawn noticePixels(bk::SaveLoadDialog& dialog, int slot, const bkf::Image& shown)
{
    // The slot number counts from 1, so slot 2 is index 1; at() throws for a slot outside the
    // dialog's slots. The reference lets the lambda below empty and refill the real notice lines.
    auto& lines = dialog.getImpl().slots.at(static_cast<std::size_t>(slot - 1)).noticeLines;
    // Holds the notice lines while they are taken out. It is shared so that every copy of the
    // lambda stores into and restores from the same vector.
    auto kept = std::make_shared<std::vector<bk::Text>>();
    return drawnBy(
        [&lines, kept](bool out) {
            // Called with true, the slot's lines are swapped out for an empty vector. Called with
            // false, the same lines are moved back, so the dialog ends as it began.
            if (out)
                *kept = std::exchange(lines, {});
            else
                lines = std::move(*kept);
        },
        shown);
}

/// The slot's notice is drawn in the picture, and inside the slot's own frame.
void expectNoticeInsideItsSlot(bk::SaveLoadDialog& dialog, int slot, const bkf::Image& shown)
{
    // This runs in a loop over several slots, so each failure is labelled with its slot number.
    SCOPED_TRACE("slot " + std::to_string(slot));
    const Drawn notice = noticePixels(dialog, slot, shown);
    const bkf::Rect<float> frameBounds =
        bk::getGlobalBounds(dialog.getImpl().slots.at(static_cast<std::size_t>(slot - 1)).frame);
    EXPECT_GT(notice.pixels, 300) << "the notice is drawn";
    // The minimum edges are checked with >= and the maximum edges with <. A notice touching the
    // frame's right or bottom edge therefore counts as outside.
    EXPECT_GE(notice.min.x, static_cast<int>(frameBounds.min.x)) << "the notice within the slot's frame";
    EXPECT_GE(notice.min.y, static_cast<int>(frameBounds.min.y)) << "the notice within the slot's frame";
    EXPECT_LT(notice.max.x, static_cast<int>(frameBounds.max.x)) << "the notice within the slot's frame";
    EXPECT_LT(notice.max.y, static_cast<int>(frameBounds.max.y)) << "the notice within the slot's frame";
}

// The dialog is looked up afresh on every call rather than kept. Each screenshot check then reads
// the dialog as it is at that moment.
bk::SaveLoadDialog& startScreenGrid()
{
    return engine()->getImpl().startScreenDialog.getImpl().saveLoadDialog;
}

TEST(SampleSaveLoadPage, TheReasonsOfNeighbouringUnreadableSlotsAreEachReadWholeInTheirOwnSlot)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());
    // Slots 2 to 4 each get the same plain 320×180 picture beside a save file that holds only the
    // word "damaged".
    const std::string picture = SpriteSheetWriter::solidPng({320, 180}, {90, 120, 60, 255});
    for (int slot : {2, 3, 4})
    {
        writeFile(folder.path() / ("Savegame" + std::to_string(slot) + ".png"), picture);
        writeFile(folder.path() / slotFile(slot), "damaged"); // cut short
    }

    Player player(screenshotFolder());
    // Load Game is the first start-screen button. The three neighbouring slots are clicked in
    // turn, so all three notices are on screen together when the screenshot is checked.
    player.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .pause(60)
        .clickAt("Load Game",
                 [] { return textPoint(engine()->getImpl().startScreenDialog.getImpl().buttons.at(0).getText()); })
        .waitFor("the load page", [] { return engine()->getImpl().startScreenDialog.getImpl().saveLoadShown; })
        .click("slot 2", slotPoint(2))
        .click("slot 3", slotPoint(3))
        .click("slot 4", slotPoint(4))
        .click("the mouse rests in a corner", {1200, 40})
        .screenshot("sample-load-page-unreadable", [](const bkf::Image& image) {
            for (int slot : {2, 3, 4})
            {
                // Every clicked slot must carry the same damaged-file notice word for word.
                EXPECT_EQ(startScreenGrid().getImpl().slots.at(static_cast<std::size_t>(slot - 1)).notice,
                          L"The file is damaged or cut short");
                expectNoticeInsideItsSlot(startScreenGrid(), slot, image);
            }
            EXPECT_EQ(engine()->getState(), bk::EngineState::StartScreen) << "nothing loaded";
        });
    // The player is passed through std::ref. The std::function then drives this same Player, so
    // its progress can still be read once the run is over. The limit is 5000 readings of 51 ms
    // each.
    const ProgramRun run = runProgram(5000, std::ref(player), 51);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(player.unfinished(), "");
}

TEST(SampleSaveLoadPage, ASaveThatCannotBeWrittenSaysWhyInItsSlotLogsNoSuccessAndLosesNothing)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());
    // Slot 2 in the files is index 1 of the dialog's slots, as checked further down.
    const fs::path savegame = folder.path() / slotFile(2);
    const fs::path thumbnail = folder.path() / "Savegame2.png";
    std::string savedBytes;
    std::string savedPicture;

    Player player(screenshotFolder());
    // Opens the options with Ctrl+O, chooses Save Game (the first options button) and waits for
    // the page in save mode. It is used for both saves.
    const auto savePage = [&player] {
        player.key(SDLK_o, KMOD_LCTRL)
            .waitFor("the options", [] { return engine()->getState() == bk::EngineState::Options; })
            .pause(10)
            .clickAt("Save Game", [] { return textPoint(options().buttons.at(0).getText()); })
            .waitFor("the save page", [] { return options().saveLoadShown && options().saveLoadDialog.getSaveMode(); });
    };
    player.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .pause(60)
        .clickAt("New Game",
                 [] { return textPoint(engine()->getImpl().startScreenDialog.getImpl().buttons.at(1).getText()); })
        .waitFor("the workshop",
                 [] { return roomName() == "Workshop" && engine()->getState() == bk::EngineState::Game; })
        .pause(60);
    savePage();
    player.click("slot 2", slotPoint(2))
        .waitFor("saved", [&] {
            // The first save counts as done only once the game is back in play and the file
            // exists. Its bytes and its picture are recorded at that point.
            if (engine()->getState() != bk::EngineState::Game || !fs::exists(savegame))
                return false;
            savedBytes = readFile(savegame);
            savedPicture = readFile(thumbnail);
            // from now on the savegame cannot be replaced, as in a folder the player may not write to
            fs::create_directory(folder.path() / (slotFile(2) + ".tmp"));
            return true;
        })
        .pause(30);
    savePage();
    player.click("slot 2 again", slotPoint(2))
        .click("the mouse rests in a corner", {1200, 40})
        .screenshot("sample-save-page-not-saved", [](const bkf::Image& image) {
            EXPECT_EQ(engine()->getState(), bk::EngineState::Options);
            EXPECT_TRUE(options().saveLoadShown) << "the save page stays for another try";
            // slots.at(1) is slot 2.
            EXPECT_EQ(options().saveLoadDialog.getImpl().slots.at(1).notice,
                      L"The game was not saved: its file cannot be written (Is a directory)");
            expectNoticeInsideItsSlot(options().saveLoadDialog, 2, image);
        });
    // This allows ten times the readings of the first test, for a new game, two trips to the
    // options and two saves.
    const ProgramRun run = runProgram(50000, std::ref(player), 51);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(player.unfinished(), "");

    const std::string log = readFile(folder.path() / "log.txt");
    const std::size_t success = log.find("Save game in");
    ASSERT_NE(success, std::string::npos) << "the first save";
    // The search starts just past the first match, so any second "Save game in" means the failed
    // save logged a success.
    EXPECT_EQ(log.find("Save game in", success + 1), std::string::npos) << "the failed save logs no success";
    // The logged error must name the full path of the savegame.
    EXPECT_NE(log.find("[error] Cannot write " + savegame.string()), std::string::npos);
    EXPECT_EQ(readFile(savegame), savedBytes) << "the slot's savegame is kept";
    EXPECT_EQ(readFile(thumbnail), savedPicture) << "the slot's picture is kept";
    // Besides keeping its bytes, the kept file must still load into a hash.
    EXPECT_TRUE(bk::SavegameManager::loadGame(savegame).isHash()) << "and can still be loaded";
}

} // namespace
} // namespace brelk::testing::sample
