/*
 * Turns test calls into bkf::Event values and passes each straight to one EventHandler, together
 * with the engine and the optional render target. Because every call goes to the same handler, its
 * state carries from call to call as with real input.
 */
#include "EventFeeder.h"

#include <bkf/Event.h>

namespace brelk::testing {

namespace {

// Resetting the key member zeroes the fields not set here, so no event carries leftover values;
// the other builders reset their member the same way.
bkf::Event keyEvent(bkf::EventType type, int scanCode, std::uint32_t modifiers)
{
    bkf::Event event;
    event.type = type;
    event.key = {};
    event.key.scancode = scanCode;
    event.key.modifiers = modifiers;
    return event;
}

bkf::Event buttonEvent(bkf::EventType type, bkf::Mouse::Button button, int x, int y)
{
    bkf::Event event;
    event.type = type;
    event.mouseButton = {};
    event.mouseButton.button = button;
    event.mouseButton.x = x;
    event.mouseButton.y = y;
    return event;
}

} // namespace

void EventFeeder::keyDown(int scanCode, std::uint32_t modifiers)
{
    m_handler.onEvent(keyEvent(bkf::EventType::KeyPressed, scanCode, modifiers), m_engine, m_pTarget);
}

void EventFeeder::keyUp(int scanCode, std::uint32_t modifiers)
{
    m_handler.onEvent(keyEvent(bkf::EventType::KeyReleased, scanCode, modifiers), m_engine, m_pTarget);
}

void EventFeeder::mouseDown(bkf::Mouse::Button button, int x, int y)
{
    m_handler.onEvent(buttonEvent(bkf::EventType::MouseButtonPressed, button, x, y), m_engine, m_pTarget);
}

void EventFeeder::mouseUp(bkf::Mouse::Button button, int x, int y)
{
    m_handler.onEvent(buttonEvent(bkf::EventType::MouseButtonReleased, button, x, y), m_engine, m_pTarget);
}

// A move carries only a position; button state comes from mouseDown and mouseUp.
void EventFeeder::mouseMove(int x, int y)
{
    bkf::Event event;
    event.type = bkf::EventType::MouseMoved;
    event.mouseMove = {};
    event.mouseMove.x = x;
    event.mouseMove.y = y;
    m_handler.onEvent(event, m_engine, m_pTarget);
}

// Delivered like the other events; m_pTarget is null when the feeder was made without a target.
void EventFeeder::resize(int width, int height)
{
    bkf::Event event;
    event.type = bkf::EventType::WindowResized;
    event.resized = {};
    event.resized.width = width;
    event.resized.height = height;
    m_handler.onEvent(event, m_engine, m_pTarget);
}

} // namespace brelk::testing
