// The save and load grid: which releases choose which slot in each mode, the thumbnails and their
// failures, the slot texts and back.

#include "MenuTestHost.h"

#include <core/EngineImpl.h>
#include <core/SaveGameSystem.h>
#include <menus/ControlConstants.h>
#include <menus/SaveLoadDialog.h>
#include <menus/SaveLoadDialogImpl.h>
#include <services/GlobalBounds.h>
#include <services/SavegameManager.h>
#include <services/Util.h>

#include <bkf/QZPackValue.h>

#include <SpriteSheetFixture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

using Slot = bk::SaveLoadDialog::Impl::Slot;

// Tests the save and load slot grid by writing thumbnails and savegames into the host folder,
// opening the dialog in one mode, and releasing the pointer over slot centres or chosen points.
// Both dialog callbacks push into one vector that take() empties: the plain callback records 0,
// and the slot callback records the slot number counted from 1, while Slot::centre takes the index
// counted from 0. Each test writes its files before it calls open(). It then checks the choices,
// the slot fields read through getImpl(), and the host log. Several tests overwrite or cut a
// savegame after saving it, to reach the unreadable cases.
std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveLoadDialogGl : public MenuTest
{
protected:
    SaveLoadDialogGl()
    {
        dialog.setEngine(&engine);
        // Records 0 for the plain callback, so a press on back shows up in take() as 0, which no
        // slot number uses.
        dialog.setCallback([this] { chosen.push_back(0); });
        dialog.setSlotCallback([this](int slot) { chosen.push_back(slot); });
    }

    // The bytes are written unchanged, so tests can put text, a cut-off PNG or a valid PNG in the
    // slot's thumbnail file.
    void thumbnail(int slot, const std::string& bytes)
    {
        std::ofstream(host.folder() / ("Savegame" + std::to_string(slot) + ".png"), std::ios::binary) << bytes;
    }

    std::filesystem::path savegamePath(int slot) const
    {
        return host.folder() / ("Savegame" + std::to_string(slot) + ".save");
    }

    /// A savegame of that version in the slot.
    void savegame(int slot, int version = bk::Engine::Impl::SaveGameSystem::Version)
    {
        bkf::QZPackValue tree;
        tree["version"] = version;
        ASSERT_TRUE(bk::SavegameManager::saveGame(savegamePath(slot), tree));
    }

    // Opening means refreshing the texts and then setting the mode. Calling this again discards a
    // press made before it, as ARefusedReleaseNeedsANewPress... shows.
    void open(bool saveMode)
    {
        dialog.updateLanguage();
        dialog.setSaveMode(saveMode);
    }

    /// Presses anywhere, then releases at the point.
    void releaseAt(glm::vec2 at, glm::vec2 pressAt = {5.0f, 5.0f})
    {
        pointer(pressAt, true);
        dialog.update(EngineTestHost::Step);
        pointer(at, false);
        dialog.update(EngineTestHost::Step);
    }

    // Returns the choices and empties the vector, so each expectation sees only the releases since
    // the last take().
    std::vector<int> take() { return std::exchange(chosen, {}); }

    bk::SaveLoadDialog dialog;
    std::vector<int> chosen;
};

// Index 0 is the automatic slot. Releasing over all nine centres in save mode chooses slots 2 to 9
// and skips slot 1.
TEST_F(SaveLoadDialogGl, SaveModeTakesEverySlotButTheAutomaticOne)
{
    open(true);
    for (int slot = 1; slot <= 9; ++slot)
        releaseAt(Slot::centre(slot - 1));
    EXPECT_EQ(take(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
}

// Slot 5 has a savegame but no thumbnail, so only slot 4, which has both, is chosen in load mode.
TEST_F(SaveLoadDialogGl, LoadModeTakesOnlySlotsWithAThumbnail)
{
    thumbnail(4, SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255}));
    savegame(4);
    savegame(5);
    open(false);
    for (int slot = 1; slot <= 9; ++slot)
        releaseAt(Slot::centre(slot - 1));
    EXPECT_EQ(take(), std::vector<int>{4});
}

