/*
 * Exercises the mixer wrapper against a real SDL_mixer device. Each test builds an AudioSystem,
 * which must open a 22050 Hz signed 16-bit stereo device with 32 numbered channels. The tests play
 * tone buffers generated in memory and check the channel objects, the mixer's own state and the
 * SoundHandle objects that playSound returns. A handle is live while its sound plays. Once the
 * sound ends, or a halt or a newer sound on the same channel ends it, handle->get() yields the
 * shared invalid channel numbered -1 and the live count drops. Ends reported by the mixer arrive
 * asynchronously, so tests that wait for them poll with waitFor.
 */
#include "WavWriter.h"

#include <bkf/AudioSystem.h>
#include <bkf/SoundBuffer.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Status = bkf::AudioChannel::Status;

// Device rate the fixture expects; the frame counts given to makeToneWav are measured against it,
// so SampleRate / 10 frames last 100 ms.
constexpr int SampleRate = 22050;

// Checks the condition, then retries every 5 ms until it holds or the deadline passes, returning
// false only on timeout; a condition that already holds returns true at once.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AudioSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Constructing the AudioSystem opens the device; Mix_QuerySpec returns 1 only when it is
        // open, so a missing device stops the test here instead of failing every later assertion.
        audio = std::make_unique<bkf::AudioSystem>();
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "audio device did not open: " << Mix_GetError();
        EXPECT_EQ(frequency, SampleRate);
        EXPECT_EQ(format, AUDIO_S16LSB);
        EXPECT_EQ(channels, 2);

        const auto shortWav = bktest::makeToneWav(SampleRate, SampleRate / 10); // 100 ms
        shortSound.loadFromMemory(shortWav.data(), shortWav.size());
        // loadFromMemory leaves a null handle when decoding fails, so both buffers are checked
        // before any test relies on them.
        ASSERT_NE(shortSound.getHandle(), nullptr);
        const auto longWav = bktest::makeToneWav(SampleRate, SampleRate * 3); // 3 s
        longSound.loadFromMemory(longWav.data(), longWav.size());
        ASSERT_NE(longSound.getHandle(), nullptr);
    }

    void TearDown() override
    {
        // The AudioSystem is destroyed before SDL_Quit, so its destructor, which halts the
        // channels, runs while the mixer is still open.
        audio.reset();
        SDL_Quit();
    }

    std::unique_ptr<bkf::AudioSystem> audio;
    bkf::SoundBuffer shortSound;
    bkf::SoundBuffer longSound;
};

TEST_F(AudioSystemTest, ThirtyTwoNumberedChannels)
{
    ASSERT_EQ(audio->size(), 32u);
    int expected = 0;
    for (const bkf::AudioChannel& channel : *audio)
    {
        EXPECT_EQ(channel.getChannel(), expected++);
        EXPECT_EQ(channel.getStatus(), Status::Stopped);
    }
    EXPECT_EQ(expected, 32);
    EXPECT_EQ(audio->at(31).getChannel(), 31);
    EXPECT_THROW(audio->at(32), std::out_of_range);
    // Mix_AllocateChannels(-1) only queries the count, so this confirms the mixer itself has 32
    // channels, not just the wrapper.
    EXPECT_EQ(Mix_AllocateChannels(-1), 32);
    // Refused and ended handles point at this invalid channel, numbered -1 and always Stopped.
    EXPECT_EQ(audio->getInvalidChannel().getChannel(), -1);
    EXPECT_EQ(audio->getInvalidChannel().getStatus(), Status::Stopped);
}

TEST_F(AudioSystemTest, SoundPlaysAndItsHandleReportsTheEnd)
{
    // A count of 1 plays once, and channel -1 asks for any free channel.
    const auto handle = audio->playSound(shortSound, 1, bkf::TimeSpan::Zero, -1);
    const int channel = handle->get().getChannel();
    ASSERT_GE(channel, 0);
    EXPECT_EQ(handle->get().getStatus(), Status::Playing);
    EXPECT_EQ(handle->get().getSoundBuffer(), &shortSound);
    EXPECT_EQ(audio->getLiveHandleCount(), 1u);

    // The 100 ms sound ends asynchronously, and the handle switches to the invalid channel only
    // after that, so the test polls instead of sleeping a fixed time.
    ASSERT_TRUE(waitFor([&] { return handle->get().getChannel() == -1; }));
    EXPECT_EQ(&handle->get(), &audio->getInvalidChannel());
    EXPECT_EQ(handle->get().getStatus(), Status::Stopped);
    EXPECT_EQ(audio->getLiveHandleCount(), 0u);
    // The channel keeps its buffer after the sound ended.
    EXPECT_EQ(audio->at(static_cast<std::size_t>(channel)).getSoundBuffer(), &shortSound);
}

