#pragma once

#include "menus/Control.h"
#include "world/Text.h"

#include <bkf/Sprite.h>

#include <functional>
#include <memory>

namespace bkf {
class Texture;
}

namespace bk {

class SpriteSheet;

/// A value from 0 to 1: a label centred above y, a bar hanging below it and a handle on the bar. A
/// press on the bar moves the handle to the pointer; the drag goes on while the button is held and the
/// pointer stays at the bar's height, the handle pinned to the ends of its travel.
class Slider final : public Control
{
public:
    using Callback = std::function<void(float)>;

    Slider(int textId, float y, bool enabled, float value, Callback callback);
    ~Slider() override;

    /// Loads the label and the bar and handle frames; after `setEngine`.
    void setSpriteSheet(const SpriteSheet* pSpriteSheet);

    void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
    /// The bar.
    [[nodiscard]] bool contains(const glm::vec2& point) const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] float getValue() const { return m_value; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] float getMinX() const { return m_minX; }
    [[nodiscard]] float getMaxX() const { return m_maxX; }
    [[nodiscard]] const bkf::Sprite& getBar() const { return m_bar; }
    [[nodiscard]] const bkf::Sprite& getHandle() const { return m_handle; }
    [[nodiscard]] const Text& getLabel() const { return m_label; }

private:
    /// The handle's x for the value, kept on the bar.
    [[nodiscard]] float handleX() const;

    int m_textId;
    float m_y;
    float m_minX{0.0f};
    float m_maxX{0.0f};
    float m_value;
    bool m_dragging{false};
    bkf::Sprite m_bar;
    bkf::Sprite m_handle;
    Text m_label;
    Callback m_callback;
    std::shared_ptr<bkf::Texture> m_texture;
};

} // namespace bk
