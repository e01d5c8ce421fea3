#pragma once

namespace bk {

class Engine;

/// The "Preferences" header of the "Debug" window: the language and five display preferences.
class PreferencesTools
{
public:
    /// The language codes of the "Language" combo, in its order.
    static const char* const langs[5];

    explicit PreferencesTools(Engine& engine);

    void render();
    /// The position of the "language" preference in `langs`; 0 when it is none of them.
    [[nodiscard]] int getSelectedLang() const;
    /// Stores the code at that position as the "language" preference.
    void setSelectedLang(int index);

private:
    Engine& m_engine;
};

} // namespace bk
