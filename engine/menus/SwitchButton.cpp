/*
 * Cycles a text centred on the screen's middle through its list of text ids. The constructor
 * starts a bad index at 0, onEngineSet loads the font and the current text, each click steps to
 * the next index, wrapping to 0, and reports it, and each update moves the text by the shake
 * offset. The hit area is the text's bounds, so it changes with each text's width.
 */
#include "menus/SwitchButton.h"

#include "core/Engine.h"
#include "menus/MenuGeometry.h"
#include "services/GlobalBounds.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>

namespace bk {

SwitchButton::SwitchButton(std::initializer_list<int> textIds, float y, bool enabled, int index, Callback callback)
    : Control(enabled), m_textIds(textIds), m_index(index), m_y(y), m_callback(std::move(callback))
{
    // Example: index 5 or -1 with three texts starts at 0; with no texts the index is 0 too.
    if (m_index < 0 || m_index >= static_cast<int>(m_textIds.size()))
        m_index = 0;
}

SwitchButton::~SwitchButton() = default;

void SwitchButton::showCurrentText()
{
    m_text.setWideString(m_textIds.empty() ? std::wstring() : Engine::getText(m_textIds[static_cast<std::size_t>(m_index)]));
    // A top-centre origin keeps each text centred however wide it is.
    m_text.getTransform().setOrigin({m_text.getLocalBounds().getWidth() / 2.0f, 0.0f});
}

void SwitchButton::onEngineSet()
{
    if (m_pEngine == nullptr)
        return;
    m_text.setFont(m_pEngine->getResourceManager().getFntFont("UIFontMedium.fnt"));
    showCurrentText();
    m_text.getTransform().setPosition({MenuGeometry::CenterX, m_y});
}

void SwitchButton::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    Control::update(elapsed, pointer);
    m_text.getTransform().setPosition({MenuGeometry::CenterX + m_shakeOffset.x, m_y + m_shakeOffset.y});
}

bool SwitchButton::contains(const glm::vec2& point) const
{
    return MenuGeometry::contains(getGlobalBounds(m_text), point);
}

void SwitchButton::onClick()
{
    if (m_textIds.empty())
        return;
    // With three texts the index runs 0, 1, 2, 0.
    m_index = (m_index + 1) % static_cast<int>(m_textIds.size());
    m_text.setWideString(Engine::getText(m_textIds[static_cast<std::size_t>(m_index)]));
    // The callback gets the new index before the origin is recentred for the new text's width.
    if (m_callback)
        m_callback(m_index);
    m_text.getTransform().setOrigin({m_text.getLocalBounds().getWidth() / 2.0f, 0.0f});
}

void SwitchButton::onStateChanged()
{
    // The colour follows the control's state.
    m_text.setColor(MenuGeometry::stateColor(m_state));
}

void SwitchButton::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    m_text.draw(target, states);
}

} // namespace bk
