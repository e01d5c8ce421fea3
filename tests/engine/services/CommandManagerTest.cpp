/*
 * Exercises the command manager's binding of input chords to named commands. The fixture registers
 * recording callbacks under the default command names, InputMappings::registerMappings turns key
 * preferences into chord bindings, and execute runs whatever command a chord or a name maps to.
 * Plain commands run on an execute without a held flag. Pressed commands run only when a held flag
 * is passed, and they receive that flag. Each test sets its key preferences before
 * registerMappings so that the chords reflect them. A separate suite pins down the Input hash and
 * equality.
 */
#include <services/CommandManager.h>

#include <services/InputMappings.h>
#include <services/Preferences.h>

#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
using bk::Input;

class CommandManagerTest : public ::testing::Test
{
protected:
    /// Registers every default command so that each records its name when it runs.
    void registerRecordingCommands()
    {
        // Every callback appends its own name to m_ran, so a test can compare the exact list of
        // commands a chord ran, in order.
        for (const char* name : {"PauseGame", "SkipCutscene", "SelectActor1", "SelectActor2", "SelectActor3",
                                 "SelectActor4", "SelectActor5", "SelectActor6", "SelectPreviousActor",
                                 "SelectNextActor", "SkipText", "ShowOptions", "ToggleHud", "ToggleDebug"})
            m_commands.registerCommand(name, [this, name] { m_ran.push_back(name); });
        // ShowHotspot is registered as a pressed command, and its callback records whether it
        // heard the held or the released form.
        m_commands.registerPressedCommand("ShowHotspot",
                                          [this](bool held) { m_ran.push_back(held ? "hotspot held" : "hotspot up"); });
    }

    // Members initialise in declaration order. The scoped folder comes first so the services start
    // inside it, and both installs read m_services, so they must stay below it.
    ScopedWorkingDirectory m_folder;
    ScopedServices m_services;
    bk::Preferences& m_preferences = m_services.install<bk::Preferences>();
    bk::CommandManager& m_commands = m_services.install<bk::CommandManager>();
    std::vector<std::string> m_ran;
};

TEST_F(CommandManagerTest, TheFifteenDefaultBindingsRunTheirCommands)
{
    registerRecordingCommands();
    bk::InputMappings::registerMappings();
    // The fourteen chords below plus the ShowHotspot chord, tested elsewhere, make fifteen.
    EXPECT_EQ(m_commands.getInputBindings().size(), 15u);
    const std::vector<std::pair<Input, std::string>> chords{
        {{0, 0x20}, "PauseGame"},     {{0, 8}, "SkipCutscene"},        {{0, '1'}, "SelectActor1"},
        {{0, '2'}, "SelectActor2"},   {{0, '3'}, "SelectActor3"},      {{0, '4'}, "SelectActor4"},
        {{0, '5'}, "SelectActor5"},   {{0, '6'}, "SelectActor6"},      {{0, '9'}, "SelectPreviousActor"},
        {{0, '0'}, "SelectNextActor"}, {{0, '.'}, "SkipText"},         {{2, 'o'}, "ShowOptions"},
        {{2, 'u'}, "ToggleHud"},      {{2, 'd'}, "ToggleDebug"}};
    for (const auto& [chord, name] : chords)
    {
        // Cleared for each chord, so each chord must run exactly its one command and nothing else.
        m_ran.clear();
        m_commands.execute(chord);
        EXPECT_EQ(m_ran, std::vector<std::string>{name}) << name;
    }
    const std::string log = m_services.logText();
    // Running a command also writes a trace line that names it.
    EXPECT_NE(log.find("[trace] Execute command PauseGame"), std::string::npos);
}

TEST_F(CommandManagerTest, PressedCommandsHearOnlyTheHeldForm)
{
    registerRecordingCommands();
    bk::InputMappings::registerMappings();
    // Without the held flag the pressed command is only logged, not called.
    m_commands.execute(Input(0, bk::KeyTab));
    EXPECT_TRUE(m_ran.empty());
    EXPECT_NE(m_services.logText().find("Execute command ShowHotspot"), std::string::npos);
    m_commands.execute(Input(0, bk::KeyTab), true);
    m_commands.execute(Input(0, bk::KeyTab), false);
    m_commands.execute(Input(2, 'o'), true); // bound, but "ShowOptions" is no pressed command
    m_commands.execute(Input(3, 'o'));       // Ctrl+Shift: not bound
    m_commands.execute(Input(1, 0x20));      // a modifier held: not bound
    EXPECT_EQ(m_ran, (std::vector<std::string>{"hotspot held", "hotspot up"}));
}

