#pragma once

#include <bkf/Drawable.h>
#include <bkf/TimeSpan.h>

#include <functional>
#include <memory>

namespace bk {

class Engine;

/// The start screen's menu: load game, new game, options, help and quit over the start-screen room,
/// with its own save and load grid (load only), options (saving never offered) and quit question. It
/// starts nothing itself: a new game and a chosen slot go to the engine's callbacks.
class StartScreenDialog : public bkf::Drawable
{
public:
    using NewGameCallback = std::function<void()>;
    using SlotCallback = std::function<void(int)>;

    StartScreenDialog();
    ~StartScreenDialog() override;

    /// Keeps the engine and asks for the main menu; the art is read at the first update.
    void setEngine(Engine* pEngine);
    /// Called when the player starts a new game.
    void setNewGameCallback(NewGameCallback callback);
    /// Called with the savegame slot (1 to 9) the player chose.
    void setSlotCallback(SlotCallback callback);

    void update(const bkf::TimeSpan& elapsed);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    struct Impl;
    [[nodiscard]] Impl& getImpl() { return *m_pImpl; }

private:
    std::unique_ptr<Impl> m_pImpl;
};

} // namespace bk
