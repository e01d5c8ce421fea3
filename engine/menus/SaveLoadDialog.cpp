/*
 * Shows the save or load grid. After setEngine, updateState asks the engine for its savegames and
 * has every slot init itself from the listed savegame, or from an unsaved one. Slot::init reads
 * the thumbnail and builds the times, frame and picture. Each update moves the back button and
 * slots with the pointer and treats a release of the left mouse button over a slot as a choice. In
 * save mode slot 1 is refused; in load mode empty or unreadable slots are refused, and an
 * unreadable one explains its problem. The back button calls the dialog's back callback.
 */
#include "menus/SaveLoadDialog.h"

#include "core/Engine.h"
#include "core/InputSource.h"
#include "core/SavegameSlot.h"
#include "menus/ControlConstants.h"
#include "menus/MenuGeometry.h"
#include "menus/SaveLoadDialogImpl.h"
#include "services/EngineSettings.h"
#include "services/GlobalBounds.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/TextDatabase.h"
#include "services/Util.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>
#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace bk {

namespace {

// Text ids looked up through Engine::getText, except EasyModeId, which goes through the
// TextDatabase.
constexpr int AutoSaveId = 99901;
constexpr int BackId = 99904;
constexpr int LoadHeadingId = 99910;
constexpr int SaveHeadingId = 99911;
constexpr int EasyModeId = 99955;
/// A slot whose savegame cannot be loaded shows this in place of its play time. The game's text table
/// has no word for it, so it is the engine's own, like its other messages.
constexpr const wchar_t* UnreadableText = L"Unreadable savegame";

/// The thumbnail decoded from the file; null (with a warning) when it cannot be read or is empty.
std::unique_ptr<bkf::Texture> loadThumbnail(const std::filesystem::path& path)
{
    // A load that throws and a picture of zero width or height both give null, each with its own
    // warning.
    try
    {
        auto texture = std::make_unique<bkf::Texture>(bkf::Texture::Type::Texture2D, bkf::Texture::Format::Rgba);
        texture->load(path);
        if (texture->getSize().x > 0 && texture->getSize().y > 0)
            return texture;
        logWarn("Savegame thumbnail {} holds no picture", path.string());
    }
    catch (const std::exception& e)
    {
        logWarn("Savegame thumbnail {} cannot be read: {}", path.string(), e.what());
    }
    return nullptr;
}

void centreOrigin(bkf::Text& text)
{
    // The origin sits at the middle of the top edge, so the position's x is the text's centre: a
    // 120-wide text placed at x 640 spans 580 to 700.
    text.getTransform().setOrigin({text.getLocalBounds().getWidth() / 2.0f, 0.0f});
}

/// The text in lines no wider than `width` in the font: broken at spaces, a word too wide for a line of
/// its own broken where it must be.
std::vector<std::wstring> wrapToWidth(const std::wstring& text, const bkf::FntFont& font, float width)
{
    // A candidate line is measured by building a Text with it in the font.
    const auto fits = [&font, width](const std::wstring& line) {
        return Text(line, font, 0u).getLocalBounds().getWidth() <= width;
    };
    std::vector<std::wstring> lines;
    std::wstring line;
    std::wistringstream words(text);
    // The stream splits on any whitespace, so runs of spaces and line breaks collapse into one
    // space.
    for (std::wstring word; words >> word;)
    {
        // With "ab" on the line and the word "cd", "ab cd" is tried; if it fits it becomes the
        // line, if not "ab" is pushed and "cd" starts anew.
        std::wstring longer = line.empty() ? word : line + L' ' + word;
        if (fits(longer))
        {
            line = std::move(longer);
            continue;
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        // An overlong word is cut at its longest prefix that fits. The inner search starts one
        // below the whole word and never goes below one character, so each pass shortens the word.
        // With 10 characters of which 6 fit, count runs 9, 8, 7, 6, pushes 6 and loops on the
        // other 4.
        while (word.size() > 1 && !fits(word))
        {
            std::size_t count = word.size() - 1;
            while (count > 1 && !fits(word.substr(0, count)))
                --count;
            lines.push_back(word.substr(0, count));
            word.erase(0, count);
        }
        // What is left of the word starts the next line, even a single character too wide to fit.
        line = std::move(word);
    }
    // An empty or all-blank text gives no lines.
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// slots

SaveLoadDialog::Impl::Slot::Slot() : Control(true) {}

SaveLoadDialog::Impl::Slot::~Slot() = default;

glm::vec2 SaveLoadDialog::Impl::Slot::centre(int index)
{
    // Three columns and rows 180 apart: index 0 is at (324, 180), index 4 at (640, 360), index 8
    // at (956, 540).
    return {324.0f + 316.0f * static_cast<float>(index % 3), 180.0f + 180.0f * static_cast<float>(index / 3)};
}

void SaveLoadDialog::Impl::Slot::init(const SavegameSlot& savegame, const SpriteSheet& sheet, Engine& engine)
{
    setEngine(&engine);
    // Savegame slot numbers start at 1, the grid index at 0.
    index = savegame.slot - 1;
    const glm::vec2 at = centre(index);
    placement.setPosition(at);

    const bkf::FntFont& font = engine.getResourceManager().getFntFont("UIFontSmallBold.fnt");
    pFont = &font;
    // A rebuild drops any notice a previous init or click left behind.
    notice.clear();
    noticeLines.clear();
    for (Text* text : {&gameTime, &saveTime})
    {
        text->setFont(font);
        text->setColor(bkf::Colors::White);
    }
    const std::filesystem::path thumbnailPath =
        Locator<EngineSettings>::get()->getPath() / ("Savegame" + std::to_string(savegame.slot) + ".png");
    // a slot is used when anything stands at its picture's name; only a file there is read as its picture
    std::error_code error;
    // With the error_code overload nothing throws; a failed query gives a status that does not
    // exist, so the slot counts as empty.
    const std::filesystem::file_status thumbnailStatus = std::filesystem::status(thumbnailPath, error);
    empty = !std::filesystem::exists(thumbnailStatus);
    problem = savegame.problem;
    // A problem reported by the engine wins; otherwise a slot with a picture but no savegame file
    // gets its own reason.
    if (problem.empty() && !empty && !std::filesystem::exists(savegame.path, error))
        problem = "Its savegame file is missing";

    // an unreadable savegame has no times to show: the engine's word for it instead, the reason once chosen
    gameTime.setWideString(isUnreadable() ? std::wstring(UnreadableText) : savegame.getGameTimeString());
    centreOrigin(gameTime);
    gameTime.getTransform().setPosition({at.x, at.y - Height / 2.0f});

    std::wstring second;
    if (!isUnreadable())
        second = savegame.slot == 1 ? Engine::getText(AutoSaveId) : savegame.getSaveTimeString();
    if (savegame.easyMode)
    {
        // Easy mode adds a space and the word from the TextDatabase, or only the space when there
        // is none.
        second += L' ';
        if (const auto* pTexts = Locator<TextDatabase>::get())
            second += pTexts->getText(EasyModeId);
    }
    saveTime.setWideString(second);
    centreOrigin(saveTime);
    saveTime.getTransform().setPosition({at.x, at.y + 48.0f});

    sheetTexture = sheet.getTexture();
    const bkf::Rect<int> frameRect = sheet.getRect("saveload_slot_frame");
    frame = bkf::Sprite();
    // Without a sheet texture the rect is still set, so the frame keeps its size and place.
    if (sheetTexture != nullptr)
        frame.setTexture(*sheetTexture, false);
    frame.setTextureRect(frameRect);
    frame.getTransform().setOrigin(glm::vec2(frameRect.getSize()) / 2.0f);
    frame.getTransform().setScale({MenuGeometry::ArtScale, MenuGeometry::ArtScale});
    frame.getTransform().setPosition(at);

    thumbnail.reset();
    picture = bkf::Sprite();
    // A thumbnail that cannot be shown leaves the slot chosen as a savegame, with the empty picture.
    if (!empty && !std::filesystem::is_regular_file(thumbnailStatus))
        logWarn("Savegame thumbnail {} is not a file", thumbnailPath.string()); // a folder, say
    else if (!empty)
        thumbnail = loadThumbnail(thumbnailPath);
    if (thumbnail == nullptr)
    {
        showEmptyPicture(sheet);
    }
    else
    {
        picture.setTexture(*thumbnail, true);
        picture.getTransform().setOrigin({160.0f, 90.0f});
        const glm::vec2 thumbnailSize(thumbnail->getSize());
        const glm::vec2 frameSize(frameRect.getSize());
        // The thumbnail is scaled to the frame's drawn size: with a 160 by 90 frame, an ArtScale
        // of 2 and a 640 by 360 thumbnail, the scale is 0.5.
        picture.getTransform().setScale(MenuGeometry::ArtScale * frameSize / thumbnailSize);
        picture.getTransform().setPosition(at);
    }
    if (isUnreadable())
        picture.setColor(ControlConstants::DisabledColor);
}

void SaveLoadDialog::Impl::Slot::explainProblem()
{
    logWarn("Savegame {} cannot be loaded: {}", index + 1, problem);
    showNotice(towstring(problem));
}

void SaveLoadDialog::Impl::Slot::showNotice(const std::wstring& text)
{
    notice = text;
    noticeLines.clear();
    if (pFont == nullptr)
        return;
    // A font with a line height of zero falls back to the tallest wrapped line.
    float lineHeight = static_cast<float>(pFont->getCharSet().common.lineHeight);
    for (const std::wstring& line : wrapToWidth(text, *pFont, NoticeWidth))
    {
        Text& shown = noticeLines.emplace_back(line, *pFont, 0u);
        shown.setColor(bkf::Colors::White);
        centreOrigin(shown);
        if (pFont->getCharSet().common.lineHeight == 0)
            lineHeight = std::max(lineHeight, shown.getLocalBounds().getHeight());
    }
    const glm::vec2 at = placement.getPosition();
    float top = at.y - lineHeight * static_cast<float>(noticeLines.size()) / 2.0f;
    for (Text& shown : noticeLines)
    {
        shown.getTransform().setPosition({at.x, top});
        top += lineHeight;
    }
    // A notice dims the picture as an unreadable slot does.
    picture.setColor(ControlConstants::DisabledColor);
}

void SaveLoadDialog::Impl::Slot::showEmptyPicture(const SpriteSheet& sheet)
{
    const bkf::Rect<int> rect = sheet.getRect("saveload_slot");
    if (sheetTexture != nullptr)
        picture.setTexture(*sheetTexture, false);
    picture.setTextureRect(rect);
    picture.getTransform().setOrigin(glm::vec2(rect.getSize()) / 2.0f);
    picture.getTransform().setScale({MenuGeometry::ArtScale, MenuGeometry::ArtScale});
    picture.getTransform().setPosition(placement.getPosition());
}

bool SaveLoadDialog::Impl::Slot::contains(const glm::vec2& point) const
{
    const glm::vec2 at = placement.getPosition();
    const glm::vec2 half(Width / 2.0f, Height / 2.0f);
    // hitArea is measured from the top-left corner of the Width by Height box around the slot's
    // centre.
    return MenuGeometry::contains(bkf::Rect<float>(at - half + hitArea.min, at - half + hitArea.max), point);
}

void SaveLoadDialog::Impl::Slot::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    // The picture goes under the frame; a notice stands in for both times.
    picture.draw(target, {});
    frame.draw(target, {});
    if (!notice.empty())
    {
        for (const Text& line : noticeLines)
            line.draw(target, {});
        return;
    }
    // An empty slot shows no times unless it is unreadable, which shows the unreadable word.
    if (empty && !isUnreadable())
        return;
    gameTime.draw(target, {});
    saveTime.draw(target, {});
}

// ---------------------------------------------------------------------------------------------------
// back button

SaveLoadDialog::Impl::BackButton::BackButton() : Control(true) {}

SaveLoadDialog::Impl::BackButton::~BackButton() = default;

void SaveLoadDialog::Impl::BackButton::onEngineSet()
{
    if (m_pEngine == nullptr)
        return;
    text.setFont(m_pEngine->getResourceManager().getFntFont("UIFontLarge.fnt"));
    text.setWideString(Engine::getText(BackId));
    // Origin and position are reset first so the measured bounds are the text's own size; its
    // centre is then set at (640, 660).
    text.getTransform().setOrigin({0.0f, 0.0f});
    text.getTransform().setPosition({0.0f, 0.0f});
    const bkf::Rect<float> bounds = getGlobalBounds(text);
    text.getTransform().setOrigin(bounds.getSize() / 2.0f);
    text.getTransform().setPosition({640.0f, 660.0f});
}

void SaveLoadDialog::Impl::BackButton::update(const bkf::TimeSpan& elapsed, const glm::vec2& pointer)
{
    Control::update(elapsed, pointer);
    // Control::update sets the shake offset, so the position is set again every frame around the
    // same centre.
    text.getTransform().setPosition(glm::vec2(640.0f, 660.0f) + m_shakeOffset);
}

bool SaveLoadDialog::Impl::BackButton::contains(const glm::vec2& point) const
{
    return MenuGeometry::contains(getGlobalBounds(text), point);
}

void SaveLoadDialog::Impl::BackButton::onClick()
{
    if (callback)
        callback();
}

void SaveLoadDialog::Impl::BackButton::onStateChanged()
{
    // The text colour follows the control's state.
    text.setColor(MenuGeometry::stateColor(m_state));
}

void SaveLoadDialog::Impl::BackButton::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    text.draw(target, states);
}

// ---------------------------------------------------------------------------------------------------
// the dialog

void SaveLoadDialog::Impl::layoutHeading()
{
    heading.setWideString(Engine::getText(saveMode ? SaveHeadingId : LoadHeadingId));
    centreOrigin(heading);
    heading.getTransform().setPosition({640.0f, 32.0f});
}

void SaveLoadDialog::Impl::updateState()
{
    std::vector<SavegameSlot> savegames;
    Engine::getSlotSavegames(savegames);
    for (int k = 0; k < static_cast<int>(slots.size()); ++k)
    {
        SavegameSlot savegame;
        savegame.slot = k + 1;
        // the engine lists slots 1 to 9 in order; a slot it leaves out shows as never saved
        for (const SavegameSlot& listed : savegames)
        {
            if (listed.slot == k + 1)
            {
                savegame = listed;
                break;
            }
        }
        slots[static_cast<std::size_t>(k)].init(savegame, spriteSheet, *pEngine);
    }
    // Forgets the press state tracked before the rebuild.
    buttonDown = false;
    layoutHeading();
    // backCallback is read at click time, so a callback set after this still reaches the button.
    backButton.callback = [this] {
        if (backCallback)
            backCallback();
    };
    backButton.setEngine(pEngine);
}

SaveLoadDialog::SaveLoadDialog() : m_pImpl(std::make_unique<Impl>()) {}

SaveLoadDialog::~SaveLoadDialog() = default;

void SaveLoadDialog::setEngine(Engine* pEngine)
{
    Impl& impl = *m_pImpl;
    impl.pEngine = pEngine;
    // Only the sheet and heading font are loaded here; the slots and back button are built by
    // updateLanguage.
    if (pEngine == nullptr)
        return;
    impl.spriteSheet.setTextureManager(&pEngine->getResourceManager());
    impl.spriteSheet.load("SaveLoadSheet");
    impl.heading.setFont(pEngine->getResourceManager().getFntFont("HeadingFont.fnt"));
    impl.heading.setColor(bkf::Colors::White);
}

void SaveLoadDialog::setCallback(Callback callback)
{
    m_pImpl->backCallback = std::move(callback);
}

void SaveLoadDialog::setSlotCallback(SlotCallback callback)
{
    m_pImpl->slotCallback = std::move(callback);
}

void SaveLoadDialog::setSaveMode(bool saveMode)
{
    m_pImpl->saveMode = saveMode;
    // The heading text changes at once with the mode.
    m_pImpl->layoutHeading();
}

bool SaveLoadDialog::getSaveMode() const
{
    return m_pImpl->saveMode;
}

void SaveLoadDialog::updateLanguage()
{
    if (m_pImpl->pEngine != nullptr)
        m_pImpl->updateState();
}

void SaveLoadDialog::showProblem(int slot, const std::string& problem)
{
    // Slot numbers outside 1 to the slot count are ignored.
    if (slot >= 1 && slot <= static_cast<int>(m_pImpl->slots.size()))
        m_pImpl->slots[static_cast<std::size_t>(slot - 1)].showNotice(towstring(problem));
}

void SaveLoadDialog::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    if (impl.pEngine == nullptr)
        return;
    const glm::vec2 pointer = MenuGeometry::screenPointer(*impl.pEngine);
    impl.backButton.update(elapsed, pointer);
    for (Impl::Slot& slot : impl.slots)
        slot.update(elapsed, pointer);

