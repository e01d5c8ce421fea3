#pragma once

#include <bkf/Mouse.h>
#include <bkf/TimeSpan.h>

#include <cstdint>
#include <string>

namespace bkf {

enum class EventType : std::uint32_t
{
    Quit = 0,
    DropFile = 1,
    WindowResized = 2,
    WindowClosed = 3,
    KeyPressed = 4,
    KeyReleased = 5,
    MouseMoved = 6,
    MouseButtonPressed = 7,
    MouseButtonReleased = 8,
    MouseWheelScrolled = 9,
    GameControllerAxisMoved = 10,
    GameControllerButtonPressed = 11,
    GameControllerButtonReleased = 12,
    GameControllerConnected = 13,
    GameControllerDisconnected = 14,
};

/// One window event, converted from SDL's event queue by `Window::pollEvent`.
/// `type` tells which payload is filled.
struct Event
{
    struct DropFileEvent
    {
        std::string path;
    };
    struct ResizedEvent
    {
        std::uint32_t windowId;
        std::int32_t width;
        std::int32_t height;
    };
    struct ClosedEvent
    {
        std::uint32_t windowId;
    };
    /// KeyPressed and KeyReleased.
    struct KeyEvent
    {
        std::uint32_t windowId;
        std::int32_t keycode;   ///< SDL key code
        std::int32_t scancode;  ///< SDL scan code
        std::uint32_t modifiers; ///< SDL key modifier bits
        bool repeat;
    };
    struct MouseMoveEvent
    {
        std::uint32_t windowId;
        std::int32_t x; ///< window coordinates
        std::int32_t y;
    };
    /// MouseButtonPressed and MouseButtonReleased.
    struct MouseButtonEvent
    {
        std::uint32_t windowId;
        std::uint32_t mouseId;
        Mouse::Button button;
        std::int32_t x;
        std::int32_t y;
        std::uint8_t clicks;
    };
    struct MouseWheelEvent
    {
        std::uint32_t windowId;
        std::int32_t x;
        std::int32_t y;
    };
    struct ControllerAxisEvent
    {
        std::int32_t controllerId; ///< SDL joystick instance id
        std::int32_t axis;         ///< SDL axis 0-5
        std::int16_t value;
    };
    /// GameControllerButtonPressed and GameControllerButtonReleased.
    struct ControllerButtonEvent
    {
        std::int32_t controllerId;
        std::int32_t button; ///< SDL button 0-14
    };
    /// GameControllerConnected (SDL device index) and GameControllerDisconnected (SDL instance id).
    struct ControllerDeviceEvent
    {
        std::int32_t controllerId;
    };

    EventType type{EventType::Quit};
    TimeSpan time;
    union {
        ResizedEvent resized{};
        ClosedEvent closed;
        KeyEvent key;
        MouseMoveEvent mouseMove;
        MouseButtonEvent mouseButton;
        MouseWheelEvent mouseWheel;
        ControllerAxisEvent controllerAxis;
        ControllerButtonEvent controllerButton;
        ControllerDeviceEvent controllerDevice;
    };
    DropFileEvent drop;
};

} // namespace bkf
