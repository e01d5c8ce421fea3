// A voiced line on a real mixer (SDL's dummy audio driver): the recording is a real Ogg Vorbis file, and
// the line ends when its voice does.

#include <CostumeFixture.h>
#include <EngineTestHost.h>
#include <OggFixture.h>

#include <core/Engine.h>
#include <services/EntityManager.h>
#include <services/Locator.h>
#include <services/SoundId.h>
#include <services/SoundManager.h>
#include <world/Actor.h>
#include <world/Costume.h>
#include <world/Room.h>
#include <world/TalkingState.h>

#include <bkf/AudioSystem.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

using brelk::testing::CostumeBuilder;
using brelk::testing::EngineTestHost;
using brelk::testing::EngineTestOptions;

namespace {

/// The mixer plays in real time: wait on a condition with a deadline.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

EngineTestOptions options()
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    EngineTestOptions result;
    result.packEntries = CostumeBuilder().standard().entries("Kestrel");
    result.packEntries.emplace_back("KESTREL_42.ogg", bktest::makeToneOgg(400));
    result.packEntries.emplace_back("KESTREL_42.lip", "0.00 B\n0.05 C\n0.10 A\n");
    result.texts = {{42, "Listen to me"}};
    return result;
}

class VoiceTest : public ::testing::Test
{
protected:
    VoiceTest() : host(options()), room(host.addRoom("Hall")), actor(host.addActor("kestrel"))
    {
        audio = std::make_unique<bkf::AudioSystem>();
        host.engine().getSoundManager().setAudioSystem(audio.get());
        SDL_Delay(2); // the mixer takes a pause at SDL's tick 0 for no pause: start past it
        host.engine().showOptions(false);
        host.engine().setRoom(&room);
        actor.setRoom(&room);
        actor.setCostume("Kestrel", "");
    }

    ~VoiceTest() override
    {
        host.engine().getSoundManager().stopAllSounds();
        host.engine().getSoundManager().setAudioSystem(nullptr);
        audio.reset();
        SDL_Quit();
    }

    [[nodiscard]] bk::SoundId* voice() const
    {
        return dynamic_cast<bk::SoundId*>(
            bk::Locator<bk::EntityManager>::get()->getSoundFromId(actor.getTalkingState().getSoundId()));
    }

    EngineTestHost host;
    bk::Room& room;
    bk::Actor& actor;
    std::unique_ptr<bkf::AudioSystem> audio;
};

} // namespace

TEST_F(VoiceTest, ALipSyncedLineEndsWithItsVoice)
{
    actor.say("@42", false);
    ASSERT_NE(voice(), nullptr);
    EXPECT_TRUE(voice()->isPlaying());
    EXPECT_EQ(actor.getTalkingState().getDuration(), bkf::TimeSpan::milliseconds(100.0f));
    EXPECT_EQ(actor.getCostume().getHeadIndex(), 1);

    // the lip data is over long before the voice: the mouth rests, the line goes on
    host.step(10);
    EXPECT_EQ(actor.getCostume().getHeadIndex(), 0);
    EXPECT_TRUE(actor.isTalking());

    ASSERT_TRUE(waitFor([&] { return voice() == nullptr || !voice()->isPlaying(); }));
    host.step();
    EXPECT_FALSE(actor.isTalking());
}

TEST_F(VoiceTest, StoppingSilencesTheVoice)
{
    actor.say("@42", false);
    bk::SoundId* playing = voice();
    ASSERT_NE(playing, nullptr);
    actor.say("@42", false);
    actor.stopTalking();
    EXPECT_FALSE(actor.isTalking());
    EXPECT_FALSE(playing->isPlaying());
    EXPECT_EQ(actor.getTalkingState().getSoundId(), 0);
}
