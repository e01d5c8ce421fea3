#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>

namespace bk {

class Engine;

/// The options dialog the engine shows in its Options state.
class OptionsDialog : public bkf::Drawable
{
public:
    using Callback = std::function<void()>;

    OptionsDialog();
    ~OptionsDialog() override;

    void setEngine(Engine* pEngine) { m_pEngine = pEngine; }
    void setSaveEnabled(bool enabled) { m_saveEnabled = enabled; }
    [[nodiscard]] bool getSaveEnabled() const { return m_saveEnabled; }
    /// Called when the dialog closes.
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

private:
    Engine* m_pEngine{nullptr};
    bool m_saveEnabled{true};
    Callback m_callback;
};

} // namespace bk
