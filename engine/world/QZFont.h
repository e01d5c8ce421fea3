#pragma once

#include <bkf/Font.h>
#include <bkf/QZPackValue.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace bk {

class ResourceManager;

/// One of the game's own bitmap fonts: a sprite sheet whose frames are the glyphs, named by their
/// character codes in decimal ("32" is the space). Serves the framework's text layout.
class QZFont : public bkf::Font
{
public:
    QZFont() = default;
    QZFont(const QZFont&) = delete;
    QZFont& operator=(const QZFont&) = delete;
    ~QZFont() override;

    /// The manager that supplies the font image; set before `load`.
    void setTextureManager(ResourceManager* textureManager) { m_textureManager = textureManager; }
    /// Reads name + ".json" and the image name + ".png". Throws the missing-asset error, and for a
    /// frame name that is no number std::invalid_argument / std::out_of_range "stoi"; the font is
    /// left as it was then.
    void load(const std::string& name);
    /// Reads the glyphs of a font text (JSON dialect, up to the first zero byte) without touching
    /// the texture. Throws as `load` does for bad frame names or a non-empty "frames" array.
    void parse(std::string_view text);

    /// The glyph of the code, else the space's; a font that has neither gives an empty glyph (and
    /// logs that once).
    [[nodiscard]] const bkf::Glyph& getGlyph(unsigned int codePoint) const override;
    /// 0 for every pair.
    [[nodiscard]] float getKerning(unsigned int first, unsigned int second,
                                   unsigned int characterSize) const override;
    /// The font's one texture whatever the size.
    [[nodiscard]] const std::shared_ptr<bkf::Texture>& getTexture(unsigned int characterSize) const override;

    [[nodiscard]] const std::map<unsigned int, bkf::Glyph>& getGlyphs() const { return m_glyphs; }
    [[nodiscard]] const std::string& getTextureName() const { return m_textureName; }

private:
    static std::map<unsigned int, bkf::Glyph> readGlyphs(const bkf::QZPackValue& document);

    std::map<unsigned int, bkf::Glyph> m_glyphs;
    ResourceManager* m_textureManager{nullptr};
    std::string m_textureName;
    std::string m_jsonName;
    bkf::QZPackValue m_document;
    std::shared_ptr<bkf::Texture> m_texture;
    bkf::Glyph m_emptyGlyph;
    mutable bool m_reportedMissingSpace{false};
};

} // namespace bk
