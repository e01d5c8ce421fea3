/*
 * Checks the sound pack's natives against a real audio system and mixer on SDL's dummy driver. The
 * constructor writes a pack with a short tone, a long tone and an entry that is not audio, loads
 * the packs, registers the pack and attaches the audio system to the sound manager. SetUp then
 * defines three sounds whose order the tests rely on, and the destructor undoes the setup in
 * reverse. The mixer plays in real time, so tests that wait for a sound to end poll with
 * updateUntil. soundOf maps a script value's _id back to the manager's slot, so that channel
 * volumes and categories can be read.
 */
#include "PackFixture.h"

#include <packing/PackWriter.h>
#include <WavWriter.h>

#include <scripting/SoundPack.h>
#include <services/EngineSettings.h>
#include <services/SoundDefinition.h>
#include <services/SoundId.h>

#include <bkf/AudioChannel.h>
#include <bkf/AudioSystem.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace brelk::testing {
namespace {

// Short.wav gets 22050 / 20 = 1102 frames, about 50 ms, and Long.wav gets 220500 frames, 10 s.
constexpr int SampleRate = 22050;

std::string wav(std::size_t frames)
{
    // PackWriter::add takes an entry's bytes as a string, so the generated byte buffer is copied
    // into one.
    const auto bytes = bktest::makeToneWav(SampleRate, frames);
    return std::string(bytes.begin(), bytes.end());
}

/// The packs with a real mixer on SDL's dummy driver and a pack of generated sounds.
class SoundPackTest : public PackFixture
{
protected:
    SoundPackTest()
    {
        // The last argument 0 keeps a driver the environment has already set.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        packing::PackWriter()
            .add("Short.wav", wav(SampleRate / 20)) // 50 ms
            .add("Long.wav", wav(SampleRate * 10))  // 10 s
            .add("NotAudio.wav", "no sound at all")
            .write("Sounds.qzpack");
        // The pack file must be written before loadPacks, or its three entries are not found.
        bk::Locator<bk::EngineSettings>::get()->loadPacks();
        scripts->registerPack<bk::SoundPack>();
        audio = std::make_unique<bkf::AudioSystem>();
        sounds.setAudioSystem(audio.get());
        SDL_Delay(2); // the mixer takes a pause made at SDL's tick 0 for no pause
    }

    void SetUp() override
    {
        // The three definitions are made in this order, and tests index getSoundDefinitions() 0, 1
        // and 2 as g_short, g_long and g_long2. Long.wav defined twice gives two definitions, each
        // with its own id.
        ASSERT_TRUE(run("g_short <- defineSound(\"Short.wav\"); g_long <- defineSound(\"Long.wav\"); "
                        "g_long2 <- defineSound(\"Long.wav\")"));
    }

    ~SoundPackTest() override
    {
        // Sounds are stopped while the audio system is still attached. The manager is detached
        // before the system is destroyed, and SDL is shut down last.
        sounds.stopAllSounds();
        sounds.setAudioSystem(nullptr);
        audio.reset();
        SDL_Quit();
    }

