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

/// A label from x 420 and a box centred on x 820, both centred on the row's y; a click on the box
/// toggles it and reports the new value.
class Checkbox final : public Control
{
public:
    using Callback = std::function<void(bool)>;

    Checkbox(int textId, float y, bool enabled, bool checked, Callback callback);
    ~Checkbox() override;

    /// The sheet of the box frames; after `setEngine`.
    void setSpriteSheet(const SpriteSheet* pSpriteSheet);
    /// Reports a change of the value; nothing when it stays.
    void setChecked(bool checked);
    [[nodiscard]] bool isChecked() const { return m_checked; }
    /// Colour by state and the box frame by the value.
    void updateCheckState();

    void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
    /// The box only; the label is not part of the hit area.
    [[nodiscard]] bool contains(const glm::vec2& point) const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] const Text& getLabel() const { return m_label; }
    [[nodiscard]] const bkf::Sprite& getBox() const { return m_box; }

protected:
    void onClick() override;
    void onStateChanged() override;
    void onEngineSet() override;

private:
    Callback m_callback;
    int m_textId;
    float m_y;
    bool m_checked;
    Text m_label;
    bkf::Sprite m_box;
    const SpriteSheet* m_pSpriteSheet{nullptr};
    std::shared_ptr<bkf::Texture> m_texture;
};

} // namespace bk
