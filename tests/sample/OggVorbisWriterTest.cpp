// The Ogg Vorbis writer: what it writes decodes with the reference decoder to the sound it was given.

#include "OggFixture.h"
#include "audio/OggVorbisWriter.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using brelk::audio::OggVorbisWriter;

// Decoded holds what the reference decoder gives back: the channel count and rate from the stream
// header, and every decoded frame with its channels side by side, so the sample count is frames
// times channels.
struct Decoded
{
    int channels{0};
    long rate{0};
    std::vector<float> samples; // interleaved
};

// Read position over the encoded bytes for the decoder's read callback; the string must outlive
// the decoding.
struct Reader
{
    const std::string* bytes;
    std::size_t position{0};
};

std::size_t readBytes(void* dst, std::size_t size, std::size_t count, void* source)
{
    auto* r = static_cast<Reader*>(source);
    // Copies at most what is left: asked for 4096 bytes with 100 left, it copies 100 and moves to
    // the end, where later reads copy 0 and so report the end of the stream.
    const std::size_t n = std::min(size * count, r->bytes->size() - r->position);
    std::memcpy(dst, r->bytes->data() + r->position, n);
    r->position += n;
    // Returns whole elements of `size`; the zero check keeps a zero element size from dividing by
    // zero.
    return size == 0 ? 0 : n / size;
}

Decoded decode(const std::string& bytes)
{
    Reader reader{&bytes};
    OggVorbis_File file;
    // With no seek, tell or close callbacks, vorbisfile reads the stream front to back as an
    // unseekable source.
    ov_callbacks callbacks{readBytes, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        throw std::runtime_error("not an Ogg Vorbis stream");
    Decoded out;
    const vorbis_info* info = ov_info(&file, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    for (;;)
    {
        float** pcm = nullptr;
        int section = 0;
        // Asks for up to 1024 frames; pcm holds one array per channel, which the loop below
        // interleaves. Zero means the end and a negative value a read error; either one stops
        // decoding.
        const long frames = ov_read_float(&file, &pcm, 1024, &section);
        if (frames <= 0)
            break;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < out.channels; ++c)
                out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return out;
}

/// Upward zero crossings per second of the first channel.
double frequencyOf(const Decoded& d)
{
    int crossings = 0;
    // Counts steps from a negative sample to a non-negative one, walking only the first channel in
    // strides of the channel count.
    for (std::size_t i = static_cast<std::size_t>(d.channels); i < d.samples.size(); i += static_cast<std::size_t>(d.channels))
        if (d.samples[i - static_cast<std::size_t>(d.channels)] < 0.0f && d.samples[i] >= 0.0f)
            ++crossings;
    // Seconds come from whole frames: a 440 Hz tone of 100 ms at 22050 Hz has 2205 frames, 0.1 s
    // and about 44 crossings, which gives about 440.
    const double seconds = static_cast<double>(d.samples.size() / static_cast<std::size_t>(d.channels)) / static_cast<double>(d.rate);
    return crossings / seconds;
}

TEST(OggVorbisWriter, ToneDecodesToItsLengthPitchAndChannels)
{
    struct Case
    {
        int channels;
        int rate;
        int milliseconds;
        float frequency;
    };
    for (const Case c : {Case{1, 22050, 100, 440.0f}, Case{2, 22050, 250, 300.0f}, Case{2, 44100, 500, 1000.0f}})
    {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        const auto samples = OggVorbisWriter::tone(c.frequency, c.milliseconds, c.channels, c.rate);
        const Decoded d = decode(OggVorbisWriter::encode(samples, c.channels, c.rate));
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.samples.size(), samples.size()); // every frame, no padding
        // Within 5 percent of the tone, so 440 Hz passes anywhere between 418 and 462.
        EXPECT_NEAR(frequencyOf(d), c.frequency, c.frequency * 0.05);
        float peak = 0.0f;
        for (float s : d.samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, 0.5f, 0.1f);
    }
}

TEST(OggVorbisWriter, EmptySoundIsAValidStreamWithoutFrames)
{
    const Decoded d = decode(OggVorbisWriter::encode({}, 1, 22050));
    EXPECT_EQ(d.channels, 1);
    EXPECT_TRUE(d.samples.empty());
}

TEST(OggVorbisWriter, SamplesOutsideTheRangeAreClipped)
{
    std::vector<float> loud(2205, 4.0f);
    // Blocks of 25 samples alternate between -4 and 4, four times past full scale, and overwrite
    // the whole initial fill.
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 25) % 2 ? 4.0f : -4.0f;
    const Decoded d = decode(OggVorbisWriter::encode(loud, 1, 22050));
    ASSERT_EQ(d.samples.size(), loud.size());
    for (float s : d.samples)
        ASSERT_LT(std::fabs(s), 1.5f);
}

TEST(OggVorbisWriter, RefusesWhatItCannotEncode)
{
    // Three refusals: 3 channels, a sample count that is not a multiple of the channels (3 samples
    // for 2), and a rate of 100.
    EXPECT_THROW(OggVorbisWriter::encode({0.0f}, 3, 22050), std::invalid_argument);
    EXPECT_THROW(OggVorbisWriter::encode({0.0f, 0.0f, 0.0f}, 2, 22050), std::invalid_argument);
    EXPECT_THROW(OggVorbisWriter::encode({0.0f}, 1, 100), std::invalid_argument);
}

TEST(OggVorbisWriter, TestFixtureIsAShortMonoToneAtTheMixerRate)
{
    const Decoded d = decode(bktest::makeToneOgg());
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 22050);
    // 2205 frames at 22050 Hz are 100 ms.
    EXPECT_EQ(d.samples.size(), 2205u);
}

} // namespace
