// The save and load grid: which releases choose which slot in each mode, the thumbnails and their
// failures, the slot texts and back.

#include "MenuTestHost.h"

#include <menus/SaveLoadDialog.h>
#include <menus/SaveLoadDialogImpl.h>
#include <services/GlobalBounds.h>

#include <SpriteSheetFixture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

using Slot = bk::SaveLoadDialog::Impl::Slot;

class SaveLoadDialogGl : public MenuTest
{
protected:
    SaveLoadDialogGl()
    {
        dialog.setEngine(&engine);
        dialog.setCallback([this] { chosen.push_back(0); });
        dialog.setSlotCallback([this](int slot) { chosen.push_back(slot); });
    }

    void thumbnail(int slot, const std::string& bytes)
    {
        std::ofstream(host.folder() / ("Savegame" + std::to_string(slot) + ".png"), std::ios::binary) << bytes;
    }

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

    std::vector<int> take() { return std::exchange(chosen, {}); }

    bk::SaveLoadDialog dialog;
    std::vector<int> chosen;
};

TEST_F(SaveLoadDialogGl, SaveModeTakesEverySlotButTheAutomaticOne)
{
    open(true);
    for (int slot = 1; slot <= 9; ++slot)
        releaseAt(Slot::centre(slot - 1));
    EXPECT_EQ(take(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SaveLoadDialogGl, LoadModeTakesOnlySlotsWithAThumbnail)
{
    thumbnail(4, SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255}));
    open(false);
    for (int slot = 1; slot <= 9; ++slot)
        releaseAt(Slot::centre(slot - 1));
    EXPECT_EQ(take(), std::vector<int>{4});
}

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

TEST_F(SaveLoadDialogGl, ARefusedReleaseNeedsANewPressAndTheFirstUpdateNeverChooses)
{
    open(true);
    releaseAt(Slot::centre(0));
    pointer(Slot::centre(1), false);
    dialog.update(EngineTestHost::Step);
    EXPECT_EQ(take(), std::vector<int>{});

    pointer(Slot::centre(1), true);
    dialog.update(EngineTestHost::Step);
    open(true); // the press before the opening does not count
    pointer(Slot::centre(1), false);
    dialog.update(EngineTestHost::Step);
    EXPECT_EQ(take(), std::vector<int>{});
}

TEST_F(SaveLoadDialogGl, ThumbnailsThatCannotBeShownLeaveTheSlotChosenWithTheEmptyPicture)
{
    thumbnail(2, "not a picture");
    thumbnail(3, SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255}).substr(0, 40));
    std::filesystem::create_directory(host.folder() / "Savegame5.png");
    thumbnail(6, SpriteSheetWriter::solidPng({320, 180}, {1, 2, 3, 255}));
    ASSERT_NO_THROW(open(false));
    const auto& slots = dialog.getImpl().slots;
    for (int slot : {2, 3, 5})
    {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(slots[slot - 1].empty);
        EXPECT_EQ(slots[slot - 1].thumbnail, nullptr);
        EXPECT_EQ(bk::getGlobalBounds(slots[slot - 1].picture).getSize(), glm::vec2(120.0f, 68.0f)); // saveload_slot
    }
    // a thumbnail covers the frame: 320 x 180 scaled to the 32 x 19 frame at scale 4
    EXPECT_NE(slots[5].thumbnail, nullptr);
    EXPECT_EQ(bk::getGlobalBounds(slots[5].picture).getSize(), glm::vec2(128.0f, 76.0f));
    for (int slot : {2, 3, 5, 6})
        releaseAt(Slot::centre(slot - 1));
    EXPECT_EQ(take(), (std::vector<int>{2, 3, 5, 6}));
}

TEST_F(SaveLoadDialogGl, TheAutomaticSlotIsLabelledAndBackCallsBack)
{
    open(false);
    EXPECT_EQ(dialog.getImpl().slots[0].saveTime.getWideString(), L"AUTO");
    EXPECT_EQ(dialog.getImpl().heading.getWideString(), L"LOAD");
    dialog.setSaveMode(true);
    EXPECT_EQ(dialog.getImpl().heading.getWideString(), L"SAVE");

    const bkf::Rect<float> back = bk::getGlobalBounds(dialog.getImpl().backButton.text);
    EXPECT_EQ((back.min + back.max) / 2.0f, glm::vec2(640.0f, 660.0f));
    pointer({640.0f, 660.0f}, true);
    dialog.update(EngineTestHost::Step);
    pointer({640.0f, 660.0f}, false);
    dialog.update(EngineTestHost::Step);
    EXPECT_EQ(take(), std::vector<int>{0});
}

} // namespace
} // namespace brelk::testing