TEST_F(AudioSystemTest, TinySoundsAlwaysEndTheirHandles)
{
    // One frame ends in the mixer's next pass, possibly before the handle is recorded.
    const auto wav = bktest::makeToneWav(SampleRate, 1);
    bkf::SoundBuffer tiny;
    tiny.loadFromMemory(wav.data(), wav.size());
    std::vector<std::shared_ptr<bkf::SoundHandle>> handles;
    // Twenty one-frame sounds, any of which may finish before playSound returns; every one must
    // still drop out of the live count.
    for (int i = 0; i < 20; ++i)
        handles.push_back(audio->playSound(tiny, 1, bkf::TimeSpan::Zero, -1));
    ASSERT_TRUE(waitFor([&] { return audio->getLiveHandleCount() == 0; }));
    for (const auto& handle : handles)
        EXPECT_EQ(handle->get().getChannel(), -1);
}

TEST_F(AudioSystemTest, PauseResumeAndHalt)
{
    // A count of -1 loops forever, so the sound is still playing when pause and play are called.
    const auto handle = audio->playSound(longSound, -1, bkf::TimeSpan::Zero, -1);
    bkf::AudioChannel& channel = handle->get();
    ASSERT_GE(channel.getChannel(), 0);

    channel.pause();
    EXPECT_EQ(channel.getStatus(), Status::Paused);
    channel.play(3, bkf::TimeSpan::Zero); // resumes, keeps the loop count
    EXPECT_EQ(channel.getStatus(), Status::Playing);

    channel.stop(bkf::TimeSpan::Zero);
    // Halting reports the channel finished before stop returns.
    EXPECT_EQ(handle->get().getChannel(), -1);
    EXPECT_EQ(audio->getLiveHandleCount(), 0u);
    // `channel` still refers to the mixer channel rather than the handle, so it keeps its number
    // and now reports Stopped.
    EXPECT_EQ(channel.getStatus(), Status::Stopped);
}

TEST_F(AudioSystemTest, FixedChannelPlayKeepsLoopCountWhenResumed)
{
    // Three plays become two mixer repeats, on fixed channel 4.
    const auto handle = audio->playSound(longSound, 3, bkf::TimeSpan::Zero, 4);
    bkf::AudioChannel& channel = audio->at(4);
    ASSERT_EQ(&handle->get(), &channel);
    EXPECT_EQ(channel.getNumLoops(), 2);
    channel.pause();
    // play on a paused channel only resumes it; the -1 is not applied, so the count stays 2.
    channel.play(-1, bkf::TimeSpan::Zero);
    EXPECT_EQ(channel.getNumLoops(), 2);
    EXPECT_EQ(channel.getStatus(), Status::Playing);
}

TEST_F(AudioSystemTest, LoopCountsGivenToTheMixer)
{
    struct Case
    {
        int loops;
        int mixer;
    };
    // Each pair is the requested play count and the mixer's repeat count: any negative value means
    // forever (-1), 0 and 1 both mean a single play (0), and 3 plays become 2 repeats.
    const Case cases[] = {{-1, -1}, {-7, -1}, {0, 0}, {1, 0}, {3, 2}};
    for (const Case& c : cases)
    {
        // Channel 6 is reused every round, and each play on it replaces the looping sound from the
        // previous round.
        audio->playSound(longSound, c.loops, bkf::TimeSpan::Zero, 6);
        EXPECT_EQ(audio->at(6).getNumLoops(), c.mixer) << c.loops;
        EXPECT_EQ(bkf::priv::toMixerLoops(c.loops), c.mixer);
        // a play on any free channel records its count on the channel it got as well
        const auto handle = audio->playSound(longSound, c.loops, bkf::TimeSpan::Zero, -1);
        EXPECT_EQ(handle->get().getNumLoops(), c.mixer) << c.loops;
        // Halting frees the channel this play took, so looping sounds do not pile up across
        // rounds.
        handle->get().stop(bkf::TimeSpan::Zero);
    }
}

