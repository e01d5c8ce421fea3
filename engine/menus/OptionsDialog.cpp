/*
 * Runs the options menu: an Impl holds the current page's controls, the sub-dialogs and the flags
 * that pick which of them is active. The first update binds the sprite sheet, heading font and
 * sub-dialogs. Later updates rebuild the controls whenever the requested page differs from the
 * built one, then pass the update to the open overlay or else to every control. Control callbacks
 * write preferences or volumes and set dirty, and dirty settings are saved at the next page change
 * or when the Impl is destroyed. An exception from an update stops both update and draw for good.
 */
#include "menus/OptionsDialog.h"

#include "core/Engine.h"
#include "menus/MenuGeometry.h"
#include "menus/OptionsDialogImpl.h"
#include "scripting/ScriptEngine.h"
#include "services/Logger.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"
#include "services/SoundManager.h"
#include "world/ResourceManager.h"

#include <bkf/FntFont.h>
#include <bkf/RenderTarget.h>

#include <algorithm>
#include <exception>
#include <string>

namespace bk {

namespace {

// The shared y of every page's back button, below the last row at 520.
constexpr float BackY = 628.0f;

// Keeps a slider value within 0 to 1, so 1.2 becomes 1.0 and -0.1 becomes 0.
float clamped(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

OptionsDialog::Impl::~Impl()
{
    // edits on a page still built when the dialog goes (the game quits) are kept too
    if (dirty && pPreferences != nullptr)
        savePreferences();
}

// The preference is written at once; only saving it to the store waits for the next page change.
template <typename T>
void OptionsDialog::Impl::store(const std::string& key, const T& value)
{
    pEngine->getPreferences().setUserPreference(key, value);
    dirty = true;
}

void OptionsDialog::Impl::bind()
{
    // The flag is set before loading, so a load that throws is not tried again; the caller then
    // marks the dialog broken.
    bound = true;
    spriteSheet.setTextureManager(&pEngine->getResourceManager());
    spriteSheet.load("SaveLoadSheet");
    heading.setFont(pEngine->getResourceManager().getFntFont("HeadingFont.fnt"));
    heading.setColor(bkf::Colors::White);

    quitDialog.setEngine(pEngine);
    // A yes asks the engine to quit; a no just closes the question.
    quitDialog.setCallback([this](bool yes) {
        if (yes)
            pEngine->quit();
        else
            quitShown = false;
    });
    saveLoadDialog.setEngine(pEngine);
    saveLoadDialog.setCallback([this] { saveLoadShown = false; });
    // The slot page serves both saving and loading, and its mode at the time of the click decides
    // which one happens.
    saveLoadDialog.setSlotCallback([this](int slot) {
        if (saveLoadDialog.getSaveMode())
        {
            // a save that failed says why in the slot, and the save page stays for another try
            const std::string problem = pEngine->saveGame(slot);
            if (!problem.empty())
            {
                saveLoadDialog.showProblem(slot, problem);
                return;
            }
        }
        else
        {
            pEngine->loadGame(slot);
        }
        // A successful save or any load closes the slot page and then calls the owner's callback,
        // as the main page's back button does.
        saveLoadShown = false;
        if (callback)
            callback();
    });
}

void OptionsDialog::Impl::savePreferences()
{
    // a failed write is logged by the store and tried again at the next page change
    if (pPreferences->save())
        dirty = false;
}

void OptionsDialog::Impl::setHeading(int textId)
{
    heading.setWideString(Engine::getText(textId));
    const bkf::Rect<float> bounds = heading.getLocalBounds();
    heading.getTransform().setOrigin({0.0f, 0.0f});
    // The heading is centred across the screen with its middle on y 84: a heading 300 by 40 goes
    // to (490, 64).
    heading.getTransform().setPosition(
        {(MenuGeometry::ScreenWidth - bounds.getWidth()) / 2.0f, 84.0f - bounds.getHeight() / 2.0f});
}

void OptionsDialog::Impl::onStateChanged()
{
    // Pending edits are saved before the page goes, and the quit dialog then refreshes its
    // language.
    if (dirty)
    {
        savePreferences();
        quitDialog.updateLanguage();
    }
    // Clearing destroys the old controls. That is why page changes are only requested from their
    // callbacks and carried out at the top of the next update, never inside a control's own click.
    sliders.clear();
    buttons.clear();
    switchButtons.clear();
    checkboxes.clear();

    switch (page)
    {
    case Main:
        buildMain();
        break;
    case SoundPage:
        buildSound();
        break;
    case VideoPage:
        buildVideo();
        break;
    case ControlsPage:
        buildControls();
        break;
    case TextAndSpeechPage:
        buildTextAndSpeech();
        break;
    case HelpPage:
        buildHelp();
        break;
    default:
        // A requested page that is not one of the six leaves no controls for this update; the next
        // update builds the main page.
        requestedPage = Main;
        return;
    }

    // The engine and sheet are handed out only once the page is complete; each checkbox gets its
    // sheet after its engine, as Checkbox expects.
    for (Button& button : buttons)
        button.setEngine(pEngine);
    for (SwitchButton& button : switchButtons)
        button.setEngine(pEngine);
    for (Checkbox& checkbox : checkboxes)
    {
        checkbox.setEngine(pEngine);
        checkbox.setSpriteSheet(&spriteSheet);
    }
    for (Slider& slider : sliders)
    {
        slider.setEngine(pEngine);
        slider.setSpriteSheet(&spriteSheet);
    }
}

void OptionsDialog::Impl::buildMain()
{
    using Size = Button::Size;
    setHeading(MainHeading);
    // Save is built disabled when saving is off; setSaveEnabled rebuilds this page when that
    // setting changes.
    buttons.emplace_back(Ids::SaveGame, 142.0f, [this] {
        saveLoadDialog.updateLanguage();
        saveLoadDialog.setSaveMode(true);
        saveLoadShown = true;
    }, saveEnabled);
    buttons.emplace_back(Ids::LoadGame, 196.0f, [this] {
        saveLoadDialog.updateLanguage();
        saveLoadDialog.setSaveMode(false);
        saveLoadShown = true;
    });
    buttons.emplace_back(Ids::Sound, 250.0f, [this] { requestedPage = SoundPage; });
    buttons.emplace_back(Ids::Video, 304.0f, [this] { requestedPage = VideoPage; });
    buttons.emplace_back(Ids::Controls, 358.0f, [this] { requestedPage = ControlsPage; });
    buttons.emplace_back(Ids::TextAndSpeech, 412.0f, [this] { requestedPage = TextAndSpeechPage; });
    buttons.emplace_back(Ids::Help, 466.0f, [this] { requestedPage = HelpPage; });
    buttons.emplace_back(Ids::Quit, 520.0f, [this] { quitShown = true; });
    // Back on the main page leaves the options through the owner's callback instead of changing
    // page.
    buttons.emplace_back(Ids::Back, BackY, [this] {
        if (callback)
            callback();
    }, true, Size::Medium);
}

void OptionsDialog::Impl::buildSound()
{
    setHeading(Ids::Sound);
    SoundManager& sounds = pEngine->getSoundManager();
    // Volumes go straight to the sound manager after clamping, and only mark the preferences
    // dirty.
    sliders.emplace_back(Ids::SoundVolume, 250.0f, true, sounds.getSoundVolume(), [this](float v) {
        pEngine->getSoundManager().setSoundVolume(clamped(v));
        dirty = true;
    });
    sliders.emplace_back(Ids::MusicVolume, 304.0f, true, sounds.getMusicVolume(), [this](float v) {
        pEngine->getSoundManager().setMusicVolume(clamped(v));
        dirty = true;
    });
    sliders.emplace_back(Ids::VoiceVolume, 358.0f, true, sounds.getTalkVolume(), [this](float v) {
        pEngine->getSoundManager().setTalkVolume(clamped(v));
        dirty = true;
    });
    buttons.emplace_back(Ids::Back, BackY, [this] { requestedPage = Main; }, true, Button::Size::Medium);
}

void OptionsDialog::Impl::buildVideo()
{
    const Preferences& preferences = pEngine->getPreferences();
    setHeading(Ids::Video);
    checkboxes.emplace_back(Ids::Fullscreen, 196.0f, true,
                            preferences.getUserPreference(PreferenceNames::Fullscreen, true),
                            [this](bool v) { store(PreferenceNames::Fullscreen, v); });
    sliders.emplace_back(Ids::SafeArea, 250.0f, false, preferences.getUserPreference(PreferenceNames::SafeArea, 1.0f),
                         [this](float v) { store(PreferenceNames::SafeArea, v); });
    checkboxes.emplace_back(Ids::ToiletPaperOver, 358.0f, true,
                            preferences.getUserPreference(PreferenceNames::ToiletPaperOver, true), [this](bool v) {
                                store(PreferenceNames::ToiletPaperOver, v);
                                // Besides the preference, the scripts receive the new value as 1
                                // or 0.
                                ScriptEngine::call("setSettingVar", "toilet_paper_over", v ? 1 : 0);
                            });
    checkboxes.emplace_back(Ids::AnnoyingInJokes, 412.0f, true,
                            preferences.getUserPreference(PreferenceNames::AnnoyingInJokes, false), [this](bool v) {
                                store(PreferenceNames::AnnoyingInJokes, v);
                                ScriptEngine::call("setSettingVar", "annoying_injokes", v ? 1 : 0);
                            });
    buttons.emplace_back(Ids::Back, BackY, [this] { requestedPage = Main; }, true, Button::Size::Medium);
}

void OptionsDialog::Impl::buildControls()
{
    const Preferences& preferences = pEngine->getPreferences();
    setHeading(Ids::Controls);
    // This row and the next are built disabled, so they show the stored value and never take a
    // click.
    checkboxes.emplace_back(Ids::Controller, 196.0f, false,
                            preferences.getUserPreference(PreferenceNames::Controller, false),
                            [this](bool v) { store(PreferenceNames::Controller, v); });
    checkboxes.emplace_back(Ids::ScrollSyncCursor, 250.0f, false,
                            preferences.getUserPreference(PreferenceNames::ScrollSyncCursor, true),
                            [this](bool v) { store(PreferenceNames::ScrollSyncCursor, v); });
    checkboxes.emplace_back(Ids::InvertVerbColors, 358.0f, true,
                            preferences.getUserPreference(PreferenceNames::InvertVerbHighlight, true),
                            [this](bool v) { store(PreferenceNames::InvertVerbHighlight, v); });
    checkboxes.emplace_back(Ids::RetroFonts, 412.0f, true,
                            preferences.getUserPreference(PreferenceNames::RetroFonts, false),
                            [this](bool v) { store(PreferenceNames::RetroFonts, v); });
    checkboxes.emplace_back(Ids::RetroVerbs, 466.0f, true,
                            preferences.getUserPreference(PreferenceNames::RetroVerbs, false), [this](bool v) {
                                store(PreferenceNames::RetroVerbs, v);
                                if (!v)
                                    return;
                                // The indices follow the order in which this page adds its boxes.
                                // Turning retro verbs on also checks retro fonts (3) and classic
                                // sentence (5), and each stores its own preference through its
                                // callback; turning it off leaves them as they are.
                                checkboxes[3].setChecked(true);
                                checkboxes[5].setChecked(true);
                            });
    checkboxes.emplace_back(Ids::ClassicSentence, 520.0f, true,
                            preferences.getUserPreference(PreferenceNames::ClassicSentence, false),
                            [this](bool v) { store(PreferenceNames::ClassicSentence, v); });
    buttons.emplace_back(Ids::Back, BackY, [this] { requestedPage = Main; }, true, Button::Size::Medium);
}

// Keeps text and voice from both being off: turning one off while the other's stored value is
// false checks the other box and stores it as true. For example, with voice off, unchecking
// display text checks hear voice again.
void OptionsDialog::Impl::keepVoiceOrText(bool value, int otherBox, const std::string& otherKey)
{
    if (value || pEngine->getPreferences().getUserPreference(otherKey, true))
        return;
    checkboxes[static_cast<std::size_t>(otherBox)].setChecked(true);
    store(otherKey, true);
}

void OptionsDialog::Impl::buildTextAndSpeech()
{
    const Preferences& preferences = pEngine->getPreferences();
    setHeading(Ids::TextAndSpeech);
    sliders.emplace_back(Ids::TextSpeed, 196.0f, true, preferences.getUserPreference(PreferenceNames::SayLineSpeed, 0.5f),
                         [this](float v) { store(PreferenceNames::SayLineSpeed, v); });
    checkboxes.emplace_back(Ids::DisplayText, 304.0f, true,
                            preferences.getUserPreference(PreferenceNames::DisplayText, true), [this](bool v) {
                                // Box 1 is hear voice and box 0 is display text, by the order they
                                // are added here.
                                keepVoiceOrText(v, 1, PreferenceNames::HearVoice);
                                store(PreferenceNames::DisplayText, v);
                            });
    checkboxes.emplace_back(Ids::HearVoice, 358.0f, true,
                            preferences.getUserPreference(PreferenceNames::HearVoice, true), [this](bool v) {
                                keepVoiceOrText(v, 0, PreferenceNames::DisplayText);
                                store(PreferenceNames::HearVoice, v);
                            });
    // A stored language that is none of the five shows the first; nothing is stored until a click.
    const std::string language = preferences.getUserPreference(PreferenceNames::Language, "en");
    const auto found = std::find(LanguageValues.begin(), LanguageValues.end(), language);
    // A found language maps to its index in LanguageValues, so the switch and the stored value
    // share one order.
    const int index = found != LanguageValues.end() ? static_cast<int>(found - LanguageValues.begin()) : 0;
    switchButtons.emplace_back(std::initializer_list<int>{98001, 98003, 98005, 98007, 98009}, 412.0f, true, index,
                               [this](int i) { store(PreferenceNames::Language, LanguageValues[static_cast<std::size_t>(i)]); });
    buttons.emplace_back(Ids::Back, BackY, [this] { requestedPage = Main; }, true, Button::Size::Medium);
}

void OptionsDialog::Impl::buildHelp()
{
    setHeading(Ids::Help);
    const auto topic = [this](std::initializer_list<int> pages) {
        // Each topic's list is copied into its own closure, so the button can reopen the same
        // pages at every click.
        return [this, list = std::vector<int>(pages)] {
            // Help closes back to this page by clearing helpShown.
            helpDialog.init(pEngine, [this] { helpShown = false; }, list);
            helpShown = true;
        };
    };
    buttons.emplace_back(Ids::Introduction, 196.0f, topic({1, 2, 3, 4, 5, 6}));
    buttons.emplace_back(Ids::MouseTips, 250.0f, topic({7, 8, 9}));
    buttons.emplace_back(Ids::ControllerTips, 304.0f, topic({10, 11, 12, 13, 14}));
    buttons.emplace_back(Ids::ControllerMap, 358.0f, topic({15}));
    buttons.emplace_back(Ids::KeyboardMap, 412.0f, topic({16}));
    buttons.emplace_back(Ids::Back, BackY, [this] { requestedPage = Main; }, true, Button::Size::Medium);
}

void OptionsDialog::Impl::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // Help covers the whole screen, so nothing else is drawn under it.
    if (helpShown)
    {
        helpDialog.draw(target, states);
        return;
    }
    const bkf::View kept = target.getView();
    // The backdrop uses its own art view and puts the caller's view back, so the screen view is
    // set after it.
    MenuGeometry::drawBackdrop(target, spriteSheet, "options_background");
    target.setView(MenuGeometry::screenView());
    heading.draw(target, {});
    for (const Button& button : buttons)
        button.draw(target, {});
    for (const SwitchButton& button : switchButtons)
        button.draw(target, {});
    for (const Checkbox& checkbox : checkboxes)
        checkbox.draw(target, {});
    for (const Slider& slider : sliders)
        slider.draw(target, {});
    target.setView(kept);
    // The save/load and quit overlays are drawn last, over the page, with the caller's states.
    if (saveLoadShown)
        saveLoadDialog.draw(target, states);
    if (quitShown)
        quitDialog.draw(target, states);
}

// ---------------------------------------------------------------------------------------------------

OptionsDialog::OptionsDialog() : m_pImpl(std::make_unique<Impl>()) {}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::setEngine(Engine* pEngine)
{
    Impl& impl = *m_pImpl;
    impl.pEngine = pEngine;
    if (pEngine == nullptr)
        return;
    // The preferences are kept apart from the engine so the destructor can still save.
    impl.pPreferences = &pEngine->getPreferences();
    // A new engine binds again and opens the main page at the next update.
    impl.bound = false;
    impl.requestedPage = Impl::Main;
}

// Only the main page shows save, so only it is rebuilt, by making the built page differ from the
// requested one.
void OptionsDialog::setSaveEnabled(bool enabled)
{
    Impl& impl = *m_pImpl;
    if (enabled != impl.saveEnabled && impl.page == Impl::Main)
        impl.page = Impl::None; // the main page is built again at the next update
    // the save page goes with the saving it offers: a slot chosen there now would save what may not be saved
    if (!enabled && impl.saveLoadShown && impl.saveLoadDialog.getSaveMode())
        impl.saveLoadShown = false;
    impl.saveEnabled = enabled;
}

bool OptionsDialog::getSaveEnabled() const
{
    return m_pImpl->saveEnabled;
}

void OptionsDialog::setCallback(Callback callback)
{
    m_pImpl->callback = std::move(callback);
}

// Opens the help page at the next update.
void OptionsDialog::showHelp()
{
    m_pImpl->requestedPage = Impl::HelpPage;
}

void OptionsDialog::update(const bkf::TimeSpan& elapsed)
{
    Impl& impl = *m_pImpl;
    // A broken dialog stays silent until it is destroyed; setEngine does not clear broken.
    if (impl.pEngine == nullptr || impl.broken)
        return;
    // Menu art the packs lack leaves the options unshown rather than ending the game.
    try
    {
        impl.update(elapsed);
    }
    catch (const std::exception& e)
    {
        logError("The options cannot be shown: {}", e.what());
        impl.broken = true;
    }
}

void OptionsDialog::Impl::update(const bkf::TimeSpan& elapsed)
{
    if (!bound)
        bind();
    // The page is rebuilt before any control runs, so a page requested by a click in the last
    // update appears now.
    if (requestedPage != page)
    {
        page = requestedPage;
        onStateChanged();
    }
    // Only one overlay takes the update at a time, with help first, then save/load, then quit, and
    // the page controls wait beneath it.
    if (helpShown)
    {
        helpDialog.update(elapsed);
        return;
    }
    if (saveLoadShown)
    {
        saveLoadDialog.update(elapsed);
        return;
    }
    if (quitShown)
    {
        quitDialog.update(elapsed);
        return;
    }
    const glm::vec2 pointer = MenuGeometry::screenPointer(*pEngine);
    for (Button& button : buttons)
        button.update(elapsed, pointer);
    for (SwitchButton& button : switchButtons)
        button.update(elapsed, pointer);
    for (Checkbox& checkbox : checkboxes)
        checkbox.update(elapsed, pointer);
    for (Slider& slider : sliders)
        slider.update(elapsed, pointer);
}

void OptionsDialog::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    const Impl& impl = *m_pImpl;
    // Nothing is drawn before the first update binds.
    if (impl.pEngine == nullptr || !impl.bound || impl.broken)
        return;
    impl.draw(target, states);
}

} // namespace bk
