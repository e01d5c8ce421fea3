/*
 * Checks the sound manager on a real mixer that SDL's dummy driver advances in real time. Sounds
 * are defined from packs or loose files and started into 32 channel slots, sharing one id counter
 * with their definitions. The tests then cover stopping, pausing, fades, and failures on
 * undecodable or deleted files or full channels. They also check volumes by category and by an
 * emitter's distance from the camera centre, and id and script lookups through the entity manager.
 * Finished sounds leave their slots only on update, so tests call update after a sound ends, and
 * waitFor polls until the mixer thread has caught up.
 */
#include "core/Camera.h"
#include "core/Engine.h"
#include "services/EngineSettings.h"
#include "services/EntityManager.h"
#include "services/SoundDefinition.h"
#include "services/SoundId.h"
#include "services/SoundManager.h"

#include "world/Actor.h"
#include "world/Room.h"

#include "EngineTestHost.h"
#include "PackWriter.h"
#include "ScriptTestHost.h"
#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"
#include "WavWriter.h"

#include <bkf/AudioSystem.h>
#include <bkf/SoundHandle.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using brelk::testing::PackWriter;
using brelk::testing::ScopedServices;
using brelk::testing::ScopedWorkingDirectory;
using Status = bkf::AudioChannel::Status;

constexpr int SampleRate = 22050;

/// The mixer runs in real time (chunks of about 0.19 s): wait on a condition with a deadline.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Polls every 5 ms; the condition runs on the test thread while the mixer advances on its
        // own.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string wav(std::size_t frames)
{
    // A tone of the given number of frames at 22050 Hz, as a byte string ready to go into a pack.
    const auto bytes = bktest::makeToneWav(SampleRate, frames);
    return std::string(bytes.begin(), bytes.end());
}

/// A working directory with one pack of sounds, the services the sound manager uses, a real mixer
/// on SDL's dummy driver and a sound manager playing on it.
class SoundManagerTest : public ::testing::Test
{
protected:
    SoundManagerTest()
    {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        PackWriter()
            .add("Short.wav", wav(SampleRate / 10)) // 0.1 s
            .add("Long.wav", wav(SampleRate * 10))  // 10 s
            .add("NotAudio.wav", "this is no sound")
            .add("Empty.wav", "")
            .write("Sounds.qzpack");
        // The settings read the pack only after it is written; the services were installed
        // earlier, by the member initializers, so the write has to come first in the body.
        settings.loadPacks();
        audio = std::make_unique<bkf::AudioSystem>();
        sounds.setAudioSystem(audio.get());
        // the mixer takes a pause at SDL's tick 0 for no pause: start past it
        SDL_Delay(2);
    }

    ~SoundManagerTest() override
    {
        // Sounds are stopped while the mixer still exists, and only if a test hasn't taken it
        // away, and SDL is shut down only after the mixer is gone.
        if (audio)
            sounds.stopAllSounds();
        audio.reset();
        SDL_Quit();
    }

    /// The slot that holds the sound (its channel's), or 32: a sound may end before its channel is read.
    std::size_t slotOf(const std::shared_ptr<bk::SoundId>& sound) const
    {
        const auto& slots = sounds.getSlots();
        // When the sound isn't found, find returns the end and the result is the slot count.
        return static_cast<std::size_t>(std::find(slots.begin(), slots.end(), sound) - slots.begin());
    }

    std::shared_ptr<bk::SoundDefinition> define(const std::string& path)
    {
        auto definition = sounds.defineSound(path);
        // A definition exists only for paths found in a pack or on disk; a failure is reported,
        // but the null is still returned.
        EXPECT_TRUE(definition) << path;
        return definition;
    }

    ScopedWorkingDirectory folder;
    ScopedServices services;
    // Members are built in order, so the entity manager, whose counter hands out sound ids, is
    // installed before the sound manager.
    bk::EntityManager& entities = services.install<bk::EntityManager>();
    bk::EngineSettings& settings = services.install<bk::EngineSettings>();
    bk::SoundManager& sounds = services.install<bk::SoundManager>();
    std::unique_ptr<bkf::AudioSystem> audio;
};

