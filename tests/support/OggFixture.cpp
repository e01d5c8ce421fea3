/*
 * Encodes a 440 Hz tone of the given length and channel count at 22050 Hz as Ogg Vorbis bytes.
 */
#include "OggFixture.h"

#include "audio/OggVorbisWriter.h"

namespace bktest {

std::string makeToneOgg(int milliseconds, int channels)
{
    constexpr int Rate = 22050;
    return brelk::audio::OggVorbisWriter::encode(
        brelk::audio::OggVorbisWriter::tone(440.0f, milliseconds, channels, Rate), channels, Rate);
}

} // namespace bktest
