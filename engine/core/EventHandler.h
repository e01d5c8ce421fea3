#pragma once

#include <glm/vec2.hpp>

#include <cstdint>

namespace bkf {
struct Event;
class RenderTarget;
} // namespace bkf

namespace bk {

class Engine;

/// What the application does with the window's events: key chords for the engine, the window size for
/// the target's view, and the camera dragged with the left button while Space is held.
class EventHandler
{
public:
    /// The engine's key code of a scan code (numbered as the platform's), 0 for none.
    [[nodiscard]] static int toKeyCode(int scanCode);
    /// The chord's modifier value of the platform's key modifier bits: Alt 1 | Ctrl 2 | Shift 3 | GUI 4.
    [[nodiscard]] static int toMetaKey(std::uint32_t modifiers);

    /// Handles one event; the target (when there is one) takes the new view of a resized window.
    void onEvent(const bkf::Event& event, Engine& engine, bkf::RenderTarget* pTarget);

    [[nodiscard]] bool isSpaceHeld() const { return m_spaceHeld; }
    [[nodiscard]] bool isLeftHeld() const { return m_leftHeld; }

private:
    bool m_leftHeld{false};
    bool m_spaceHeld{false};
    glm::ivec2 m_lastMouse{0, 0};
};

} // namespace bk