TEST_F(AudioSystemTest, PlayingOnABusyFixedChannelEndsTheOldSound)
{
    const auto first = audio->playSound(longSound, -1, bkf::TimeSpan::Zero, 5);
    ASSERT_EQ(first->get().getChannel(), 5);
    // Starting a sound on busy channel 5 ends the looping one: its handle falls back to channel -1
    // at once, and only the new handle stays live.
    const auto second = audio->playSound(shortSound, 1, bkf::TimeSpan::Zero, 5);
    EXPECT_EQ(first->get().getChannel(), -1);
    EXPECT_EQ(second->get().getChannel(), 5);
    EXPECT_EQ(second->get().getSoundBuffer(), &shortSound);
    EXPECT_EQ(audio->getLiveHandleCount(), 1u);
}

TEST_F(AudioSystemTest, FixedChannelSoundThatNeverStartsGetsNoChannel)
{
    bkf::SoundBuffer empty;
    // A buffer that was never loaded has no mixer data, so the play never starts and the handle
    // gets no channel even though channel 7 was requested.
    const auto handle = audio->playSound(empty, 1, bkf::TimeSpan::Zero, 7);
    EXPECT_EQ(handle->get().getChannel(), -1);
    EXPECT_EQ(audio->getLiveHandleCount(), 0u);
}

TEST_F(AudioSystemTest, EveryChannelBusyGivesNoChannelHandle)
{
    std::vector<std::shared_ptr<bkf::SoundHandle>> handles;
    for (int i = 0; i < 32; ++i)
    {
        // Endless sounds fill all 32 channels, and each must get one.
        handles.push_back(audio->playSound(longSound, -1, bkf::TimeSpan::Zero, -1));
        ASSERT_GE(handles.back()->get().getChannel(), 0);
    }
    EXPECT_EQ(audio->getLiveHandleCount(), 32u);
    // The 33rd request finds no free channel and gets the invalid channel, leaving the live count
    // unchanged.
    const auto refused = audio->playSound(shortSound, 1, bkf::TimeSpan::Zero, -1);
    EXPECT_EQ(refused->get().getChannel(), -1);
    EXPECT_EQ(refused->get().getStatus(), Status::Stopped);
    EXPECT_EQ(audio->getLiveHandleCount(), 32u);

    // Destruction halts everything and lets go of every handle.
    audio.reset();
    for (const auto& handle : handles)
        EXPECT_EQ(handle->get().getChannel(), -1);
}

TEST_F(AudioSystemTest, UndecodedBufferGivesNoChannelHandle)
{
    bkf::SoundBuffer broken;
    const char garbage[] = "RIFF\x10\0\0\0WAVEjunk";
    // These bytes do not decode as a sound, so loadFromMemory leaves a null handle.
    broken.loadFromMemory(garbage, sizeof(garbage));
    EXPECT_EQ(broken.getHandle(), nullptr);
    const auto handle = audio->playSound(broken, 1, bkf::TimeSpan::Zero, -1);
    EXPECT_EQ(handle->get().getChannel(), -1);
    EXPECT_EQ(audio->getLiveHandleCount(), 0u);
}

