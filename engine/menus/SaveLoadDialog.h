#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>
#include <memory>
#include <string>

namespace bk {

class Engine;

/// The nine savegame slots as a three-by-three grid over the darkened screen, each with its thumbnail,
/// play time and save time, and a back button. In save mode slot 1 (the automatic save) cannot be
/// chosen, in load mode an empty slot cannot. The dialog reports the chosen slot; its owner saves or
/// loads.
class SaveLoadDialog : public bkf::Drawable
{
public:
    using Callback = std::function<void()>;
    using SlotCallback = std::function<void(int)>;

    SaveLoadDialog();
    ~SaveLoadDialog() override;

    /// Loads the sheet and the heading font.
    void setEngine(Engine* pEngine);
    /// Called when back is clicked.
    void setCallback(Callback callback);
    /// Called with the chosen slot, 1 to 9.
    void setSlotCallback(SlotCallback callback);
    void setSaveMode(bool saveMode);
    [[nodiscard]] bool getSaveMode() const;
    /// Reads the slots from the savegames and thumbnails on disk; at each opening.
    void updateLanguage();
    /// Says in the slot (1 to 9) why it could not be used, as a slot that cannot be loaded says why.
    void showProblem(int slot, const std::string& problem);
    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    struct Impl;
    [[nodiscard]] Impl& getImpl() { return *m_pImpl; }

private:
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