// The hit area includes its low edges and excludes its high ones. 484,92 and 795.9,267.9 choose
// slot 2, while 796 and y 268 do not. 798 lies in the gap, and 800 is the first column of slot 3.
TEST_F(SaveLoadDialogGl, OnlyAReleaseInsideASlotsHitAreaChooses)
{
    open(true);
    // slot 2 spans x 484..796, y 92..268; slot 3 starts at x 800
    const struct
    {
        glm::vec2 at;
        std::vector<int> chosen;
    } cases[] = {
        {{484.0f, 92.0f}, {2}},   {{795.9f, 267.9f}, {2}}, {{796.0f, 180.0f}, {}},
        {{798.0f, 180.0f}, {}},   {{800.0f, 180.0f}, {3}}, {{640.0f, 268.0f}, {}},
        {{640.0f, 700.0f}, {}},   {{10.0f, 180.0f}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        releaseAt(c.at);
        EXPECT_EQ(take(), c.chosen);
    }
}

// A release over slot 2 with no new press follows the refused release over the automatic slot, and
// it chooses nothing.
TEST_F(SaveLoadDialogGl, ARefusedReleaseNeedsANewPressAndTheFirstUpdateNeverChooses)
{
    open(true);
    releaseAt(Slot::centre(0));
    pointer(Slot::centre(1), false);
    dialog.update(EngineTestHost::Step);
    EXPECT_EQ(take(), std::vector<int>{});

    // Here the press comes before the dialog is opened again, so the release after the opening is
    // not counted.
    pointer(Slot::centre(1), true);
    dialog.update(EngineTestHost::Step);
    open(true); // the press before the opening does not count
    pointer(Slot::centre(1), false);
    dialog.update(EngineTestHost::Step);
    EXPECT_EQ(take(), std::vector<int>{});
}

// The thumbnail is garbage text in slot 2, the first 40 bytes of a valid PNG in slot 3, and a
// directory in slot 5. Slot 6 gets a whole picture.
TEST_F(SaveLoadDialogGl, ThumbnailsThatCannotBeShownLeaveTheSlotChosenWithTheEmptyPicture)
{
    thumbnail(2, "not a picture");
    thumbnail(3, SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255}).substr(0, 40));
    std::filesystem::create_directory(host.folder() / "Savegame5.png");
    thumbnail(6, SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255}));
    for (int slot : {2, 3, 5, 6})
        savegame(slot);
    ASSERT_NO_THROW(open(false));
    // a folder is no picture: said so, and never read as a file of the absurd size it reports
    EXPECT_TRUE(host.logHas("warning", "Savegame thumbnail " + (host.folder() / "Savegame5.png").string() +
                                           " is not a file"))
        << host.logText();
    // The directory must be refused before its reported size is used to allocate a buffer.
    EXPECT_EQ(host.logText().find("bad_alloc"), std::string::npos);
    // slots is indexed from 0, so slots[slot - 1] is the slot numbered from 1, and slots[5] is
    // slot 6.
    const auto& slots = dialog.getImpl().slots;
    for (int slot : {2, 3, 5})
    {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(slots[slot - 1].empty);
        EXPECT_EQ(slots[slot - 1].thumbnail, nullptr);
        // With no thumbnail the picture is the plain slot image at 120 x 68, yet the slot stays
        // chosen.
        EXPECT_EQ(bk::getGlobalBounds(slots[slot - 1].picture).getSize(), glm::vec2(120.0f, 68.0f)); // saveload_slot
    }
    // a thumbnail covers the frame: 320 x 180 scaled to the 32 x 19 frame at scale 4
    EXPECT_NE(slots[5].thumbnail, nullptr);
    EXPECT_EQ(bk::getGlobalBounds(slots[5].picture).getSize(), glm::vec2(128.0f, 76.0f));
    for (int slot : {2, 3, 5, 6})
        releaseAt(Slot::centre(slot - 1));
    EXPECT_EQ(take(), (std::vector<int>{2, 3, 5, 6}));
}

