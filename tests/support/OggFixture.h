#pragma once

#include <string>

namespace bktest {

/// The bytes of an Ogg Vorbis file: a 440 Hz tone of `milliseconds` at 22050 Hz (the mixer's rate),
/// mono or stereo.
std::string makeToneOgg(int milliseconds = 100, int channels = 1);

} // namespace bktest
