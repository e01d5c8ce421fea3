#pragma once

#include "menus/Control.h"
#include "world/Text.h"

#include <bkf/Anchor.h>

#include <functional>

namespace bk {

/// A text of the help pages placed by one of its corners; a click calls its callback. An invisible
/// button is neither drawn nor hit.
class HelpButton final : public Control
{
public:
    using Callback = std::function<void()>;

    /// Font size 0 is the large menu font, anything else the medium one.
    HelpButton(int textId, int fontSize, Callback callback);
    ~HelpButton() override;

    void setCallback(Callback callback) { m_callback = std::move(callback); }
    /// Where the text's origin goes.
    void setPosition(const glm::vec2& position);
    /// Puts the text's origin on that corner of its bounds.
    void setAnchor(bkf::Anchor anchor) { m_text.setAnchor(anchor); }
    void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] bool isVisible() const { return m_visible; }

    void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
    [[nodiscard]] bool contains(const glm::vec2& point) const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] const Text& getText() const { return m_text; }

protected:
    void onClick() override;
    void onStateChanged() override;
    void onEngineSet() override;

private:
    int m_textId;
    glm::vec2 m_position{0.0f, 0.0f};
    Callback m_callback;
    Text m_text;
    int m_fontSize;
    bool m_visible{true};
};

} // namespace bk