TEST_F(AudioSystemTest, SoundBufferLoadsFromFile)
{
    // The process id keeps test runs that happen at the same time from writing the same temporary
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("brelk-sound-" + std::to_string(::getpid()) + ".wav");
    const auto wav = bktest::makeToneWav(SampleRate, 100);
    {
        // The inner scope closes the stream, so the file is complete before loadFromFile reads it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    bkf::SoundBuffer buffer;
    buffer.loadFromFile(path);
    // The file is removed once decoded; the buffer keeps both the decoded data and the path.
    std::filesystem::remove(path);
    EXPECT_EQ(buffer.getPath(), path);
    ASSERT_NE(buffer.getHandle(), nullptr);
    // alen is the chunk's byte length in the device format: 100 frames × 2 channels × 2 bytes =
    // 400.
    EXPECT_EQ(buffer.getHandle()->alen, 100u * 4u);

    buffer.loadFromFile(path); // gone now
    // A failed load drops the previously decoded sound instead of keeping it.
    EXPECT_EQ(buffer.getHandle(), nullptr);
    // free on a buffer that is already empty leaves it empty.
    buffer.free();
    EXPECT_EQ(buffer.getHandle(), nullptr);

    // A sound decoded from memory has no file behind it.
    buffer.loadFromFile(path);
    buffer.loadFromMemory(wav.data(), wav.size());
    ASSERT_NE(buffer.getHandle(), nullptr);
    // Loading from memory clears the path, even though the previous call was a file load.
    EXPECT_TRUE(buffer.getPath().empty()) << buffer.getPath();
}

TEST_F(AudioSystemTest, FadeInAndFadeOut)
{
    const auto fading = audio->playSound(longSound, 1, bkf::TimeSpan::milliseconds(250), -1);
    ASSERT_GE(fading->get().getChannel(), 0);
    // Mix_FadingChannel confirms the mixer itself was asked to fade in over 250 ms.
    EXPECT_EQ(Mix_FadingChannel(fading->get().getChannel()), MIX_FADING_IN);

    const auto plain = audio->playSound(longSound, 1, bkf::TimeSpan::Zero, -1);
    const int channel = plain->get().getChannel();
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_FadingChannel(channel), MIX_NO_FADING);

    // A 250 ms fade-out keeps the sound playing, so the handle holds its channel until the fade
    // completes and the mixer reports the end.
    plain->get().stop(bkf::TimeSpan::milliseconds(250));
    EXPECT_EQ(Mix_FadingChannel(channel), MIX_FADING_OUT);
    EXPECT_EQ(plain->get().getChannel(), channel);
    ASSERT_TRUE(waitFor([&] { return plain->get().getChannel() == -1; }));
    // The fade ended the sound long before its three seconds, which the other one still plays.
    EXPECT_EQ(fading->get().getStatus(), Status::Playing);
}

TEST_F(AudioSystemTest, VolumeIsStoredAndAppliedClamped)
{
    bkf::AudioChannel& channel = audio->at(3);
    struct Case
    {
        float volume;
        int applied;
    };
    // Volume 0..1 maps onto the mixer's 0..128 scale, for example 0.5 × 128 = 64. Out-of-range
    // values are clamped only when applied, and getVolume returns them as given.
    const Case cases[] = {{1.5f, 128}, {-0.2f, 0}, {0.5f, 64}, {1.0f, 128}, {0.0f, 0}};
    for (const Case& c : cases)
    {
        channel.setVolume(c.volume);
        EXPECT_EQ(channel.getVolume(), c.volume);
        EXPECT_EQ(Mix_Volume(3, -1), c.applied) << c.volume;
    }

    bkf::AudioChannel& none = audio->getInvalidChannel();
    // The invalid channel has no mixer channel but still stores a volume.
    none.setVolume(0.25f);
    EXPECT_EQ(none.getVolume(), 0.25f);
    none.setVolume(1.0f);
}

TEST_F(AudioSystemTest, PlayOnAPlayingChannelChangesNothing)
{
    bkf::AudioChannel& channel = audio->at(2);
    channel.setSoundBuffer(&longSound);
    channel.setVolume(0.5f);
    // play applies the stored volume (0.5 → 64) and turns one play into 0 repeats.
    channel.play(1, bkf::TimeSpan::Zero);
    EXPECT_EQ(Mix_Volume(2, -1), 64);
    // The volume is changed directly in the mixer; the second play on the still-playing channel
    // must neither reapply 0.5 nor change the count from 0.
    Mix_Volume(2, 10);
    channel.play(5, bkf::TimeSpan::Zero);
    EXPECT_EQ(Mix_Volume(2, -1), 10);
    EXPECT_EQ(channel.getNumLoops(), 0);
}

TEST_F(AudioSystemTest, PanningIsClampedWhenStored)
{
    bkf::AudioChannel& channel = audio->at(1);
    // Unlike volume, panning is clamped to -1..1 as soon as it is stored.
    channel.setPanning(2.0f);
    EXPECT_EQ(channel.getPanning(), 1.0f);
    channel.setPanning(-3.0f);
    EXPECT_EQ(channel.getPanning(), -1.0f);
    channel.setPanning(0.25f);
    EXPECT_EQ(channel.getPanning(), 0.25f);
}

} // namespace