TEST_F(CommandManagerTest, KeyPreferencesChooseTheChords)
{
    registerRecordingCommands();
    // These preferences must be in place before registerMappings turns them into chords. One
    // letter keeps its key, a longer text gives the no-key chord, and a high byte becomes a
    // negative key.
    m_preferences.setUserPreference(bk::PreferenceNames::KeySelect1, std::string("q"));
    m_preferences.setUserPreference(bk::PreferenceNames::KeySelect2, std::string("10"));
    m_preferences.setUserPreference(bk::PreferenceNames::KeySelect3, std::string("\xe9"));
    bk::InputMappings::registerMappings();
    m_commands.execute(Input(0, 'q'));
    // The byte is widened through signed char, so the chord key is the sign-extended value rather
    // than the unsigned byte.
    m_commands.execute(Input(0, static_cast<int>(static_cast<signed char>('\xe9'))));
    EXPECT_EQ(m_ran, (std::vector<std::string>{"SelectActor1", "SelectActor3"}));
    // The two-character preference gave no key, so SelectActor2 sits on the no-key chord Input(0,
    // 0).
    EXPECT_EQ(m_commands.getInputBindings().at(Input(0, 0)), "SelectActor2");
}

TEST_F(CommandManagerTest, EmptyKeyPreferencesShareTheNoKeyChordAndTheLaterWins)
{
    m_preferences.setUserPreference(bk::PreferenceNames::KeySelect1, std::string(""));
    m_preferences.setUserPreference(bk::PreferenceNames::KeySkipText, std::string(""));
    bk::InputMappings::registerMappings();
    // Both empty preferences map to Input(0, 0), and the second registration overwrites the first,
    // so fifteen bindings shrink to fourteen.
    EXPECT_EQ(m_commands.getInputBindings().size(), 14u);
    EXPECT_EQ(m_commands.getInputBindings().at(Input(0, 0)), "SkipText");
    // toKey reads the stored preference, so the stored empty text wins over the fallback "1" and
    // gives KeyNone.
    EXPECT_EQ(bk::toKey(bk::PreferenceNames::KeySelect1, "1"), bk::KeyNone);
}

TEST_F(CommandManagerTest, RegisteringAgainReplacesAndDestroysTheOldCommand)
{
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    // The Cmd callback holds a copy of token, so after the local reset the weak pointer stays
    // alive only through the manager.
    m_commands.registerCommands({{"Cmd", [token] { (void)token; }}, {"Other", [] {}}});
    token.reset();
    EXPECT_FALSE(watch.expired());
    int calls = 0;
    // Registering Cmd again must destroy the old callback, which frees its copy of token.
    m_commands.registerCommand("Cmd", [&calls] { ++calls; });
    EXPECT_TRUE(watch.expired());
    // Both bindings use the same chord, and the later one replaces the first, so 'a' runs Cmd
    // once.
    m_commands.registerInputBindings({{Input(0, 'a'), "Other"}, {Input(0, 'a'), "Cmd"}});
    m_commands.execute(Input(0, 'a'));
    // An unknown name and an unbound chord run nothing and must not throw, so calls stays at one.
    m_commands.execute(std::string("Missing"));
    m_commands.execute(Input(0, 'z'));
    EXPECT_EQ(calls, 1);
}

TEST(InputHashTest, HashIsMetaXorKeySignExtended)
{
    // The hash is meta XOR key, here 2 ^ 'o'.
    EXPECT_EQ(bk::InputHash()(Input(2, 'o')), static_cast<std::size_t>(2 ^ 'o'));
    // Meta 3 and 1|2 are the same value, so they must hash alike.
    EXPECT_EQ(bk::InputHash()(Input(3, 0)), bk::InputHash()(Input(1 | 2, 0)));
    // The key is sign-extended into size_t, so -1 with meta 0 hashes to the all-ones size_t.
    EXPECT_EQ(bk::InputHash()(Input(0, -1)), static_cast<std::size_t>(-1));
    EXPECT_EQ(Input(bk::MetaKeys::Ctrl, bk::KeyO), Input(2, 'o'));
    // Equality compares the meta bits too, so Ctrl+O differs from meta 3 with the same key.
    EXPECT_NE(Input(2, 'o'), Input(3, 'o'));
}

} // namespace
