#pragma once

#include <glm/vec2.hpp>

#include <cstdint>

namespace bkf {

/// Direct queries of the mouse state.
class Mouse
{
public:
    enum class Button : std::uint8_t
    {
        Left = 0,
        Middle = 1,
        Right = 2,
    };

    /// Reads the button mask and fills the position in window coordinates, as SDL_GetMouseState does.
    using StateFunction = std::uint32_t (*)(int* x, int* y);

    /// The mouse position in window coordinates, times the integer part of `Window::dpiScale`.
    static glm::ivec2 getPosition();
    /// A position in window coordinates (as events give it) scaled as `getPosition` scales the mouse's.
    static glm::ivec2 toPixels(const glm::ivec2& windowPosition);
    /// Whether the button is held now; false for any value other than Left, Middle and Right.
    static bool isButtonPressed(Button button);

    /// Replaces where the mouse state is read from (SDL_GetMouseState by default; null restores it).
    /// SDL's own mouse state cannot be driven from outside, so tests supply theirs here.
    static void setStateFunction(StateFunction function);
};

} // namespace bkf
