/*
 * Places a help page text at a stored position plus the shake offset and calls its callback on a
 * click; an invisible button is neither drawn nor hit tested.
 */
#include "menus/HelpButton.h"

#include "core/Engine.h"
#include "menus/ControlConstants.h"
#include "menus/MenuGeometry.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>

namespace bk {

HelpButton::HelpButton(int textId, int fontSize, Callback callback)
    : Control(true), m_textId(textId), m_callback(std::move(callback)), m_fontSize(fontSize)
{
    m_text.setColor(ControlConstants::NormalColor);
}

HelpButton::~HelpButton() = default;

void HelpButton::setPosition(const glm::vec2& position)
{
    // The position is kept because update rewrites the text's position from this value every
    // frame.
    m_position = position;
    m_text.getTransform().setPosition(position);
}

void HelpButton::onEngineSet()
{
    if (m_pEngine == nullptr)
        return;
    m_text.setFont(m_pEngine->getResourceManager().getFntFont(m_fontSize == 0 ? "UIFontLarge.fnt" : "UIFontMedium.fnt"));
    m_text.setWideString(Engine::getText(m_textId));
    // Applies a position that was set before the engine arrived.
    m_text.getTransform().setPosition(m_position);
}

void HelpButton::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    Control::update(elapsed, pointer);
    m_text.getTransform().setPosition(m_position + m_shakeOffset);
}

bool HelpButton::contains(const glm::vec2& point) const
{
    // An invisible button never becomes hovered, so it does not shake, play the hover sound or
    // click.
    return m_visible && MenuGeometry::containsLocal(m_text, point);
}

void HelpButton::onClick()
{
    if (m_callback)
        m_callback();
}

void HelpButton::onStateChanged()
{
    m_text.setColor(MenuGeometry::stateColor(m_state));
}

void HelpButton::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    if (m_visible)
        m_text.draw(target, states);
}

} // namespace bk
