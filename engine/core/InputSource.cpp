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

void InputSource::onButtonEvent(bkf::Mouse::Button button, bool pressed, const glm::ivec2& position)
{
    const int index = indexOf(button);
    if (index < 0)
        return;
    const auto at = static_cast<std::size_t>(index);
    m_heldByEvents[at] = pressed;
    QueuedEvents& queued = m_queued[at];
    if (queued.count < QueuedEventCount)
        queued.events[queued.count++] = {pressed, position, m_eventCount};
    ++m_eventCount;
}

void InputSource::takeButtonSnapshot()
{
    m_snapshotEvent.reset();
    for (std::size_t at = 0; at < ButtonCount; ++at)
    {
        // The oldest queued event that changes the button is this update's; the rest wait for the next
        // updates. With none, the button is as it is held now.
        QueuedEvents& queued = m_queued[at];
        std::size_t taken = 0;
        bool changed = false;
        while (taken < queued.count && !changed)
            changed = queued.events[taken++].pressed != m_down[at];
        if (changed)
        {
            // the snapshot's position is a release's, where a click acts, before a press's; then the
            // earlier event's
            const ButtonEvent& event = queued.events[taken - 1];
            const auto precedes = [](const ButtonEvent& a, const ButtonEvent& b) {
                return a.pressed != b.pressed ? !a.pressed : a.order < b.order;
            };
            if (!m_snapshotEvent || precedes(event, *m_snapshotEvent))
                m_snapshotEvent = event;
        }
        std::copy(queued.events.begin() + static_cast<std::ptrdiff_t>(taken),
                  queued.events.begin() + static_cast<std::ptrdiff_t>(queued.count), queued.events.begin());
        queued.count -= taken;
        m_down[at] = changed ? !m_down[at] : isMouseButtonPressed(static_cast<bkf::Mouse::Button>(at));
    }
}

glm::ivec2 InputSource::getSnapshotPosition() const
{
    return m_snapshotEvent ? m_snapshotEvent->position : getMousePosition();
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
