/*
 * Tests where the dialog player and the state codec find dialog files: packs and loose files known
 * to the engine settings, the case with no engine settings, and the log entries for damaged input
 * and for a label cycle. Each test gets a fresh working directory, scoped services and a script
 * that records every call the player makes. Bodies write pack or loose files into that directory,
 * load them through the engine settings and then check the recorded calls or the logged text.
 */
#include "dialogs/DialogPlayer.h"
#include "dialogs/DialogStateCodec.h"
#include "dialogs/VornParser.h"

#include "services/EngineSettings.h"

#include "PackWriter.h"
#include "RecordingDialogScript.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "VornWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using brelk::testing::VornWriter;

class DialogFilesTest : public ::testing::Test
{
protected:
    // The tests write Data.qzpack and the loose dialog files under this directory's path.
    brelk::testing::ScopedWorkingDirectory folder;
    brelk::testing::ScopedServices services;
    brelk::testing::RecordingDialogScript script;
};

TEST_F(DialogFilesTest, DialogsComeFromPacksAndLooseFilesOfTheEngineSettings)
{
    brelk::testing::PackWriter pack;
    VornWriter().label("start").say("kestrel", "from the pack").addTo(pack, "packed");
    // The pack also holds a 'loose' entry. The loose file written below must win over it, as the
    // second expected say shows.
    VornWriter().label("start").say("kestrel", "packed, but overridden").addTo(pack, "loose");
    pack.write(folder.path() / "Data.qzpack");
    VornWriter().label("start").say("kestrel", "from the loose file").writeFile(folder.path(), "loose");
    // The settings service is installed and its packs are loaded only after both the pack and the
    // loose file exist.
    services.install<bk::EngineSettings>().loadPacks();

    bk::DialogPlayer player(script);
    player.start("kestrel", "packed", "start");
    player.start("kestrel", "loose", "start");
    EXPECT_EQ(script.calls, (std::vector<std::string>{"say kestrel: from the pack", "say kestrel: from the loose file"}));
    // A name that is in neither the pack nor a loose file throws logic_error.
    EXPECT_THROW(player.start("kestrel", "missing", "start"), std::logic_error);

    const auto files = bk::DialogFiles::fromEngineSettings();
    // parseState asks the settings' hasEntry whether the dialog it reads exists. It succeeds here
    // only because the packed dialog is known.
    const auto state = bk::DialogStateCodec::parseState("?packed3kestrel", files.hasEntry);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->dialog, "packed");
}

TEST_F(DialogFilesTest, WithoutEngineSettingsNoDialogExists)
{
    bk::DialogPlayer player(script);
    EXPECT_THROW(player.start("kestrel", "any", "start"), std::logic_error);
    // With no settings service installed, hasEntry is false even for a full name with the .bvorn
    // ending.
    EXPECT_FALSE(bk::DialogFiles::fromEngineSettings().hasEntry("any.bvorn"));
}

TEST_F(DialogFilesTest, DamagedInputIsLogged)
{
    const std::string bytes = ":a\n@\npause nan\n\"lost\"\n";
    bk::VornTokenReader reader;
    reader.setBuffer("talk.bvorn", {bytes.begin(), bytes.end()});
    bk::VornParser(reader).parse();
    // A lookup that answers false makes the first state name no dialog. The lookup that answers
    // true gets the second past that check, so its unknown kind is what is logged.
    bk::DialogStateCodec::parseState("?nothing1", [](const std::string&) { return false; });
    bk::DialogStateCodec::parseState("%talk1", [](const std::string&) { return true; });

    const std::string log = services.logText();
    // Each message is found as a substring of the whole log, so neither the order nor any other
    // log text matters.
    for (const char* line : {"[error] unknown character: @", "[warning] A pause of nan seconds reads as 0 (dialog 'talk.bvorn', line 3)",
                             "[warning] Skipped a String token that begins no statement (dialog 'talk.bvorn', line 4)",
                             "[warning] Skipped the dialog state '?nothing1': it names no dialog",
                             "[warning] Skipped the dialog state '%talk1': unknown kind"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(DialogFilesTest, ALabelCycleIsLogged)
{
    brelk::testing::DialogFileSet files;
    files.add("loop.bvorn", VornWriter().label("a").gotoLabel("a").bytes());
    bk::DialogPlayer player(script, files.files());
    // A label whose only statement is a goto to itself never waits. The player stops after the
    // label cap, logs an error and ends the dialog.
    player.start("kestrel", "loop", "a");
    EXPECT_EQ(player.getState(), bk::DialogState::None);
    EXPECT_NE(services.logText().find("[error] Dialog loop selected more than 256 labels without waiting: it ends"),
              std::string::npos);
}

} // namespace
