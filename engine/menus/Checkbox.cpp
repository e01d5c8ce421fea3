/*
 * Builds an option row from a text label and a sprite box. A click on the box or a call to
 * setChecked flips the value, reports it through the callback and then redraws the box frame and
 * colours. The label needs the engine and the box needs the sprite sheet; updateCheckState ties
 * both to the state and the value.
 */
#include "menus/Checkbox.h"

#include "core/Engine.h"
#include "menus/MenuGeometry.h"
#include "services/GlobalBounds.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>
#include "world/SpriteSheet.h"

namespace bk {

namespace {

constexpr float LabelX = 420.0f;
constexpr float BoxX = 820.0f;

} // namespace

Checkbox::Checkbox(int textId, float y, bool enabled, bool checked, Callback callback)
    : Control(enabled), m_callback(std::move(callback)), m_textId(textId), m_y(y), m_checked(checked)
{
}

Checkbox::~Checkbox() = default;

void Checkbox::onEngineSet()
{
    if (m_pEngine == nullptr)
        return;
    m_label.setFont(m_pEngine->getResourceManager().getFntFont("UIFontMedium.fnt"));
    m_label.setWideString(Engine::getText(m_textId));
    m_label.getTransform().setOrigin({0.0f, m_label.getLocalBounds().getHeight() / 2.0f});
    m_label.getTransform().setPosition({LabelX, m_y});
}

void Checkbox::setSpriteSheet(const SpriteSheet* pSpriteSheet)
{
    m_pSpriteSheet = pSpriteSheet;
    if (m_pSpriteSheet == nullptr)
        return;
    // The shared texture is kept here for as long as the sprite shows it.
    m_texture = m_pSpriteSheet->getTexture();
    if (m_texture != nullptr)
        m_box.setTexture(*m_texture, false);
    const bkf::Rect<int> frame = m_pSpriteSheet->getRect("option_unchecked");
    m_box.setTextureRect(frame);
    // The origin comes from the unchecked frame's size, halved, so the box is centred on x 820;
    // with the fourfold scale, a 16 by 16 frame covers 64 by 64 screen pixels.
    m_box.getTransform().setOrigin(glm::vec2(frame.getSize()) / 2.0f);
    m_box.getTransform().setPosition({BoxX, m_y});
    m_box.getTransform().setScale({MenuGeometry::ArtScale, MenuGeometry::ArtScale});
    updateCheckState();
}

void Checkbox::updateCheckState()
{
    const bkf::Color color = MenuGeometry::stateColor(m_state);
    m_box.setColor(color);
    m_label.setColor(color);
    if (m_pSpriteSheet != nullptr)
        m_box.setTextureRect(m_pSpriteSheet->getRect(m_checked ? "option_checked" : "option_unchecked"));
}

void Checkbox::setChecked(bool checked)
{
    // An unchanged value skips the callback, so repeated calls cannot report the same value twice.
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (m_callback)
        m_callback(checked);
    updateCheckState();
}

void Checkbox::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    Control::update(elapsed, pointer);
    m_label.getTransform().setPosition({LabelX + m_shakeOffset.x, m_y + m_shakeOffset.y});
    m_box.getTransform().setPosition({BoxX + m_shakeOffset.x, m_y + m_shakeOffset.y});
}

bool Checkbox::contains(const glm::vec2& point) const
{
    return MenuGeometry::contains(getGlobalBounds(m_box), point);
}

void Checkbox::onClick()
{
    // The value is flipped first, so the callback receives the value that is about to be shown.
    m_checked = !m_checked;
    if (m_callback)
        m_callback(m_checked);
    updateCheckState();
}

void Checkbox::onStateChanged()
{
    updateCheckState();
}

void Checkbox::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    m_label.draw(target, states);
    m_box.draw(target, states);
}

} // namespace bk
