#pragma once

#include "world/SpriteSheet.h"

#include <bkf/Drawable.h>
#include <bkf/Rect.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <array>
#include <string>

namespace bk {

class Actor;
class Object;
class ResourceManager;
struct VerbUiColors;

/// The panel right of the verb buttons that shows the current actor's inventory, eight slots at a
/// time, with scroll arrows. The verb panel sets its actor, colours, mouse position and opacity.
class Inventory : public bkf::Drawable
{
public:
    Inventory();
    ~Inventory() override;

    /// Loads "GameSheet" and "InventoryItems" (a sheet that cannot be read stays empty, logged) and
    /// works out the slot geometry.
    void setTextureManager(ResourceManager* pResourceManager);

    void setCurrentActor(Actor* pActor) { m_pActor = pActor; }
    [[nodiscard]] Actor* getCurrentActor() const { return m_pActor; }
    void setCurrentActorIndex(int index) { m_currentActorIndex = index; }
    [[nodiscard]] int getCurrentActorIndex() const { return m_currentActorIndex; }
    void setVerbUiColors(const VerbUiColors* pColors) { m_pVerbUiColors = pColors; }
    [[nodiscard]] const VerbUiColors* getVerbUiColors() const { return m_pVerbUiColors; }
    void setMousePosition(const glm::vec2& pos) { m_mousePos = pos; }
    void setAlpha(float alpha) { m_alpha = alpha; }
    [[nodiscard]] float getAlpha() const { return m_alpha; }

    /// The object shown in the slot under the mouse position given last, or null.
    [[nodiscard]] Object* getObjectUnderMouse() const;
    /// The mouse position given last lies on the inventory: its slots, filled or not, its arrows, shown
    /// or not, or the gaps between them.
    [[nodiscard]] bool isMouseOver() const;

    /// Finds the hovered object and scrolls on a click on an arrow; true when it scrolled.
    bool update(const bkf::TimeSpan& elapsed);

    /// The current actor's inventory is scrolled down.
    [[nodiscard]] bool hasUpArrow() const;
    /// More objects follow the eight shown.
    [[nodiscard]] bool hasDownArrow() const;
    /// The centre of the slot showing the object (y downward); (0, 0) when it is not shown.
    [[nodiscard]] glm::vec2 getPosition(const Object* pObject) const;

    /// The slots (centre as first corner, centre + size as second), the arrows (corners).
    [[nodiscard]] const std::array<bkf::Rect<float>, 8>& getSlotRects() const { return m_slotRects; }
    [[nodiscard]] const bkf::Rect<float>& getArrowUpRect() const { return m_arrowUpRect; }
    [[nodiscard]] const bkf::Rect<float>& getArrowDownRect() const { return m_arrowDownRect; }
    [[nodiscard]] float getJiggleAngle() const { return m_jiggleAngle; }

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

private:
    /// The actor's scroll offset in rows (reset by the actor when too few objects remain).
    [[nodiscard]] int getOffset() const;
    void drawArrow(bkf::RenderTarget& target, const std::string& frame, const bkf::Rect<float>& rect,
                   const VerbUiColors& colors) const;

    SpriteSheet m_gameSheet;
    SpriteSheet m_inventoryItems;
    std::array<bkf::Rect<float>, 8> m_slotRects{};
    bkf::Rect<float> m_arrowUpRect;
    bkf::Rect<float> m_arrowDownRect;
    /// What the arrows and the slots' hit boxes cover together.
    bkf::Rect<float> m_area;
    glm::vec2 m_mousePos{0.0f, 0.0f};
    float m_jiggleAngle{0.0f};
    Actor* m_pActor{nullptr};
    int m_currentActorIndex{0};
    const VerbUiColors* m_pVerbUiColors{nullptr};
    float m_alpha{1.0f};
    bool m_mouseWasDown{false};
    ResourceManager* m_pResourceManager{nullptr};
};

} // namespace bk
