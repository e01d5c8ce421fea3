/*
 * Binds the default chords to named commands in the command manager, nine of them on keys read
 * from one-character user preferences. toKey reads a preference through the preferences service,
 * or takes the given default when no service is published, and turns the single character into a
 * key code; registerMappings builds the whole table in one call to the manager.
 */
#include "services/InputMappings.h"

#include "services/CommandManager.h"
#include "services/Locator.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"

namespace bk {

InputConstants toKey(const std::string& preferenceName, const std::string& defaultValue)
{
    std::string text = defaultValue;
    if (const auto* preferences = Locator<Preferences>::get())
        text = preferences->getUserPreference(preferenceName, defaultValue);
    // An empty value, or one of two or more characters such as "10", gives KeyNone rather than a
    // key.
    if (text.size() != 1)
        return KeyNone;
    // The default "." becomes 46 (KeyPeriod), and "1" becomes 49 (KeyPad1).
    return static_cast<InputConstants>(static_cast<int>(static_cast<signed char>(text[0])));
}

void InputMappings::registerMappings()
{
    namespace names = PreferenceNames;
    namespace defaults = PreferenceDefaultValues;
    auto* commands = Locator<CommandManager>::get();
    // Without a published command manager nothing is bound.
    if (commands == nullptr)
        return;
    const int none = static_cast<int>(MetaKeys::None);
    const int ctrl = static_cast<int>(MetaKeys::Ctrl);
    commands->registerInputBindings({
        {{none, KeySpace}, "PauseGame"},
        {{none, KeyEscape}, "SkipCutscene"},
        {{none, toKey(names::KeySelect1, defaults::KeySelect1)}, "SelectActor1"},
        {{none, toKey(names::KeySelect2, defaults::KeySelect2)}, "SelectActor2"},
        {{none, toKey(names::KeySelect3, defaults::KeySelect3)}, "SelectActor3"},
        {{none, toKey(names::KeySelect4, defaults::KeySelect4)}, "SelectActor4"},
        {{none, toKey(names::KeySelect5, defaults::KeySelect5)}, "SelectActor5"},
        {{none, toKey(names::KeySelect6, defaults::KeySelect6)}, "SelectActor6"},
        {{none, toKey(names::KeySelectPrev, defaults::KeySelectPrev)}, "SelectPreviousActor"},
        {{none, toKey(names::KeySelectNext, defaults::KeySelectNext)}, "SelectNextActor"},
        {{none, toKey(names::KeySkipText, defaults::KeySkipText)}, "SkipText"},
        {{ctrl, KeyO}, "ShowOptions"},
        {{ctrl, KeyU}, "ToggleHud"},
        {{ctrl, KeyD}, "ToggleDebug"},
        {{none, KeyTab}, "ShowHotspot"},
    });
}

} // namespace bk
