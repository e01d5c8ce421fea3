/*
 * Keeps a verb set and a colour set for each actor slot, works out which verb is highlighted, and
 * draws the verb panel and then the inventory in a fixed 1280 x 720 view. The nine buttons show
 * verbs 1..9 of the current slot, and verb 0 only decides whether anything is drawn. setActive
 * starts a fade that update advances by elapsed seconds and passes on to the inventory. The mouse
 * position, actor index and actor are forwarded to the embedded inventory, which setTextureManager
 * lets load its sheets.
 */
#include "core/Hud.h"

#include "core/SheetSprite.h"
#include "core/Shaders.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/Util.h"
#include "world/Entity.h"
#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"

#include <bkf/Color.h>
#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/View.h>

#include <stdexcept>

namespace bk {

namespace {

/// The row at which the first verb button starts.
constexpr float VerbPanelTop = 565.0f;

/// The walk-to verb, which the highlight replaces by the hovered entity's default verb.
constexpr int VerbWalkTo = 1;
/// The default verb of an entity that names none.
constexpr int VerbLookAt = 2;

// These sheets and frames are looked up by name in the resource manager; the tall backing frame is
// used when the HUD sentence preference is on.
const std::string VerbSheetName = "VerbSheet";
const std::string BackingFrame = "ui_backing";
const std::string TallBackingFrame = "ui_backing_tall";

// Half-open test: button 0 spans y 565..615, so the point y = 616 falls in no button and y = 617
// starts the next one.
bool contains(const bkf::Rect<int>& rect, const glm::ivec2& point)
{
    return point.x >= rect.min.x && point.x < rect.max.x && point.y >= rect.min.y && point.y < rect.max.y;
}

/// Appends the sprite name of the verb to the text.
void appendVerbName(std::string& name, const Verb& verb, bool retroVerbs, const std::string& language)
{
    // The name is the image, then "_retro" when asked, an underscore and the language: image
    // "open" in "en" with retro verbs gives "open_retro_en".
    name += verb.image;
    if (retroVerbs)
        name += "_retro";
    name += '_';
    name += language;
}

bool readRetroVerbs()
{
    const auto* pPreferences = Locator<Preferences>::get();
    return pPreferences != nullptr && pPreferences->getUserPreference(PreferenceNames::RetroVerbs, false);
}

bkf::Color withAlpha(const bkf::Color& color, float alpha)
{
    return {color.r, color.g, color.b, alpha};
}

} // namespace

// Three columns of three buttons, filled column by column; the row y = 616 belongs to no button.
const std::array<bkf::Rect<int>, 9> Hud::verbRects{{
    {{0, 565}, {213, 616}},
    {{0, 617}, {213, 668}},
    {{0, 668}, {213, 719}},
    {{213, 565}, {426, 616}},
    {{213, 617}, {426, 668}},
    {{213, 668}, {426, 719}},
    {{426, 565}, {639, 616}},
    {{426, 617}, {639, 668}},
    {{426, 668}, {639, 719}},
}};

Hud::Hud() = default;

Hud::~Hud() = default;

// The inventory loads its sheets and lays out its rectangles here, so this must come before any
// hit test on it.
void Hud::setTextureManager(ResourceManager* pResourceManager)
{
    m_pResourceManager = pResourceManager;
    m_inventory.setTextureManager(pResourceManager);
}

void Hud::setVerb(int actorSlot, int verbSlot, const Verb& verb)
{
    // Both indices go through at(), so an actor slot outside 0..5 or a verb outside 0..9 throws
    // instead of writing.
    m_verbSlots.at(static_cast<std::size_t>(actorSlot)).at(static_cast<std::size_t>(verbSlot)) = verb;
}

const Hud::VerbSlot& Hud::getVerbSlot(int actorSlot) const
{
    return m_verbSlots.at(static_cast<std::size_t>(actorSlot));
}

void Hud::setVerbUiColors(int actorSlot, const VerbUiColors& colors)
{
    m_verbUiColors.at(static_cast<std::size_t>(actorSlot)) = colors;
}

const VerbUiColors& Hud::getVerbUiColors(int actorSlot) const
{
    return m_verbUiColors.at(static_cast<std::size_t>(actorSlot));
}

void Hud::setCurrentActorIndex(int index)
{
    m_currentActorIndex = index;
    m_inventory.setCurrentActorIndex(index);
    // Only an index inside the six slots hands its colours to the inventory; any other index
    // leaves its colour pointer as it was.
    if (index >= 0 && index < static_cast<int>(m_verbUiColors.size()))
        m_inventory.setVerbUiColors(&m_verbUiColors[static_cast<std::size_t>(index)]);
}

void Hud::setCurrentActor(Actor* pActor)
{
    m_inventory.setCurrentActor(pActor);
}

const Verb* Hud::getVerb(int id) const
{
    if (m_currentActorIndex < 0 || m_currentActorIndex >= static_cast<int>(m_verbSlots.size()))
        return nullptr;
    // Linear search over all ten verbs, verb 0 included; when ids repeat, the earliest verb is
    // returned.
    for (const Verb& verb : m_verbSlots[static_cast<std::size_t>(m_currentActorIndex)])
    {
        if (verb.id == id)
            return &verb;
    }
    return nullptr;
}

const Verb* Hud::getHoveredVerb() const
{
    if (m_currentActorIndex < 0 || m_currentActorIndex >= static_cast<int>(m_verbSlots.size()))
        return nullptr;
    const glm::ivec2 point(static_cast<int>(m_mousePos.x), static_cast<int>(m_mousePos.y));
    const VerbSlot& slot = m_verbSlots[static_cast<std::size_t>(m_currentActorIndex)];
    for (std::size_t button = 0; button < verbRects.size(); ++button)
    {
        // Button k shows verb k + 1, so verb 0 never has a button; the verb is looked up again by
        // id, so a repeated id yields its first verb.
        if (contains(verbRects[button], point))
            return getVerb(slot[button + 1].id);
    }
    return nullptr;
}

bool Hud::isMouseOver() const
{
    // the inventory's first row and its up arrow reach above the verb buttons
    return m_active && (m_mousePos.y >= VerbPanelTop || m_inventory.isMouseOver());
}

void Hud::setMousePosition(const glm::vec2& pos)
{
    m_mousePos = pos;
    m_inventory.setMousePosition(pos);
}

void Hud::setActive(bool active)
{
    // Repeating the current state must not restart a fade that is running or finished.
    if (active == m_active)
        return;
    m_active = active;
    m_fadeState = active ? 1 : 3;
}

bool Hud::update(const bkf::TimeSpan& elapsed)
{
    const float seconds = elapsed.getTotalSeconds();
    // Alpha moves by the elapsed seconds, so a full fade lasts one second: from 0, at 0.25 s per
    // update it reaches 1 and state 2 on the fourth update.
    if (m_fadeState == 1)
    {
        m_alpha += seconds;
        if (m_alpha >= 1.0f)
        {
            m_alpha = 1.0f;
            m_fadeState = 2;
        }
    }
    else if (m_fadeState == 3)
    {
        m_alpha -= seconds;
        if (m_alpha <= 0.0f)
        {
            m_alpha = 0.0f;
            m_fadeState = 0;
        }
    }
    // The inventory fades with the panel; its result (a scroll arrow clicked) is passed on.
    m_inventory.setAlpha(m_alpha);
    return m_inventory.update(elapsed);
}

std::string Hud::getVerbName(const Verb& verb)
{
    std::string name;
    appendVerbName(name, verb, readRetroVerbs(), getShownLanguage());
    return name;
}

glm::vec2 Hud::findScreenPosition(int verbId) const
{
    // (0, 720) is returned when the verb, the resource manager, the sheet or the frame is missing.
    const glm::vec2 none(0.0f, 720.0f);
    const Verb* pVerb = getVerb(verbId);
    if (pVerb == nullptr || m_pResourceManager == nullptr)
        return none;
    const SpriteSheet* pSheet = m_pResourceManager->tryGetSpriteSheet(VerbSheetName);
    const std::string name = getVerbName(*pVerb);
    if (pSheet == nullptr || !pSheet->hasRect(name))
        return none;
    // The centre of the frame's placement becomes the button centre, with y flipped: a frame at
    // (213, 617) sized 213 x 51 yields (319.5, 77.5).
    const bkf::Rect<int> placement = pSheet->getSpriteSourceSize(name);
    return {static_cast<float>(placement.min.x) + static_cast<float>(placement.getWidth()) / 2.0f,
            720.0f - (static_cast<float>(placement.min.y) + static_cast<float>(placement.getHeight()) / 2.0f)};
}

int Hud::getHighlightedVerbId() const
{
    const Verb* pVerb = m_pVerbOverride != nullptr ? m_pVerbOverride : m_pCurrentVerb;
    const int id = pVerb != nullptr ? pVerb->id : 0;
    // Walk to over an entity shows that entity's default verb, or look at when it names none,
    // before the mouse position is considered.
    if (m_pHoveredEntity != nullptr && id == VerbWalkTo)
        return m_pHoveredEntity->getDefaultVerb(VerbLookAt);
    if (m_currentActorIndex < 0 || m_currentActorIndex >= static_cast<int>(m_verbSlots.size()))
        return id;
    const glm::ivec2 point(static_cast<int>(m_mousePos.x), static_cast<int>(m_mousePos.y));
    const VerbSlot& slot = m_verbSlots[static_cast<std::size_t>(m_currentActorIndex)];
    // A button under the mouse wins over the chosen verb; otherwise the chosen verb's id is
    // returned.
    for (std::size_t button = 0; button < verbRects.size(); ++button)
    {
        if (contains(verbRects[button], point))
            return slot[button + 1].id;
    }
    return id;
}

void Hud::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    // While the panel is hidden or has no valid slot, the inventory is skipped as well.
    if (!m_visible || m_currentActorIndex < 0 || m_currentActorIndex >= static_cast<int>(m_verbSlots.size()))
        return;
    const auto index = static_cast<std::size_t>(m_currentActorIndex);
    const VerbSlot& slot = m_verbSlots[index];
    // A slot whose verb 0 has id 0 counts as empty: neither the panel nor the inventory is drawn.
    if (slot[0].id == 0)
        return;
    const int highlighted = getHighlightedVerbId();
    const VerbUiColors& colors = m_verbUiColors[index];

