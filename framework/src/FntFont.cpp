/*
 * Loads bitmap fonts from a line-based text layout in which each line opens with a kind word
 * ("common", "page", "char", "kerning") followed by key=value tokens. FntFont::parse sends each
 * line to a parser that fills the CharSet: shared metrics, page image paths, glyphs keyed by code
 * point, and kerning pairs. load then turns every page path into a texture through a loader the
 * caller supplies, and loadFromFile supplies a loader that reads RGBA 2D textures. Lookups go
 * through CharSet, which falls back to '?' for missing glyphs and to 0 for missing kerning pairs.
 */
#include <bkf/FntFont.h>

#include <bkf/Texture.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace bkf {

namespace {

/// Reads `value` from `text` by stream extraction; a value that does not parse leaves it as the
/// extraction left it.
template <typename T>
void readValue(const std::string& text, T& value)
{
    // For example "12" read into an int gives 12; extraction stops at the first character that
    // does not fit the type.
    std::istringstream stream(text);
    stream >> value;
}

/// Calls `onPair(key, value)` for every "key=value" token after the first word of the line.
template <typename OnPair>
void forEachPair(std::istringstream& line, OnPair onPair)
{
    std::string token;
    // Tokens are split on whitespace, so a value containing spaces arrives in pieces and the
    // pieces without '=' are skipped; the value is everything after the first '=', e.g.
    // "file=a=b.png" gives key "file" and value "a=b.png".
    while (line >> token) {
        const std::size_t equals = token.find('=');
        if (equals == std::string::npos)
            continue;
        onPair(std::string_view(token).substr(0, equals), token.substr(equals + 1));
    }
}

void parseCommon(std::istringstream& line, CharSet::Common& common)
{
    // Keys not listed here are ignored, and a key seen twice keeps the later value.
    forEachPair(line, [&common](std::string_view key, const std::string& value) {
        if (key == "lineHeight")
            readValue(value, common.lineHeight);
        else if (key == "base")
            readValue(value, common.base);
        else if (key == "scaleW")
            readValue(value, common.scaleW);
        else if (key == "scaleH")
            readValue(value, common.scaleH);
        else if (key == "packed")
            readValue(value, common.packed);
        else if (key == "alphaChnl")
            readValue(value, common.alphaChnl);
        else if (key == "redChnl")
            readValue(value, common.redChnl);
        else if (key == "greenChnl")
            readValue(value, common.greenChnl);
        else if (key == "blueChnl")
            readValue(value, common.blueChnl);
    });
}

void parsePage(std::istringstream& line, const std::filesystem::path& path, std::vector<std::string>& pages)
{
    // Starts at 0, so a "file" pair seen before any "id" pair writes to page 0.
    std::uint16_t id = 0;
    forEachPair(line, [&](std::string_view key, const std::string& value) {
        if (key == "id") {
            readValue(value, id);
            // Grows the list so the index is valid: id=2 on an empty list makes three entries, the
            // first two empty until their own page lines arrive.
            if (pages.size() < static_cast<std::size_t>(id) + 1)
                pages.resize(static_cast<std::size_t>(id) + 1);
        } else if (key == "file") {
            // The page image is always the one beside the ".fnt" file, whatever the line names.
            if (pages.size() < static_cast<std::size_t>(id) + 1)
                pages.resize(static_cast<std::size_t>(id) + 1);
            pages[id] = std::filesystem::path(path).replace_extension(".png").string();
        }
    });
}

void parseChar(std::istringstream& line, CharSet& charSet)
{
    // Keys missing from the line leave their value at 0, so a char line without an id defines code
    // point 0.
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    float xadvance = 0.0f;
    forEachPair(line, [&](std::string_view key, const std::string& value) {
        if (key == "id")
            readValue(value, id);
        else if (key == "x")
            readValue(value, x);
        else if (key == "y")
            readValue(value, y);
        else if (key == "width")
            readValue(value, width);
        else if (key == "height")
            readValue(value, height);
        else if (key == "xoffset")
            readValue(value, xoffset);
        else if (key == "yoffset")
            readValue(value, yoffset);
        else if (key == "xadvance")
            readValue(value, xadvance);
        // "page" and "chnl" are not used.
    });
    Glyph glyph;
    glyph.advance = xadvance;
    // Bounds place the glyph relative to the pen and textureRect places it on the page, both as
    // min/max corners: xoffset 2 with width 5 gives bounds x from 2 to 7.
    glyph.bounds = Rect<int>({xoffset, yoffset}, {xoffset + width, yoffset + height});
    glyph.textureRect = Rect<int>({x, y}, {x + width, y + height});
    // A later line with the same id replaces the earlier glyph.
    charSet.addChar(id, glyph);
}

void parseKerning(std::istringstream& line, CharSet& charSet)
{
    Kerning kerning;
    forEachPair(line, [&kerning](std::string_view key, const std::string& value) {
        if (key == "first")
            readValue(value, kerning.first);
        else if (key == "second")
            readValue(value, kerning.second);
        else if (key == "amount")
            readValue(value, kerning.amount);
    });
    // Every kerning line is appended, even a repeat of a pair already stored.
    charSet.addKerning(kerning);
}

// Kept at namespace scope so the references returned to callers stay valid.
const Glyph EmptyGlyph{};
const std::shared_ptr<Texture> NoTexture{};

} // namespace

