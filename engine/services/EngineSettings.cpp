/*
 * Finds the game data folder, mounts the qzpack archives in it and answers asset reads. A read
 * tries a loose file at the given name before the packs, which are searched in mount order. The
 * cipher keys start as the built-in values. loadPacks replaces each key from the folder's key file
 * and falls back to the built-in value for any key it lacks. Until loadPacks has run, every read
 * that needs a pack throws.
 */
#include "services/EngineSettings.h"

#include "services/KeyFile.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "services/Preferences.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace bk {

namespace {

// parseKey's result is ignored; if parsing fails, the key keeps its value-initialised words.
CipherKey builtInKey(const char* hex)
{
    CipherKey key{};
    BTEACrypto::parseKey(hex, key);
    return key;
}

bool isRegularFile(const std::filesystem::path& path)
{
    // The error_code overload returns false for a missing or inaccessible path instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

void throwEntryNotFound(const std::string& name)
{
    throw std::logic_error("File '" + name + "' not found in qzpack files.");
}

EngineSettings::EngineSettings() : m_savegameKey(defaultSavegameKey()), m_privateKey(defaultPrivateKey()) {}

EngineSettings::~EngineSettings() = default;

CipherKey EngineSettings::defaultSavegameKey()
{
    return builtInKey("5c1e07d9b46a8f23e0719dca4b6f2835");
}

CipherKey EngineSettings::defaultPrivateKey()
{
    return builtInKey("7e08c4d1f59b62a3c0e8d47156f9a0bd");
}

std::filesystem::path EngineSettings::getPath() const
{
    std::string devPath = PreferenceDefaultValues::BrelkDevPath;
    // The Preferences service is optional; when none is located, the default value decides.
    if (const auto* preferences = Locator<Preferences>::get())
        devPath = preferences->getUserPreference(PreferenceNames::BrelkDevPath, PreferenceDefaultValues::BrelkDevPath);
    if (!devPath.empty())
        return devPath;
    return std::filesystem::current_path();
}

void EngineSettings::loadPacks()
{
    const std::filesystem::path path = getPath();
    const KeyFile keyFile(path);
    const bkf::QZPackKey packKey = keyFile.readPackKey();
    m_savegameKey = keyFile.readCipherKey("savegameKey", defaultSavegameKey());
    m_privateKey = keyFile.readCipherKey("privateKey", defaultPrivateKey());

    for (const auto& entry : std::filesystem::directory_iterator(path))
    {
        const std::filesystem::path& file = entry.path();
        // rfind at position 0 tests for a prefix, so ".qzpack" and ".qzpack2" both match but
        // ".pak" does not.
        if (file.extension().string().rfind(".qzpack", 0) != 0)
            continue;
        std::error_code error;
        if (!entry.is_regular_file(error))
            continue;
        logInfo("Opening pack '{}'...", file.string());
        // A trial open skips unreadable files with a warning of its own before QZPack::open is
        // tried.
        if (!std::ifstream(file, std::ios::binary).is_open())
        {
            logWarn("Skipping pack '{}': it cannot be read", file.string());
            continue;
        }
        // A pack is added only after open succeeds, so a pack that throws leaves m_packs
        // unchanged.
        try
        {
            auto pack = std::make_unique<bkf::QZPack>();
            pack->open(file, packKey);
            m_packs.push_back(std::move(pack));
        }
        catch (const std::exception& e)
        {
            logWarn("Skipping pack '{}': {}", file.string(), e.what());
        }
    }
}

bool EngineSettings::hasEntry(const std::string& name) const
{
    // A name needs both the regular-file check and a successful open; a directory or unreadable
    // file of that name falls through to the packs.
    if (isRegularFile(name) && std::ifstream(name, std::ios::binary).is_open())
        return true;
    for (const auto& pack : m_packs)
    {
        if (pack->contains(name))
            return true;
    }
    return false;
}

std::vector<char> EngineSettings::readBuffer(const std::string& name) const
{
    if (isRegularFile(name))
    {
        std::ifstream input(name, std::ios::binary);
        if (input.is_open())
            return std::vector<char>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }
    for (const auto& pack : m_packs)
    {
        if (pack->contains(name))
            return pack->readEntry(name);
    }
    // throwEntryNotFound is [[noreturn]], so this function never ends without a return.
    throwEntryNotFound(name);
}

bkf::QZPackValue EngineSettings::readEntry(const std::string& name) const
{
    // Loose files are not consulted here, unlike in readBuffer; only packs supply parsed entries.
    for (const auto& pack : m_packs)
    {
        if (pack->contains(name))
            return pack->readHashEntry(name);
    }
    throwEntryNotFound(name);
}

} // namespace bk
