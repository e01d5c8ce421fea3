#pragma once

namespace bk {

/// Where the entity that emits a sound stands, seen from the camera: what the sound manager needs to
/// set a sound's distance attenuation and panning.
struct SoundEmitterPlace
{
    enum class Where
    {
        /// No emitter, an unknown one, or one that is in no room while no room is current: heard in
        /// full, the panning left alone.
        Unplaced,
        /// In a room that is not the current one: silent.
        OtherRoom,
        /// In the current room: attenuated by its horizontal distance to the camera centre.
        CurrentRoom,
    };

    Where where{Where::Unplaced};
    float entityX{0.0f};  ///< the x of the entity's position
    float cameraX{0.0f};  ///< the x of the camera centre
    int screenWidth{0};   ///< the width of the current room's screen size
};

} // namespace bk
