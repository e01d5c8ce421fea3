/*
 * Draws a column of actor icons at the right edge of a fixed 1280 x 720 view and turns mouse
 * clicks on it into actor switches or the options screen. The slot array, the HUD and the
 * current-actor pointer are held by reference, so changes the owner makes to them show up on the
 * next update or draw. Each frame update() advances the flash, then the hover state, then the
 * slide-out position, then the click. Hovering the top icon expands the column into the current
 * actor, the other selectable actors and a gear icon. A click fires on release, and only if the
 * press began while the column was open.
 */
#include "core/ActorIcons.h"

#include "core/Engine.h"
#include "core/Hud.h"
#include "core/InputSource.h"
#include "core/SheetSprite.h"
#include "core/VerbUiColors.h"
#include "services/Locator.h"
#include "world/Actor.h"
#include "world/ResourceManager.h"
#include "world/Room.h"
#include "world/SpriteSheet.h"

#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/View.h>

#include <algorithm>
#include <cmath>

namespace bk {

namespace {

// The column spans x from 1226 up to 1274, 48 px centred on 1250. Each icon row is 60 px tall,
// with its click band from 4 to 58 and its centre at 31. Icons are drawn at scale 2.
constexpr float ColumnLeft = 1226.0f;
constexpr float ColumnRight = 1274.0f;
constexpr float ColumnCentreX = 1250.0f;
constexpr float IconPitch = 60.0f;
constexpr float IconCentre = 31.0f;
constexpr float BandTop = 4.0f;
constexpr float BandBottom = 58.0f;
constexpr float IconScale = 2.0f;
constexpr float Pi = 3.14159265f;
/// How long the icons flash at most.
constexpr bkf::TimeSpan FlashDuration{40 * bkf::TimeSpan::TicksPerSecond};

const std::string BackgroundFrame = "icon_background";
const std::string FrameFrame = "icon_frame";
const std::string GearFrame = "icon_gear";

/// Icon i's click band: y from 4 + 60 i (inclusive) to 58 + 60 i.
bool inBand(float y, int i)
{
    // For example, i = 2 gives top = 124, so the band is y from 124 up to 178.
    const float top = BandTop + IconPitch * static_cast<float>(i);
    return y >= top && y < top + (BandBottom - BandTop);
}

bool inColumn(float x)
{
    return x >= ColumnLeft && x < ColumnRight;
}

bkf::Color withAlpha(const bkf::Color& color, float alpha)
{
    return {color.r, color.g, color.b, alpha};
}

} // namespace

// Only references are stored, so the slots, the HUD and the current-actor pointer must outlive
// this object.
ActorIcons::ActorIcons(std::array<ActorIconSlot, 6>& actorsIconSlots, Hud& hud, Actor*& pCurrentActor)
    : m_actorsIconSlots(actorsIconSlots), m_hud(hud), m_pCurrentActor(pCurrentActor)
{
}

ActorIcons::~ActorIcons() = default;

// Sets alpha to 0.5 both when starting and when stopping, so after flash(false) the collapsed icon
// is drawn half transparent.
void ActorIcons::flash(bool on)
{
    m_flashElapsed = bkf::TimeSpan::Zero;
    m_flashAlpha = 0.5f;
    m_isFlashing = on;
}

// Needs the selectable flag, an actor, and a room for that actor whose name is not "Void".
bool ActorIcons::isSelectable(const ActorIconSlot& slot)
{
    if (!slot.selectable || slot.pActor == nullptr)
        return false;
    const Room* pRoom = slot.pActor->getRoom();
    return pRoom != nullptr && pRoom->getName() != "Void";
}

bool ActorIcons::hasIcon(const ActorIconSlot& slot) const
{
    // The current actor is left out because its icon is always the top row.
    return isSelectable(slot) && slot.pActor != m_pCurrentActor;
}

int ActorIcons::getIconsNum() const
{
    // Starts at 1 and counts the other slots, so count times 60 reaches the gear's row. With two
    // other actors, count = 3 and the gear's band is y from 184 up to 238.
    int count = 1;
    for (const ActorIconSlot& slot : m_actorsIconSlots)
    {
        if (slot.selectable && slot.pActor != nullptr && slot.pActor != m_pCurrentActor)
            ++count;
    }
    return count;
}

float ActorIcons::getOffsetY(int i) const
{
    // When expanded, the offset is scaled by m_position between 0 and 1, so icons slide down from
    // the top. At i = 2 and m_position 0.5, the offset is 151 × 0.5 = 75.5.
    const float y = static_cast<float>(i) * IconPitch + IconCentre;
    return m_isInside ? y * m_position : y;
}

int ActorIcons::getCurrentActorIndex() const
{
    // A result of -1 makes draw() show nothing.
    if (m_pCurrentActor == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_actorsIconSlots.size(); ++i)
    {
        if (m_actorsIconSlots[i].pActor == m_pCurrentActor)
            return static_cast<int>(i);
    }
    return -1;
}

void ActorIcons::update(const bkf::TimeSpan& elapsed)
{
    if (m_isFlashing)
    {
        m_flashElapsed += elapsed;
        // Oscillates twice a second between (160 − 96) / 255 ≈ 0.25 and 256 / 255. It stops after
        // FlashDuration.
        m_flashAlpha = (std::sin(m_flashElapsed.getTotalSeconds() * 4.0f * Pi) * 96.0f + 160.0f) / 255.0f;
        if (m_flashElapsed > FlashDuration)
            flash(false);
    }
    // Runs before the position update, so a clock restarted here gives m_position 0 in the same
    // frame.
    updateHover();
    // Rises linearly to 1 within 0.25 s of the last enter or leave.
    m_position = std::min(1.0f, m_clock.getElapsedTime().getTotalSeconds() * 4.0f);
    updateClick();
}

void ActorIcons::updateHover()
{
    const float bottom = static_cast<float>(getIconsNum()) * IconPitch + BandBottom;
    if (m_isInside)
    {
        // Once open, the column stays open over its whole height. Opening it takes the top icon's
        // band only.
        if (!(inColumn(m_mousePos.x) && m_mousePos.y >= BandTop && m_mousePos.y < bottom))
        {
            m_isInside = false;
            m_clock.restart();
        }
        return;
    }
    if (inColumn(m_mousePos.x) && inBand(m_mousePos.y, 0))
    {
        m_isInside = true;
        m_clock.restart();
        flash(false);
    }
}

void ActorIcons::updateClick()
{
    // A null engine reads as a released button. A release then still arrives at the null check
    // below, which returns.
    const bool down = m_pEngine != nullptr && m_pEngine->getInputSource().isButtonDown(bkf::Mouse::Button::Left);
    // A press arms only while the column is open. The release then checks the mouse position at
    // release time.
    if (m_mouseWasDown)
    {
        if (down)
            return;
        m_mouseWasDown = false;
    }
    else
    {
        if (m_isInside && down)
            m_mouseWasDown = true;
        return;
    }

    if (m_pEngine == nullptr || !inColumn(m_mousePos.x))
        return;
    // Band 0 (the current actor) does nothing on click. The band still advances when selection is
    // not allowed, so the gear's band matches its drawn row.
    int band = 1;
    for (const ActorIconSlot& slot : m_actorsIconSlots)
    {
        if (!hasIcon(slot))
            continue;
        if (isSelectionAllowed(m_mode) && inBand(m_mousePos.y, band))
        {
            m_pEngine->setCurrentActor(slot.pActor, true);
            return;
        }
        ++band;
    }
    // After the loop, band is the gear row, which is the row draw() puts the gear in.
    if (inBand(m_mousePos.y, band))
        m_pEngine->showOptions(true);
}

void ActorIcons::drawActorIcon(bkf::RenderTarget& target, const std::string& icon, const bkf::Color& backColor,
                               const bkf::Color& frameColor, const glm::vec2& pos, float alpha) const
{
    // Without a resource manager or the game sheet, nothing is drawn and no error is raised.
    ResourceManager* pResourceManager = Locator<ResourceManager>::get();
    if (pResourceManager == nullptr)
        return;
    const SpriteSheet* pSheet = pResourceManager->tryGetSpriteSheet(GameSheetName);
    if (pSheet == nullptr)
        return;
    const auto drawFrame = [&](const std::string& frame, const bkf::Color& color) {
        bkf::Sprite sprite;
        if (!setSheetFrame(sprite, pResourceManager, *pSheet, frame))
            return;
        bkf::Transform& transform = sprite.getTransform();
        // Puts the origin at the centre of the full source frame, measured from the trimmed
        // sprite's corner, so each frame is centred on pos.
        transform.setOrigin(glm::vec2(pSheet->getSourceSize(frame)) / 2.0f -
                            glm::vec2(pSheet->getSpriteSourceSize(frame).min));
        transform.setPosition(pos);
        transform.setScale({IconScale, IconScale});
        sprite.setColor(withAlpha(color, alpha));
        sprite.draw(target, {});
    };
    // Layering order is background, then the icon untinted, then the frame.
    drawFrame(BackgroundFrame, backColor);
    drawFrame(icon, bkf::Colors::White);
    drawFrame(FrameFrame, frameColor);
}

void ActorIcons::drawActorIcon(bkf::RenderTarget& target, int slot, const glm::vec2& pos, float alpha) const
{
    // at() throws if slot is outside 0 to 5.
    const Actor* pActor = m_actorsIconSlots.at(static_cast<std::size_t>(slot)).pActor;
    if (pActor == nullptr)
        return;
    const VerbUiColors& colors = m_hud.getVerbUiColors(slot);
    drawActorIcon(target, pActor->getIcon(), colors.inventoryBackground, colors.inventoryFrame, pos, alpha);
}

void ActorIcons::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    // The TemporaryUnselectable flag hides the column entirely, unlike other modes, which only dim
    // it.
    if (!m_visible || (m_mode & ActorSlotSelectableMode::TemporaryUnselectable))
        return;
    const int current = getCurrentActorIndex();
    if (current < 0)
        return;