void CharSet::addChar(int id, const Glyph& glyph)
{
    m_glyphs[id] = glyph;
}

const Glyph& CharSet::getChar(int id) const
{
    // An unknown code point falls back to the '?' glyph; when that is missing too, the shared
    // empty glyph is returned.
    auto it = m_glyphs.find(id);
    if (it == m_glyphs.end())
        it = m_glyphs.find('?');
    return it != m_glyphs.end() ? it->second : EmptyGlyph;
}

void CharSet::addKerning(const Kerning& kerning)
{
    m_kernings.push_back(kerning);
}

int CharSet::getKerning(int first, int second) const
{
    // Linear scan in insertion order, so when a pair is repeated the first one added wins; an
    // unknown pair yields 0.
    const auto it = std::find_if(m_kernings.begin(), m_kernings.end(), [first, second](const Kerning& kerning) {
        return kerning.first == first && kerning.second == second;
    });
    return it != m_kernings.end() ? it->amount : 0;
}

bool FntFont::parse(const std::filesystem::path& path, std::istream& input)
{
    std::string text;
    // Lines of unknown kind, blank ones included, are skipped.
    while (std::getline(input, text)) {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "common")
            parseCommon(line, m_charSet.common);
        else if (kind == "page")
            parsePage(line, path, m_charSet.pages);
        else if (kind == "char")
            parseChar(line, m_charSet);
        else if (kind == "kerning")
            parseKerning(line, m_charSet);
    }
    // Reaching the end of input sets eof and fail but not bad, so only a read error counts as
    // failure; a malformed value just leaves its field unset.
    return !input.bad();
}

void FntFont::load(const std::filesystem::path& path, std::istream& input, const TextureLoader& loader)
{
    if (!parse(path, input)) {
        std::ostringstream message;
        message << "Cannot parse file: " << path;
        throw std::runtime_error(message.str());
    }
    // Textures are indexed like pages, so texture i belongs to page i; an empty page entry is
    // still handed to the loader.
    m_textures.resize(m_charSet.pages.size());
    for (std::size_t i = 0; i < m_charSet.pages.size(); ++i)
        m_textures[i] = loader(m_charSet.pages[i]);
}

void FntFont::loadFromFile(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        std::ostringstream message;
        message << "Failed to open font file \"" << path << "\"";
        throw std::runtime_error(message.str());
    }
    load(path, input, [](const std::filesystem::path& page) {
        // Every page is read as a 2D RGBA texture from the path parsePage stored.
        auto texture = std::make_shared<Texture>(Texture::Type::Texture2D, Texture::Format::Rgba);
        texture->load(page);
        return texture;
    });
}

const Glyph& FntFont::getGlyph(unsigned int codePoint) const
{
    return m_charSet.getChar(static_cast<int>(codePoint));
}

// The third argument is ignored; the integer amount from the file is returned as a float.
float FntFont::getKerning(unsigned int first, unsigned int second, unsigned int) const
{
    return static_cast<float>(m_charSet.getKerning(static_cast<int>(first), static_cast<int>(second)));
}

const std::shared_ptr<Texture>& FntFont::getTexture(unsigned int) const
{
    // Every code point draws from the first page's texture; with no pages, a null pointer held at
    // namespace scope is returned so the reference stays valid.
    return m_textures.empty() ? NoTexture : m_textures[0];
}

} // namespace bkf
