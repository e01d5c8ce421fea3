#pragma once

#include <bkf/Mouse.h>
#include <bkf/View.h>

#include <glm/vec2.hpp>

namespace bk {

/// Where the engine reads the mouse, the debug UI's wishes and the size and view of the target it
/// draws into. The default reads the platform's mouse, the debug UI and the application's target;
/// tests install their own.
class InputSource
{
public:
    virtual ~InputSource() = default;

    /// The mouse position in window pixels (y downward).
    [[nodiscard]] virtual glm::ivec2 getMousePosition() const = 0;
    [[nodiscard]] virtual bool isMouseButtonPressed(bkf::Mouse::Button button) const = 0;
    /// The debug UI wants the mouse: the buttons count as up.
    [[nodiscard]] virtual bool wantsMouse() const = 0;
    /// The debug UI wants text input: no key command runs.
    [[nodiscard]] virtual bool wantsTextInput() const = 0;
    /// The size in pixels of the target the game is drawn into.
    [[nodiscard]] virtual glm::ivec2 getTargetSize() const = 0;
    /// That target's current view.
    [[nodiscard]] virtual bkf::View getTargetView() const = 0;

    /// The button is down and the debug UI leaves the mouse to the game.
    [[nodiscard]] bool isButtonDown(bkf::Mouse::Button button) const
    {
        return !wantsMouse() && isMouseButtonPressed(button);
    }
};

} // namespace bk
