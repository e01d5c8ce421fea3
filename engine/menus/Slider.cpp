/*
 * Lays out and drives a horizontal slider. setSpriteSheet places the label, bar and handle from
 * the sheet and fixes the handle's travel, m_minX to m_maxX, as the bar's scaled width centred on
 * the screen's middle. Each update colours the parts, starts, keeps or ends a drag from the
 * pointer and the left button, and while dragging turns the pointer's clamped x into a value from
 * 0 to 1, reported only when it changes. setSpriteSheet needs the engine set first for the label;
 * until a sheet is given the travel is 0 to 0.
 */
#include "menus/Slider.h"

#include "core/Engine.h"
#include "menus/MenuGeometry.h"
#include "services/GlobalBounds.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>
#include "world/SpriteSheet.h"

#include <algorithm>

namespace bk {

namespace {

/// Where the handle shows a value: a stored value beyond 0..1 (a hand-edited preference) sits at the
/// nearer end of the bar; the value itself is kept.
float shownValue(float value)
{
    // Any comparison with NaN is false, so the negated test sends NaN and every value at or below
    // 0 to 0, where std::min alone would pass NaN through.
    if (!(value > 0.0f)) // NaN too
        return 0.0f;
    // Example: a stored 1.5 shows at 1, 0.4 stays 0.4.
    return std::min(value, 1.0f);
}

} // namespace

Slider::Slider(int textId, float y, bool enabled, float value, Callback callback)
    : Control(enabled), m_textId(textId), m_y(y), m_value(value), m_callback(std::move(callback))
{
}

Slider::~Slider() = default;

void Slider::setSpriteSheet(const SpriteSheet* pSpriteSheet)
{
    // Without an engine the label is left as it was, but the bar and handle are still set up from
    // the sheet.
    if (m_pEngine != nullptr)
    {
        m_label.setFont(m_pEngine->getResourceManager().getFntFont("UIFontMedium.fnt"));
        m_label.setWideString(Engine::getText(m_textId));
        const bkf::Rect<float> bounds = m_label.getLocalBounds();
        // A bottom-centre origin puts the label's baseline at m_y, so it sits above the bar that
        // hangs from the same y.
        m_label.getTransform().setOrigin({bounds.getWidth() / 2.0f, bounds.getHeight()});
        m_label.getTransform().setPosition({MenuGeometry::CenterX, m_y});
    }
    // A null sheet leaves the bar, handle and travel as they were.
    if (pSpriteSheet == nullptr)
        return;

    m_texture = pSpriteSheet->getTexture();
    if (m_texture != nullptr)
    {
        m_bar.setTexture(*m_texture, false);
        m_handle.setTexture(*m_texture, false);
    }
    const bkf::Rect<int> bar = pSpriteSheet->getRect("slider");
    m_bar.setTextureRect(bar);
    // A top-centre origin makes the bar hang below m_y, centred on the screen's middle.
    m_bar.getTransform().setOrigin({static_cast<float>(bar.getWidth()) / 2.0f, 0.0f});
    m_bar.getTransform().setPosition({MenuGeometry::CenterX, m_y});
    m_bar.getTransform().setScale({MenuGeometry::ArtScale, MenuGeometry::ArtScale});
    // The travel is the bar's drawn width: a 200-pixel frame at a scale of 2 gives halfTravel 200,
    // so the handle runs from CenterX - 200 to CenterX + 200.
    const float halfTravel = static_cast<float>(bar.getWidth()) * MenuGeometry::ArtScale / 2.0f;
    m_minX = MenuGeometry::CenterX - halfTravel;
    m_maxX = MenuGeometry::CenterX + halfTravel;

    const bkf::Rect<int> handle = pSpriteSheet->getRect("slider_handle");
    m_handle.setTextureRect(handle);
    m_handle.getTransform().setOrigin({static_cast<float>(handle.getWidth()) / 2.0f, 0.0f});
    // handleX reads m_minX and m_maxX, so the handle is placed only after they are set.
    m_handle.getTransform().setPosition({handleX(), m_y});
    m_handle.getTransform().setScale({MenuGeometry::ArtScale, MenuGeometry::ArtScale});
}

bool Slider::contains(const glm::vec2& point) const
{
    // Only the bar's screen bounds count for hovering; the label and a handle reaching past the
    // bar do not.
    return MenuGeometry::contains(getGlobalBounds(m_bar), point);
}

void Slider::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    // Control's update runs before m_state and m_shakeOffset are read below.
    Control::update(elapsed, pointer);

    const bkf::Rect<float> bar = getGlobalBounds(m_bar);
    const bool down = isLeftButtonDown();
    // Releasing the button ends any drag, wherever the pointer is.
    if (!down)
        m_dragging = false;

    bkf::Color color = MenuGeometry::stateColor(Control::Normal);
    if (m_state == Control::Disabled)
    {
        color = MenuGeometry::stateColor(Control::Disabled);
    }
    else if (MenuGeometry::contains(bar, pointer))
    {
        color = MenuGeometry::stateColor(Control::Hovered);
        // A press over the bar starts the drag, so the handle jumps to the pointer in this same
        // frame.
        if (down)
            m_dragging = true;
    }
    else
    {
        // A started drag goes on beside the bar, as long as the pointer stays at its height.
        const bool besideBar = pointer.y >= bar.min.y && pointer.y < bar.max.y;
        // Example: with the bar from y 300 to 320, a drag continues at y 310 far to the right but
        // stops at y 320 or beyond.
        if (!(m_dragging && besideBar))
            m_dragging = false;
    }
    m_bar.setColor(color);
    m_label.setColor(color);

    if (m_dragging)
    {
        const float x = std::clamp(pointer.x, m_minX, m_maxX);
        // With travel 440 to 840, x 540 gives 0.25; a zero-width travel gives 0 instead of
        // dividing by zero.
        const float value = m_maxX > m_minX ? (x - m_minX) / (m_maxX - m_minX) : 0.0f;
        // Reported only on change, so a still pointer does not repeat the callback; the value here
        // always lies in 0..1.
        if (value != m_value)
        {
            m_value = value;
            if (m_callback)
                m_callback(value);
        }
        // During a drag only the handle moves; the label and bar keep their last positions.
        m_handle.getTransform().setPosition({x, m_y});
    }
    else if (m_state == Control::Hovered)
    {
        const glm::vec2 shaken(MenuGeometry::CenterX + m_shakeOffset.x, m_y + m_shakeOffset.y);
        m_label.getTransform().setPosition(shaken);
        m_bar.getTransform().setPosition(shaken);
        m_handle.getTransform().setPosition({handleX() + m_shakeOffset.x, m_y + m_shakeOffset.y});
    }
}

float Slider::handleX() const
{
    // Example: travel 440 to 840 and value 0.25 give 540; a stored 1.5 gives 840.
    return m_minX + shownValue(m_value) * (m_maxX - m_minX);
}

void Slider::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // The handle is drawn last so it lies over the bar.
    m_label.draw(target, states);
    m_bar.draw(target, states);
    m_handle.draw(target, states);
}

} // namespace bk
