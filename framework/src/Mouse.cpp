/*
 * Reads the mouse through a replaceable state function, SDL's by default, and scales positions
 * from window units by Window::dpiScale cast to int.
 */
#include <bkf/Mouse.h>
#include <bkf/Window.h>

#include <SDL.h>

namespace bkf {

namespace {

std::uint32_t readSdlMouseState(int* x, int* y)
{
    return SDL_GetMouseState(x, y);
}

Mouse::StateFunction g_stateFunction = &readSdlMouseState;

} // namespace

glm::ivec2 Mouse::getPosition()
{
    int x = 0;
    int y = 0;
    g_stateFunction(&x, &y);
    return toPixels({x, y});
}

glm::ivec2 Mouse::toPixels(const glm::ivec2& windowPosition)
{
    return windowPosition * static_cast<int>(Window::dpiScale);
}

bool Mouse::isButtonPressed(Button button)
{
    std::uint32_t mask = 0;
    switch (button)
    {
    case Button::Left: mask = SDL_BUTTON_LMASK; break;
    case Button::Middle: mask = SDL_BUTTON_MMASK; break;
    case Button::Right: mask = SDL_BUTTON_RMASK; break;
    // A button without one of the three masks reads as not pressed.
    default: return false;
    }
    return (g_stateFunction(nullptr, nullptr) & mask) != 0;
}

void Mouse::setStateFunction(StateFunction function)
{
    // Passing null restores the SDL reader, so g_stateFunction is never null when called.
    g_stateFunction = function != nullptr ? function : &readSdlMouseState;
}

} // namespace bkf