    const bkf::View previousView = target.getView();
    // The fixed view keeps the icon coordinates in screen space whatever the camera does. The
    // previous view is restored at the end.
    target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {1280.0f, 720.0f})));

    const bool allowed = isSelectionAllowed(m_mode);
    // When selection is not allowed, alpha is 0.5. When the column is open, it is 1. Otherwise it
    // is the flash alpha.
    const float alpha = allowed ? (m_isInside ? 1.0f : m_flashAlpha) : 0.5f;
    drawActorIcon(target, current, {ColumnCentreX, getOffsetY(0)}, alpha);
    if (m_isInside)
    {
        int i = 1;
        for (std::size_t slot = 0; slot < m_actorsIconSlots.size(); ++slot)
        {
            if (!hasIcon(m_actorsIconSlots[slot]))
                continue;
            drawActorIcon(target, static_cast<int>(slot), {ColumnCentreX, getOffsetY(i)}, allowed ? 1.0f : 0.5f);
            ++i;
        }
        // The gear goes in the row after the last icon, the row updateClick() treats as the
        // options button.
        drawActorIcon(target, GearFrame, bkf::Colors::Black, bkf::Color(128, 128, 128, 255),
                      {ColumnCentreX, getOffsetY(i)}, 1.0f);
    }

    target.setView(previousView);
}

} // namespace bk
