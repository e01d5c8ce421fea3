/*
 * Draws the language combo and the display checkboxes and slider under the "Preferences" header.
 * Each value is read from the engine's user preferences every frame and is written back only on
 * the frame a control changes it. The language is stored as a code string and shown as that code's
 * index in langs.
 */
#include "tools/PreferencesTools.h"

#include "core/Engine.h"
#include "services/PreferenceNames.h"
#include "services/Preferences.h"

#include <imgui.h>

#include <string>

namespace bk {

// The combo lists the codes in this order, and the five is repeated in each loop bound and in the
// count passed to Combo.
const char* const PreferencesTools::langs[5] = {"en", "fr", "de", "es", "it"};

namespace {

/// A checkbox over a bool preference, stored as the integer 1 or 0.
void preferenceCheckbox(Preferences& preferences, const char* label, const std::string& key, bool defaultValue)
{
    bool value = preferences.getUserPreference(key, defaultValue);
    if (ImGui::Checkbox(label, &value))
        preferences.setUserPreference(key, value ? 1 : 0);
}

} // namespace

PreferencesTools::PreferencesTools(Engine& engine) : m_engine(engine) {}

int PreferencesTools::getSelectedLang() const
{
    const std::string language =
        m_engine.getPreferences().getUserPreference(PreferenceNames::Language, PreferenceDefaultValues::Language);
    // Linear match on the stored code: "de" gives 2. A code outside the table falls back to 0, so
    // the combo shows "en" but the stored value is left unchanged.
    for (int i = 0; i < 5; ++i)
        if (language == langs[i])
            return i;
    return 0;
}

void PreferencesTools::setSelectedLang(int index)
{
    // Indices out of range are ignored, so nothing is stored for them.
    if (index < 0 || index >= 5)
        return;
    m_engine.getPreferences().setUserPreference(PreferenceNames::Language, std::string(langs[index]));
}

void PreferencesTools::render()
{
    if (!ImGui::CollapsingHeader("Preferences"))
        return;
    // Scopes the ids of this header's widgets so that their labels cannot collide with widgets of
    // other headers in the same window.
    ImGui::PushID("Preferences");
    Preferences& preferences = m_engine.getPreferences();
    int language = getSelectedLang();
    if (ImGui::Combo("Language", &language, langs, 5))
        setSelectedLang(language);
    preferenceCheckbox(preferences, "Retro Verbs", PreferenceNames::RetroVerbs, false);
    preferenceCheckbox(preferences, "Retro Fonts", PreferenceNames::RetroFonts, false);
    preferenceCheckbox(preferences, "Invert Verb Highlight", PreferenceNames::InvertVerbHighlight, true);
    preferenceCheckbox(preferences, "HUD Sentence", PreferenceNames::HudSentence, false);
    // The value is stored as a fraction and shown as a percentage. The default 0.33 appears as
    // 33.000, and a slider value of 50 is stored back as 0.5.
    float alpha = preferences.getUserPreference(PreferenceNames::UiBackingAlpha, 0.33f) * 100.0f;
    if (ImGui::SliderFloat("UI Backing Alpha", &alpha, 0.0f, 100.0f, "%.3f"))
        preferences.setUserPreference(PreferenceNames::UiBackingAlpha, alpha * 0.01f);
    ImGui::PopID();
}

} // namespace bk
