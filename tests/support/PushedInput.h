#pragma once

// The player's mouse and keys pushed through SDL's real event queue, for a program that runs its own
// window: moves, button presses and releases, quick clicks (a press and its release pushed together, so
// that both arrive between two updates), keys and key taps.
//
//     PushedInput input;                  // while it lives: the pushed mouse is the program's mouse
//     PushedInput::moveTo(640, 255);
//     PushedInput::click();               // pressed and released before the next update
//     PushedInput::key(SDLK_LCTRL, true, KMOD_LCTRL);
//     PushedInput::tap(SDLK_o, KMOD_LCTRL);
//     PushedInput::type("help");          // each letter's key press, its text and its release
//     PushedInput::type("Help");          // Shift pressed around the H

#include <SDL.h>

#include <cstdint>

namespace brelk::testing {

/// SDL keeps its own mouse state only for events that come from the system, so the program reads the
/// state the pushed events leave while this lives. The display's own mouse and keys are shut out
/// meanwhile: other tests share it, and a window of theirs opening over this one moves the pointer into it
/// (a real event names its window; a pushed one names none).
class PushedInput
{
public:
    PushedInput();
    ~PushedInput();
    PushedInput(const PushedInput&) = delete;
    PushedInput& operator=(const PushedInput&) = delete;

    /// Moves the mouse to the window position.
    static void moveTo(int x, int y);
    /// Presses or releases a mouse button (SDL's numbering) where the mouse is.
    static void button(bool down, std::uint8_t button = SDL_BUTTON_LEFT);
    /// A press and its release where the mouse is, both before the next update.
    static void click(std::uint8_t button = SDL_BUTTON_LEFT);
    /// Presses or releases a key with the modifiers held then.
    static void key(SDL_Keycode code, bool down, std::uint16_t modifiers = KMOD_NONE);
    /// A key press and its release, both before the next update.
    static void tap(SDL_Keycode code, std::uint16_t modifiers = KMOD_NONE);
    /// Types text as a keyboard with the US layout does: for each character its key press, the text it
    /// types and its release, all before the next update. A capital or a shifted sign (" : < > ( ) _ + ? !)
    /// is typed with Shift pressed before its key and let go after it.
    static void type(const char* text);
    /// Types one character so (see `type`).
    static void stroke(char typed);
    /// The window loses the keyboard's focus, as when another window opens over it.
    static void loseFocus();
};

} // namespace brelk::testing
