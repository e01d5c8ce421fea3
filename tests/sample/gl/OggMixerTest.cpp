// The mixer the engine plays sounds with decodes what the Ogg Vorbis writer writes.

#include "OggFixture.h"

#include <bkf/AudioSystem.h>
#include <bkf/SoundBuffer.h>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <memory>

TEST(OggMixer, MixerDecodesTheWrittenToneToItsLength)
{
    auto audio = std::make_unique<bkf::AudioSystem>();
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1) << "audio device did not open: " << Mix_GetError();

    for (int sourceChannels : {1, 2})
    {
        const std::string ogg = bktest::makeToneOgg(100, sourceChannels);
        bkf::SoundBuffer sound;
        sound.loadFromMemory(ogg.data(), ogg.size());
        ASSERT_NE(sound.getHandle(), nullptr) << Mix_GetError();
        // 100 ms at the device's rate, 16-bit samples, the device's channel count
        const Uint32 bytesPerFrame = static_cast<Uint32>(channels) * 2;
        const Uint32 expected = static_cast<Uint32>(frequency) / 10 * bytesPerFrame;
        EXPECT_NEAR(static_cast<double>(sound.getHandle()->alen), expected, expected * 0.02);
    }
}
