/*
 * Declares the centred menu button, with a choice of the large or medium menu font.
 */
#pragma once

#include "menus/Control.h"
#include "world/Text.h"

#include <functional>

namespace bk {

/// A text centred on the screen's middle, hanging below its y; a click calls its callback.
class Button final : public Control
{
public:
    // The value picks the font in onEngineSet: Large loads UIFontLarge.fnt and Medium loads
    // UIFontMedium.fnt.
    enum class Size : int
    {
        Large = 0,
        Medium = 1,
    };
    using Callback = std::function<void()>;

    // By default the button is enabled and large; the options pages pass Medium for their back
    // buttons.
    Button(int textId, float y, Callback callback, bool enabled = true, Size size = Size::Large);
    ~Button() override;

    void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
    [[nodiscard]] bool contains(const glm::vec2& point) const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] const Text& getText() const { return m_text; }

protected:
    void onClick() override;
    void onStateChanged() override;
    void onEngineSet() override;

private:
    Callback m_callback;
    int m_textId;
    float m_y;
    Text m_text;
    Size m_size;
};

} // namespace bk
