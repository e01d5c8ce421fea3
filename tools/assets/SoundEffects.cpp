#include "assets/SoundEffects.h"

#include "audio/OggVorbisWriter.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::assets {

namespace {

constexpr int Rate = 22050;
constexpr double TwoPi = 6.283185307179586;

/// A fixed noise sequence, so every build makes the same files.
struct Noise
{
    std::uint32_t state{0x12345678u};
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
};

void save(const std::filesystem::path& path, const std::vector<float>& samples)
{
    const std::string bytes = audio::OggVorbisWriter::encode(samples, 1, Rate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

void SoundEffects::write(const std::filesystem::path& folder)
{
    Noise noise;
    // a tick: a short burst of noise through a 2 kHz ring, then silence to one second
    std::vector<float> tick(Rate);
    for (int i = 0; i < Rate / 40; ++i)
        tick[i] = static_cast<float>(std::exp(-i / 120.0) * (0.6 * std::sin(TwoPi * 2000.0 * i / Rate) + 0.3 * noise.next()));
    save(folder / "ClockTick.ogg", tick);

    // a creak: a rough, falling tone
    std::vector<float> creak(Rate * 2 / 5);
    double phase = 0.0;
    for (std::size_t i = 0; i < creak.size(); ++i)
    {
        const double t = static_cast<double>(i) / Rate;
        phase += TwoPi * (520.0 - 500.0 * t) / Rate;
        const double saw = std::fmod(phase / TwoPi, 1.0) * 2.0 - 1.0;
        const double envelope = std::sin(3.14159265 * t / 0.4);
        creak[i] = static_cast<float>(envelope * (0.35 * saw + 0.1 * noise.next()));
    }
    save(folder / "WinchCreak.ogg", creak);

    // waves: low-passed noise swelling every two and a half seconds, five seconds that loop
    std::vector<float> sea(Rate * 5);
    double low = 0.0;
    for (std::size_t i = 0; i < sea.size(); ++i)
    {
        low += 0.04 * (noise.next() - low);
        const double swell = 0.55 + 0.45 * std::sin(TwoPi * static_cast<double>(i) / (Rate * 2.5));
        sea[i] = static_cast<float>(1.6 * low * swell);
    }
    save(folder / "SeaWaves.ogg", sea);

    // footsteps on boards: a dull knock of low-passed noise, two slightly different ones
    for (int step = 1; step <= 2; ++step)
    {
        std::vector<float> knock(Rate / 8);
        double lowStep = 0.0;
        const double cutoff = step == 1 ? 0.08 : 0.12;
        for (std::size_t i = 0; i < knock.size(); ++i)
        {
            lowStep += cutoff * (noise.next() - lowStep);
            knock[i] = static_cast<float>(2.5 * lowStep * std::exp(-static_cast<double>(i) / (Rate / 60.0)));
        }
        save(folder / ("Footstep" + std::to_string(step) + ".ogg"), knock);
    }
}

} // namespace brelk::assets
