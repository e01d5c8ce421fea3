// The sample game's dialog with Odo plays through the engine's dialog player: its lines, its choices,
// the once-condition that removes a choice, the conditions on the game state and the gotos back.

#include "dialogs/Ast.h"
#include "dialogs/DialogPlayer.h"

#include "RecordingDialogScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SampleDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files.add("Odo.bvorn", readText(std::string(BRELK_SAMPLE_SOURCE_DIR) + "/Odo.bvorn"));
        script.waitsEndAtOnce = true;
        script.conditions = {{"!g.winchOiled", true}, {"g.winchOiled", false}};
    }

    /// Steps the player until it offers choices or ends; what it asked of the game on the way.
    Calls untilChoicesOrEnd()
    {
        for (int i = 0; i < 200 && player.getState() == bk::DialogState::Active; ++i)
            player.update();
        Calls calls;
        for (const auto& call : script.takeCalls())
            if (call.rfind("condition", 0) != 0) // choice conditions are asked at every display
                calls.push_back(call);
        return calls;
    }

    /// The texts of the offered choices, in slot order ("" for an empty slot, up to the last filled).
    std::vector<std::string> offered() const
    {
        std::vector<std::string> texts;
        for (const auto* slot : player.getSlots())
        {
            const auto* choice = slot != nullptr ? dynamic_cast<const bk::Ast::Choice*>(slot->expression.get()) : nullptr;
            texts.push_back(choice != nullptr ? choice->text : "");
        }
        while (!texts.empty() && texts.back().empty())
            texts.pop_back();
        return texts;
    }

    brelk::testing::RecordingDialogScript script;
    brelk::testing::DialogFileSet files;
    bk::DialogPlayer player{script, files.files()};
};

TEST_F(SampleDialog, PlaysThroughItsChoices)
{
    player.start("wren", "Odo", "start"); // the dialog runs for the current actor, who says the chosen lines
    EXPECT_EQ(untilChoicesOrEnd(), (Calls{"execute g.metOdo = true", "say odo: @20200"}));
    ASSERT_EQ(player.getState(), bk::DialogState::WaitingForChoice);
    EXPECT_EQ(offered(), (std::vector<std::string>{"@20210", "@20211", "@20212", "@20213"}));

    player.choose(1); // who are you: said once, then offered no more
    EXPECT_EQ(untilChoicesOrEnd(), (Calls{"say wren: @20210", "say odo: @20221"}));
    EXPECT_EQ(offered(), (std::vector<std::string>{"", "@20211", "", "@20213"})); // "weather" was shown once

    // choices are numbered as they are shown: the ferry is now the first, goodbye the second
    player.choose(1); // the ferry: the winch is not oiled yet
    EXPECT_EQ(untilChoicesOrEnd(), (Calls{"say wren: @20211", "say odo: @20231"}));

    script.conditions = {{"!g.winchOiled", false}, {"g.winchOiled", true}};
    player.choose(1);
    EXPECT_EQ(untilChoicesOrEnd(), (Calls{"say wren: @20211", "say odo: @20232"}));

    player.choose(2); // goodbye ends the dialog
    EXPECT_EQ(untilChoicesOrEnd(), (Calls{"say wren: @20213", "say odo: @20251", "shutup"}));
    EXPECT_EQ(player.getState(), bk::DialogState::None);
    EXPECT_FALSE(player.getStates().empty()); // the once-states a savegame keeps
}

} // namespace
