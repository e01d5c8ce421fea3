#include <bkf/DebugUiInput.h>

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <bitset>
#include <iterator>
#include <type_traits>

namespace bkf::priv {

namespace {

constexpr int KeyCount = static_cast<int>(std::extent_v<decltype(ImGuiIO::KeysDown)>);
static_assert(std::extent_v<decltype(ImGuiIO::MouseDown)> == 5, "the debug UI's five mouse buttons");

/// The debug UI's number of an SDL button (left, right, middle, then the two extra ones); -1 for others.
int toDebugUiButton(Uint8 sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT: return ImGuiMouseButton_Left;
    case SDL_BUTTON_RIGHT: return ImGuiMouseButton_Right;
    case SDL_BUTTON_MIDDLE: return ImGuiMouseButton_Middle;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

/// The modifier flags of SDL's modifier bits, in the order shift, ctrl, alt, super.
unsigned modifierFlags(std::uint16_t modifiers)
{
    return ((modifiers & KMOD_SHIFT) != 0 ? 1u : 0u) | ((modifiers & KMOD_CTRL) != 0 ? 2u : 0u) |
           ((modifiers & KMOD_ALT) != 0 ? 4u : 0u) | ((modifiers & KMOD_GUI) != 0 ? 8u : 0u);
}

unsigned modifierFlags(const ImGuiIO& io)
{
    return (io.KeyShift ? 1u : 0u) | (io.KeyCtrl ? 2u : 0u) | (io.KeyAlt ? 4u : 0u) | (io.KeySuper ? 8u : 0u);
}

void setModifierFlags(ImGuiIO& io, unsigned flags)
{
    io.KeyShift = (flags & 1u) != 0;
    io.KeyCtrl = (flags & 2u) != 0;
    io.KeyAlt = (flags & 4u) != 0;
    io.KeySuper = (flags & 8u) != 0;
}

} // namespace

bool DebugUiInput::take(const SDL_Event& sdl)
{
    switch (sdl.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const int scancode = sdl.key.keysym.scancode;
        if (scancode >= 0 && scancode < KeyCount)
            m_waiting.push_back({Kind::Key, sdl.type == SDL_KEYDOWN, scancode, sdl.key.keysym.mod, {}, 0, 0});
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const int button = toDebugUiButton(sdl.button.button);
        if (button >= 0)
            m_waiting.push_back({Kind::Button, sdl.type == SDL_MOUSEBUTTONDOWN, button, 0, {},
                                 static_cast<float>(sdl.button.x), static_cast<float>(sdl.button.y)});
        return true;
    }
    case SDL_TEXTINPUT:
        m_waiting.push_back({Kind::Text, false, 0, 0, sdl.text.text, 0, 0});
        return true;
    case SDL_WINDOWEVENT:
        if (sdl.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
            return false;
        m_waiting.push_back({Kind::FocusLost, false, 0, 0, {}, 0, 0});
        return true;
    default:
        return false;
    }
}

void DebugUiInput::feed(ImGuiIO& io)
{
    // what this frame has taken so far
    std::bitset<KeyCount> keysChanged;
    unsigned buttonsChanged = 0;
    bool keyPressed = false;
    bool textTaken = false;
    // where this frame's button changes were made
    ImVec2 clickedAt;
    while (!m_waiting.empty())
    {
        const Entry& entry = m_waiting.front();
        if (entry.kind == Kind::Key)
        {
            const bool changesKey = io.KeysDown[entry.index] != entry.down;
            const unsigned modifiers = modifierFlags(entry.modifiers);
            const bool changesModifiers = modifierFlags(io) != modifiers;
            if (changesKey && (keysChanged[static_cast<std::size_t>(entry.index)] || buttonsChanged != 0))
                break;
            // the frame would hold the new modifiers for the text or key that came before them
            if (changesModifiers && (textTaken || keyPressed))
                break;
            if (changesKey)
            {
                io.KeysDown[entry.index] = entry.down;
                keysChanged.set(static_cast<std::size_t>(entry.index));
                keyPressed = keyPressed || entry.down;
            }
            setModifierFlags(io, modifiers);
        }
        else if (entry.kind == Kind::Button)
        {
            if (m_buttons[entry.index] != entry.down)
            {
                const unsigned bit = 1u << entry.index;
                const bool elsewhere = buttonsChanged != 0 && (clickedAt.x != entry.x || clickedAt.y != entry.y);
                if ((buttonsChanged & bit) != 0 || elsewhere || keysChanged.any() || textTaken)
                    break;
                m_buttons[entry.index] = entry.down;
                buttonsChanged |= bit;
                clickedAt = ImVec2(entry.x, entry.y);
            }
        }
        else if (entry.kind == Kind::FocusLost)
        {
            // every key is let go, after the frames that show the keys and text that came before
            if (keysChanged.any() || textTaken)
                break;
            std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
            keysChanged.set();
            setModifierFlags(io, 0);
        }
        else
        {
            // the text field takes a frame's characters before its keys and clicks
            if (keyPressed || buttonsChanged != 0)
                break;
            io.AddInputCharactersUTF8(entry.text.c_str());
            textTaken = true;
        }
        m_waiting.pop_front();
    }
    std::copy(std::begin(m_buttons), std::end(m_buttons), std::begin(io.MouseDown));
    if (buttonsChanged != 0)
        io.MousePos = clickedAt;
}

} // namespace bkf::priv
