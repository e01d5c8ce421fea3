#pragma once

#include "menus/Button.h"
#include "menus/Checkbox.h"
#include "menus/HelpDialog.h"
#include "menus/OptionsDialog.h"
#include "menus/QuitDialog.h"
#include "menus/SaveLoadDialog.h"
#include "menus/Slider.h"
#include "menus/SwitchButton.h"
#include "world/SpriteSheet.h"
#include "world/Text.h"

#include <array>
#include <string>
#include <vector>

namespace bk {

class Preferences;

struct OptionsDialog::Impl
{
    struct Ids
    {
        static constexpr int Back = 99904;
        static constexpr int LoadGame = 99910;
        static constexpr int SaveGame = 99911;
        static constexpr int Quit = 99915;
        static constexpr int Sound = 99916;
        static constexpr int Video = 99917;
        static constexpr int Controls = 99918;
        static constexpr int TextAndSpeech = 99919;
        static constexpr int Fullscreen = 99927;
        static constexpr int SafeArea = 99929;
        static constexpr int RetroFonts = 99933;
        static constexpr int RetroVerbs = 99934;
        static constexpr int ClassicSentence = 99935;
        static constexpr int Controller = 99940;
        static constexpr int DisplayText = 99942;
        static constexpr int ScrollSyncCursor = 99960;
        static constexpr int Help = 99961;
        static constexpr int InvertVerbColors = 99964;
        static constexpr int ToiletPaperOver = 99965;
        static constexpr int Introduction = 99966;
        static constexpr int MouseTips = 99967;
        static constexpr int ControllerTips = 99968;
        static constexpr int ControllerMap = 99969;
        static constexpr int KeyboardMap = 99970;
        static constexpr int AnnoyingInJokes = 99971;
        static constexpr int SoundVolume = 99937;
        static constexpr int MusicVolume = 99938;
        static constexpr int VoiceVolume = 99939;
        static constexpr int TextSpeed = 99941;
        static constexpr int HearVoice = 99943;
    };
    static constexpr int MainHeading = 99913;
    static inline const std::array<std::string, 5> LanguageValues{"en", "fr", "it", "de", "es"};

    enum Page : int
    {
        None = 0,
        Main = 1,
        SoundPage = 2,
        VideoPage = 3,
        ControlsPage = 4,
        TextAndSpeechPage = 5,
        HelpPage = 6,
    };

    ~Impl();

    /// Reads the art and wires the inner dialogs (once, before the first update or draw).
    void bind();
    /// One frame: the requested page, then the inner dialog shown or the controls.
    void update(const bkf::TimeSpan& elapsed);
    /// Builds the requested page, saving the preferences first when edited.
    void onStateChanged();
    void setHeading(int textId);
    /// Writes "Prefs.json"; stays dirty when that fails.
    void savePreferences();
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const;

    void buildMain();
    void buildSound();
    void buildVideo();
    void buildControls();
    void buildTextAndSpeech();
    void buildHelp();
    /// One of the pair "show text" / "hear voice" stays on.
    void keepVoiceOrText(bool value, int otherBox, const std::string& otherKey);
    template <typename T>
    void store(const std::string& key, const T& value);

    Engine* pEngine{nullptr};
    /// The user preferences, which outlive the engine.
    Preferences* pPreferences{nullptr};
    SpriteSheet spriteSheet;
    Text heading;
    std::vector<Button> buttons;
    std::vector<SwitchButton> switchButtons;
    std::vector<Checkbox> checkboxes;
    std::vector<Slider> sliders;
    bool quitShown{false};
    bool saveLoadShown{false};
    bool helpShown{false};
    QuitDialog quitDialog;
    SaveLoadDialog saveLoadDialog;
    HelpDialog helpDialog;
    OptionsDialog::Callback callback;
    bool dirty{false};
    int page{None};
    int requestedPage{None};
    bool saveEnabled{false};
    bool bound{false};
    /// The art could not be read: the dialog shows nothing.
    bool broken{false};
};

} // namespace bk
