/*
 * Holds the user and temporary preference stores. The constructor loads the user store from
 * Prefs.json; lookup and store serve the header's typed getters and setters; removeUserPreference
 * drops one key; save writes the user store as preference lines.
 */
#include "services/Preferences.h"

#include "services/AtomicFile.h"
#include "services/Logger.h"
#include "services/PreferenceLines.h"

#include <bkf/Json.h>

#include <exception>
#include <utility>

namespace bk {

namespace {

const char* const PrefsFile = "Prefs.json";

} // namespace

Preferences::Preferences()
{
    try
    {
        m_user = bkf::Json::load(PrefsFile);
    }
    catch (const std::exception& e)
    {
        logWarn("Cannot read {}: {}", PrefsFile, e.what());
        // Any load failure is logged and leaves an empty value, which lookup answers with the
        // caller's default.
        m_user = bkf::QZPackValue();
    }
    // A null document is kept; any other non-hash document is dropped with a warning, so later
    // stores start from an empty value.
    if (!m_user.isNull() && !m_user.isHash())
    {
        logWarn("Ignoring {}: it holds no key/value pairs", PrefsFile);
        m_user = bkf::QZPackValue();
    }
}

bkf::QZPackValue Preferences::lookup(const bkf::QZPackValue& store, const std::string& key,
                                     const bkf::QZPackValue& defaultValue)
{
    // A store that is not a hash, or a key holding null, gives the default.
    if (store.isHash())
    {
        bkf::QZPackValue value = store[key];
        if (!value.isNull())
            return value;
    }
    return defaultValue;
}

void Preferences::store(bkf::QZPackValue& store, const std::string& key, bkf::QZPackValue value)
{
    store[key] = std::move(value);
}

bkf::QZPackValue Preferences::getUserPreferenceCore(const std::string& key,
                                                    const bkf::QZPackValue& defaultValue) const
{
    return lookup(m_user, key, defaultValue);
}

bkf::QZPackValue Preferences::getTempPreferenceCore(const std::string& key,
                                                    const bkf::QZPackValue& defaultValue) const
{
    return lookup(m_temp, key, defaultValue);
}

void Preferences::removeUserPreference(const std::string& key)
{
    if (!m_user.isHash())
        return;
    bkf::QZPackValue kept(bkf::detail::QZPackValueType::Hash);
    bool found = false;
    for (const auto& entry : bkf::detail::HashIterator(std::as_const(m_user)))
    {
        if (entry.key() == key)
            found = true;
        else
            kept[entry.key()] = entry.value();
    }
    // The store is rebuilt without the key and replaced only when the key was there; an absent key
    // leaves it as it was.
    if (found)
        m_user = std::move(kept);
}

bool Preferences::save() const
{
    return writeFileAtomically(PrefsFile, toPreferenceLines(m_user));
}

} // namespace bk
