#pragma once

#include "dialogs/DialogSlot.h"
#include "dialogs/DialogState.h"

#include <bkf/Drawable.h>
#include <bkf/Rect.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bk {

class DialogPlayer;
class DialogScriptAbstract;
class Engine;
class Text;

/// The engine's window onto dialogs: owns the dialog player and the engine's script object for it,
/// steps the player once per engine update, shows the offered choices at the bottom of the screen in
/// the speaking actor's dialog colours, scrolls lines too wide for the screen while the mouse rests on
/// them and takes a choice by click, by key command or by script.
class DialogManager : public bkf::Drawable
{
public:
    static constexpr int SlotCount = 9;
    /// The top of the first line in the 1280 x 720 view.
    static constexpr float FirstLineTop = 504.0f;
    /// How fast a wide line scrolls, in view units per second.
    static constexpr float ScrollSpeed = 25.0f;

    DialogManager();
    ~DialogManager() override;

    /// Makes the engine's script object and a new dialog player on it.
    void setEngine(Engine* pEngine);
    /// The mouse in the 1280 x 720 view.
    void setMousePosition(const glm::vec2& pos) { m_mousePos = pos; }
    /// Starts the dialog (its name without ".bvorn") at the label for the actor. A missing file
    /// (std::logic_error) or a malformed one (std::domain_error) leaves everything as it was.
    void start(const std::string& actor, const std::string& dialog, const std::string& label);
    /// Takes the offered line n (1 to 9; anything else does nothing).
    void choose(int n);
    void update(const bkf::TimeSpan& elapsed);
    /// Draws the offered lines in the 1280 x 720 view.
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;
    /// Calls the script's "onDialogEnded".
    void onDialogEnded();
    /// Ends the running dialog without a word to the scripts: its choices go at once.
    void stop();

    [[nodiscard]] DialogState getState() const { return m_state; }
    [[nodiscard]] DialogPlayer* getPlayer() const { return m_pPlayer.get(); }
    [[nodiscard]] const std::array<DialogSlot, SlotCount>& getSlots() const { return m_slots; }

private:
    /// One shown line: its slot, its text placed in the view, the text's rectangle and the box in which
    /// the mouse is over the line. The lines' rectangles overlap, their boxes never share a row: a box
    /// spans the line's rectangle across and reaches from the bottom of the box above (the first line's
    /// from its own top) down to the bottom of the line's rectangle, half-open.
    struct Line
    {
        int slot;
        std::unique_ptr<Text> text;
        bkf::Rect<float> rect;
        bkf::Rect<float> box;
    };

    void updateDialogSlots();
    void updateChoices(const bkf::TimeSpan& elapsed);
    /// Lays out the filled slots in the dialog font (none without the font).
    [[nodiscard]] std::vector<Line> layoutLines() const;
    /// The index of the line whose box holds the mouse, or -1. Highlighting, clicking and scrolling all
    /// ask this.
    [[nodiscard]] int lineUnderMouse(const std::vector<Line>& lines) const;
    /// Reads the player's state; a change to choices rebuilds the slots, a change to None ends.
    void readState();

    Engine* m_pEngine{nullptr};
    DialogState m_state{DialogState::None};
    glm::vec2 m_mousePos{0.0f, 0.0f};
    std::unique_ptr<DialogScriptAbstract> m_pScript;
    std::unique_ptr<DialogPlayer> m_pPlayer;
    std::array<DialogSlot, SlotCount> m_slots{};
};

} // namespace bk
