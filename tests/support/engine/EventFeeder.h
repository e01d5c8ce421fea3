#pragma once

// Feeds window events to the application's event handling as the platform would: key presses and
// releases by scan code with the platform's modifier bits, mouse buttons and moves, window resizes.

#include <core/EventHandler.h>

#include <bkf/Mouse.h>

#include <cstdint>

namespace bk {
class Engine;
}
namespace bkf {
class RenderTarget;
}

namespace brelk::testing {

class EventFeeder
{
public:
    // Scan codes (the platform's numbering).
    static constexpr int ScanA = 4;
    static constexpr int ScanO = 18;
    static constexpr int ScanQ = 20;
    static constexpr int ScanMainRow1 = 30;
    static constexpr int ScanEscape = 41;
    static constexpr int ScanBackspace = 42;
    static constexpr int ScanTab = 43;
    static constexpr int ScanSpace = 44;
    static constexpr int ScanPeriod = 55;
    static constexpr int ScanPad1 = 89;

    // Modifier bits of the platform.
    static constexpr std::uint32_t LeftShift = 0x1;
    static constexpr std::uint32_t LeftCtrl = 0x40;
    static constexpr std::uint32_t RightAlt = 0x200;
    static constexpr std::uint32_t LeftGui = 0x400;

    /// Events go to the engine; a target, when given, takes the view of resized windows.
    explicit EventFeeder(bk::Engine& engine, bkf::RenderTarget* pTarget = nullptr)
        : m_engine(engine), m_pTarget(pTarget)
    {
    }

    void keyDown(int scanCode, std::uint32_t modifiers = 0);
    void keyUp(int scanCode, std::uint32_t modifiers = 0);
    void mouseDown(bkf::Mouse::Button button, int x, int y);
    void mouseUp(bkf::Mouse::Button button, int x, int y);
    void mouseMove(int x, int y);
    void resize(int width, int height);

    [[nodiscard]] const bk::EventHandler& handler() const { return m_handler; }

private:
    bk::Engine& m_engine;
    bkf::RenderTarget* m_pTarget;
    bk::EventHandler m_handler;
};

} // namespace brelk::testing