TEST_F(SoundManagerTest, DefinitionsAndStartedSoundsShareOneIdCounter)
{
    const auto first = define("Short.wav");
    const auto again = define("Short.wav");
    // With soundCounter at 0 ids start at 200000, and defining the same path twice gives two
    // definitions with consecutive ids.
    EXPECT_EQ(first->getId(), 200000);
    EXPECT_EQ(again->getId(), 200001);
    EXPECT_EQ(first->getPath(), "Short.wav");
    EXPECT_FALSE(first->isLoaded()); // nothing is read before the first play

    const auto playing = sounds.playSound(first, 1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(playing);
    // Starting a sound takes the next id from the same counter, and only then is the file decoded.
    EXPECT_EQ(playing->getId(), 200002);
    EXPECT_TRUE(first->isLoaded());
    EXPECT_EQ(sounds.getSoundDefinitions(), (std::vector<std::shared_ptr<bk::SoundDefinition>>{first, again}));
}

TEST_F(SoundManagerTest, UnknownNamesDefineNothing)
{
    EXPECT_FALSE(sounds.defineSound("Missing.wav"));
    EXPECT_TRUE(sounds.getSoundDefinitions().empty());
    // A failed definition takes no id.
    EXPECT_EQ(entities.soundCounter, 0);
}

TEST_F(SoundManagerTest, LooseFilesDefineSoundsToo)
{
    PackWriter::writeFile("Loose.wav", wav(SampleRate / 10));
    const auto definition = define("Loose.wav");
    EXPECT_TRUE(sounds.playSound(definition, 1, bkf::TimeSpan::Zero, 0));
}

TEST_F(SoundManagerTest, AStartedSoundSitsInTheSlotOfItsChannel)
{
    const auto sound = sounds.playSound(define("Long.wav"), 1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(sound);
    const int channel = sound->getSoundHandle()->get().getChannel();
    ASSERT_GE(channel, 0);
    ASSERT_LT(channel, 32);
    EXPECT_EQ(sounds.getSlots()[static_cast<std::size_t>(channel)], sound);
    // Channels count from 0 while getSound counts from 1, so channel c is sound number c + 1.
    EXPECT_EQ(sounds.getSound(static_cast<std::size_t>(channel) + 1), sound);
    EXPECT_EQ(sound->getCategory(), bk::SoundCategory::Sound);
    EXPECT_EQ(sound->getEntityId(), 0);
    EXPECT_TRUE(sound->isPlaying());
    // The trace line reports the channel, the loop count and the path.
    EXPECT_NE(services.logText().find("[trace] [" + std::to_string(channel) + "] loop 1 sound Long.wav"),
              std::string::npos);

    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_EQ(sounds.getSlots()[static_cast<std::size_t>(channel)], sound); // still playing
}

TEST_F(SoundManagerTest, ASoundThatEndsLeavesItsSlotAtTheNextUpdate)
{
    const auto sound = sounds.playSound(define("Short.wav"), 1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(sound);
    const std::size_t channel = slotOf(sound);
    ASSERT_LT(channel, 32u);
    ASSERT_TRUE(waitFor([&] { return !sound->isPlaying(); }));
    // The sound has finished yet keeps its slot until update sweeps it.
    EXPECT_EQ(sounds.getSlots()[channel], sound);
    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_FALSE(sounds.getSlots()[channel]);
}

TEST_F(SoundManagerTest, SlotsAreNumberedOneToThirtyTwo)
{
    const auto sound = sounds.playMusic(define("Long.wav"), 1, bkf::TimeSpan::Zero);
    ASSERT_TRUE(sound);
    const std::size_t channel = slotOf(sound);
    ASSERT_LT(channel, 32u);
    EXPECT_EQ(sound->getCategory(), bk::SoundCategory::Music);
    // Index 0 and anything past 32 give null.
    EXPECT_FALSE(sounds.getSound(0));
    EXPECT_FALSE(sounds.getSound(33));
    for (std::size_t index = 1; index <= 32; ++index)
        EXPECT_EQ(sounds.getSound(index), index == channel + 1 ? sound : nullptr) << index;
}

TEST_F(SoundManagerTest, LoopCountZeroPlaysOnceAndANegativeOneUntilStopped)
{
    const auto definition = define("Short.wav"); // 0.1 s
    const auto once = sounds.playSound(definition, 0, bkf::TimeSpan::Zero, 0);
    const auto forever = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(once && forever);
    ASSERT_TRUE(waitFor([&] { return !once->isPlaying(); }));
    // Six times the sound's length: a sound with a finite loop count would have ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(forever->isPlaying());
    forever->stop(bkf::TimeSpan::Zero);
    EXPECT_FALSE(forever->isPlaying());
}

TEST_F(SoundManagerTest, StopSoundMatchesTheDefinitionObjectNotItsPath)
{
    const auto one = define("Long.wav");
    const auto other = define("Long.wav");
    // Two definitions of the same path: stopping one stops only the sounds started from that
    // object.
    const auto a = sounds.playSound(one, -1, bkf::TimeSpan::Zero, 0);
    const auto b = sounds.playSound(one, -1, bkf::TimeSpan::Zero, 0);
    const auto c = sounds.playSound(other, -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(a && b && c);

    sounds.stopSound(one);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_TRUE(c->isPlaying());
    int occupied = 0;
    for (const auto& slot : sounds.getSlots())
        occupied += slot ? 1 : 0;
    EXPECT_EQ(occupied, 1);
    EXPECT_NE(services.logText().find("stopSound (sound definition: Long.wav)"), std::string::npos);
}

TEST_F(SoundManagerTest, StopAllSoundsHaltsEveryChannelAndEmptiesEverySlot)
{
    const auto definition = define("Long.wav");
    const auto a = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    const auto b = sounds.playMusic(definition, 1, bkf::TimeSpan::milliseconds(500));
    // a sound started past the manager still stops
    audio->playSound(definition->getBuffer(), -1, bkf::TimeSpan::Zero, 30);
    ASSERT_TRUE(a && b);

    sounds.stopAllSounds();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    // Channel 30 was started on the mixer directly, so only the mixer's own status shows it
    // stopped.
    EXPECT_EQ(audio->at(30).getStatus(), Status::Stopped);
    for (const auto& slot : sounds.getSlots())
        EXPECT_FALSE(slot);
}

TEST_F(SoundManagerTest, PausedSoundsKeepTheirSlotsAndResume)
{
    const auto definition = define("Long.wav");
    const auto a = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    const auto b = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(a && b);

    sounds.pauseAllSounds();
    EXPECT_EQ(a->getSoundHandle()->get().getStatus(), Status::Paused);
    EXPECT_FALSE(a->isPlaying()); // paused is not playing
    sounds.update(bkf::TimeSpan::milliseconds(17));
    // Update doesn't treat a paused sound as ended, so it keeps its slot.
    EXPECT_LT(slotOf(a), 32u);

    b->stop(bkf::TimeSpan::Zero);
    // Resuming restarts paused channels only.
    sounds.resumeAllSounds();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying()); // a stopped sound is not started again
}

TEST_F(SoundManagerTest, AFadeOutEndsTheSoundAndFreesItsSlot)
{
    const auto sound = sounds.playSound(define("Long.wav"), -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(sound);
    const std::size_t channel = slotOf(sound);
    ASSERT_LT(channel, 32u);
    // A 200 ms fade keeps the sound playing until its volume reaches zero.
    sound->stop(bkf::TimeSpan::milliseconds(200));
    EXPECT_TRUE(sound->isPlaying()); // fading
    ASSERT_TRUE(waitFor([&] { return !sound->isPlaying(); }));
    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_FALSE(sounds.getSlots()[channel]);
}

TEST_F(SoundManagerTest, SoundsThatDoNotDecodeFailToPlayOnce)
{
    for (const char* name : {"NotAudio.wav", "Empty.wav"})
    {
        const auto definition = define(name);
        const int before = entities.soundCounter;
        // Each file fails to decode, and the definition is marked loaded with an empty buffer, so
        // the second play fails without decoding again; the failure is logged under the same
        // message as a full mixer.
        EXPECT_FALSE(sounds.playSound(definition, 1, bkf::TimeSpan::Zero, 0)) << name;
        EXPECT_TRUE(definition->isLoaded()); // not decoded again
        EXPECT_EQ(definition->getBuffer().getHandle(), nullptr);
        EXPECT_EQ(entities.soundCounter, before + 1); // the failed sound took its id
        EXPECT_FALSE(sounds.playSound(definition, 1, bkf::TimeSpan::Zero, 0));
    }
    EXPECT_NE(services.logText().find("[error] cannot play sound no more channel available"), std::string::npos);
    for (const auto& slot : sounds.getSlots())
        EXPECT_FALSE(slot);
}

TEST_F(SoundManagerTest, ASoundFileThatIsGoneThrowsAndStaysUnloaded)
{
    // The file exists when defined but is deleted before the first play, which decodes lazily and
    // so throws then.
    PackWriter::writeFile("Gone.wav", wav(100));
    const auto definition = define("Gone.wav");
    std::filesystem::remove("Gone.wav");
    try
    {
        sounds.playSound(definition, 1, bkf::TimeSpan::Zero, 0);
        FAIL() << "no error";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "File 'Gone.wav' not found in qzpack files.");
    }
    EXPECT_FALSE(definition->isLoaded());
}

TEST_F(SoundManagerTest, WhenEveryChannelIsBusyTheNextPlayFails)
{
    const auto definition = define("Long.wav");
    // 32 looping sounds fill every channel, so the 33rd finds none.
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0)) << i;
    EXPECT_FALSE(sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0));
    EXPECT_NE(services.logText().find("cannot play sound no more channel available"), std::string::npos);
}

