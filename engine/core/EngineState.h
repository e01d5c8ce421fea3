#pragma once

namespace bk {

/// What the engine's update runs: everything (Game), keys only (Paused), the world under the options
/// dialog (Options), the start screen (StartScreen, the state of a new engine) or nothing (Quit).
enum class EngineState
{
    Game = 0,
    Paused = 1,
    Options = 2,
    StartScreen = 3,
    Quit = 4,
};

} // namespace bk