    /// The mixer runs in real time: updates the manager until the condition holds (5 s at most).
    bool updateUntil(const std::function<bool()>& condition)
    {
        // Bounds the wait, so a sound that never ends fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Each pass advances the manager by one 17 ms update, then sleeps 5 ms so the mixer's
            // own real-time progress can meet the condition.
            sounds.update(bkf::TimeSpan::milliseconds(17));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    /// The started sound whose id the script expression gives.
    std::shared_ptr<bk::SoundId> soundOf(const std::string& expression)
    {
        // Reads the id through script, so the expression must give a value with an integer _id.
        // Empty slots are skipped, and nullptr means no slot holds that id.
        const int id = std::stoi(NativeCases::evaluate(expression + "._id"));
        for (const auto& slot : sounds.getSlots())
            if (slot && slot->getId() == id)
                return slot;
        return nullptr;
    }

    // Owned here and reset in the destructor only after the sound manager has let go of it.
    std::unique_ptr<bkf::AudioSystem> audio;
};

TEST_F(SoundPackTest, DefinitionsAreTablesOfTheirIds)
{
    // A missing file still yields a table, with _id 0. Each native's argument check fails as a
    // script error with the text shown.
    cases.run({
        {"g_short", "{_id=200000}"},
        {"g_long2", "{_id=200002}"},
        {"defineSound(\"Nowhere.wav\")", "{_id=0}"},
        {"defineSound(5)", "error: failed to get filename"},
        {"playSound(defineSound(\"Nowhere.wav\"))", "error: failed to get sound"},
        {"playSound({})", "error: failed to get sound"},
        {"playSound({_id = \"200000\"})", "error: failed to get sound"},
        {"loopSound()", "error: failed to get sound"},
        {"loadSound(42)", "error: failed to get sound"},
        {"playSoundVolume(null, 1)", "error: failed to get sound"},
        {"playMusic(1)", "error: failed to get music"},
        {"loopMusic(\"Long.wav\")", "error: failed to get music"},
        {"playSoundVolume(g_long, \"loud\")", "error: failed to get volume"},
    });
    // Only the three definitions from SetUp exist; defining Nowhere.wav added none.
    EXPECT_EQ(sounds.getSoundDefinitions().size(), 3u);
    // Defining a sound does not load it; loadSound loads only the definition it is given.
    cases.run({{"loadSound(g_short)", "null"}});
    EXPECT_TRUE(sounds.getSoundDefinitions()[0]->isLoaded());
    EXPECT_FALSE(sounds.getSoundDefinitions()[1]->isLoaded());
}

TEST_F(SoundPackTest, PlayLoopAndMusicStartSoundsOfTheirCategories)
{
    // Two definitions give five sounds: plain and looping sounds, and plain and looping music.
    ASSERT_TRUE(run("g_a <- playSound(g_long); g_b <- loopSound(g_long, 2, 0.5); g_c <- playMusic(g_long); "
                    "g_d <- loopMusic(g_long2); g_e <- loopSound(g_long2)"));
    const auto a = soundOf("g_a");
    const auto b = soundOf("g_b");
    const auto c = soundOf("g_c");
    const auto d = soundOf("g_d");
    const auto e = soundOf("g_e");
    ASSERT_TRUE(a && b && c && d && e);
    EXPECT_EQ(a->getCategory(), bk::SoundCategory::Sound);
    EXPECT_EQ(c->getCategory(), bk::SoundCategory::Music);
    EXPECT_EQ(d->getCategory(), bk::SoundCategory::Music);
    // A sound started with no object has entity id 0.
    EXPECT_EQ(e->getEntityId(), 0);
    EXPECT_EQ(a->getSoundDefinition(), sounds.getSoundDefinitions()[1]);
    EXPECT_EQ(d->getSoundDefinition(), sounds.getSoundDefinitions()[2]);
    // isSoundPlaying accepts a started sound or a definition, which answers 1 while one of its
    // sounds plays, and it answers 0 for null or no argument.
    cases.run({
        {"isSoundPlaying(g_a)", "1"},
        {"isSoundPlaying(g_long)", "1"},
        {"isSoundPlaying(g_short)", "0"},
        {"isSoundPlaying(null)", "0"},
        {"isSoundPlaying()", "0"},
    });
}

TEST_F(SoundPackTest, AShortSoundEndsAndItsTableNoLongerResolves)
{
    // the mixer runs in real time: on a busy machine the 50 ms sound may have ended by the first check
    ASSERT_TRUE(run("g_s <- playSound(g_short)"));
    ASSERT_TRUE(updateUntil([] { return NativeCases::evaluate("isSoundPlaying(g_short)") == "0"; }));
    sounds.update(bkf::TimeSpan::milliseconds(17)); // frees the slot
    // With no sound behind g_s, stop and volume do nothing and fadeOutSound logs an error; none of
    // them raises a script error.
    cases.run({
        {"isSoundPlaying(g_s)", "0"},
        {"stopSound(g_s)", "null"},
        {"soundVolume(g_s, 0.5)", "null"},
        {"fadeOutSound(g_s, 1.0)", "null", "[error] no sound to fadeOutSound\n"},
    });
}

TEST_F(SoundPackTest, StopAndVolumeOfADefinitionActOnItsSoundsOnly)
{
    ASSERT_TRUE(run("g_a <- playSound(g_long); g_b <- playSound(g_long); g_c <- playSound(g_long2)"));
    const auto a = soundOf("g_a");
    const auto c = soundOf("g_c");
    ASSERT_TRUE(a && c);
    // For a definition the volume is applied to each of its playing sounds, capped at 1.
    cases.run({{"soundVolume(g_long, 2)", "null"}});
    EXPECT_FLOAT_EQ(a->getChannel().getVolume(), 1.0f); // clamped for a definition
    cases.run({{"soundVolume(g_long, 0.25)", "null"}});
    EXPECT_FLOAT_EQ(a->getChannel().getVolume(), 0.25f);
    // g_c belongs to g_long2, so the volume change on g_long left it alone.
    EXPECT_FLOAT_EQ(c->getChannel().getVolume(), 1.0f);
    cases.run({{"soundVolume(g_c, 2)", "null"}, {"soundVolume(g_c, \"loud\")", "error: failed to get volume"}});
    EXPECT_FLOAT_EQ(c->getChannel().getVolume(), 2.0f); // a playing sound's channel volume is not clamped
    // stopSound of a definition stops only that definition's sounds; a plain string is accepted
    // and answers null.
    cases.run({
        {"stopSound(g_long)", "null"},
        {"isSoundPlaying(g_a)", "0"},
        {"isSoundPlaying(g_b)", "0"},
        {"isSoundPlaying(g_c)", "1"},
        {"stopSound(g_c)", "null"},
        {"isSoundPlaying(g_long2)", "0"},
        {"stopSound(\"Long.wav\")", "null"},
    });
}

TEST_F(SoundPackTest, PlaySoundVolumeSetsTheNewChannelUntilTheNextUpdate)
{
    // 0.3 is set on the new channel, and the next update resets it to 1.0.
    ASSERT_TRUE(run("g_v <- playSoundVolume(g_long, 0.3)"));
    const auto sound = soundOf("g_v");
    ASSERT_TRUE(sound);
    EXPECT_FLOAT_EQ(sound->getChannel().getVolume(), 0.3f);
    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_FLOAT_EQ(sound->getChannel().getVolume(), 1.0f);
}

TEST_F(SoundPackTest, MixVolumesAreClamped)
{
    // Mix volumes are clamped to 0..1, so 2 becomes 1 and -1 becomes 0. Non-numbers are script
    // errors and leave the volumes set by the earlier calls.
    cases.run({
        {"masterSoundVolume(2)", "null"},
        {"soundMixVolume(-1)", "null"},
        {"musicMixVolume(0.5)", "null"},
        {"talkieMixVolume(0.25)", "null"},
        {"masterSoundVolume(\"x\")", "error: failed to get volume"},
        {"soundMixVolume({})", "error: failed to get volume"},
        {"musicMixVolume([])", "error: failed to get volume"},
        {"talkieMixVolume(\"\")", "error: failed to get volume"},
    });
    EXPECT_EQ(sounds.getMasterVolume(), 1.0f);
    EXPECT_EQ(sounds.getSoundVolume(), 0.0f);
    EXPECT_EQ(sounds.getMusicVolume(), 0.5f);
    EXPECT_EQ(sounds.getTalkVolume(), 0.25f);
}

TEST_F(SoundPackTest, FadeOutOfASoundOrOfEverySoundOfADefinition)
{
    ASSERT_TRUE(run("g_a <- playSound(g_long); g_b <- playSound(g_long); g_c <- playSound(g_long2)"));
    cases.run({
        {"fadeOutSound(g_a, \"soon\")", "error: failed to get fadeOut time"},
        {"fadeOutSound(g_long, 0.05)", "null"},
    });
    // Fading a definition fades each of its sounds, so g_a and g_b both end while g_c, of the
    // other definition, still plays.
    ASSERT_TRUE(updateUntil([] { return NativeCases::evaluate("isSoundPlaying(g_long)") == "0"; }));
    cases.run({{"isSoundPlaying(g_c)", "1"}, {"fadeOutSound(g_c, 0.05)", "null"}});
    ASSERT_TRUE(updateUntil([] { return NativeCases::evaluate("isSoundPlaying(g_long2)") == "0"; }));
    // 42 resolves to no sound, so an error is logged rather than raised.
    cases.run({{"fadeOutSound(42, 1)", "null", "[error] no sound to fadeOutSound\n"}});
}

TEST_F(SoundPackTest, NaNAndOversizedTimesAreScriptErrors)
{
    cases.run({
        {"loopSound(g_long, 1, 0.0 / 0.0)", "error: value cannot be nan (not a number)"},
        {"fadeOutSound(g_long, 1e30)", "error: Specifed time is tool int64_t"},
    });
}

TEST_F(SoundPackTest, APausedSoundIsNotPlaying)
{
    ASSERT_TRUE(run("g_a <- playSound(g_long)"));
    sounds.pauseAllSounds();
    cases.run({{"isSoundPlaying(g_a)", "0"}, {"isSoundPlaying(g_long)", "0"}});
    sounds.resumeAllSounds();
    cases.run({{"isSoundPlaying(g_a)", "1"}});
}

TEST_F(SoundPackTest, WhenEveryChannelIsBusyThePlayFunctionsGiveIdZero)
{
    // All 32 looping sounds get a channel, as the first check shows; the next play of any kind
    // then gets id 0 until stopAllSounds frees the channels.
    ASSERT_TRUE(run("g_all <- []; for (local i = 0; i < 32; ++i) g_all.append(loopSound(g_long))"));
    cases.run({
        {"g_all.filter(function(i, s) { return s._id == 0; }).len()", "0"},
        {"playSound(g_long)", "{_id=0}", "[error] cannot play sound no more channel available\n"},
        {"playMusic(g_long)._id", "0"},
        {"playSoundVolume(g_long, 0.5)._id", "0"},
        {"stopAllSounds()", "null"},
        {"isSoundPlaying(g_long)", "0"},
        {"playSound(g_long)._id != 0", "true"},
    });
}

TEST_F(SoundPackTest, ASoundThatDoesNotDecodeGetsNoChannel)
{
    // Data that does not decode gets id 0 and logs the same message as a full mixer.
    cases.run({
        {"playSound(defineSound(\"NotAudio.wav\"))._id", "0", "[error] cannot play sound no more channel available\n"},
    });
}

TEST_F(SoundPackTest, LoopCountsAsTheMixerReadsThem)
{
    // A count of 0 plays once and 2 plays twice, as these 50 ms sounds ending shows, while the
    // non-number "x" makes the sound loop without end.
    ASSERT_TRUE(run("g_once <- loopSound(g_short, 0); g_twice <- loopSound(g_short, 2); g_ever <- "
                    "loopSound(g_short, \"x\"); g_fade <- loopSound(g_short, 1, 0.2)"));
    const auto ever = soundOf("g_ever");
    ASSERT_TRUE(ever);
    // 50 ms sounds: the ones played once or twice end, the endless one goes on
    ASSERT_TRUE(updateUntil([] { return NativeCases::evaluate("isSoundPlaying(g_twice)") == "0"; }));
    // By the time the twice-played sound has ended, the once-played one has too, while the endless
    // one still plays.
    cases.run({{"isSoundPlaying(g_once)", "0"}, {"isSoundPlaying(g_ever)", "1"}});
}

} // namespace
} // namespace brelk::testing