TEST_F(SoundManagerTest, WithoutAnAudioSystemEveryPlayFailsQuietly)
{
    // With no mixer, each call below must return without effect, and the play failure goes to the
    // log.
    sounds.setAudioSystem(nullptr);
    const auto definition = define("Short.wav");
    EXPECT_FALSE(sounds.playSound(definition, 1, bkf::TimeSpan::Zero, 0));
    EXPECT_NE(services.logText().find("[error] cannot play sound no more channel available"), std::string::npos);
    sounds.stopAllSounds();
    sounds.pauseAllSounds();
    sounds.resumeAllSounds();
    sounds.update(bkf::TimeSpan::milliseconds(17));
}

TEST_F(SoundManagerTest, VolumesAreClampedAndChooseByCategory)
{
    // Setters clamp to 0..1.
    sounds.setMasterVolume(2.0f);
    sounds.setSoundVolume(-1.0f);
    EXPECT_EQ(sounds.getMasterVolume(), 1.0f);
    EXPECT_EQ(sounds.getSoundVolume(), 0.0f);
    sounds.setMasterVolume(0.5f);
    sounds.setSoundVolume(0.8f);
    sounds.setMusicVolume(0.4f);
    sounds.setTalkVolume(0.2f);

    const auto definition = define("Long.wav");
    struct Case
    {
        bk::SoundCategory category;
        float volume;
    };
    // Each sound's volume is the master volume times its category's: 0.5 × 0.8 = 0.4 for sounds,
    // 0.5 × 0.4 = 0.2 for music, 0.5 × 0.2 = 0.1 for talk, and an unknown category gives 0.
    for (const Case c : {Case{bk::SoundCategory::Sound, 0.4f}, Case{bk::SoundCategory::Music, 0.2f},
                         Case{bk::SoundCategory::Talk, 0.1f}, Case{static_cast<bk::SoundCategory>(7), 0.0f}})
    {
        const auto sound = sounds.play(definition, c.category, -1, bkf::TimeSpan::Zero, 0);
        ASSERT_TRUE(sound);
        // Volumes are applied by update, not at start.
        sounds.update(bkf::TimeSpan::milliseconds(17));
        EXPECT_FLOAT_EQ(sound->getSoundHandle()->get().getVolume(), c.volume) << static_cast<int>(c.category);
    }
}

