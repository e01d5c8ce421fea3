/*
 * Builds a bitmap font from a sprite-sheet JSON whose frames are keyed by character codes,
 * together with its texture. load reads and converts everything into locals before assigning any
 * member, so a throw leaves the font as it was. parse replaces only the glyphs and the document.
 * getGlyph falls back to the space and then to an empty glyph.
 */
#include "world/QZFont.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Logger.h"
#include "world/ResourceManager.h"
#include "world/SpriteSheet.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace bk {

QZFont::~QZFont() = default;

std::map<unsigned int, bkf::Glyph> QZFont::readGlyphs(const bkf::QZPackValue& document)
{
    const bkf::QZPackValue frames = document["frames"];
    // The frames of a font are named by their codes: an array of frames has no names to read.
    if (frames.isArray() && frames.size() != 0)
        throw std::logic_error("cannot use operator[] with a string argument");

    std::map<unsigned int, bkf::Glyph> glyphs;
    for (const auto& entry : bkf::detail::HashIterator(frames)) {
        // read as string-to-int does: blanks and a sign first, digits up to the first other byte
        const auto code = static_cast<unsigned int>(std::stoi(entry.key()));
        const SpriteSheetItem item = SpriteSheet::readFrame(entry.key(), entry.value());
        // the cell width minus the glyph's left offset minus 4, never negative
        const std::int64_t advance = std::int64_t{item.sourceSize.x} - item.spriteSourceSize.min.x - 4;
        bkf::Glyph glyph;
        glyph.advance = static_cast<float>(std::max<std::int64_t>(advance, 0));
        glyph.bounds = item.spriteSourceSize;
        glyph.textureRect = item.frame;
        glyphs[code] = glyph;
    }
    return glyphs;
}

void QZFont::parse(std::string_view text)
{
    bkf::QZPackValue document = SpriteSheet::parseDocument(text);
    // Glyphs are read before the document is replaced, so a throw keeps both.
    m_glyphs = readGlyphs(document);
    m_document = std::move(document);
}

void QZFont::load(const std::string& name)
{
    const std::string textureName = name + ".png";
    const std::string jsonName = name + ".json";
    const std::vector<char> bytes = Locator<EngineSettings>::get()->readBuffer(jsonName);
    bkf::QZPackValue document = SpriteSheet::parseDocument(bytes);
    std::map<unsigned int, bkf::Glyph> glyphs = readGlyphs(document);
    std::shared_ptr<bkf::Texture> texture = m_textureManager->getTexture(textureName);

    m_textureName = textureName;
    m_jsonName = jsonName;
    m_document = std::move(document);
    m_texture = std::move(texture);
    m_glyphs = std::move(glyphs);
}

const bkf::Glyph& QZFont::getGlyph(unsigned int codePoint) const
{
    auto it = m_glyphs.find(codePoint);
    if (it != m_glyphs.end())
        return it->second;
    it = m_glyphs.find(32);
    if (it != m_glyphs.end())
        return it->second;
    // Logs only once per font, however many characters are missing.
    if (!m_reportedMissingSpace) {
        m_reportedMissingSpace = true;
        logError("font {} has neither character {} nor a space", m_jsonName, codePoint);
    }
    return m_emptyGlyph;
}

// The font has no kerning, so every pair gives 0.
float QZFont::getKerning(unsigned int, unsigned int, unsigned int) const
{
    return 0.0f;
}

const std::shared_ptr<bkf::Texture>& QZFont::getTexture(unsigned int) const
{
    return m_texture;
}

} // namespace bk
