/*
 * Turns window events into engine input: key events become chords of a key code and modifier flags
 * for the engine's keyDown or keyUp, mouse buttons go to the engine's input source in pixels, and
 * a resize resets the target's view. Three members persist between events: whether space is held,
 * whether the left button is held, and the last mouse position. Together they let a mouse drag
 * with space held pan the camera.
 */
#include "core/EventHandler.h"

#include "core/Camera.h"
#include "core/Engine.h"
#include "core/InputSource.h"
#include "services/Input.h"

#include <bkf/Event.h>
#include <bkf/RenderTarget.h>
#include <bkf/View.h>
#include <bkf/Window.h>

namespace bk {

namespace {

// The ranges below rely on each group of scan codes being consecutive: letters, main-row digits 1
// to 9, the function keys, the arrow codes and keypad 1 to 9.
constexpr int ScanA = 4;
constexpr int ScanZ = 29;
constexpr int ScanMainRow1 = 30;
constexpr int ScanMainRow9 = 38;
constexpr int ScanReturn = 40;
constexpr int ScanEscape = 41;
constexpr int ScanBackspace = 42;
constexpr int ScanTab = 43;
constexpr int ScanSpace = 44;
constexpr int ScanPeriod = 55;
constexpr int ScanF1 = 58;
constexpr int ScanF12 = 69;
constexpr int ScanRight = 79;
constexpr int ScanUp = 82;
constexpr int ScanPad1 = 89;
constexpr int ScanPad9 = 97;
constexpr int ScanPad0 = 98;

/// The platform's key codes of the function and arrow keys are their scan codes with this bit.
constexpr int ScanCodeKeyBit = 0x40000000;

// Each modifier flag is set when any bit of its mask is set.
constexpr std::uint32_t ModifierShift = 0x3;
constexpr std::uint32_t ModifierCtrl = 0xC0;
constexpr std::uint32_t ModifierAlt = 0x300;
constexpr std::uint32_t ModifierGui = 0xC00;

/// A mouse jump this wide or wider moves no camera.
constexpr int MaxDragStep = 49;

} // namespace

// Letters, main-row digits and keypad digits map by offset onto consecutive key codes, so scan
// code 6 gives KeyA + 2. Function and arrow keys get the platform bit added. Any other unlisted
// code gives KeyNone, which onEvent drops.
int EventHandler::toKeyCode(int scanCode)
{
    if (scanCode >= ScanA && scanCode <= ScanZ)
        return KeyA + (scanCode - ScanA);
    if (scanCode >= ScanMainRow1 && scanCode <= ScanMainRow9)
        return KeyMainRow1 + (scanCode - ScanMainRow1);
    if ((scanCode >= ScanF1 && scanCode <= ScanF12) || (scanCode >= ScanRight && scanCode <= ScanUp))
        return ScanCodeKeyBit + scanCode;
    if (scanCode >= ScanPad1 && scanCode <= ScanPad9)
        return KeyPad1 + (scanCode - ScanPad1);
    switch (scanCode)
    {
    case ScanReturn: return KeyReturn;
    case ScanEscape: return KeyEscape;
    case ScanBackspace: return KeyBackspace;
    case ScanTab: return KeyTab;
    case ScanSpace: return KeySpace;
    case ScanPeriod: return KeyPeriod;
    case ScanPad0: return KeyPad0;
    default: return KeyNone;
    }
}

int EventHandler::toMetaKey(std::uint32_t modifiers)
{
    // Flags combine with OR, so Ctrl+Shift sets both bits.
    int meta = 0;
    if ((modifiers & ModifierAlt) != 0)
        meta |= static_cast<int>(MetaKeys::Alt);
    if ((modifiers & ModifierCtrl) != 0)
        meta |= static_cast<int>(MetaKeys::Ctrl);
    if ((modifiers & ModifierShift) != 0)
        meta |= static_cast<int>(MetaKeys::Shift);
    if ((modifiers & ModifierGui) != 0)
        meta |= static_cast<int>(MetaKeys::GUI);
    return meta;
}

void EventHandler::onEvent(const bkf::Event& event, Engine& engine, bkf::RenderTarget* pTarget)
{
    switch (event.type)
    {
    case bkf::EventType::WindowResized:
        if (pTarget != nullptr)
        {
            // The resized size is scaled by dpiScale: at a scale of 2, a 640x360 resize gives a
            // 1280x360... a 1280x720 view anchored at the origin.
            const glm::vec2 size(static_cast<float>(event.resized.width) * bkf::Window::dpiScale,
                                 static_cast<float>(event.resized.height) * bkf::Window::dpiScale);
            pTarget->setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, size)));
        }
        break;
    case bkf::EventType::KeyPressed:
    case bkf::EventType::KeyReleased:
    {
        const bool pressed = event.type == bkf::EventType::KeyPressed;
        // A key with no engine code reaches neither keyDown nor keyUp, but space still updates its
        // held flag below.
        if (const int code = toKeyCode(event.key.scancode); code != KeyNone)
        {
            const Input chord{toMetaKey(event.key.modifiers), code};
            if (pressed)
                engine.keyDown(chord);
            else
                engine.keyUp(chord);
        }
        // The held flag follows the raw scan code, so it does not depend on the key mapping.
        if (event.key.scancode == ScanSpace)
            m_spaceHeld = pressed;
        break;
    }
    case bkf::EventType::MouseButtonPressed:
        // Both buttons are forwarded, but only the left one starts a drag, and its press position
        // is the drag's start.
        engine.getInputSource().onButtonEvent(event.mouseButton.button, true,
                                              bkf::Mouse::toPixels({event.mouseButton.x, event.mouseButton.y}));
        if (event.mouseButton.button == bkf::Mouse::Button::Left)
        {
            m_leftHeld = true;
            m_lastMouse = {event.mouseButton.x, event.mouseButton.y};
        }
        break;
    case bkf::EventType::MouseButtonReleased:
        engine.getInputSource().onButtonEvent(event.mouseButton.button, false,
                                              bkf::Mouse::toPixels({event.mouseButton.x, event.mouseButton.y}));
        if (event.mouseButton.button == bkf::Mouse::Button::Left)
            m_leftHeld = false;
        break;
    case bkf::EventType::MouseMoved:
        // The camera moves opposite to the mouse step since the last move. Only the horizontal
        // step is tested against MaxDragStep: a 60-pixel jump moves no camera.
        if (m_leftHeld && m_spaceHeld)
        {
            const glm::ivec2 mouse(event.mouseMove.x, event.mouseMove.y);
            const glm::ivec2 delta = mouse - m_lastMouse;
            if (delta.x >= -MaxDragStep && delta.x <= MaxDragStep)
                engine.getCamera().move({static_cast<float>(-delta.x), static_cast<float>(-delta.y)});
            // The position updates even when the step is skipped, so the next move measures from
            // here.
            m_lastMouse = mouse;
        }
        break;
    default:
        break;
    }
}

} // namespace bk