TEST_F(SoundManagerTest, ADefinitionsVolumeLastsUntilTheNextUpdate)
{
    const auto definition = define("Long.wav");
    const auto other = define("Long.wav");
    const auto a = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    const auto b = sounds.playSound(other, -1, bkf::TimeSpan::Zero, 0);
    sounds.update(bkf::TimeSpan::milliseconds(17));

    // A definition's volume reaches at once only the sounds started from that definition object,
    // clamped so 3.0 gives 1.0, and the next update overwrites it with the category volume.
    sounds.setVolume(definition.get(), 3.0f);
    EXPECT_EQ(a->getSoundHandle()->get().getVolume(), 1.0f);
    sounds.setVolume(definition.get(), 0.25f);
    EXPECT_EQ(a->getSoundHandle()->get().getVolume(), 0.25f);
    EXPECT_EQ(b->getSoundHandle()->get().getVolume(), 1.0f);
    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_EQ(a->getSoundHandle()->get().getVolume(), 1.0f);
}

TEST_F(SoundManagerTest, EmittersAreHeardByTheirDistanceToTheCameraCentre)
{
    using Where = bk::SoundEmitterPlace::Where;
    sounds.setMasterVolume(0.5f);
    sounds.setSoundVolume(0.8f); // category x master = 0.4
    // The locator is asked for the emitter's place by entity id on each update, and it returns
    // whatever the loop last stored.
    bk::SoundEmitterPlace place;
    sounds.setEmitterLocator([&](int id) {
        EXPECT_EQ(id, 1000);
        return place;
    });
    const auto sound = sounds.playSound(define("Long.wav"), -1, bkf::TimeSpan::Zero, 1000);
    ASSERT_TRUE(sound);
    bkf::AudioChannel& channel = sound->getSoundHandle()->get();

    struct Case
    {
        bk::SoundEmitterPlace place;
        float volume;
        float panning; // the panning left from the case before when it is not touched
    };
    // With half a width of 640, the volume factor is (1.5 - |dx| / width) / 1.5 floored at 0 and
    // the panning is dx / 640 clamped to -1..1: at dx = 1280 the factor is 0.5 / 1.5 = 1/3 and
    // panning 2 clamps to 1; at dx = -320 it is 1.25 / 1.5 with panning -0.5; 1.5 widths away or
    // more gives 0. Another room silences the sound, and being unplaced or having zero half-width
    // leaves full volume, with the panning kept. Width 1281 halves to 640, so dx = -640 pans to
    // exactly -1.
    const Case cases[] = {
        {{Where::CurrentRoom, 640.0f, 640.0f, 1280}, 0.4f, 0.0f},               // at the centre
        {{Where::CurrentRoom, 1920.0f, 640.0f, 1280}, 0.4f / 3.0f, 1.0f},       // one width right
        {{Where::CurrentRoom, 320.0f, 640.0f, 1280}, 0.4f * (1.25f / 1.5f), -0.5f},
        {{Where::CurrentRoom, -1280.0f, 640.0f, 1280}, 0.0f, -1.0f},            // 1.5 widths left
        {{Where::CurrentRoom, 5000.0f, 640.0f, 1280}, 0.0f, 1.0f},
        {{Where::OtherRoom, 640.0f, 640.0f, 1280}, 0.0f, 1.0f},                 // silent, panning kept
        {{Where::Unplaced, 0.0f, 0.0f, 0}, 0.4f, 1.0f},                         // heard in full
        {{Where::CurrentRoom, 100.0f, 0.0f, 0}, 0.4f, 1.0f},                    // a room without width
        {{Where::CurrentRoom, 100.0f, 0.0f, 1}, 0.4f, 1.0f},                    // half a width is 0
        {{Where::CurrentRoom, 0.0f, 640.0f, 1281}, 0.4f * (1.5f - 640.0f / 1281.0f) / 1.5f, -1.0f},
    };
    for (const Case& c : cases)
    {
        place = c.place;
        sounds.update(bkf::TimeSpan::milliseconds(17));
        EXPECT_NEAR(channel.getVolume(), c.volume, 1e-6f) << c.place.entityX << " " << c.place.screenWidth;
        EXPECT_FLOAT_EQ(channel.getPanning(), c.panning) << c.place.entityX << " " << c.place.screenWidth;
    }
}

