/*
 * Places one answer of the quit question on a fixed line and forwards clicks to its callback; the
 * text is laid out once the engine arrives and then follows the control's shake every update.
 */
#include "menus/BackButton.h"

#include "core/Engine.h"
#include "menus/MenuGeometry.h"
#include "services/GlobalBounds.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>

namespace bk {

namespace {

constexpr float LeftEndX = 580.0f;
constexpr float RightStartX = 700.0f;
constexpr float LineY = 400.0f;

} // namespace

BackButton::BackButton(int textId, bool left, Callback callback)
    : Control(true), m_textId(textId), m_left(left), m_callback(std::move(callback))
{
}

BackButton::~BackButton() = default;

glm::vec2 BackButton::anchorPosition() const
{
    // The left answer is anchored at its right end and the right one at its left start, which
    // leaves a 120 pixel gap between them around x 640.
    return {m_left ? LeftEndX : RightStartX, LineY};
}

void BackButton::onEngineSet()
{
    if (m_pEngine == nullptr)
        return;
    m_text.setFont(m_pEngine->getResourceManager().getFntFont("UIFontLarge.fnt"));
    m_text.setWideString(Engine::getText(m_textId));
    const bkf::Rect<float> bounds = m_text.getLocalBounds();
    // The origin sits at the right edge for the left answer, so a text 200 wide spans x 380 to
    // 580; its vertical middle sits on y 400.
    m_text.getTransform().setOrigin({m_left ? bounds.getWidth() : 0.0f, bounds.getHeight() / 2.0f});
    m_text.getTransform().setPosition(anchorPosition());
}

void BackButton::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    Control::update(elapsed, pointer);
    m_text.getTransform().setPosition(anchorPosition() + m_shakeOffset);
}

bool BackButton::contains(const glm::vec2& point) const
{
    return MenuGeometry::contains(getGlobalBounds(m_text), point);
}

void BackButton::onClick()
{
    if (m_callback)
        m_callback();
}

void BackButton::onStateChanged()
{
    m_text.setColor(MenuGeometry::stateColor(m_state));
}

void BackButton::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    m_text.draw(target, states);
}

} // namespace bk
