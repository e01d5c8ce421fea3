/*
 * Drives the preference natives through script snippets. User preferences land in the Preferences
 * service, whose subscribers are recorded in told. Private preferences live in the achievement
 * manager, and exCommand reaches the temporary preferences and the sound manager. Each case runs a
 * snippet and compares its printed result, and sometimes the log it adds, with the expected text.
 * Tests then check the services directly, so a native that answers correctly but stores nothing
 * still fails.
 */
#include "PackFixture.h"

#include <SealedFileWriter.h>
#include <WavWriter.h>

#include <services/EngineSettings.h>
#include <services/PreferenceNames.h>
#include <services/SoundDefinition.h>

#include <fstream>
#include <string>
#include <vector>

namespace brelk::testing {
namespace {

class PreferenceNativesTest : public PackFixture
{
protected:
    PreferenceNativesTest()
    {
        // Subscribing in the constructor records every key a store announces, in order, so the
        // tests can tell reads, stores and removals apart.
        preferences.subscribe([this](const std::string& key) { told.push_back(key); });
    }

    /// Opens "save.dat" bytes sealed around the payload in the achievement manager.
    void openSaveDat(const std::string& payload)
    {
        // The sealed bytes are built with the engine's default private key, so the achievement
        // manager takes them as if they were read under the name save.dat.
        const std::string bytes = SealedFileWriter(bk::EngineSettings::defaultPrivateKey()).build(payload);
        achievements.open(std::vector<char>(bytes.begin(), bytes.end()), "save.dat");
    }

