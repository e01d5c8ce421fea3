#pragma once

#include "services/Facing.h"

#include <imgui.h>

#include <string>

namespace bk {

class Actor;
class Engine;

/// The "Actors" window (every actor, its visibility, one selected actor) and the selected actor's
/// windows "Actor table", "Actor properties", "Inventory" and the costume window "General".
class ActorTools
{
public:
    explicit ActorTools(Engine& engine);

    void render();

    [[nodiscard]] bool& open() { return m_open; }
    [[nodiscard]] Actor* getSelectedActor() const { return m_pSelectedActor; }

    /// The position of a facing in the combos' list ("Front", "Back", "Left", "Right"); 0 for others.
    [[nodiscard]] static int facingToInt(Facing facing);
    [[nodiscard]] static Facing intToFacing(int index);
    [[nodiscard]] static int directionToInt(UseDirection direction);
    [[nodiscard]] static UseDirection intToDirection(int index);
    /// The names of the person flags that are set ("GIVEABLE TALKABLE ..."), then all flags in hex.
    [[nodiscard]] static std::string getFlags(const Actor& actor);

private:
    void showActorTable(Actor& actor);
    void showProperties(Actor& actor);
    void showInventory(Actor& actor);
    void showCostume(Actor& actor);

    bool m_open{false};
    Engine& m_engine;
    Actor* m_pSelectedActor{nullptr};
    ImGuiTextFilter m_filter;
    bool m_tableOpen{false};
    bool m_inventoryOpen{false};
    bool m_propertiesOpen{false};
    bool m_costumeOpen{false};
};

} // namespace bk
