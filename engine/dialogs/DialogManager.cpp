/*
 * Connects the engine to the dialog player. setEngine builds the engine's script object and a
 * player on it, and start, update and choose drive that player and copy its public state into
 * m_state. When the player starts offering choices, the offered statements are copied into nine
 * display slots with their text resolved. Each update then scrolls over-wide lines, and a held
 * left button picks the line under the mouse. Layout is rebuilt from the slots on every update and
 * draw rather than stored, so highlighting, scrolling and clicking share one geometry. A move to
 * None calls the script's onDialogEnded.
 */
#include "dialogs/DialogManager.h"

#include "core/Engine.h"
#include "core/InputSource.h"
#include "core/VerbUiColors.h"
#include "dialogs/Ast.h"
#include "dialogs/DialogPlayer.h"
#include "dialogs/EngineDialogScript.h"
#include "scripting/ScriptEngine.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "world/QZFont.h"
#include "world/ResourceManager.h"
#include "world/Text.h"

#include <bkf/Color.h>
#include <bkf/RenderTarget.h>
#include <bkf/View.h>

#include <algorithm>

namespace bk {

namespace {

// The fixed view the choices are laid out and drawn in; setMousePosition must give the mouse in
// these units too.
constexpr float ScreenWidth = 1280.0f;
constexpr float ScreenHeight = 720.0f;

/// Everything after the first part in curly braces ("{...}"); the text itself when it has none.
std::wstring cutBracedPart(const std::wstring& text)
{
    // Text before the brace is dropped as well: L"{a}Hi" and L"x{a}Hi" both give L"Hi", while
    // L"a{b" without a closing brace comes back whole.
    const std::size_t open = text.find(L'{');
    if (open == std::wstring::npos)
        return text;
    const std::size_t close = text.find(L'}', open + 1);
    if (close == std::wstring::npos)
        return text;
    return text.substr(close + 1);
}

} // namespace

DialogManager::DialogManager() = default;

DialogManager::~DialogManager() = default;

void DialogManager::setEngine(Engine* pEngine)
{
    m_pEngine = pEngine;
    // The player holds a reference to the script, so the player is destroyed first and built after
    // it. A null engine leaves both empty, which makes start, choose and update do nothing.
    m_pPlayer.reset();
    m_pScript.reset();
    if (pEngine == nullptr)
        return;
    m_pScript = std::make_unique<EngineDialogScript>(*pEngine);
    m_pPlayer = std::make_unique<DialogPlayer>(*m_pScript);
}

void DialogManager::start(const std::string& actor, const std::string& dialog, const std::string& label)
{
    if (m_pPlayer == nullptr)
        return;
    m_pPlayer->start(actor, dialog, label);
    // A start that leaves the player at None calls onDialogEnded only if a dialog was running
    // before; going from None to None stays silent.
    const DialogState previous = m_state;
    m_state = m_pPlayer->getState();
    if (m_state == DialogState::WaitingForChoice)
        updateDialogSlots();
    else if (m_state == DialogState::None && previous != DialogState::None)
        onDialogEnded();
}

void DialogManager::choose(int n)
{
    // n is the position among the filled slots, as the player counts it, not the slot number.
    // Choices must be on offer.
    if (n < 1 || n > SlotCount || m_pPlayer == nullptr || m_state != DialogState::WaitingForChoice)
        return;
    // The script hears the click before the player acts on it, and only while a script VM exists.
    if (ScriptEngine::m_vm != nullptr)
        ScriptEngine::rawCall("onChoiceClick");
    m_pPlayer->choose(n);
    // A choice that leads straight to new choices within this call refreshes the slots here. Any
    // other outcome is picked up by the next update, which compares against m_state.
    if (m_pPlayer->getState() == DialogState::WaitingForChoice)
        updateDialogSlots();
}

void DialogManager::update(const bkf::TimeSpan& elapsed)
{
    if (m_pPlayer == nullptr)
        return;
    m_pPlayer->update();
    const DialogState previous = m_state;
    m_state = m_pPlayer->getState();
    // Only a change acts: the slots are rebuilt once when choices appear, not every frame, so
    // scroll offsets survive while the same choices stay on offer.
    if (m_state != previous)
    {
        if (m_state == DialogState::WaitingForChoice)
            updateDialogSlots();
        else if (m_state == DialogState::None)
            onDialogEnded();
    }
    if (m_state == DialogState::WaitingForChoice)
        updateChoices(elapsed);
}

void DialogManager::onDialogEnded()
{
    if (ScriptEngine::m_vm != nullptr)
        ScriptEngine::call("onDialogEnded");
}

void DialogManager::stop()
{
    if (m_pPlayer != nullptr)
        m_pPlayer->stop();
    // Setting None directly means the next update sees no change, so onDialogEnded is not called.
    // Clearing the slots removes their text and offsets.
    m_state = DialogState::None;
    m_slots = {};
}

void DialogManager::updateDialogSlots()
{
    const DialogPlayer::Slots& statements = m_pPlayer->getSlots();
    for (std::size_t k = 0; k < m_slots.size(); ++k)
    {
        DialogSlot& slot = m_slots[k];
        // Slot k mirrors the player's slot k. An empty slot keeps its old text and offset but is
        // skipped by layout, because its statement is null.
        slot.pStatement = statements[k];
        if (slot.pStatement == nullptr)
            continue;
        const auto* pChoice = dynamic_cast<const Ast::Choice*>(slot.pStatement->expression.get());
        std::string text = pChoice != nullptr ? pChoice->text : std::string();
        // Text starting with '$' goes to the engine without the '$', and the result is then looked
        // up through Engine::getText like plain text.
        if (!text.empty() && text[0] == '$')
            text = m_pEngine->executeDollar(text.substr(1));
        slot.text = cutBracedPart(Engine::getText(text));
        // Fresh choices start unscrolled.
        slot.offset = {0.0f, 0.0f};
    }
}

std::vector<DialogManager::Line> DialogManager::layoutLines() const
{
    std::vector<Line> lines;
    const bool retro = m_pEngine->getPreferences().getUserPreference(PreferenceNames::RetroFonts, false);
    // The font follows the RetroFonts preference; without the chosen sheet nothing is laid out,
    // drawn or clickable.
    const QZFont* pFont = m_pEngine->getResourceManager().tryGetFont(retro ? "FontRetroSheet" : "FontModernSheet");
    if (pFont == nullptr)
        return lines;

    float top = FirstLineTop;
    for (int k = 0; k < SlotCount; ++k)
    {
        const DialogSlot& slot = m_slots[static_cast<std::size_t>(k)];
        if (slot.pStatement == nullptr)
            continue;
        auto text = std::make_unique<Text>(L"\u25CF " + slot.text, *pFont, 0u);
        text->getTransform().setPosition({slot.offset.x, top + slot.offset.y});
        const bkf::Rect<float> rect = bkf::transform(text->getTransform().getTransform(), text->getLocalBounds());
        // Each line starts two thirds of the previous line's height below its top. Starting from
        // 504, a 30-unit line moves the next top to 524.
        top += rect.getHeight() * 2.0f / 3.0f;
        // Each line is drawn over the lowest third of the one above, but the rows down to the bottom of
        // the line above stay that line's: this box starts where the box above ends. A line no taller
        // than that gets an empty box, so the next one still starts below every box above.
        const float boxTop = lines.empty() ? rect.min.y : lines.back().box.max.y;
        const bkf::Rect<float> box({rect.min.x, boxTop}, {rect.max.x, std::max(boxTop, rect.max.y)});
        lines.push_back({k, std::move(text), rect, box});
    }
    return lines;
}

int DialogManager::lineUnderMouse(const std::vector<Line>& lines) const
{
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const bkf::Rect<float>& box = lines[i].box;
        // The boxes are half-open, so a mouse on the boundary row between two lines belongs to the
        // lower one.
        if (m_mousePos.x >= box.min.x && m_mousePos.x < box.max.x && m_mousePos.y >= box.min.y &&
            m_mousePos.y < box.max.y)
            return static_cast<int>(i);
    }
    return -1;
}

