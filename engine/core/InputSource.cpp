#include "core/InputSource.h"

#include <bkf/RenderTarget.h>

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
    if (m_queuedCount < QueuedEventCount)
        m_queued[m_queuedCount++] = {at, pressed, position};
}

void InputSource::takeButtonSnapshot()
{
    // The oldest queued event that changes its button is this update's, whichever the button; the
    // events after it wait for the next updates, each change in an update of its own.
    m_snapshotPosition.reset();
    std::size_t taken = 0;
    std::optional<std::size_t> changed;
    while (taken < m_queuedCount && !changed)
    {
        const ButtonEvent& event = m_queued[taken++];
        if (event.pressed == m_down[event.button])
            continue;
        m_down[event.button] = event.pressed;
        m_snapshotPosition = event.position;
        changed = event.button;
    }
    std::copy(m_queued.begin() + static_cast<std::ptrdiff_t>(taken),
              m_queued.begin() + static_cast<std::ptrdiff_t>(m_queuedCount), m_queued.begin());
    m_queuedCount -= taken;

    // A button with no event waiting is as it is held now.
    for (std::size_t at = 0; at < ButtonCount; ++at)
    {
        if (at != changed && !isQueued(at))
            m_down[at] = isMouseButtonPressed(static_cast<bkf::Mouse::Button>(at));
    }
}

bool InputSource::isQueued(std::size_t button) const
{
    return std::any_of(m_queued.begin(), m_queued.begin() + static_cast<std::ptrdiff_t>(m_queuedCount),
                       [button](const ButtonEvent& event) { return event.button == button; });
}

glm::ivec2 InputSource::getSnapshotPosition() const
{
    return m_snapshotPosition ? *m_snapshotPosition : getMousePosition();
}

glm::vec2 InputSource::getSnapshotPosition(const bkf::View& view) const
{
    return bkf::RenderTarget::mapPixelCentreToCoords(getSnapshotPosition(), view, getTargetSize());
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
