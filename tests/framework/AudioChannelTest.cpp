/*
 * Checks the conversions `bkf::AudioChannel` uses for the mixer: time spans to milliseconds,
 * volume to the mixer's 0..128 scale, and panning to left and right levels. It also checks that a
 * channel object with no channel only stores its settings. Each conversion is fed ordinary values,
 * boundary values, and values that overflow or are invalid.
 */
#include <bkf/AudioChannel.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(MixerConversionTest, MillisecondsTruncateAndClampToInt)
{
    struct Case
    {
        std::int64_t ticks;
        int expected;
    };
    // The cases fix 10000 ticks per millisecond, truncation toward zero (2509999 gives 250), and
    // clamping to the range of `int`.
    const Case cases[] = {
        {0, 0},
        {2500000, 250},
        {2509999, 250},
        {-2509999, -250},
        {21474836470000LL, INT_MAX},          // 2^31 - 1 ms, which rounds up to 2^31 as a float
        {21474836480000LL, INT_MAX},          // 2^31 ms
        {1000000000000000LL, INT_MAX},        // far beyond int, below the old clamp limit
        {INT64_MAX, INT_MAX},
        {-21474836480000LL, INT_MIN},
        {-1000000000000000LL, INT_MIN},
        {INT64_MIN, INT_MIN},
        {10000000000LL, 1000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bkf::priv::toMixerMilliseconds(bkf::TimeSpan(c.ticks)), c.expected) << c.ticks;
}

TEST(MixerConversionTest, VolumeScalesTo128AndClamps)
{
    // Volume is scaled by 128, then truncated and clamped to 0..128. For example, 0.999 × 128 =
    // 127.87 gives 127, and NaN gives 0.
    EXPECT_EQ(bkf::priv::toMixerVolume(1.5f), 128);
    EXPECT_EQ(bkf::priv::toMixerVolume(1.0f), 128);
    EXPECT_EQ(bkf::priv::toMixerVolume(0.5f), 64);
    EXPECT_EQ(bkf::priv::toMixerVolume(0.999f), 127);
    EXPECT_EQ(bkf::priv::toMixerVolume(-0.2f), 0);
    EXPECT_EQ(bkf::priv::toMixerVolume(1e30f), 128);
    EXPECT_EQ(bkf::priv::toMixerVolume(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MixerConversionTest, PanningLevels)
{
    struct Case
    {
        float panning;
        int left;
        int right;
    };
    // Every case fits right = truncated (panning + 1) × 127.5 and left = 255 - right. For example,
    // 0.25 gives 159 and 96, and 0 gives 127 and 128.
    const Case cases[] = {
        {0.0f, 128, 127}, {1.0f, 0, 255},     {-1.0f, 255, 0},  {0.5f, 64, 191},
        {-0.5f, 192, 63}, {-0.99f, 254, 1},   {-0.995f, 255, 0}, {0.25f, 96, 159},
    };
    for (const Case& c : cases)
    {
        const auto [left, right] = bkf::priv::toMixerPanning(c.panning);
        EXPECT_EQ(left, c.left) << c.panning;
        EXPECT_EQ(right, c.right) << c.panning;
    }
}

TEST(AudioChannelTest, NoChannelObjectOnlyStoresValues)
{
    // A channel of -1 stands for no channel.
    bkf::AudioChannel none;
    EXPECT_EQ(none.getChannel(), -1);
    EXPECT_EQ(none.getNumLoops(), 1);
    EXPECT_EQ(none.getVolume(), 1.0f);
    EXPECT_EQ(none.getPanning(), 0.0f);
    EXPECT_EQ(none.getStatus(), bkf::AudioChannel::Status::Stopped);
    none.setVolume(0.3f);
    none.setPanning(5.0f);
    none.play(3, bkf::TimeSpan::Zero);
    none.pause();
    none.stop(bkf::TimeSpan::Zero);
    EXPECT_EQ(none.getVolume(), 0.3f);
    // Panning is clamped to 1 even without a channel, but `play` does not store its loop count.
    EXPECT_EQ(none.getPanning(), 1.0f);
    EXPECT_EQ(none.getNumLoops(), 1);
}

} // namespace
