#pragma once

namespace bk {

/// Where an object is drawn: with the room, or by the engine over the room in screen coordinates.
enum class ScreenSpace : int
{
    Room = 0,
    Screen = 1,
};

} // namespace bk
