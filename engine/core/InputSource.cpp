#include "core/InputSource.h"

namespace bk {

namespace {

/// The index of a button in the tables, or none (-1) for a value outside them.
int indexOf(bkf::Mouse::Button button)
{
    const int index = static_cast<int>(button);
    return index >= 0 && index < static_cast<int>(InputSource::ButtonCount) ? index : -1;
}

} // namespace

void InputSource::onButtonEvent(bkf::Mouse::Button button, bool pressed)
{
    const int index = indexOf(button);
    if (index < 0)
        return;
    const auto at = static_cast<std::size_t>(index);
    m_heldByEvents[at] = pressed;
    if (pressed)
        m_pressedSinceSnapshot[at] = true;
}

void InputSource::takeButtonSnapshot()
{
    for (std::size_t at = 0; at < ButtonCount; ++at)
    {
        m_down[at] = m_pressedSinceSnapshot[at] || isMouseButtonPressed(static_cast<bkf::Mouse::Button>(at));
        m_pressedSinceSnapshot[at] = false;
    }
}

bool InputSource::isButtonDown(bkf::Mouse::Button button) const
{
    const int index = indexOf(button);
    return index >= 0 && m_down[static_cast<std::size_t>(index)];
}

bool InputSource::isHeldByEvents(bkf::Mouse::Button button) const
{
    const int index = indexOf(button);
    return index >= 0 && m_heldByEvents[static_cast<std::size_t>(index)];
}

} // namespace bk
