/*
 * Builds an in-memory WAVE file in the canonical 44-byte-header layout, followed by a 440 Hz sine
 * as 16-bit stereo PCM. The helpers append little-endian integers and four-character tags to a
 * byte vector.
 */
#include "WavWriter.h"

#include <cmath>

namespace bktest {

namespace {

// Writes the low byte first (little-endian); only the low 16 bits of `value` are used.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<std::uint8_t> makeToneWav(int sampleRate, std::size_t frames)
{
    const std::uint32_t channels = 2;
    const std::uint32_t bytesPerFrame = channels * 2;
    // Four bytes per frame, so 100 frames give 400 data bytes. The cast truncates for more than
    // about a billion frames.
    const auto dataSize = static_cast<std::uint32_t>(frames * bytesPerFrame);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    putTag(out, "RIFF");
    // The RIFF size excludes its own 8-byte tag and size field: 44 - 8 = 36 header bytes, plus the
    // data.
    put32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, static_cast<std::uint32_t>(sampleRate));
    // Byte rate: at 44100 Hz this is 44100 * 4 = 176400.
    put32(out, static_cast<std::uint32_t>(sampleRate) * bytesPerFrame);
    put16(out, bytesPerFrame);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataSize);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double phase = 2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / sampleRate;
        // An amplitude of 8000 stays well inside the int16 range of ±32767.
        const auto sample = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(phase)));
        for (std::uint32_t c = 0; c < channels; ++c)
            put16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

} // namespace bktest
