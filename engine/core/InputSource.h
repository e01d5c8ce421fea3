#pragma once

#include <bkf/Mouse.h>
#include <bkf/View.h>

#include <glm/vec2.hpp>

#include <array>
#include <cstddef>
#include <optional>

namespace bk {

/// Where the engine reads the mouse, the debug UI's wish for text input and the size and view of the
/// target it draws into. The default reads the platform's mouse, the debug UI and the application's
/// target; tests install their own.
///
/// The buttons every reader sees come from one snapshot per update, fed by the button events that
/// reached the program (the window keeps those the debug UI takes): a button is down in an update when
/// it is held then or was pressed since the previous update. A press and its release that both arrive
/// between two updates are therefore down for one update and up in the next: one click. The events of
/// all buttons are taken in the order they came, and at most one button changes per update: several
/// clicks that arrive between two updates, or in the gaps of consecutive updates, of one button or of
/// both, are each down for one update and up in the next, in their order.
///
/// The snapshot carries the mouse position too: in an update that takes a press or a release it is
/// where that event was made, so a click acts and hovers where it was made, not where the mouse went
/// before its update ran; in any other update it is where the mouse is (a held button follows it).
/// What is drawn at the pointer reads `getMousePosition`, where the mouse is.
class InputSource
{
public:
    /// Left, middle and right.
    static constexpr std::size_t ButtonCount = 3;
    /// Presses and releases of all buttons kept for the updates to come; more are dropped, and a button
    /// whose events were dropped follows its held state once its kept events are taken.
    static constexpr std::size_t QueuedEventCount = 16;

    virtual ~InputSource() = default;

    /// The mouse position in window pixels (y downward).
    [[nodiscard]] virtual glm::ivec2 getMousePosition() const = 0;
    /// Whether the button is held now.
    [[nodiscard]] virtual bool isMouseButtonPressed(bkf::Mouse::Button button) const = 0;
    /// The debug UI wants text input: no key command runs.
    [[nodiscard]] virtual bool wantsTextInput() const = 0;
    /// The size in pixels of the target the game is drawn into.
    [[nodiscard]] virtual glm::ivec2 getTargetSize() const = 0;
    /// That target's current view.
    [[nodiscard]] virtual bkf::View getTargetView() const = 0;

    /// A press or release of a mouse button that reached the program, made at that position (in the
    /// pixels of `getMousePosition`).
    void onButtonEvent(bkf::Mouse::Button button, bool pressed, const glm::ivec2& position);
    /// Takes the buttons of the update that begins: once per update, before anything reads them.
    void takeButtonSnapshot();
    /// The button is down in this update's snapshot.
    [[nodiscard]] bool isButtonDown(bkf::Mouse::Button button) const;
    /// The mouse position of this update's snapshot, in the pixels of `getMousePosition`: where the
    /// event it took was made, else where the mouse is now.
    [[nodiscard]] glm::ivec2 getSnapshotPosition() const;
    /// The same position in a view of the whole target: the centre of the pixel it is on, so that what
    /// is drawn on that pixel in the view is what a hit test there finds, at any window size.
    [[nodiscard]] glm::vec2 getSnapshotPosition(const bkf::View& view) const;

protected:
    /// The button events so far leave the button held (a press whose release has not come yet).
    [[nodiscard]] bool isHeldByEvents(bkf::Mouse::Button button) const;

private:
    /// A press or release of a button (its index in the tables) and where it was made.
    struct ButtonEvent
    {
        std::size_t button{0};
        bool pressed{false};
        glm::ivec2 position{0, 0};
    };

    /// A kept event of the button waits for the updates to come.
    [[nodiscard]] bool isQueued(std::size_t button) const;

    std::array<bool, ButtonCount> m_heldByEvents{};
    /// The events not yet shown to an update, oldest first.
    std::array<ButtonEvent, QueuedEventCount> m_queued{};
    std::size_t m_queuedCount{0};
    std::array<bool, ButtonCount> m_down{};
    /// Where the event this update's snapshot took was made, if it took one.
    std::optional<glm::ivec2> m_snapshotPosition;
};

} // namespace bk
