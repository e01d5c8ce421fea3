/*
 * Lays out and draws the current actor's inventory: eight slots in two rows of four beside up and
 * down scroll arrows, showing the actor's objects from row offset times four on. setTextureManager
 * loads the sheets and computes every rectangle, so hit tests and drawing depend on it having run.
 * A slot rectangle's minimum holds the slot's centre, and slotHitBox turns it into the box around
 * that centre. update scrolls one row when the left button is released over a shown arrow, and
 * draw centres each icon on its slot, scaled and jiggling.
 */
#include "core/Inventory.h"

#include "core/Engine.h"
#include "core/InputSource.h"
#include "core/SheetSprite.h"
#include "core/VerbUiColors.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "world/Actor.h"
#include "world/Object.h"
#include "world/ResourceManager.h"

#include <bkf/Color.h>
#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/View.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace bk {

namespace {

/// The top-left corner of the up arrow; the slots start right of the arrows, level with it.
constexpr glm::vec2 ArrowUpCorner{653.0f, 553.0f};
constexpr float ArrowDownTop = 647.0f;
// ArrowToSlots is the gap from the arrows' right edge to the first column's left edge; SlotGap is
// the gap between neighbouring slots.
constexpr float ArrowToSlots = 4.0f;
constexpr float SlotGap = 7.0f;
constexpr int SlotsPerRow = 4;
constexpr int SlotCount = 8;

const std::string InventoryItemsName = "InventoryItems";
const std::string SlotFrame = "inventory_background";
const std::string ScrollUpFrame = "scroll_up";
const std::string ScrollDownFrame = "scroll_down";
const std::string ScrollUpRetroFrame = "scroll_up_retro";
const std::string ScrollDownRetroFrame = "scroll_down_retro";

/// Colours used while no slot colour set was given.
const VerbUiColors DefaultColors{};

/// Minimum corner inclusive, maximum corner exclusive.
bool contains(const bkf::Rect<float>& rect, const glm::vec2& point)
{
    return point.x >= rect.min.x && point.x < rect.max.x && point.y >= rect.min.y && point.y < rect.max.y;
}

/// The hit box of a slot: its size centred on its centre.
bkf::Rect<float> slotHitBox(const bkf::Rect<float>& slot)
{
    // A rectangle stored as {centre, centre + size} becomes the box centred there: a 60-wide slot
    // centred at x 100 is hit from 70 up to 130.
    const glm::vec2 half = (slot.max - slot.min) / 2.0f;
    return {slot.min - half, slot.min + half};
}

bool leftButtonDown()
{
    // The update's button snapshot is read, so a click between updates is still seen; without an
    // engine the button counts as up.
    const auto* pEngine = Locator<Engine>::get();
    return pEngine != nullptr && pEngine->getInputSource().isButtonDown(bkf::Mouse::Button::Left);
}

/// Reads the sheet; a sheet the packs lack (a warning) or that cannot be read leaves it empty.
void loadSheet(SpriteSheet& sheet, ResourceManager* pResourceManager, const std::string& name)
{
    if (pResourceManager == nullptr)
        return;
    const auto* pSettings = Locator<EngineSettings>::get();
    // The pack entry is checked first, so a missing sheet logs a warning instead of failing to
    // load; without settings the check is skipped.
    if (pSettings != nullptr && !pSettings->hasEntry(name + ".json"))
    {
        logWarn("The sprite sheet {} is missing: the inventory is drawn without it", name);
        return;
    }
    // The sheet is copied into the inventory, so draws need no further lookup.
    if (const SpriteSheet* pSheet = pResourceManager->tryGetSpriteSheet(name))
        sheet = *pSheet;
}

} // namespace

Inventory::Inventory() = default;

Inventory::~Inventory() = default;

