// The dialog with Odo, its choices clicked by the real program's player: a choice is taken only where
// the pointer is on its own line, also where the longer line below is drawn over the lowest letters of a
// short one, to the right of the short one's end.

#include "SamplePlayer.h"

#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brelk::testing::sample {
namespace {

constexpr int TalkTo = 3;

/// The rightmost column in the rows of a dialog line that shows one of the dialog's colours.
int rightEnd(const bkf::Image& image, const DialogLineRows& rows)
{
    const bk::VerbUiColors* colours = engine()->getVerbUiColors(engine()->getDialogManager().getPlayer()->getActor());
    const PixelRect inside = insideImages({0, rows.top}, {1280, rows.bottom + 1}, {&image});
    int end = -1;
    for (int y = inside.min.y; y < inside.max.y; ++y)
        for (int x = inside.min.x; x < inside.max.x; ++x)
        {
            const auto rgb = pixel(image, x, y);
            if (showsColour(rgb, colours->dialogNormal) || showsColour(rgb, colours->dialogHighlight))
                end = std::max(end, x);
        }
    return end;
}

/// Where the player clicks: level with the first line's lowest letters to the right of its end, and in
/// the same column on the second line's letters.
struct Aims
{
    glm::ivec2 pastTheFirstLine{0, 0};
    glm::ivec2 onTheSecondLine{0, 0};
};

TEST(SampleDialogChoices, AClickLevelWithAShortChoicePastItsEndTakesNothingAndOnTheLineBelowTakesThatLine)
{
    ScopedWorkingDirectory folder;
    copySamplePacks(folder.path());

    Player player(screenshotFolder());
    player.quickClicks(true);
    // every line Wren starts to say
    auto said = std::make_shared<std::vector<std::wstring>>();
    auto talking = std::make_shared<bool>(false);
    player.watch([said, talking] {
        const bk::Actor* wren = actor("wren");
        const bool now = wren != nullptr && wren->isTalking();
        if (now && !*talking)
            said->push_back(wren->getTalkingState().getText());
        *talking = now;
    });
    auto aims = std::make_shared<Aims>();
    player.waitFor("the start screen", [] { return engine()->getState() == bk::EngineState::StartScreen; })
        .click("New Game", {640, 255})
        .waitFor("the workshop", [] { return roomName() == "Workshop" && quiet(); })
        .then("out onto the quay", [] {
            scriptValue("enterQuay()");
            return true;
        })
        .waitFor("the quay", [] { return roomName() == "Quay" && quiet(); })
        .clickVerb("Talk to", TalkTo)
        .clickEntity("odo")
        .waitFor("the dialog's choices", &dialogWaits)
        .screenshot("sample-dialog-choices", [aims, said](const bkf::Image& image) {
            ASSERT_EQ(offeredChoices(), (std::vector<int>{1, 2, 3, 4}));
            const std::vector<DialogLineRows> lines = dialogLineRows(image);
            ASSERT_EQ(lines.size(), 4u);
            const int firstEnd = rightEnd(image, lines[0]);
            const int secondEnd = rightEnd(image, lines[1]);
            // "Who are you, again?" above the longer "Can you take me across to the beacon?"
            ASSERT_GT(secondEnd, firstEnd + 60) << "the second line reaches well past the first";
            const int x = firstEnd + 30;
            aims->pastTheFirstLine = {x, lines[0].bottom};
            aims->onTheSecondLine = {x, (lines[1].top + lines[1].bottom) / 2};
            said->clear();
        })
        .clickAt("level with the first choice, past its end", [aims] { return aims->pastTheFirstLine; })
        .pause(60)
        .then("nothing chosen", [said] {
            EXPECT_TRUE(dialogWaits());
            EXPECT_EQ(offeredChoices(), (std::vector<int>{1, 2, 3, 4}));
            EXPECT_EQ(*said, std::vector<std::wstring>{}) << "what Wren said";
            return true;
        })
        .clickAt("the second choice's letters", [aims] { return aims->onTheSecondLine; })
        .waitFor("Wren asks", [said] { return !said->empty(); })
        .then("the second choice taken", [said] {
            EXPECT_NE(said->front().find(L"Can you take me across to the beacon?"), std::wstring::npos);
            EXPECT_EQ(said->size(), 1u);
            return true;
        });

    const ProgramRun run = runProgram(20000, std::ref(player));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(player.unfinished(), "");
}

} // namespace
} // namespace brelk::testing::sample
