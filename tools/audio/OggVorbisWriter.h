#pragma once

// Encodes sampled sound as Ogg Vorbis with libvorbisenc: the speech and sounds of the sample game and the
// tests' Ogg fixtures.

#include <string>
#include <vector>

namespace brelk::audio {

class OggVorbisWriter
{
public:
    /// Encodes interleaved samples (-1 to 1; values outside are clipped) of `channels` channels at
    /// `sampleRate` Hz as a complete Ogg Vorbis stream of variable bit rate. `quality` runs from -0.1
    /// (smallest) to 1 (best). Throws std::invalid_argument for a channel count other than 1 or 2, a
    /// sample count that is not a whole number of frames, or a rate libvorbisenc cannot encode, and
    /// std::runtime_error when the encoder fails.
    static std::string encode(const std::vector<float>& samples, int channels, int sampleRate, float quality = 0.3f);

    /// A sine tone of `frequency` Hz lasting `milliseconds`, with short fades at both ends so that it
    /// starts and ends without a click.
    static std::vector<float> tone(float frequency, int milliseconds, int channels, int sampleRate,
                                   float amplitude = 0.5f);
};

} // namespace brelk::audio
