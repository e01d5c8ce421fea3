#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bktest {

/// A RIFF/WAVE file of signed 16-bit stereo samples: a 440 Hz tone of `frames` frames at `sampleRate`.
std::vector<std::uint8_t> makeToneWav(int sampleRate, std::size_t frames);

} // namespace bktest
