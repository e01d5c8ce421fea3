#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>
#include <memory>

namespace bk {

class Engine;

/// The options menu: six pages (main, sound, video, controls, text and speech, help) over the dimmed
/// game, with the save and load grid, the quit question and the help pages inside. Edits reach the
/// preferences and the sound volumes at once; "Prefs.json" is written at the next page change (and
/// when the dialog goes with edits unsaved).
class OptionsDialog : public bkf::Drawable
{
public:
    using Callback = std::function<void()>;

    OptionsDialog();
    ~OptionsDialog() override;

    /// Keeps the engine and asks for the main page; the art is read at the first update or draw.
    void setEngine(Engine* pEngine);
    /// Whether the main page offers saving; a change rebuilds a main page already built, and an open
    /// save page closes when saving is no longer offered.
    void setSaveEnabled(bool enabled);
    [[nodiscard]] bool getSaveEnabled() const;
    /// Called by the main page's back and after a slot was saved or loaded.
    void setCallback(Callback callback);
    /// Asks for the help page.
    void showHelp();

    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    struct Impl;
    [[nodiscard]] Impl& getImpl() { return *m_pImpl; }

private:
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
