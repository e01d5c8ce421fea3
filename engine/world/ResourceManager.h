#pragma once

#include "world/TextureResource.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace bkf {
class FntFont;
class Texture;
} // namespace bkf

namespace bk {

class QZFont;
class SpriteSheet;

/// The sprite sheet of the engine's own pictures: verbs, inventory, cursors and icons.
inline const std::string GameSheetName = "GameSheet";

/// The process-wide cache of the graphic assets read from the data packs: textures, sprite sheets,
/// the game's fonts and ".fnt" fonts. Each asset is read on the first request for its name and kept,
/// unchanged, until the manager goes. A failed read caches nothing, so the next request reads again.
class ResourceManager
{
public:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    ~ResourceManager();

    /// The texture of a pack entry name (with its extension). Throws the missing-asset error.
    std::shared_ptr<bkf::Texture> getTexture(const std::string& name);
    /// The sprite sheet of a base name ("GameSheet"). Throws the missing-asset error.
    SpriteSheet& getSpriteSheet(const std::string& name);
    /// The game font of a base name ("FontModernSheet"). Throws the missing-asset error.
    QZFont& getFont(const std::string& name);
    /// The ".fnt" font of a pack entry name ("UIFontMedium.fnt"). Throws the missing-asset error.
    bkf::FntFont& getFntFont(const std::string& name);

    // The loading steps the getters run on a miss.
    void load(const std::string& name);
    void loadSpriteSheet(const std::string& name);
    void loadFont(const std::string& name);
    void loadFntFont(const std::string& name);

    /// The texture cache, for the texture debug window.
    [[nodiscard]] const std::map<std::string, TextureResource>& getTextureMap() const { return m_textures; }

    // For drawing: the same lookups, but a failed read is logged and gives null, and the name is
    // skipped by these from then on.
    std::shared_ptr<bkf::Texture> tryGetTexture(const std::string& name) noexcept;
    const SpriteSheet* tryGetSpriteSheet(const std::string& name) noexcept;
    const QZFont* tryGetFont(const std::string& name) noexcept;
    const bkf::FntFont* tryGetFntFont(const std::string& name) noexcept;

private:
    template <typename Getter>
    auto tryGet(const std::string& name, Getter getter) noexcept -> decltype(getter());

    std::map<std::string, TextureResource> m_textures;
    std::map<std::string, std::shared_ptr<QZFont>> m_fonts;
    std::map<std::string, std::shared_ptr<bkf::FntFont>> m_fntFonts;
    std::map<std::string, std::shared_ptr<SpriteSheet>> m_spriteSheets;
    /// Names whose draw-time read failed (logged once, then skipped).
    std::set<std::string> m_reportedFailures;
};

} // namespace bk