    const bool down = impl.pEngine->getInputSource().isButtonDown(bkf::Mouse::Button::Left);
    // A click is a release: the button was down at the last update and is up now.
    const bool released = impl.buttonDown && !down;
    impl.buttonDown = down;
    // Without a slot callback, slots and the back button still update but no slot can be chosen.
    if (!released || !impl.slotCallback)
        return;
    for (Impl::Slot& slot : impl.slots)
    {
        if (!slot.contains(pointer))
            continue;
        const int number = slot.index + 1;
        // A load click on an unreadable slot shows its reason; the next check then refuses it.
        if (!impl.saveMode && slot.isUnreadable())
            slot.explainProblem();
        // Only the first slot under the pointer counts, and a refused click ends the search too.
        if ((impl.saveMode && number == 1) || (!impl.saveMode && (slot.empty || slot.isUnreadable())))
            return;
        impl.slotCallback(number);
        return;
    }
}

void SaveLoadDialog::draw(bkf::RenderTarget& target, bkf::RenderStates) const
{
    const Impl& impl = *m_pImpl;
    // The caller's view is kept and restored, as in the quit dialog.
    const bkf::View kept = target.getView();
    MenuGeometry::drawBackdrop(target, impl.spriteSheet, "saveload");
    target.setView(MenuGeometry::screenView());
    impl.heading.draw(target, {});
    for (const Impl::Slot& slot : impl.slots)
        slot.draw(target, {});
    impl.backButton.draw(target, {});
    target.setView(kept);
}

} // namespace bk
