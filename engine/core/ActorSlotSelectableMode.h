#pragma once

namespace bk {

/// The selection mode of the actor icons, two bits: 1 actors may be selected, 2 temporarily not.
/// A click selects an actor when bit 1 is set and bit 2 is not.
enum class ActorSlotSelectableMode
{
    Off = 0,
    On = 1,
    TemporaryUnselectable = 2,
};

constexpr ActorSlotSelectableMode operator|(ActorSlotSelectableMode left, ActorSlotSelectableMode right)
{
    return static_cast<ActorSlotSelectableMode>(static_cast<int>(left) | static_cast<int>(right));
}

/// Whether the two modes share a bit.
constexpr bool operator&(ActorSlotSelectableMode left, ActorSlotSelectableMode right)
{
    return (static_cast<int>(left) & static_cast<int>(right)) != 0;
}

/// Whether a click may select an actor in this mode.
constexpr bool isSelectionAllowed(ActorSlotSelectableMode mode)
{
    return (mode & ActorSlotSelectableMode::On) && !(mode & ActorSlotSelectableMode::TemporaryUnselectable);
}

} // namespace bk