    const bkf::View previousView = target.getView();
    // Panel coordinates are fixed at 1280 x 720, whatever the target's view; the previous view is
    // restored before the inventory draws.
    target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {1280.0f, 720.0f})));

    bool hudSentence = false;
    float backingAlpha = 0.33f;
    bool invertHighlight = true;
    if (const auto* pPreferences = Locator<Preferences>::get())
    {
        hudSentence = pPreferences->getUserPreference(PreferenceNames::HudSentence, false);
        backingAlpha = pPreferences->getUserPreference(PreferenceNames::UiBackingAlpha, 0.33f);
        invertHighlight = pPreferences->getUserPreference(PreferenceNames::InvertVerbHighlight, true);
    }
    bkf::Color normalColor = withAlpha(bkf::Colors::White, m_alpha);
    bkf::Color highlightColor = withAlpha(colors.verbHighlight, m_alpha);
    // With the highlight inverted, ordinary verbs take the highlight colour and the highlighted
    // verb is white.
    if (invertHighlight)
        std::swap(normalColor, highlightColor);

    const SpriteSheet* pGameSheet =
        m_pResourceManager != nullptr ? m_pResourceManager->tryGetSpriteSheet(GameSheetName) : nullptr;
    bkf::Sprite sprite;
    const std::string& backingFrame = hudSentence ? TallBackingFrame : BackingFrame;
    // The backing is black at the preference alpha scaled by the fade, pinned to the bottom edge
    // by its frame height.
    if (pGameSheet != nullptr && setSheetFrame(sprite, m_pResourceManager, *pGameSheet, backingFrame))
    {
        sprite.setColor(withAlpha(bkf::Colors::Black, backingAlpha * m_alpha));
        sprite.getTransform().setPosition(
            {0.0f, 720.0f - static_cast<float>(pGameSheet->getRect(backingFrame).getHeight())});
        sprite.draw(target, {});
    }

    const SpriteSheet* pVerbSheet =
        m_pResourceManager != nullptr ? m_pResourceManager->tryGetSpriteSheet(VerbSheetName) : nullptr;
    if (pVerbSheet != nullptr)
    {
        bkf::RenderStates states;
        // The flag is set before the attempt, so a shader that fails to build is tried once and
        // the verbs then draw without it.
        if (!m_verbShaderLoaded)
        {
            m_verbShaderLoaded = true;
            try
            {
                m_verbShader.load(bkf::RenderTarget::VertexShaderSource, Shaders::verbFragmentShaderCode);
            }
            catch (const std::exception& e)
            {
                logError("Cannot build the verb shader: {}", e.what());
            }
        }
        // A handle of 0 means no built shader; the uniforms are set only on a built one.
        if (m_verbShader.getHandle() != 0)
        {
            m_verbShader.setUniform("u_ranges", glm::vec2(0.8f, 0.8f));
            m_verbShader.setUniform4("u_shadowColor", colors.verbNormalTint);
            m_verbShader.setUniform4("u_normalColor", colors.verbHighlight);
            m_verbShader.setUniform4("u_highlightColor", colors.verbHighlightTint);
            states.shader = &m_verbShader;
        }
        const bool retroVerbs = readRetroVerbs();
        const std::string language = getShownLanguage();
        // Index 0 is skipped: verbs 1..9 fill the nine buttons, and a verb whose frame is missing
        // is left out.
        for (std::size_t i = 1; i < slot.size(); ++i)
        {
            const Verb& verb = slot[i];
            m_frameName.clear();
            appendVerbName(m_frameName, verb, retroVerbs, language);
            bkf::Sprite verbSprite;
            if (!setSheetFrame(verbSprite, m_pResourceManager, *pVerbSheet, m_frameName))
                continue;
            verbSprite.setColor(verb.id == highlighted ? highlightColor : normalColor);
            // Each verb sprite sits at its frame's placement within the source size, and that
            // placement sets the button layout.
            verbSprite.getTransform().setPosition(glm::vec2(pVerbSheet->getSpriteSourceSize(m_frameName).min));
            verbSprite.draw(target, states);
        }
    }

    target.setView(previousView);
    m_inventory.draw(target, {});
}

} // namespace bk
