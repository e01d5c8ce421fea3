/*
 * Builds a menu button whose text hangs centred below a given y, turns a click into its callback,
 * and recolours the text as the control moves between normal and hovered.
 */
#include "menus/Button.h"

#include "core/Engine.h"
#include "menus/ControlConstants.h"
#include "menus/MenuGeometry.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>

namespace bk {

Button::Button(int textId, float y, Callback callback, bool enabled, Size size)
    : Control(enabled), m_callback(std::move(callback)), m_textId(textId), m_y(y), m_size(size)
{
    // Later colour changes come only from state transitions, and a disabled control never changes
    // state, so a disabled button keeps this colour.
    m_text.setColor(enabled ? ControlConstants::NormalColor : ControlConstants::DisabledColor);
}

Button::~Button() = default;

void Button::onEngineSet()
{
    if (m_pEngine == nullptr)
        return;
    m_text.setFont(m_pEngine->getResourceManager().getFntFont(m_size == Size::Large ? "UIFontLarge.fnt"
                                                                                     : "UIFontMedium.fnt"));
    m_text.setWideString(Engine::getText(m_textId));
    // The origin is the top middle, so a text 300 wide at y 142 spans x 490 to 790 and runs down
    // from y 142.
    m_text.getTransform().setOrigin({m_text.getLocalBounds().getWidth() / 2.0f, 0.0f});
    m_text.getTransform().setPosition({MenuGeometry::CenterX, m_y});
}

void Button::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    Control::update(elapsed, pointer);
    m_text.getTransform().setPosition({MenuGeometry::CenterX + m_shakeOffset.x, m_y + m_shakeOffset.y});
}

bool Button::contains(const glm::vec2& point) const
{
    // The test runs in the text's own coordinates, so the shaken position and the origin are both
    // accounted for.
    return MenuGeometry::containsLocal(m_text, point);
}

void Button::onClick()
{
    if (m_callback)
        m_callback();
}

void Button::onStateChanged()
{
    m_text.setColor(MenuGeometry::stateColor(m_state));
}

void Button::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    m_text.draw(target, states);
}

} // namespace bk
