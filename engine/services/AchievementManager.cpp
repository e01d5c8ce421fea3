/*
 * Keeps the private preference store, reading it from a sealed file and writing it back sealed.
 * Loading deciphers the bytes with the private key, strips the padding and the trailing bytes, and
 * parses the text up to the first zero as JSON; only a hash becomes the store. Saving turns the
 * store into preference lines, seals them with the current time and writes them atomically.
 */
#include "services/AchievementManager.h"

#include "services/AtomicFile.h"
#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/PreferenceLines.h"
#include "services/SealedFile.h"

#include <bkf/Json.h>

#include <cstring>
#include <ctime>
#include <exception>
#include <sstream>
#include <string_view>

namespace bk {

namespace {

CipherKey privateKey()
{
    // Without published engine settings the built-in key is used.
    if (const auto* settings = Locator<EngineSettings>::get())
        return settings->getPrivateKey();
    return EngineSettings::defaultPrivateKey();
}

} // namespace

void AchievementManager::load(const std::filesystem::path& path)
{
    std::vector<char> bytes;
    std::string reason;
    if (!SealedFile::readFile(path, bytes, reason))
    {
        logWarn("Private preferences {} cannot be read: {}", path.string(), reason);
        m_store = bkf::QZPackValue();
        return;
    }
    open(std::move(bytes), path.string());
}

void AchievementManager::open(std::vector<char> bytes, const std::string& name)
{
    // The store is emptied first, so every failure below leaves it empty.
    m_store = bkf::QZPackValue();
    if (bytes.size() < SealedFile::MinimumSize || bytes.size() % 8 != 0 || bytes.size() > SealedFile::MaximumSize)
    {
        logWarn("Private preferences {} are damaged: {} bytes", name, bytes.size());
        return;
    }
    SealedFile::decipher(bytes, privateKey());
    // The last deciphered byte is the padding count: with 64 bytes and p = 3 the payload is the
    // first 64 - 3 - 9 = 52 bytes.
    const auto p = static_cast<unsigned char>(bytes.back());
    if (p < 1 || p > 8 || bytes.size() < p + 9u)
    {
        logWarn("Private preferences {} are damaged", name);
        return;
    }
    const std::size_t end = bytes.size() - p - 9;
    const std::string_view payload(bytes.data(), end);
    // The text ends at the first zero byte, or at the end of the payload when there is none.
    const std::string_view text = payload.substr(0, payload.find('\0'));
    try
    {
        bkf::QZPackValue store = bkf::Json::parse(text);
        // Parsed JSON that is not a hash is dropped without a warning, leaving the store empty.
        if (store.isHash())
            m_store = std::move(store);
    }
    catch (const std::exception& e)
    {
        logWarn("Private preferences {} cannot be read: {}", name, e.what());
    }
}

std::vector<char> AchievementManager::seal() const
{
    const std::string lines = toPreferenceLines(m_store);
    return SealedFile::seal(lines, static_cast<std::uint32_t>(std::time(nullptr)), privateKey());
}

bool AchievementManager::save(const std::filesystem::path& path) const
{
    const std::vector<char> bytes = seal();
    return writeFileAtomically(path, std::string_view(bytes.data(), bytes.size()));
}

bkf::QZPackValue AchievementManager::getPrivatePreference(const std::string& key) const
{
    return m_store[key];
}

void AchievementManager::setPrivatePreference(const std::string& key, const bkf::QZPackValue& value)
{
    // The value is formatted only when a logger exists.
    if (Locator<Logger>::get() != nullptr)
    {
        std::ostringstream text;
        text << value;
        logTrace("setPrivatePreference({},{})", key, text.str());
    }
    m_store[key] = value;
}

} // namespace bk
