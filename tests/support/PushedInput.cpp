/*
 * Feeds synthetic mouse and keyboard events into SDL's queue and makes the engine's mouse reads
 * see them. The constructor installs an SDL event filter and hands bkf::Mouse a state function.
 * The filter passes events with no window ID, which is how pushed events arrive because they are
 * built zero-initialised, and it drops mouse and key events that name a window. As it passes mouse
 * events it records the position and button mask in one shared State, and the state function
 * reports that record back. Both hooks are process-wide, and the destructor clears them.
 */
#include "PushedInput.h"

#include <bkf/Mouse.h>

#include <utility>

namespace brelk::testing {

namespace {

struct State
{
    int x{0};
    int y{0};
    std::uint32_t buttons{0};
};

State& current()
{
    // A function-local static, so the filter, the state function and button() all read and write
    // one record, whichever instance installed the hooks.
    static State state;
    return state;
}

/// Lets the pushed events through (recording the mouse they leave) and drops the display's own.
int filter(void*, SDL_Event* event)
{
    State& s = current();
    switch (event->type)
    {
    case SDL_MOUSEMOTION:
        // Events from the real display carry their window's ID, while pushed ones keep the zero
        // they were built with, so only pushed motion moves the recorded pointer.
        if (event->motion.windowID != 0)
            return 0;
        s.x = event->motion.x;
        s.y = event->motion.y;
        return 1;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event->button.windowID != 0)
            return 0;
        // SDL_BUTTON turns a button number into its mask bit (button 3 gives 4): a press sets the
        // bit and a release clears it.
        if (event->type == SDL_MOUSEBUTTONDOWN)
            s.buttons |= SDL_BUTTON(event->button.button);
        else
            s.buttons &= ~SDL_BUTTON(event->button.button);
        return 1;
    case SDL_MOUSEWHEEL:
        return event->wheel.windowID == 0 ? 1 : 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event->key.windowID == 0 ? 1 : 0;
    default:
        // Other kinds, such as the text input pushed by stroke and the focus event pushed by
        // loseFocus, are never filtered out.
        return 1;
    }
}

std::uint32_t state(int* x, int* y)
{
    if (x != nullptr)
        *x = current().x;
    if (y != nullptr)
        *y = current().y;
    return current().buttons;
}

} // namespace

PushedInput::PushedInput()
{
    SDL_SetEventFilter(&filter, nullptr);
    bkf::Mouse::setStateFunction(&state);
}

PushedInput::~PushedInput()
{
    SDL_SetEventFilter(nullptr, nullptr);
    bkf::Mouse::setStateFunction(nullptr);
}

void PushedInput::moveTo(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void PushedInput::button(bool down, std::uint8_t button)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    // The press is placed at the last recorded pointer position, so a preceding moveTo decides
    // where it lands.
    event.button.x = current().x;
    event.button.y = current().y;
    SDL_PushEvent(&event);
}

void PushedInput::click(std::uint8_t button)
{
    // The parameter named button hides this member function inside it, so the calls are qualified.
    PushedInput::button(true, button);
    PushedInput::button(false, button);
}

void PushedInput::key(SDL_Keycode code, bool down, std::uint16_t modifiers)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void PushedInput::tap(SDL_Keycode code, std::uint16_t modifiers)
{
    key(code, true, modifiers);
    key(code, false, modifiers);
}

void PushedInput::type(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p)
        stroke(*p);
}

void PushedInput::stroke(char typed)
{
    // the shifted signs of the US layout and the keys that type them
    static const std::pair<char, char> shiftedSigns[] = {{'"', '\''}, {':', ';'}, {'<', ','}, {'>', '.'}, {'(', '9'},
                                                         {')', '0'},   {'_', '-'}, {'+', '='}, {'?', '/'}, {'!', '1'}};
    // Example: 'H' becomes key 'h' with Shift, '(' becomes '9' with Shift, and 'a' or '7' stay as
    // they are with no modifier.
    char key = typed;
    bool shifted = false;
    if (typed >= 'A' && typed <= 'Z')
    {
        key = static_cast<char>(typed - 'A' + 'a');
        shifted = true;
    }
    for (const auto& [sign, base] : shiftedSigns)
    {
        if (sign == typed)
        {
            key = base;
            shifted = true;
        }
    }
    const std::uint16_t modifiers = shifted ? KMOD_LSHIFT : KMOD_NONE;
    if (shifted)
        PushedInput::key(SDLK_LSHIFT, true, modifiers);
    PushedInput::key(key, true, modifiers);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event was zero-initialised, so this single character is followed by a terminating NUL.
    text.text.text[0] = typed;
    SDL_PushEvent(&text);
    PushedInput::key(key, false, modifiers);
    if (shifted)
        PushedInput::key(SDLK_LSHIFT, false);
}

void PushedInput::loseFocus()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

} // namespace brelk::testing
