#pragma once

#include <bkf/Font.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bkf {

/// The content of a ".fnt" bitmap font description.
class CharSet
{
public:
    /// The "common" line; stored with the font, none of it steers the layout.
    struct Common
    {
        std::uint16_t lineHeight{0};
        std::uint16_t base{0};
        std::uint16_t scaleW{0};
        std::uint16_t scaleH{0};
        std::uint16_t packed{0};
        std::uint16_t alphaChnl{0};
        std::uint16_t redChnl{0};
        std::uint16_t greenChnl{0};
        std::uint16_t blueChnl{0};
    };

    /// Sets the glyph of `id`, replacing an earlier one.
    void addChar(int id, const Glyph& glyph);
    /// The glyph of `id`, else the glyph of '?', else an empty glyph.
    [[nodiscard]] const Glyph& getChar(int id) const;
    void addKerning(const Kerning& kerning);
    /// The amount of the first listed pair (first, second), else 0.
    [[nodiscard]] int getKerning(int first, int second) const;

    /// Page image file names, indexed by page id.
    std::vector<std::string> pages;
    Common common;

private:
    std::map<int, Glyph> m_glyphs;
    std::vector<Kerning> m_kernings;
};

/// A bitmap font read from the ".fnt" text format, whose page image is the ".png" file beside it.
class FntFont : public Font
{
public:
    using TextureLoader = std::function<std::shared_ptr<Texture>(const std::filesystem::path&)>;

    /// Reads the ".fnt" file and its page images. Throws std::runtime_error when the file cannot be
    /// opened; a page image that cannot be opened throws as `Texture::load` does.
    void loadFromFile(const std::filesystem::path& path);
    /// Parses the ".fnt" text of `input` (`path` names the page images) and loads every page with
    /// `loader`. Throws std::runtime_error when parsing fails.
    void load(const std::filesystem::path& path, std::istream& input, const TextureLoader& loader);
    /// Reads the ".fnt" text into the char set; page names are `path` with the extension ".png".
    bool parse(const std::filesystem::path& path, std::istream& input);

    [[nodiscard]] const Glyph& getGlyph(unsigned int codePoint) const override;
    /// The kerning amount of the pair; the character size does not matter.
    [[nodiscard]] float getKerning(unsigned int first, unsigned int second,
                                   unsigned int characterSize) const override;
    /// The texture of page 0 whatever the size; null when the font has no page.
    [[nodiscard]] const std::shared_ptr<Texture>& getTexture(unsigned int characterSize) const override;

    [[nodiscard]] const CharSet& getCharSet() const { return m_charSet; }

private:
    CharSet m_charSet;
    std::vector<std::shared_ptr<Texture>> m_textures;
};

} // namespace bkf
