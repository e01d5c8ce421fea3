#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>

namespace bk {

class Engine;

/// The start screen the engine shows in its StartScreen state.
class StartScreenDialog : public bkf::Drawable
{
public:
    using NewGameCallback = std::function<void()>;
    using SlotCallback = std::function<void(int)>;

    StartScreenDialog();
    ~StartScreenDialog() override;

    void setEngine(Engine* pEngine) { m_pEngine = pEngine; }
    /// Called when the player starts a new game.
    void setNewGameCallback(NewGameCallback callback) { m_newGameCallback = std::move(callback); }
    /// Called with the savegame slot (1 to 9) the player chose.
    void setSlotCallback(SlotCallback callback) { m_slotCallback = std::move(callback); }

    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

private:
    Engine* m_pEngine{nullptr};
    NewGameCallback m_newGameCallback;
    SlotCallback m_slotCallback;
};

} // namespace bk