TEST_F(SoundManagerTest, SoundsWithoutEmitterNeverAskWhereItIs)
{
    int asked = 0;
    sounds.setEmitterLocator([&](int) {
        ++asked;
        return bk::SoundEmitterPlace{bk::SoundEmitterPlace::Where::OtherRoom, 0.0f, 0.0f, 1280};
    });
    // playMusic gives no emitter, so update never asks the locator and the volume stays at an
    // unscaled 1.0.
    const auto sound = sounds.playMusic(define("Long.wav"), -1, bkf::TimeSpan::Zero);
    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sound->getSoundHandle()->get().getVolume(), 1.0f);
}

TEST_F(SoundManagerTest, TheManagerOutlivesTheAudioSystemWithoutTouchingIt)
{
    auto manager = std::make_unique<bk::SoundManager>();
    // A second manager plays on the same mixer; the fixture's manager is detached so its
    // destructor can't reach the mixer freed below.
    manager->setAudioSystem(audio.get());
    const auto definition = define("Long.wav");
    ASSERT_TRUE(manager->playSound(definition, -1, bkf::TimeSpan::Zero, 0));
    sounds.setAudioSystem(nullptr);
    audio.reset(); // the application goes before the services
    manager.reset();
}

/// Sound lookups by id and from script values: the sound manager's lists, nothing else.
class SoundLookupTest : public SoundManagerTest
{
protected:
    /// Looks up the value the script body returns, checking that the VM stack is left as it was.
    std::shared_ptr<bk::SoundDefinition> lookUp(const std::string& source)
    {
        // The value is pushed so the lookup reads it from the stack top, then popped again after
        // the height check.
        sq_pushobject(host.vm(), host.evaluate(source));
        const SQInteger top = sq_gettop(host.vm());
        auto definition = entities.getSoundDefinition(host.vm(), -1);
        EXPECT_EQ(sq_gettop(host.vm()), top) << source;
        sq_poptop(host.vm());
        return definition;
    }