void DialogManager::updateChoices(const bkf::TimeSpan& elapsed)
{
    // At 25 units per second, a 40 ms frame moves a line by 1 unit.
    const float step = ScrollSpeed * elapsed.getTotalSeconds();
    const std::vector<Line> lines = layoutLines();
    const int under = lineUnderMouse(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const Line& line = lines[i];
        const float width = line.rect.getWidth();
        // Only lines wider than the 1280-unit view scroll; the others keep offset 0.
        if (width <= ScreenWidth)
            continue;
        const bool over = static_cast<int>(i) == under;
        glm::vec2& offset = m_slots[static_cast<std::size_t>(line.slot)].offset;
        // While hovered, a line slides left until its right edge meets the view's, so a 1500-wide
        // line stops at -220. Once the mouse leaves, it slides back to 0.
        if (over && offset.x + width > ScreenWidth)
            offset.x = std::max(offset.x - step, ScreenWidth - width);
        else if (!over && offset.x < 0.0f)
            offset.x = std::min(offset.x + step, 0.0f);
    }

    if (!m_pEngine->getInputSource().isButtonDown(bkf::Mouse::Button::Left))
        return;
    // The click takes the line under the mouse as laid out after the scroll.
    const std::vector<Line> clicked = layoutLines();
    // The line index equals the position among filled slots, because layout skips empty slots in
    // slot order; that is the n that choose expects.
    const int index = lineUnderMouse(clicked);
    if (index >= 0)
        choose(index + 1);
}

void DialogManager::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    if (m_state != DialogState::WaitingForChoice || m_pEngine == nullptr || m_pPlayer == nullptr)
        return;
    // The caller's view is restored after drawing in the fixed 1280 x 720 view.
    const bkf::View kept = target.getView();
    target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {ScreenWidth, ScreenHeight})));

    bkf::Color normal = bkf::Colors::White;
    bkf::Color highlight = bkf::Colors::Yellow;
    // White and yellow apply unless the speaking actor has dialog colours of its own.
    if (const VerbUiColors* pColors = m_pEngine->getVerbUiColors(m_pPlayer->getActor()))
    {
        normal = pColors->dialogNormal;
        highlight = pColors->dialogHighlight;
    }
    const std::vector<Line> lines = layoutLines();
    const int hovered = lineUnderMouse(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        lines[i].text->setColor(static_cast<int>(i) == hovered ? highlight : normal);
        lines[i].text->draw(target, bkf::RenderStates());
    }
    target.setView(kept);
}

} // namespace bk
