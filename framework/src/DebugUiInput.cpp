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

/// The modifier flags, one bit each.
constexpr unsigned ShiftFlag = 1u;
constexpr unsigned CtrlFlag = 2u;
constexpr unsigned AltFlag = 4u;
constexpr unsigned SuperFlag = 8u;

/// The modifier flags of SDL's modifier bits.
unsigned modifierFlags(std::uint16_t modifiers)
{
    return ((modifiers & KMOD_SHIFT) != 0 ? ShiftFlag : 0u) | ((modifiers & KMOD_CTRL) != 0 ? CtrlFlag : 0u) |
           ((modifiers & KMOD_ALT) != 0 ? AltFlag : 0u) | ((modifiers & KMOD_GUI) != 0 ? SuperFlag : 0u);
}

unsigned modifierFlags(const ImGuiIO& io)
{
    return (io.KeyShift ? ShiftFlag : 0u) | (io.KeyCtrl ? CtrlFlag : 0u) | (io.KeyAlt ? AltFlag : 0u) |
           (io.KeySuper ? SuperFlag : 0u);
}

void setModifierFlags(ImGuiIO& io, unsigned flags)
{
    io.KeyShift = (flags & ShiftFlag) != 0;
    io.KeyCtrl = (flags & CtrlFlag) != 0;
    io.KeyAlt = (flags & AltFlag) != 0;
    io.KeySuper = (flags & SuperFlag) != 0;
}

/// The modifiers the text field reads with its characters: it drops those typed with Ctrl held (unless
/// Alt is held too, as AltGr is on some keyboards).
constexpr unsigned CharacterModifiers = CtrlFlag | AltFlag;

/// Whether the text field acts on a key pressed with these modifiers. It reads only the keys the debug UI
/// names in its key map; of those it leaves Space to its character and acts on the letters only as
/// shortcuts, with Ctrl or Super held. Any other key (a letter, a digit, Shift) only types.
bool isEditingKey(const ImGuiIO& io, int scancode, unsigned modifiers)
{
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
    {
        if (io.KeyMap[key] != scancode)
            continue;
        switch (key)
        {
        case ImGuiKey_Space:
            return false;
        case ImGuiKey_A:
        case ImGuiKey_C:
        case ImGuiKey_V:
        case ImGuiKey_X:
        case ImGuiKey_Y:
        case ImGuiKey_Z:
            return (modifiers & (CtrlFlag | SuperFlag)) != 0;
        default:
            return true;
        }
    }
    return false;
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
    // a key pressed that the text field acts on, after the frame's characters
    bool editingKeyPressed = false;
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
            const unsigned modifiersChanged = modifierFlags(io) ^ modifiers;
            if (changesKey && (keysChanged[static_cast<std::size_t>(entry.index)] || buttonsChanged != 0))
                break;
            // the frame would show a key pressed before with the new modifiers, or hand the text field the
            // characters typed before with them
            if (modifiersChanged != 0 && keyPressed)
                break;
            if ((modifiersChanged & CharacterModifiers) != 0 && textTaken)
                break;
            if (changesKey)
            {
                io.KeysDown[entry.index] = entry.down;
                keysChanged.set(static_cast<std::size_t>(entry.index));
                keyPressed = keyPressed || entry.down;
                editingKeyPressed = editingKeyPressed || (entry.down && isEditingKey(io, entry.index, modifiers));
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
            if (editingKeyPressed || buttonsChanged != 0)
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
