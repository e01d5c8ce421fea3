#pragma once

// The sample game's sound effects, synthesised: a clock's tick, a winch's creak and the sea.

#include <filesystem>

namespace brelk::assets {

class SoundEffects
{
public:
    /// Writes "ClockTick.ogg", "WinchCreak.ogg" and "SeaWaves.ogg" into `folder`.
    static void write(const std::filesystem::path& folder);
};

} // namespace brelk::assets
