/*
 * Runs the hover and click logic shared by the menu controls. Each update recomputes the state
 * from the pointer and fires onClick on a release over the control. Entering the hover plays a
 * sound and starts a short shake, whose offset the subclasses add to their positions.
 */
#include "menus/Control.h"

#include "core/Engine.h"
#include "core/InputSource.h"
#include "services/SoundManager.h"

#include <cmath>

namespace bk {

Control::Control(bool enabled) : m_state(enabled ? Normal : Disabled) {}

Control::~Control() = default;

void Control::setEngine(Engine* pEngine)
{
    m_pEngine = pEngine;
    onEngineSet();
}

bool Control::isLeftButtonDown() const
{
    return m_pEngine != nullptr && m_pEngine->getInputSource().isButtonDown(bkf::Mouse::Button::Left);
}

void Control::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    const int oldState = m_state;
    // Disabled is fixed at construction, and nothing here leaves that state.
    if (oldState == Disabled)
        return;

    m_state = Normal;
    if (contains(pointer))
    {
        m_state = Hovered;
        const bool down = isLeftButtonDown();
        if (m_lastLeftButton && !down)
            onClick();
        m_lastLeftButton = down;
    }

    if (m_state != oldState)
    {
        if (m_state == Hovered)
        {
            startHover();
            onStateChanged();
        }
        else
        {
            m_shaking = false;
            onStateChanged();
            // Leaving the hover stops the shake and skips its step.
            return;
        }
    }

    if (m_shaking && m_state == Hovered)
    {
        m_shakeTime += elapsed.getTotalSeconds() * 20.0f;
        m_shakeOffset = {std::cos(m_shakeTime + 0.3f) * 0.6f, std::sin(m_shakeTime) * 0.6f};
        // Shake time runs at twenty times real seconds and stops at 10, so a shake lasts half a
        // second; at 60 updates a second that is 30 steps of about 0.33.
        m_shaking = m_shakeTime < 10.0f;
    }
}

void Control::startHover()
{
    m_shaking = true;
    m_shakeTime = 0.0f;
    if (m_pEngine == nullptr)
        return;
    SoundManager& sounds = m_pEngine->getSoundManager();
    if (const auto& hover = sounds.getSoundHover())
        (void)sounds.playSound(hover, 1, bkf::TimeSpan::Zero, 0);
}

} // namespace bk