// Makes slot 2 a file of repeated bytes, slot 3 half of a real savegame, slot 4 a version-3 save,
// and slot 6 a five-byte file with its picture removed. Slot 7 is a whole save.
TEST_F(SaveLoadDialogGl, AnUnreadableSavegameShowsNoTimesAndSaysWhyWhenChosenToLoad)
{
    const std::string picture = SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255});
    for (int slot = 2; slot <= 7; ++slot)
        thumbnail(slot, picture);
    savegame(2);
    std::ofstream(savegamePath(2), std::ios::binary | std::ios::trunc) << std::string(500016, 'x'); // damaged
    savegame(3);
    const std::string whole = readFileBytes(savegamePath(3));
    std::ofstream(savegamePath(3), std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    savegame(4, 3);
    // slot 5 has its picture and no savegame
    savegame(6);
    std::filesystem::remove(host.folder() / "Savegame6.png");
    std::ofstream(savegamePath(6), std::ios::binary | std::ios::trunc) << "short";
    savegame(7);

    const struct
    {
        int slot;
        const wchar_t* why; // null: readable
    } cases[] = {{2, L"The file is damaged or cut short"},
                 {3, L"The file is damaged or cut short"},
                 {4, L"It was saved by another version (3)"},
                 {5, L"Its savegame file is missing"},
                 {6, L"The file is damaged or cut short"},
                 {7, nullptr}};
    open(false);
    const auto& slots = dialog.getImpl().slots;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        const Slot& slot = slots[static_cast<std::size_t>(c.slot - 1)];
        EXPECT_EQ(slot.isUnreadable(), c.why != nullptr);
        if (c.why == nullptr)
            continue;
        // An unreadable slot shows the text "Unreadable savegame" with an empty save time and a
        // picture in the disabled colour.
        EXPECT_EQ(slot.gameTime.getWideString(), L"Unreadable savegame");
        EXPECT_EQ(slot.saveTime.getWideString(), L"");
        EXPECT_EQ(slot.picture.getColor(), bk::ControlConstants::DisabledColor);
    }

    // The release order follows cases, so a refused slot earlier in the list does not block the
    // readable slot 7.
    for (const auto& c : cases)
        releaseAt(Slot::centre(c.slot - 1));
    EXPECT_EQ(take(), std::vector<int>{7}) << "only the readable one loads";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        if (c.why == nullptr)
            continue;
        // A refused load stores its reason in the slot's notice. It also logs the same reason as a
        // warning that names the slot.
        EXPECT_EQ(slots[static_cast<std::size_t>(c.slot - 1)].notice, c.why);
        EXPECT_TRUE(host.logHas("warning", "Savegame " + std::to_string(c.slot) + " cannot be loaded: " +
                                               bk::toUtf8(c.why)));
    }

    // a new save may go over any of them
    open(true);
    // Save mode ignores whether a slot is readable and takes slots 2 to 7.
    for (const auto& c : cases)
        releaseAt(Slot::centre(c.slot - 1));
    EXPECT_EQ(take(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
}

TEST_F(SaveLoadDialogGl, TheAutomaticSlotIsLabelledAndBackCallsBack)
{
    open(false);
    // The automatic slot's save-time text is replaced by the label AUTO.
    EXPECT_EQ(dialog.getImpl().slots[0].saveTime.getWideString(), L"AUTO");
    EXPECT_EQ(dialog.getImpl().heading.getWideString(), L"LOAD");
    dialog.setSaveMode(true);
    // Changing the mode alone relabels the heading, without another updateLanguage().
    EXPECT_EQ(dialog.getImpl().heading.getWideString(), L"SAVE");

    const bkf::Rect<float> back = bk::getGlobalBounds(dialog.getImpl().backButton.text);
    // The back text is centred at 640,660, so a press and release there hits it and the plain
    // callback records 0.
    EXPECT_EQ((back.min + back.max) / 2.0f, glm::vec2(640.0f, 660.0f));
    pointer({640.0f, 660.0f}, true);
    dialog.update(EngineTestHost::Step);
    pointer({640.0f, 660.0f}, false);
    dialog.update(EngineTestHost::Step);
    EXPECT_EQ(take(), std::vector<int>{0});
}

} // namespace
} // namespace brelk::testing
