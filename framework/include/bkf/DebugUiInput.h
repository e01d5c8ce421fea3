#pragma once

#include <cstdint>
#include <deque>
#include <string>

union SDL_Event;
struct ImGuiIO;

namespace bkf::priv {

/// The keys, mouse buttons and typed text of the debug UI, handed to it frame by frame so that none is
/// lost. Dear ImGui reads the key and button states once a frame, so a key pressed and released between
/// two frames would never be seen down. Here the events wait in order until a frame can show them:
/// - a key or button changes at most once a frame: one pressed since the last frame is down for the coming
///   frame and its release comes in the one after;
/// - the text field takes a frame's characters before its keys, so characters typed after a key press it
///   acts on (Return, BackSpace, the arrows, Ctrl+A...) or after a button change wait for the next frame;
///   those typed after a key that only types (a letter, a digit, Space, Shift) come in its frame. A button
///   change waits after characters, and keys and buttons do not change in the same frame;
/// - the modifiers are those each key event carries (not SDL's state when the frame comes); a change of them
///   waits after a key press, which the frame would otherwise see with the new modifiers, and a change of
///   Ctrl or Alt waits after characters, which the text field reads with them (Shift does not wait: the
///   characters are typed already);
/// - a frame that takes a button change sees the pointer where that change was made, not where the pointer
///   is when the frame comes; a change made elsewhere waits for a frame of its own;
/// - the loss of the window's focus releases every key in its turn: keys pressed before it are still seen
///   (the back end would have released them at the next frame start, whatever came before).
/// A held key's repeats change nothing and cost no frame.
class DebugUiInput
{
public:
    /// Queues a key, typed text, mouse button or focus loss event; false for any other event. Keys outside
    /// the debug UI's key array and buttons past the fifth are passed over.
    bool take(const SDL_Event& sdl);
    /// Hands the debug UI what its coming frame may see (after the SDL back end's frame start, which
    /// would set the buttons again, and before `ImGui::NewFrame`). The modifiers are those each key event
    /// carries, not SDL's state when the frame comes.
    void feed(ImGuiIO& io);

private:
    enum class Kind : std::uint8_t
    {
        Key,
        Button,
        Text,
        FocusLost
    };
    struct Entry
    {
        Kind kind;
        bool down;
        /// The scan code of a key, the debug UI's number of a button.
        int index;
        /// SDL's modifier bits after a key event.
        std::uint16_t modifiers;
        std::string text;
        /// Where the pointer was at a button event, in window pixels.
        float x;
        float y;
    };

    std::deque<Entry> m_waiting;
    /// The buttons as the events left them (the back end's frame start reads only three, from SDL's state).
    bool m_buttons[5]{};
};

} // namespace bkf::priv