    // Keys in the order the listeners were told; duplicates are kept, so two stores of one key
    // show up twice.
    std::vector<std::string> told;
};

TEST_F(PreferenceNativesTest, UserPreferencesReadWithTheScriptsDefaultByKind)
{
    // The default's kind picks the result: numbers, strings and booleans come back (true as 1),
    // while no default, a table or an array gives null. The 64-bit literal comes back as 5, its
    // low 32 bits. A key that is no string fails the call.
    cases.run({
        {"getUserPref(\"unset\", 5)", "5"},
        {"getUserPref(\"unset\")", "null"},
        {"getUserPref(\"unset\", {})", "null"},
        {"getUserPref(\"unset\", [1])", "null"},
        {"getUserPref(\"unset\", \"text\")", "\"text\""},
        {"getUserPref(\"unset\", 2.5)", "2.5"},
        {"getUserPref(\"unset\", true)", "1"},
        {"getUserPref(\"unset\", 0x100000005)", "5"},
        {"getUserPref(1, 5)", "error: failed to get key"},
        {"getUserPref()", "error: failed to get key"},
    });
    // Reads never tell the listeners.
    EXPECT_TRUE(told.empty());
}

TEST_F(PreferenceNativesTest, UserPreferencesRoundTripAndTellTheListenersOfEveryStore)
{
    // Each value reads back in its own kind. The 64-bit literal is stored as 7, so the final store
    // of 7 writes the same value again.
    cases.run({
        {"setUserPref(\"flag\", true)", "null"},
        {"getUserPref(\"flag\", 7)", "1"},
        {"setUserPref(\"speed\", 0.25)", "null"},
        {"getUserPref(\"speed\")", "0.25"},
        {"setUserPref(\"name\", \"Wren\")", "null"},
        {"getUserPref(\"name\", \"x\")", "\"Wren\""},
        {"setUserPref(\"empty\", \"\")", "null"},
        {"getUserPref(\"empty\", \"x\")", "\"\""},
        {"setUserPref(\"big\", 0x100000007)", "null"},
        {"getUserPref(\"big\")", "7"},
        {"setUserPref(\"big\", 7)", "null"}, // unchanged: the listeners hear it all the same
    });
    // Every successful store is announced, the repeated one included, so big appears twice.
    EXPECT_EQ(told, (std::vector<std::string>{"flag", "speed", "name", "empty", "big", "big"}));
    // Checks that the natives wrote through to the service with float and bool kinds, not only to
    // what the script sees.
    EXPECT_EQ(preferences.getUserPreference("speed", 0.0f), 0.25f);
    EXPECT_EQ(preferences.getUserPreference("flag", false), true);
}

TEST_F(PreferenceNativesTest, OtherKindsRemoveAUserPreferenceWithoutTellingAnyone)
{
    // Storing null or a table removes the key, so later reads give the default. A missing value or
    // a non-string key stores nothing.
    cases.run({
        {"setUserPref(\"gone\", 3)", "null"},
        {"setUserPref(\"gone\", null)", "null"},
        {"getUserPref(\"gone\", 9)", "9"},
        {"setUserPref(\"kept\", 4)", "null"},
        {"setUserPref(\"kept\", {a = 1})", "null"},
        {"getUserPref(\"kept\", 8)", "8"},
        {"setUserPref(\"never\")", "null"},
        {"setUserPref(5, 1)", "error: failed to get key"},
    });
    // Only the two integer stores were announced; removals and failed calls were not.
    EXPECT_EQ(told, (std::vector<std::string>{"gone", "kept"}));
    // The failed setUserPref(5, 1) did not store anything under the key's text form either.
    EXPECT_EQ(preferences.getUserPreferenceCore("5", {}).isNull(), true);
}

TEST_F(PreferenceNativesTest, APrefsFileWithoutPairsStillTakesTheScriptsPreferences)
{
    // A Prefs.json whose root is an array rather than key-value pairs; the service is installed
    // again so that it reads this file.
    std::ofstream("Prefs.json") << "[1, 2]";
    services.install<bk::Preferences>();
    // The scripts still get defaults and can store values despite the odd file.
    cases.run({
        {"getUserPref(\"key\", 2)", "2"},
        {"setUserPref(\"key\", 1)", "null"},
        {"getUserPref(\"key\", 2)", "1"},
    });
}

TEST_F(PreferenceNativesTest, PrivatePreferencesRoundTripByKind)
{
    // Three arguments give null, a table default comes back whole, a table value is not stored,
    // and storing null leaves the old value in place. A successful store writes a trace line.
    cases.run({
        {"getPrivatePref(\"absent\")", "null"},
        {"getPrivatePref(\"absent\", 5)", "5"},
        {"getPrivatePref(\"absent\", {a = 1})", "{a=1}"},
        {"getPrivatePref(\"absent\", 5, 6)", "null"},
        {"setPrivatePref(\"count\", 3)", "null", "[trace] setPrivatePreference(count,3)\n"},
        {"getPrivatePref(\"count\", 5)", "3"},
        {"setPrivatePref(\"ratio\", 0.1)", "null"},
        {"getPrivatePref(\"ratio\")", "0.1"},
        {"setPrivatePref(\"seen\", true)", "null"},
        {"getPrivatePref(\"seen\")", "1"},
        {"setPrivatePref(\"who\", \"Odo\")", "null"},
        {"getPrivatePref(\"who\")", "\"Odo\""},
        {"setPrivatePref(\"table\", {a = 1})", "null"},
        {"getPrivatePref(\"table\", 2)", "2"},
        {"setPrivatePref(\"count\", null)", "null"},
        {"getPrivatePref(\"count\")", "3"},
        {"getPrivatePref(1)", "error: failed to get key"},
        {"setPrivatePref(null, 1)", "error: failed to get key"},
    });
    // The boolean is kept as the integer 1 and the float stays a double.
    EXPECT_EQ(achievements.getPrivatePreference("seen").getInt(), 1);
    EXPECT_TRUE(achievements.getPrivatePreference("ratio").isDouble());
    // The table store left no trace line, matching the value that was never stored.
    EXPECT_EQ(services.logText().find("setPrivatePreference(table"), std::string::npos);
}

TEST_F(PreferenceNativesTest, ASaveDatHashOrArrayAnswersAsAnAbsentKeyWithAWarning)
{
    // The payload holds one hash, one array and one plain integer.
    openSaveDat("list: [1, 2]\nnested: {\"a\": 1}\nplain: 4\n");
    // These assertions confirm the kinds before the natives read them, so the warnings below come
    // from conversion, not from absent keys.
    ASSERT_TRUE(achievements.getPrivatePreference("nested").isHash());
    ASSERT_TRUE(achievements.getPrivatePreference("list").isArray());
    cases.run({
        {"getPrivatePref(\"nested\", 5)", "5",
         "[warning] Cannot convert this type to squirrel: private preference nested\n"},
        {"getPrivatePref(\"list\")", "null", "[warning] Cannot convert this type to squirrel: private preference list\n"},
        {"getPrivatePref(\"plain\", 5)", "4"},
    });
}

TEST_F(PreferenceNativesTest, ExtendedCommandsThatNeedNoEngine)
{
    // Commands with no handling here log an error and return null. A missing command reads as 0,
    // and a string command fails. EX_FORCE_TALKIE_TEXT needs a number, and EX_BUTTON_HOVER_SOUND
    // needs a sound table.
    cases.run({
        {"exCommand(5)", "null", "[error] TODO: exCommand 5: not implemented\n"},
        {"exCommand(0)", "null", "[error] TODO: exCommand 0: not implemented\n"},
        {"exCommand(-3)", "null", "[error] TODO: exCommand -3: not implemented\n"},
        {"exCommand(14)", "null", "[error] TODO: exCommand 14: not implemented\n"},
        {"exCommand(EX_POP_CHARACTER_SELECTION)", "null",
         "[error] TODO: exCommand EX_POP_CHARACTER_SELECTION: not implemented\n"},
        {"exCommand(EX_CAMERA_TRACKING)", "null", "[error] TODO: exCommand EX_CAMERA_TRACKING: not implemented\n"},
        {"exCommand(EX_RESTART)", "null", "[error] TODO: exCommand EX_RESTART: not implemented\n"},
        {"exCommand(EX_IDLE_TIME)", "null", "[error] TODO: exCommand EX_IDLE_TIME: not implemented\n"},
        {"exCommand(EX_DISABLE_SAVESYSTEM)", "null",
         "[error] TODO: exCommand EX_DISABLE_SAVESYSTEM: not implemented\n"},
        {"exCommand(EX_OPTIONS_MUSIC)", "null", "[error] TODO: exCommand EX_OPTIONS_MUSIC: not implemented\n"},
        {"exCommand(\"1\")", "error: Failed to get command"},
        {"exCommand()", "null", "[error] TODO: exCommand 0: not implemented\n"},
        {"exCommand(EX_FORCE_TALKIE_TEXT, 7)", "null"},
        {"exCommand(EX_FORCE_TALKIE_TEXT, \"yes\")", "error: Failed to get enabled"},
        {"exCommand(EX_BUTTON_HOVER_SOUND, {})", "error: failed to get sound for EX_BUTTON_HOVER_SOUND"},
        {"exCommand(EX_BUTTON_HOVER_SOUND)", "error: failed to get sound for EX_BUTTON_HOVER_SOUND"},
    });
    // The value 7 was stored as 1, so any nonzero number turns the setting on.
    EXPECT_EQ(preferences.getTempPreference(bk::TempPreferenceNames::ForceTalkieText, 0), 1);
    cases.run({{"exCommand(EX_FORCE_TALKIE_TEXT, 0)", "null"}});
    // The default 5 is not returned, so the 0 was stored rather than the key removed.
    EXPECT_EQ(preferences.getTempPreference(bk::TempPreferenceNames::ForceTalkieText, 5), 0);
    // Temporary preferences never reach the user-preference listeners, and the failed hover calls
    // set no sound.
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(sounds.getSoundHover());
}

TEST_F(PreferenceNativesTest, TheHoverSoundCommandTakesASoundDefinition)
{
    // A short tone is written to disk so that the sound manager defines the sound from a real
    // file.
    const auto wav = bktest::makeToneWav(22050, 100);
    std::ofstream("Hover.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                       static_cast<std::streamsize>(wav.size()));
    const auto definition = sounds.defineSound("Hover.wav");
    ASSERT_TRUE(definition);
    // The script sees the definition as a table whose _id is the definition's id, which is what
    // exCommand reads to find the sound.
    ASSERT_TRUE(run("g_hover <- {_id = " + std::to_string(definition->getId()) + "}"));
    cases.run({{"exCommand(EX_BUTTON_HOVER_SOUND, g_hover)", "null"}});
    EXPECT_EQ(sounds.getSoundHover(), definition);
}

} // namespace
} // namespace brelk::testing