    bktest::ScriptTestHost host;
};

TEST_F(SoundLookupTest, IdsFindDefinitionsFirstThenPlayingSounds)
{
    const auto definition = define("Long.wav");
    const auto sound = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(sound);
    // The definition holds 200000 and the playing sound 200001; an id above the last one issued or
    // below the sound range finds nothing.
    EXPECT_EQ(entities.getSoundFromId(200000), definition.get());
    EXPECT_EQ(entities.getSoundFromId(200001), sound.get());
    EXPECT_EQ(entities.getSoundFromId(200002), nullptr);
    EXPECT_EQ(entities.getSoundFromId(199999), nullptr);

    sound->stop(bkf::TimeSpan::Zero);
    sounds.update(bkf::TimeSpan::milliseconds(17));
    EXPECT_EQ(entities.getSoundFromId(200001), nullptr); // it left its slot
}

TEST_F(SoundLookupTest, IdsPastTheSoundRangeAreNotLookedFor)
{
    // With the counter at 99999 the next ids are 299999 and 300000; lookups cover no id from
    // 300000 on, even one that was issued.
    entities.soundCounter = 99999;
    const auto last = define("Short.wav");
    const auto beyond = define("Short.wav");
    EXPECT_EQ(last->getId(), 299999);
    EXPECT_EQ(beyond->getId(), 300000);
    EXPECT_EQ(entities.getSoundFromId(299999), last.get());
    EXPECT_EQ(entities.getSoundFromId(300000), nullptr);
}

TEST_F(SoundLookupTest, ScriptTablesResolveByTheirOwnIntegerId)
{
    const auto definition = define("Long.wav");
    const auto sound = sounds.playSound(definition, -1, bkf::TimeSpan::Zero, 0);
    ASSERT_TRUE(sound);
    EXPECT_EQ(lookUp("return { _id = 200000 }"), definition);
    struct Case
    {
        const char* source;
        const char* why;
    };
    // Only a table whose own _id slot holds a definition's integer id resolves: no 32-bit
    // truncation, no conversion from float or string, no delegate lookup.
    const Case misses[] = {
        {"return { _id = 200001 }", "a playing sound is no definition"},
        {"return { _id = 200002 }", "no such sound"},
        {"return { _id = 2000 }", "a room id"},
        {"return { _id = 4295167296 }", "2^32 + 200000"},
        {"return { _id = 200000.0 }", "a float id"},
        {"return { _id = \"200000\" }", "a string id"},
        {"return { _id = true }", "a bool id"},
        {"return { _id = null }", "a null id"},
        {"return { id = 200000 }", "no id"},
        {"return {}.setdelegate({ _id = 200000 })", "an id of the delegate"},
        {"return 200000", "no table"},
        {"return [200000]", "an array"},
    };
    for (const Case& c : misses)
        EXPECT_FALSE(lookUp(c.source)) << c.why;
}

