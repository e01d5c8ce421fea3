#pragma once

// The sample game's sound effects, synthesised: a clock's tick, a winch's creak, the sea and footsteps.

#include <filesystem>

namespace brelk::assets {

class SoundEffects
{
public:
    /// Writes "ClockTick.ogg", "WinchCreak.ogg", "SeaWaves.ogg", "Footstep1.ogg" and "Footstep2.ogg" into
    /// `folder`.
    static void write(const std::filesystem::path& folder);
};

} // namespace brelk::assets
