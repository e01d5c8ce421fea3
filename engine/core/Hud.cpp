#include "core/Hud.h"

#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"

#include <stdexcept>

namespace bk {

namespace {

/// The row at which the first verb button starts.
constexpr float VerbPanelTop = 565.0f;

bool contains(const bkf::Rect<int>& rect, const glm::ivec2& point)
{
    return point.x >= rect.min.x && point.x < rect.max.x && point.y >= rect.min.y && point.y < rect.max.y;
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

void Hud::setTextureManager(ResourceManager* pResourceManager)
{
    m_inventory.setTextureManager(pResourceManager);
}

void Hud::setVerb(int actorSlot, int verbSlot, const Verb& verb)
{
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
        if (contains(verbRects[button], point))
            return getVerb(slot[button + 1].id);
    }
    return nullptr;
}

bool Hud::isMouseOver() const
{
    return m_active && m_mousePos.y >= VerbPanelTop;
}

void Hud::setMousePosition(const glm::vec2& pos)
{
    m_mousePos = pos;
    m_inventory.setMousePosition(pos);
}

void Hud::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_fadeState = active ? 1 : 3;
}

bool Hud::update(const bkf::TimeSpan& elapsed)
{
    const float seconds = elapsed.getTotalSeconds();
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
    m_inventory.setAlpha(m_alpha);
    return m_inventory.update(elapsed);
}

std::string Hud::getVerbName(const Verb& verb)
{
    bool retroVerbs = false;
    std::string language = PreferenceDefaultValues::Language;
    if (const auto* pPreferences = Locator<Preferences>::get())
    {
        retroVerbs = pPreferences->getUserPreference(PreferenceNames::RetroVerbs, false);
        language = pPreferences->getUserPreference(PreferenceNames::Language, PreferenceDefaultValues::Language);
    }
    return verb.image + (retroVerbs ? "_retro" : "") + "_" + language;
}

void Hud::draw(bkf::RenderTarget&, bkf::RenderStates) const
{
    // The panel's drawing comes with the engine's frame drawing.
}

} // namespace bk
