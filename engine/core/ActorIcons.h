#pragma once

#include "core/ActorIconSlot.h"
#include "core/ActorSlotSelectableMode.h"

#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/StopWatch.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <array>
#include <string>

namespace bk {

class Actor;
class Engine;
class Hud;

/// The column of actor icons at the top right: the current actor's icon, which opens on hover to show
/// the other selectable actors and the options gear, and which can flash.
class ActorIcons : public bkf::Drawable
{
public:
    ActorIcons(std::array<ActorIconSlot, 6>& actorsIconSlots, Hud& hud, Actor*& pCurrentActor);
    ~ActorIcons() override;

    void setEngine(Engine* pEngine) { m_pEngine = pEngine; }
    void setMousePosition(const glm::vec2& pos) { m_mousePos = pos; }
    void update(const bkf::TimeSpan& elapsed);

    /// Restarts the flashing (true) or stops it (false).
    void flash(bool on);
    [[nodiscard]] bool isFlashing() const { return m_isFlashing; }
    [[nodiscard]] float getFlashAlpha() const { return m_flashAlpha; }
    void setMode(ActorSlotSelectableMode mode) { m_mode = mode; }
    [[nodiscard]] ActorSlotSelectableMode getMode() const { return m_mode; }
    void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] bool getVisible() const { return m_visible; }
    /// The column is open under the mouse.
    [[nodiscard]] bool isMouseOver() const { return m_isInside; }
    /// Opening progress, 0 to 1.
    [[nodiscard]] float getPosition() const { return m_position; }

    /// 1 plus the selectable slots holding an actor other than the current one.
    [[nodiscard]] int getIconsNum() const;
    /// The centre y of icon i: i x 60 + 31, times the opening progress while open.
    [[nodiscard]] float getOffsetY(int i) const;
    /// The slot holding the current actor, -1 for none.
    [[nodiscard]] int getCurrentActorIndex() const;
    /// Selectable, holding an actor that is in a room other than "Void".
    [[nodiscard]] static bool isSelectable(const ActorIconSlot& slot);

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

private:
    /// A qualifying actor below the current one.
    [[nodiscard]] bool hasIcon(const ActorIconSlot& slot) const;
    void updateHover();
    void updateClick();
    /// The icon of the slot's actor with its slot's colours.
    void drawActorIcon(bkf::RenderTarget& target, int slot, const glm::vec2& pos, float alpha) const;
    void drawActorIcon(bkf::RenderTarget& target, const std::string& icon, const bkf::Color& backColor,
                       const bkf::Color& frameColor, const glm::vec2& pos, float alpha) const;

    Engine* m_pEngine{nullptr};
    std::array<ActorIconSlot, 6>& m_actorsIconSlots;
    Hud& m_hud;
    Actor*& m_pCurrentActor;
    glm::vec2 m_mousePos{0.0f, 0.0f};
    bkf::StopWatch m_clock;
    bool m_isInside{false};
    bool m_isFlashing{true};
    float m_position{0.0f};
    bool m_mouseWasDown{false};
    bkf::TimeSpan m_flashElapsed;
    float m_flashAlpha{0.0f};
    ActorSlotSelectableMode m_mode{ActorSlotSelectableMode::On};
    bool m_visible{true};
};

} // namespace bk
