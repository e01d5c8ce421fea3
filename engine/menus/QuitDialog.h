#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>
#include <memory>

namespace bk {

class Engine;

/// Asks whether to quit: the question over a small frame on the darkened screen, yes left of the
/// middle and no right of it. It reports the answer and does nothing else: the owner quits or hides it.
class QuitDialog : public bkf::Drawable
{
public:
    using Callback = std::function<void(bool)>;

    QuitDialog();
    ~QuitDialog() override;

    /// Loads the sheet and the font and builds the texts and answers.
    void setEngine(Engine* pEngine);
    /// Called with true for yes, false for no.
    void setCallback(Callback callback);
    /// Builds the texts and answers anew (after a change of language).
    void updateLanguage();
    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    struct Impl;
    [[nodiscard]] Impl& getImpl() { return *m_pImpl; }

private:
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