void Inventory::setTextureManager(ResourceManager* pResourceManager)
{
    m_pResourceManager = pResourceManager;
    loadSheet(m_gameSheet, pResourceManager, GameSheetName);
    loadSheet(m_inventoryItems, pResourceManager, InventoryItemsName);

    const glm::vec2 arrowSize(m_gameSheet.getRect(ScrollUpFrame).getSize());
    const glm::vec2 slotSize(m_gameSheet.getRect(SlotFrame).getSize());
    m_arrowUpRect = {ArrowUpCorner, ArrowUpCorner + arrowSize};
    const glm::vec2 downCorner(ArrowUpCorner.x, ArrowDownTop);
    m_arrowDownRect = {downCorner, downCorner + arrowSize};
    for (int k = 0; k < SlotCount; ++k)
    {
        const auto column = static_cast<float>(k % SlotsPerRow);
        const auto row = static_cast<float>(k / SlotsPerRow);
        // Slot k is in column k % 4 and row k / 4; with arrow width a and slot size (w, h), slot 5
        // is centred at (653 + a + 4 + w/2 + (w + 7), 553 + h/2 + (h + 7)).
        const glm::vec2 centre(ArrowUpCorner.x + arrowSize.x + ArrowToSlots + slotSize.x / 2.0f +
                                   column * (slotSize.x + SlotGap),
                               ArrowUpCorner.y + slotSize.y / 2.0f + row * (slotSize.y + SlotGap));
        // The rectangle's minimum is the centre, not a corner; slotHitBox and draw rely on that.
        m_slotRects[static_cast<std::size_t>(k)] = {centre, centre + slotSize};
    }
    // The mouse-over area is the bounding box of both arrows and every slot hit box, so the gaps
    // between slots count as over the inventory.
    m_area = {glm::min(m_arrowUpRect.min, m_arrowDownRect.min), glm::max(m_arrowUpRect.max, m_arrowDownRect.max)};
    for (const bkf::Rect<float>& slot : m_slotRects)
    {
        const bkf::Rect<float> hitBox = slotHitBox(slot);
        m_area = {glm::min(m_area.min, hitBox.min), glm::max(m_area.max, hitBox.max)};
    }
}

int Inventory::getOffset() const
{
    // The offset counts rows and is kept on the actor, so each actor keeps its own scroll.
    return m_pActor != nullptr ? m_pActor->getInventoryOffset() : 0;
}

bool Inventory::hasUpArrow() const
{
    return getOffset() != 0;
}

bool Inventory::hasDownArrow() const
{
    if (m_pActor == nullptr)
        return false;
    // A down arrow shows while objects remain past the eight shown: with 11 objects, offset 0
    // gives 8 < 11 (arrow) and offset 1 gives 12 < 11 (none).
    return getOffset() * SlotsPerRow + SlotCount < static_cast<int>(m_pActor->getObjects().size());
}

glm::vec2 Inventory::getPosition(const Object* pObject) const
{
    if (m_pActor == nullptr || pObject == nullptr)
        return {0.0f, 0.0f};
    const std::vector<Object*>& objects = m_pActor->getObjects();
    // The slot's centre is returned; an object outside the eight shown, or a missing actor or
    // object, gives (0, 0).
    const int first = getOffset() * SlotsPerRow;
    for (int k = 0; k < SlotCount; ++k)
    {
        const int index = first + k;
        if (index >= static_cast<int>(objects.size()))
            break;
        if (objects[static_cast<std::size_t>(index)] == pObject)
            return m_slotRects[static_cast<std::size_t>(k)].min;
    }
    return {0.0f, 0.0f};
}

Object* Inventory::getObjectUnderMouse() const
{
    if (m_pActor == nullptr)
        return nullptr;
    const std::vector<Object*>& objects = m_pActor->getObjects();
    const int count = static_cast<int>(objects.size());
    const int offset = getOffset();
    for (int k = 0; k < SlotCount; ++k)
    {
        // Empty slots pass the hit test but fail the index check, so the mouse over an empty slot
        // finds nothing.
        if (contains(slotHitBox(m_slotRects[static_cast<std::size_t>(k)]), m_mousePos) &&
            offset * SlotsPerRow + k < count)
            return objects[static_cast<std::size_t>(offset * SlotsPerRow + k)];
    }
    return nullptr;
}

bool Inventory::isMouseOver() const
{
    return contains(m_area, m_mousePos);
}

bool Inventory::update(const bkf::TimeSpan& elapsed)
{
    // The jiggle phase grows by 20 per second even without an actor, and draw feeds it to a sine.
    m_jiggleAngle += elapsed.getTotalSeconds() * 20.0f;
    if (m_pActor == nullptr)
        return false;

    // over an object the button is not looked at: the engine takes that click as one on the object
    if (getObjectUnderMouse() != nullptr)
        return false;

    const bool down = leftButtonDown();
    // A click is the left button going from down to up; any other transition only records the
    // button state.
    if (!(m_mouseWasDown && !down))
    {
        m_mouseWasDown = down;
        return false;
    }
    m_mouseWasDown = false;

    const int offset = getOffset();
    // An arrow acts only while it is drawn, so a click where a hidden arrow would be does nothing.
    if (hasUpArrow() && contains(m_arrowUpRect, m_mousePos))
    {
        m_pActor->setInventoryOffset(offset - 1);
        return true;
    }
    if (hasDownArrow() && contains(m_arrowDownRect, m_mousePos))
    {
        m_pActor->setInventoryOffset(offset + 1);
        return true;
    }
    return false;
}

