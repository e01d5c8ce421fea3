#pragma once

#include "menus/Control.h"
#include "world/Text.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace bk {

/// A text centred on the screen's middle that shows the next of its texts on each click and reports
/// the new index. An index outside the list starts at 0; without texts it shows nothing.
class SwitchButton final : public Control
{
public:
    using Callback = std::function<void(int)>;

    SwitchButton(std::initializer_list<int> textIds, float y, bool enabled, int index, Callback callback);
    ~SwitchButton() override;

    void update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer) override;
    [[nodiscard]] bool contains(const glm::vec2& point) const override;
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] int getIndex() const { return m_index; }
    [[nodiscard]] const Text& getText() const { return m_text; }

protected:
    void onClick() override;
    void onStateChanged() override;
    void onEngineSet() override;

private:
    void showCurrentText();

    std::vector<int> m_textIds;
    int m_index;
    float m_y;
    Callback m_callback;
    Text m_text;
};

} // namespace bk
