/*
 * Turns a line of text into an Ogg Vorbis voice file and a lip-sync file by running the espeak-ng
 * program. say writes the text to a scratch file and has run start espeak-ng on it to produce a
 * WAV. readWav decodes that WAV's first channel, and the samples are encoded to Ogg and turned
 * into mouth shapes by loudness in lipSync. The constructor makes sure the scratch folder exists.
 * The scratch files are removed only when say reaches its end without throwing.
 */
#include "assets/SpeechMaker.h"

#include "audio/OggVorbisWriter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

// The process environment, passed to posix_spawn so the child inherits it.
extern char** environ;

namespace brelk::assets {

namespace {

// Reads a little-endian 32-bit value; the caller keeps at + 3 inside b.
std::uint32_t read32(const std::string& b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Reads a little-endian 16-bit value; the caller keeps at + 1 inside b.
std::uint16_t read16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

/// Runs a program with arguments (no shell) and waits for it; true when it exits with status 0.
bool run(const std::vector<std::string>& arguments)
{
    // The pointers point into the strings of arguments, which outlive the child's start;
    // posix_spawn needs the trailing null.
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a usable path to the program.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // Only a normal exit with status 0 counts as success; a child killed by a signal fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

SpeechMaker::SpeechMaker(std::filesystem::path espeak, std::filesystem::path scratch)
    : m_espeak(std::move(espeak)), m_scratch(std::move(scratch))
{
    // Does nothing when the folder already exists.
    std::filesystem::create_directories(m_scratch);
}

std::vector<float> SpeechMaker::readWav(const std::string& b, int& rate)
{
    // A RIFF header holds "RIFF" at byte 0 and "WAVE" at byte 8; the chunks begin at byte 12.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a WAV file");
    int channels = 0, bits = 0;
    rate = 0;
    // Each chunk is a 4-byte id and a 4-byte size, followed by the body; the loop stops when fewer
    // than 8 header bytes remain.
    for (std::size_t at = 12; at + 8 <= b.size();)
    {
        const std::string id = b.substr(at, 4);
        const std::size_t size = read32(b, at + 4);
        const std::size_t body = at + 8;
        // Clamps a declared size that runs past the end of the bytes, so reads stay inside b.
        const std::size_t available = std::min(size, b.size() - body);
        // In the fmt chunk, channels are at offset 2, the sample rate at 4 and the bits per sample
        // at 14.
        if (id == "fmt " && available >= 16)
        {
            channels = read16(b, body + 2);
            rate = static_cast<int>(read32(b, body + 4));
            bits = read16(b, body + 14);
        }
        else if (id == "data")
        {
            // A data chunk reached before any fmt chunk leaves bits at 0 and throws here.
            if (bits != 16 || channels < 1)
                throw std::runtime_error("WAV: 16-bit PCM expected");
            std::vector<float> samples;
            // One frame holds a sample for every channel; only its first 2 bytes, the first
            // channel, are read. Example: in stereo, 4-byte frames yield bytes 0-1 of each group
            // of four. A trailing partial frame is dropped.
            const std::size_t frame = 2 * static_cast<std::size_t>(channels);
            for (std::size_t i = body; i + frame <= body + available; i += frame)
                samples.push_back(static_cast<std::int16_t>(read16(b, i)) / 32768.0f);
            return samples;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one more byte.
        at = body + size + (size & 1);
    }
    throw std::runtime_error("WAV: no sound data");
}

std::string SpeechMaker::lipSync(const std::vector<float>& samples, int rate)
{
    // At 22050 Hz a window is 882 samples. A rate below 25 gives a window of 0, the loop never
    // runs and the result is empty.
    const std::size_t window = static_cast<std::size_t>(rate) / 25; // 40 ms
    std::ostringstream lip;
    // letter 0 means no stretch has started yet, so flush writes nothing.
    char letter = 0;
    double end = 0.0;
    // Writes the pending stretch as one line whose time is where that stretch ends.
    const auto flush = [&] {
        if (letter != 0)
        {
            char line[32];
            std::snprintf(line, sizeof line, "%.2f %c\n", end, letter);
            lip << line;
        }
    };
    for (std::size_t start = 0; window > 0 && start < samples.size(); start += window)
    {
        double sum = 0.0;
        const std::size_t stop = std::min(samples.size(), start + window);
        for (std::size_t i = start; i < stop; ++i)
            sum += samples[i] * samples[i];
        // The last window may be shorter; it is divided by its own length.
        const double rms = std::sqrt(sum / static_cast<double>(stop - start));
        // louder speech opens the mouth wider: X closed, then B, C, D, E
        const char next = rms < 0.02 ? 'X' : rms < 0.06 ? 'B' : rms < 0.12 ? 'C' : rms < 0.2 ? 'D' : 'E';
        // end still holds the previous window's end when flush runs, so the line closes the old
        // stretch. Example at 22050 Hz: windows X, X, B give "0.08 X" here and "0.12 B" at the
        // final flush.
        if (next != letter)
            flush();
        letter = next;
        end = static_cast<double>(stop) / rate;
    }
    // Writes the last stretch, whose time is the length of the voice.
    flush();
    return lip.str();
}

void SpeechMaker::say(const std::filesystem::path& folder, const std::string& name, const std::string& text,
                      const std::string& voice, int wordsPerMinute) const
{
    const std::filesystem::path textFile = m_scratch / (name + ".txt");
    const std::filesystem::path wavFile = m_scratch / (name + ".wav");
    // The temporary stream is closed at the end of this statement, so the text is complete on disk
    // before espeak-ng reads it.
    std::ofstream(textFile, std::ios::trunc) << text << "\n";
    // espeak-ng options: -v is the voice, -s the speed in words per minute, -w the WAV output and
    // -f the text input.
    if (!run({m_espeak.string(), "-v", voice, "-s", std::to_string(wordsPerMinute), "-w", wavFile.string(), "-f",
              textFile.string()}))
        throw std::runtime_error("espeak-ng failed for " + name);
    std::ifstream in(wavFile, std::ios::binary);
    const std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int rate = 0;
    const std::vector<float> samples = readWav(wav, rate);
    std::ofstream ogg(folder / (name + ".ogg"), std::ios::binary | std::ios::trunc);
    // The samples are encoded as mono at the rate the WAV declared.
    const std::string encoded = audio::OggVorbisWriter::encode(samples, 1, rate);
    ogg.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    // The lip file takes the same base name as the Ogg file.
    std::ofstream(folder / (name + ".lip"), std::ios::trunc) << lipSync(samples, rate);
    if (!ogg)
        throw std::runtime_error("cannot write " + (folder / (name + ".ogg")).string());
    // Reached only on success, so a failed run leaves its scratch files in place.
    std::filesystem::remove(textFile);
    std::filesystem::remove(wavFile);
}

} // namespace brelk::assets
