/*
 * Turns interleaved float samples into an Ogg Vorbis byte string, and makes sine tones to feed it.
 * encode checks its arguments and sets up a variable bit rate encoder inside an Encoder. It writes
 * the three header packets onto pages of their own, then feeds the samples in chunks of 1024
 * frames, draining finished blocks into pages after each chunk and again at end of stream. tone
 * only builds a sample vector and never touches the encoder.
 */
#include "audio/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brelk::audio {

namespace {

/// Owns the encoder's state and releases it in the reverse order of creation.
struct Encoder
{
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Each flag is set only after the matching init call, so the destructor clears just the parts
    // that were set up, in reverse order.
    bool dspReady{false};
    bool blockReady{false};
    bool streamReady{false};

    Encoder() { vorbis_info_init(&info); }
    ~Encoder()
    {
        if (streamReady)
            ogg_stream_clear(&stream);
        if (blockReady)
            vorbis_block_clear(&block);
        if (dspReady)
            vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

void append(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

/// Moves every finished block through the encoder into pages.
void drain(Encoder& e, std::string& out)
{
    ogg_packet packet;
    ogg_page page;
    // Each block the analyser releases is analysed and handed to the bitrate manager, and every
    // packet it yields goes into the stream. pageout returns only full pages, so a partial page
    // stays buffered until the final flush.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1)
    {
        if (vorbis_analysis(&e.block, nullptr) != 0 || vorbis_bitrate_addblock(&e.block) != 0)
            throw std::runtime_error("Ogg Vorbis encoder failed");
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1)
        {
            ogg_stream_packetin(&e.stream, &packet);
            while (ogg_stream_pageout(&e.stream, &page) != 0)
                append(out, page);
        }
    }
}

} // namespace

std::string OggVorbisWriter::encode(const std::vector<float>& samples, int channels, int sampleRate, float quality)
{
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("Ogg Vorbis: 1 or 2 channels expected");
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("Ogg Vorbis: the samples are not a whole number of frames");
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("Ogg Vorbis: unsupported sample rate");

    Encoder e;
    // Quality is clamped to the range libvorbisenc accepts for variable bit rate, so 2.0 encodes
    // as 1.0 and -1 as -0.1.
    if (vorbis_encode_init_vbr(&e.info, channels, sampleRate, std::clamp(quality, -0.1f, 1.0f)) != 0)
        throw std::invalid_argument("Ogg Vorbis: the encoder cannot encode this rate and channel count");
    vorbis_comment_init(&e.comment);
    vorbis_comment_add_tag(&e.comment, "ENCODER", "brelk");
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0)
        throw std::runtime_error("Ogg Vorbis encoder failed");
    e.dspReady = true;
    vorbis_block_init(&e.dsp, &e.block);
    e.blockReady = true;
    // Serial numbers only need to differ between streams chained in one file; a fixed one keeps the
    // output of equal input equal.
    ogg_stream_init(&e.stream, 0x42524b31);
    e.streamReady = true;

    std::string out;
    ogg_packet header, headerComment, headerCode;
    // The three headers go in before any audio and are flushed onto their own pages, so the first
    // audio packet starts a fresh page as the Vorbis-in-Ogg mapping expects.
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &headerComment);
    ogg_stream_packetin(&e.stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0)
        append(out, page);

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t Chunk = 1024;
    for (std::size_t start = 0; start < frames; start += Chunk)
    {
        const std::size_t count = std::min(Chunk, frames - start);
        // The encoder's buffer holds one plane per channel, so the interleaved input is split
        // here: with 2 channels, frame 3 reads samples 6 and 7.
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = std::clamp(samples[(start + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)],
                                          -1.0f, 1.0f);
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(count));
        drain(e, out);
    }
    // Writing zero frames marks the end, so this drain releases the last partial block and the
    // final packet carries the end-of-stream flag.
    vorbis_analysis_wrote(&e.dsp, 0); // end of stream
    drain(e, out);
    while (ogg_stream_flush(&e.stream, &page) != 0)
        append(out, page);
    return out;
}

std::vector<float> OggVorbisWriter::tone(float frequency, int milliseconds, int channels, int sampleRate, float amplitude)
{
    // The frame count rounds down. Example: 250 ms at 44100 Hz gives 11025 frames and a fade of
    // 220 frames (44100 / 200). A 4 ms tone at 8000 Hz gives 32 frames, and its fade is capped at
    // half, 16, instead of 40.
    const auto frames = static_cast<std::size_t>(std::max(0, milliseconds)) * static_cast<std::size_t>(sampleRate) / 1000;
    const std::size_t fade = std::min<std::size_t>(frames / 2, static_cast<std::size_t>(sampleRate) / 200); // 5 ms
    std::vector<float> samples(frames * static_cast<std::size_t>(std::max(1, channels)));
    constexpr double TwoPi = 6.283185307179586;
    for (std::size_t i = 0; i < frames; ++i)
    {
        double gain = amplitude;
        // Gain rises linearly from 0 over the first fade frames and falls to 0 over the last ones,
        // so both the first and the last sample are silent.
        if (fade > 0 && i < fade)
            gain *= static_cast<double>(i) / static_cast<double>(fade);
        else if (fade > 0 && frames - 1 - i < fade)
            gain *= static_cast<double>(frames - 1 - i) / static_cast<double>(fade);
        // The phase is computed from the frame index each time rather than accumulated, so
        // rounding error does not build up over long tones.
        const auto value = static_cast<float>(gain * std::sin(TwoPi * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
    }
    return samples;
}

} // namespace brelk::audio
