#pragma once

#include "core/Inventory.h"
#include "core/Verb.h"
#include "core/VerbUiColors.h"

#include <bkf/Drawable.h>
#include <bkf/Rect.h>
#include <bkf/Shader.h>
#include <bkf/TimeSpan.h>

#include <glm/vec2.hpp>

#include <array>
#include <string>

namespace bk {

class Actor;
class Entity;
class ResourceManager;

/// The verb panel at the bottom of the screen: ten verbs and a colour set for each of the six actor
/// slots, the current slot and verb, the verb shown instead while the mouse is over an entity, the
/// hovered entity, the fade in and out, and the embedded inventory.
class Hud : public bkf::Drawable
{
public:
    using VerbSlot = std::array<Verb, 10>;

    Hud();
    ~Hud() override;

    /// Hands the resource manager to the inventory, which loads its sheets.
    void setTextureManager(ResourceManager* pResourceManager);

    /// Copies the verb into verb 0..9 of actor slot 0..5 (std::out_of_range otherwise).
    void setVerb(int actorSlot, int verbSlot, const Verb& verb);
    [[nodiscard]] const VerbSlot& getVerbSlot(int actorSlot) const;
    void setVerbUiColors(int actorSlot, const VerbUiColors& colors);
    [[nodiscard]] const VerbUiColors& getVerbUiColors(int actorSlot) const;

    /// The current actor slot, -1 for none; also given to the inventory with its colours.
    void setCurrentActorIndex(int index);
    [[nodiscard]] int getCurrentActorIndex() const { return m_currentActorIndex; }
    /// Hands the current actor to the inventory.
    void setCurrentActor(Actor* pActor);

    /// The first verb of the current slot with that id; null without a slot or such a verb.
    [[nodiscard]] const Verb* getVerb(int id) const;
    /// The verb of the button under the mouse in the current slot, or null.
    [[nodiscard]] const Verb* getHoveredVerb() const;
    /// Active and the mouse at or below the top of the first button row, or on the inventory (whose top
    /// row and up arrow reach a little above it).
    [[nodiscard]] bool isMouseOver() const;

    void setMousePosition(const glm::vec2& pos);
    [[nodiscard]] glm::vec2 getMousePosition() const { return m_mousePos; }

    /// Starts a fade in (true) or out (false); the value the panel already has changes nothing.
    void setActive(bool active);
    [[nodiscard]] bool getActive() const { return m_active; }
    [[nodiscard]] float getAlpha() const { return m_alpha; }

    /// Advances the fade and updates the inventory; true when a scroll arrow was clicked.
    bool update(const bkf::TimeSpan& elapsed);

    [[nodiscard]] const Verb* getCurrentVerb() const { return m_pCurrentVerb; }
    void setCurrentVerb(const Verb* pVerb) { m_pCurrentVerb = pVerb; }
    [[nodiscard]] const Verb* getVerbOverride() const { return m_pVerbOverride; }
    void setVerbOverride(const Verb* pVerb) { m_pVerbOverride = pVerb; }
    [[nodiscard]] Entity* getHoveredEntity() const { return m_pHoveredEntity; }
    void setHoveredEntity(Entity* pEntity) { m_pHoveredEntity = pEntity; }
    void setVisible(bool visible) { m_visible = visible; }
    [[nodiscard]] bool getVisible() const { return m_visible; }

    [[nodiscard]] Inventory& getInventory() { return m_inventory; }
    [[nodiscard]] const Inventory& getInventory() const { return m_inventory; }

    /// The verb's sprite name: its image, "_retro" with retro verbs, "_" and the language the game is
    /// shown in (that of the texts).
    [[nodiscard]] static std::string getVerbName(const Verb& verb);
    /// The centre of the button showing the verb with that id, in the 1280 x 720 screen with y
    /// upward; (0, 720) when the current slot has no such verb or its frame is missing.
    [[nodiscard]] glm::vec2 findScreenPosition(int verbId) const;
    /// The id of the verb drawn highlighted: the override or current verb's, the hovered entity's
    /// default verb instead of walk to, else the verb of the button under the mouse.
    [[nodiscard]] int getHighlightedVerbId() const;

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    /// The screen areas of the nine verb buttons (minimum inclusive, maximum exclusive).
    static const std::array<bkf::Rect<int>, 9> verbRects;

private:
    std::array<VerbSlot, 6> m_verbSlots{};
    std::array<VerbUiColors, 6> m_verbUiColors{};
    int m_currentActorIndex{-1};
    const Verb* m_pCurrentVerb{nullptr};
    const Verb* m_pVerbOverride{nullptr};
    Entity* m_pHoveredEntity{nullptr};
    glm::vec2 m_mousePos{0.0f, 0.0f};
    Inventory m_inventory;
    bool m_active{false};
    /// 0 hidden, 1 fading in, 2 shown, 3 fading out.
    int m_fadeState{0};
    float m_alpha{1.0f};
    bool m_visible{true};
    ResourceManager* m_pResourceManager{nullptr};
    /// Compiled on the first draw.
    mutable bkf::Shader m_verbShader;
    mutable bool m_verbShaderLoaded{false};
    /// The sprite name being looked up (kept to draw without allocating).
    mutable std::string m_frameName;
    /// The language whose verb pictures are drawn (the engine passes the preference on).
};

} // namespace bk
