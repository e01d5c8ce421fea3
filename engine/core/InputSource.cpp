#include "core/InputSource.h"

#include <algorithm>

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
    QueuedEvents& queued = m_queued[at];
    if (queued.count < QueuedEventCount)
        queued.events[queued.count++] = pressed;
}

void InputSource::takeButtonSnapshot()
{
    for (std::size_t at = 0; at < ButtonCount; ++at)
    {
        // The oldest queued event that changes the button is this update's; the rest wait for the next
        // updates. With none, the button is as it is held now.
        QueuedEvents& queued = m_queued[at];
        std::size_t taken = 0;
        bool changed = false;
        while (taken < queued.count && !changed)
            changed = queued.events[taken++] != m_down[at];
        std::copy(queued.events.begin() + static_cast<std::ptrdiff_t>(taken),
                  queued.events.begin() + static_cast<std::ptrdiff_t>(queued.count), queued.events.begin());
        queued.count -= taken;
        m_down[at] = changed ? !m_down[at] : isMouseButtonPressed(static_cast<bkf::Mouse::Button>(at));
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
