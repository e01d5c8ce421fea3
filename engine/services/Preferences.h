#pragma once

#include "services/PreferenceNames.h"

#include <bkf/QZPackValue.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace bk {

/// The settings service: the user store, read from "Prefs.json" in the working directory and written
/// back by `save`, and the temporary store, never written. Readers pass their own default; listeners hear
/// every change made through `setUserPreference`.
class Preferences
{
public:
    using Listener = std::function<void(const std::string&)>;

    /// Reads "Prefs.json" from the working directory; a missing or unreadable file gives an empty store.
    Preferences();

    template <typename T>
    [[nodiscard]] T getUserPreference(const std::string& key, T defaultValue) const
    {
        return fromQZPackValue<T>(getUserPreferenceCore(key, toQZPackValue(defaultValue)));
    }
    [[nodiscard]] std::string getUserPreference(const std::string& key, const char* defaultValue) const
    {
        return getUserPreference<std::string>(key, defaultValue);
    }
    /// The stored value when the key holds something other than null; else the default.
    [[nodiscard]] bkf::QZPackValue getUserPreferenceCore(const std::string& key,
                                                         const bkf::QZPackValue& defaultValue) const;

    /// Stores the value and tells every listener, in subscription order, even when nothing changed.
    template <typename T>
    void setUserPreference(const std::string& key, const T& value)
    {
        store(m_user, key, toQZPackValue(value));
        for (const auto& listener : m_listeners)
            listener(key);
    }
    void setUserPreference(const std::string& key, const char* value)
    {
        setUserPreference(key, std::string(value));
    }
    /// Forgets the key; no listener is told.
    void removeUserPreference(const std::string& key);

    template <typename T>
    [[nodiscard]] T getTempPreference(const std::string& key, T defaultValue) const
    {
        return fromQZPackValue<T>(getTempPreferenceCore(key, toQZPackValue(defaultValue)));
    }
    [[nodiscard]] bkf::QZPackValue getTempPreferenceCore(const std::string& key,
                                                         const bkf::QZPackValue& defaultValue) const;
    /// Stores without telling any listener.
    template <typename T>
    void setTempPreference(const std::string& key, const T& value)
    {
        store(m_temp, key, toQZPackValue(value));
    }

    void subscribe(Listener listener) { m_listeners.push_back(std::move(listener)); }

    /// Writes the user store to "Prefs.json" (one "key: value" line per entry, in key order) through a
    /// temporary file; a failure is logged and leaves the old file.
    bool save() const;

    /// Bools are stored as the integers 0 and 1, floats as doubles.
    template <typename T>
    static bkf::QZPackValue toQZPackValue(const T& value)
    {
        static_assert(isPreferenceType<T>, "preferences hold bool, int, float, std::string or values");
        if constexpr (std::is_same_v<T, bool>)
            return bkf::QZPackValue(value ? 1 : 0);
        else
            return bkf::QZPackValue(value);
    }

    /// The reading of a stored value as T: another kind than T expects gives false, 0 or an empty text;
    /// doubles read as bool or int are truncated toward zero (saturated, NaN gives 0).
    template <typename T>
    static T fromQZPackValue(const bkf::QZPackValue& value)
    {
        static_assert(isPreferenceType<T>, "preferences hold bool, int, float, std::string or values");
        if constexpr (std::is_same_v<T, bool>)
            return value.getInt() != 0;
        else if constexpr (std::is_same_v<T, int>)
            return value.getInt();
        else if constexpr (std::is_same_v<T, float>)
            return static_cast<float>(value.getDouble());
        else if constexpr (std::is_same_v<T, std::string>)
            return value.getString();
        else
            return value;
    }

private:
    template <typename T>
    static constexpr bool isPreferenceType = std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                                             std::is_same_v<T, float> || std::is_same_v<T, std::string> ||
                                             std::is_same_v<T, bkf::QZPackValue>;

    static bkf::QZPackValue lookup(const bkf::QZPackValue& store, const std::string& key,
                                   const bkf::QZPackValue& defaultValue);
    static void store(bkf::QZPackValue& store, const std::string& key, bkf::QZPackValue value);

    bkf::QZPackValue m_user;
    bkf::QZPackValue m_temp;
    std::vector<Listener> m_listeners;
};

} // namespace bk
