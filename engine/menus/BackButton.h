#pragma once

#include "menus/Control.h"
#include "world/Text.h"

#include <functional>

namespace bk {

/// An answer of the quit question: a large text on the line y 400, ending at x 580 (left) or
/// starting at x 700 (right); a click calls its callback.
class BackButton final : public Control
{
public:
    using Callback = std::function<void()>;

    BackButton(int textId, bool left, Callback callback);
    ~BackButton() override;

    void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
    [[nodiscard]] bool contains(const glm::vec2& point) const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] const Text& getText() const { return m_text; }

protected:
    void onClick() override;
    void onStateChanged() override;
    void onEngineSet() override;

private:
    [[nodiscard]] glm::vec2 anchorPosition() const;

    int m_textId;
    bool m_left;
    Callback m_callback;
    Text m_text;
};

} // namespace bk
