/*
 * Caches the engine's graphic assets by name, reading each one on the first request. Each getter
 * looks the name up, calls its load step on a miss, then looks the name up again. A load step
 * inserts only after reading succeeds, so an exception leaves the cache unchanged and escapes the
 * getter. The noexcept tryGet variants wrap the getters for drawing: they turn a failure into null
 * and remember the name.
 */
#include "world/ResourceManager.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "world/QZFont.h"
#include "world/SpriteSheet.h"

#include <bkf/FntFont.h>
#include <bkf/Image.h>
#include <bkf/MemoryStream.h>
#include <bkf/Texture.h>

#include <exception>

namespace bk {

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

std::shared_ptr<bkf::Texture> ResourceManager::getTexture(const std::string& name)
{
    // The second find after load is needed because load returns nothing; emplace has inserted the
    // name by then unless load threw.
    auto it = m_textures.find(name);
    if (it == m_textures.end()) {
        load(name);
        it = m_textures.find(name);
    }
    return it->second.texture;
}

SpriteSheet& ResourceManager::getSpriteSheet(const std::string& name)
{
    auto it = m_spriteSheets.find(name);
    if (it == m_spriteSheets.end()) {
        loadSpriteSheet(name);
        it = m_spriteSheets.find(name);
    }
    return *it->second;
}

QZFont& ResourceManager::getFont(const std::string& name)
{
    auto it = m_fonts.find(name);
    if (it == m_fonts.end()) {
        loadFont(name);
        it = m_fonts.find(name);
    }
    return *it->second;
}

bkf::FntFont& ResourceManager::getFntFont(const std::string& name)
{
    auto it = m_fntFonts.find(name);
    if (it == m_fntFonts.end()) {
        loadFntFont(name);
        it = m_fntFonts.find(name);
    }
    return *it->second;
}

void ResourceManager::load(const std::string& name)
{
    logInfo("Load texture {}", name);
    const std::vector<char> bytes = Locator<EngineSettings>::get()->readBuffer(name);
    bkf::Image image;
    // A failed decode is only logged. A texture is still built from the image and cached, so later
    // requests do not read again.
    if (!image.loadFromMemory(bytes.data(), bytes.size()))
        logError("Fail to load texture {}", name);
    auto texture = std::make_shared<bkf::Texture>(image);
    // The byte count of the pack entry is kept alongside the texture for the texture map.
    m_textures.emplace(name, TextureResource{std::move(texture), bytes.size()});
}

void ResourceManager::loadSpriteSheet(const std::string& name)
{
    logInfo("Load SpriteSheet {}", name);
    // Setting the manager before load lets the sheet fetch its image texture through this cache.
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->setTextureManager(this);
    sheet->load(name);
    m_spriteSheets.emplace(name, std::move(sheet));
}

void ResourceManager::loadFont(const std::string& name)
{
    logInfo("Load font {}", name);
    auto font = std::make_shared<QZFont>();
    font->setTextureManager(this);
    font->load(name);
    m_fonts.emplace(name, std::move(font));
}

void ResourceManager::loadFntFont(const std::string& name)
{
    logInfo("Load Fnt font {}", name);
    auto font = std::make_shared<bkf::FntFont>();
    // bytes must outlive the stream, which reads straight from the vector's storage during
    // font->load.
    std::vector<char> bytes = Locator<EngineSettings>::get()->readBuffer(name);
    bkf::MemoryStream stream(bytes.data(), bytes.data() + bytes.size());
    // Page images land in the texture cache under their page paths.
    font->load(name, stream, [this](const std::filesystem::path& page) { return getTexture(page.string()); });
    m_fntFonts.emplace(name, std::move(font));
}

template <typename Getter>
auto ResourceManager::tryGet(const std::string& name, Getter getter) noexcept -> decltype(getter())
{
    // a name that failed once is skipped for drawing from then on (the getters still read again)
    if (m_reportedFailures.count(name) != 0)
        return {};
    try {
        return getter();
    } catch (const std::exception& e) {
        // The name is recorded before logging, so each failing name is logged once.
        m_reportedFailures.insert(name);
        logError("Cannot draw with {}: {}", name, e.what());
    }
    return {};
}

std::shared_ptr<bkf::Texture> ResourceManager::tryGetTexture(const std::string& name) noexcept
{
    return tryGet(name, [&] { return getTexture(name); });
}

const SpriteSheet* ResourceManager::tryGetSpriteSheet(const std::string& name) noexcept
{
    return tryGet(name, [&]() -> const SpriteSheet* { return &getSpriteSheet(name); });
}

const QZFont* ResourceManager::tryGetFont(const std::string& name) noexcept
{
    return tryGet(name, [&]() -> const QZFont* { return &getFont(name); });
}

const bkf::FntFont* ResourceManager::tryGetFntFont(const std::string& name) noexcept
{
    return tryGet(name, [&]() -> const bkf::FntFont* { return &getFntFont(name); });
}

} // namespace bk