TEST_F(SoundLookupTest, NamesResolveThroughTheRootTable)
{
    const auto definition = define("Short.wav");
    // Names are looked up as root table slots holding a table with a definition id, and the stack
    // must stay at its height.
    host.run("::doorSound <- { _id = 200000 }; ::notATable <- 200000; ::noId <- {}");
    const SQInteger top = sq_gettop(host.vm());
    EXPECT_EQ(entities.getSoundDefinition(host.vm(), std::string("doorSound")), definition);
    for (const char* name : {"notATable", "noId", "missing", ""})
        EXPECT_FALSE(entities.getSoundDefinition(host.vm(), std::string(name))) << name;
    EXPECT_EQ(sq_gettop(host.vm()), top);
}

TEST_F(SoundLookupTest, WithoutASoundManagerNothingResolves)
{
    define("Short.wav");
    // The published manager is saved and put back, so the static locator is left as found.
    const std::shared_ptr<bk::SoundManager> published = bk::Locator<bk::SoundManager>::m_pService;
    bk::Locator<bk::SoundManager>::reset();
    EXPECT_EQ(entities.getSoundFromId(200000), nullptr);
    EXPECT_FALSE(lookUp("return { _id = 200000 }"));
    bk::Locator<bk::SoundManager>::set(published);
}

} // namespace

namespace {

/// The engine places emitters: an actor that emits a sound, the camera and the current room.
TEST(SoundEmittersInTheEngine, SoundsFollowTheirEntityAcrossTheScreenAndBetweenRooms)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    brelk::testing::EngineTestOptions options;
    options.packEntries.emplace_back("Long.wav", wav(SampleRate * 10));
    brelk::testing::EngineTestHost host(options);
    bk::Engine& engine = host.engine();
    bk::SoundManager& sounds = engine.getSoundManager();
    auto audio = std::make_unique<bkf::AudioSystem>();
    // The engine's own sound manager gets a mixer here, and the engine places its emitters from
    // rooms, actors and the camera.
    sounds.setAudioSystem(audio.get());
    SDL_Delay(2);

    bk::Room& hall = host.addRoom("Hall", {3840, 720}, 512); // three screens of 1280 wide
    bk::Room& attic = host.addRoom("Attic");
    bk::Actor& joe = host.addActor("Joe");
    // The sound's emitter is Joe's id, so each step asks where Joe is.
    const auto sound = sounds.playSound(sounds.defineSound("Long.wav"), -1, bkf::TimeSpan::Zero, joe.getId());
    ASSERT_TRUE(sound);
    bkf::AudioChannel& channel = sound->getSoundHandle()->get();
    // Each step runs the engine, which updates the sounds, before volume and panning are read.
    const auto heard = [&] {
        host.step();
        return std::make_pair(channel.getVolume(), channel.getPanning());
    };

    // in no room while no room is current: heard in full, not panned
    EXPECT_EQ(heard(), std::make_pair(1.0f, 0.0f));

    joe.setRoom(&hall);
    engine.setRoom(&hall);
    engine.getCamera().at({640.0f, 360.0f});
    joe.setPosition({1920.0f, 100.0f}); // one screen width right of the camera centre
    // Joe stands 1280 right of the camera centre at 640, one screen width, so the volume is (1.5 -
    // 1) / 1.5 = 1/3 and the panning 1280 / 640 = 2 clamps to 1.
    auto [volume, panning] = heard();
    EXPECT_NEAR(volume, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(panning, 1.0f);
    engine.getCamera().at({1920.0f, 360.0f}); // the camera comes to the actor
    EXPECT_EQ(heard(), std::make_pair(1.0f, 0.0f));

    joe.setRoom(&attic); // elsewhere: silent, the panning kept
    joe.setPosition({100.0f, 100.0f});
    // The panning stays 0 from the step before, when the camera was on Joe.
    EXPECT_EQ(heard(), std::make_pair(0.0f, 0.0f));
    engine.setRoom(&attic); // audible again in the current room
    std::tie(volume, panning) = heard();
    // The camera's place in the attic isn't set here, so the expected values use wherever it now
    // is, with the same formula and a width of 1280.
    const float cameraX = engine.getCamera().getAt().x;
    EXPECT_NEAR(volume, (1.5f - (cameraX - 100.0f) / 1280.0f) / 1.5f, 1e-6f);
    EXPECT_NEAR(panning, std::max(-1.0f, (100.0f - cameraX) / 640.0f), 1e-6f);

    sounds.stopAllSounds();
    // The mixer is detached before it goes at the end of the test, while the engine still owns the
    // manager.
    sounds.setAudioSystem(nullptr);
}

} // namespace