void Inventory::drawArrow(bkf::RenderTarget& target, const std::string& frame, const bkf::Rect<float>& rect,
                          const VerbUiColors& colors) const
{
    bkf::Sprite sprite;
    if (!setSheetFrame(sprite, m_pResourceManager, m_gameSheet, frame))
        return;
    sprite.setColor({colors.verbNormal.r, colors.verbNormal.g, colors.verbNormal.b, m_alpha});
    sprite.getTransform().setPosition(rect.min);
    sprite.draw(target, {});
}

void Inventory::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    // An actor index of -1 draws nothing, not even the empty slots.
    if (m_currentActorIndex == -1)
        return;
    const VerbUiColors& colors = m_pVerbUiColors != nullptr ? *m_pVerbUiColors : DefaultColors;

    const bkf::View previousView = target.getView();
    // The fixed 1280 x 720 view matches the layout constants; the caller's view is restored at the
    // end.
    target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {1280.0f, 720.0f})));

    bkf::Sprite slotSprite;
    if (setSheetFrame(slotSprite, m_pResourceManager, m_gameSheet, SlotFrame))
    {
        const bkf::Color& background = colors.inventoryBackground;
        // Slot backgrounds are half as opaque as the panel and are centred on each slot by their
        // origin.
        slotSprite.setColor({background.r, background.g, background.b, 0.5f * m_alpha});
        slotSprite.getTransform().setOrigin(slotSprite.getLocalBounds().getSize() / 2.0f);
        for (const bkf::Rect<float>& slot : m_slotRects)
        {
            slotSprite.getTransform().setPosition(slot.min);
            slotSprite.draw(target, {});
        }
    }

    if (m_pActor != nullptr)
    {
        bool retroVerbs = false;
        if (const auto* pPreferences = Locator<Preferences>::get())
            retroVerbs = pPreferences->getUserPreference(PreferenceNames::RetroVerbs, false);
        if (hasUpArrow())
            drawArrow(target, retroVerbs ? ScrollUpRetroFrame : ScrollUpFrame, m_arrowUpRect, colors);
        if (hasDownArrow())
            drawArrow(target, retroVerbs ? ScrollDownRetroFrame : ScrollDownFrame, m_arrowDownRect, colors);

        const std::vector<Object*>& objects = m_pActor->getObjects();
        const int first = getOffset() * SlotsPerRow;
        const int shown = std::min(SlotCount, static_cast<int>(objects.size()) - first);
        for (int k = 0; k < shown; ++k)
        {
            Object* pObject = objects[static_cast<std::size_t>(first + k)];
            const std::string& icon = pObject->getIcon();
            bkf::Sprite sprite;
            if (!setSheetFrame(sprite, m_pResourceManager, m_inventoryItems, icon))
                continue;
            const glm::vec2 sourceSize(m_inventoryItems.getSourceSize(icon));
            const glm::vec2 placement(m_inventoryItems.getSpriteSourceSize(icon).min);
            bkf::Transform& transform = sprite.getTransform();
            // The origin centres the frame's untrimmed source image on the slot centre, offset by
            // where the trimmed part sat within it.
            transform.setOrigin(sourceSize / 2.0f - placement);
            transform.setPosition(m_slotRects[static_cast<std::size_t>(k)].min);
            // Icons draw at four times their size, or at 4.25 plus a quarter of the pop scale
            // while popping: a pop scale of 1 gives 4.5.
            const float scale = pObject->getPop() > 0 ? 4.25f + 0.25f * pObject->getPopScale() : 4.0f;
            transform.setScale({scale, scale});
            transform.setRotation(pObject->getJiggle() ? 3.0f * std::sin(m_jiggleAngle) : 0.0f);
            sprite.setColor({1.0f, 1.0f, 1.0f, m_alpha});
            sprite.draw(target, {});
        }
    }

    target.setView(previousView);
}

} // namespace bk
