/*
 * Loads a sprite sheet's JSON description into three maps keyed by frame name and answers lookups
 * by name. Each frame has its rectangle in the texture, its trimmed placement and its untrimmed
 * size. load reads name.json through the engine settings unless the sheet already holds name.png.
 * parse builds fresh maps and swaps them in. The texture is asked of the texture manager under the
 * stored name.
 */
#include "world/SpriteSheet.h"

#include "services/EngineSettings.h"
#include "services/Locator.h"
#include "services/Util.h"
#include "world/ResourceManager.h"

#include <bkf/Json.h>

#include <algorithm>
#include <stdexcept>

namespace bk {

namespace {

template <typename T>
T findOr(const std::map<std::string, T>& map, const std::string& name)
{
    // An unknown name reads as a value-initialised entry, such as a zero rectangle.
    const auto it = map.find(name);
    return it == map.end() ? T{} : it->second;
}

} // namespace

bkf::QZPackValue SpriteSheet::parseDocument(std::string_view text)
{
    // Text after the first NUL byte is ignored, so a zero-padded buffer parses as its content
    // alone.
    const auto zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);
    return bkf::Json::parse(text);
}

bkf::QZPackValue SpriteSheet::parseDocument(const std::vector<char>& bytes)
{
    return parseDocument(std::string_view(bytes.data(), bytes.size()));
}

SpriteSheetItem SpriteSheet::readFrame(const std::string& name, const bkf::QZPackValue& record)
{
    // Any record other than a hash or null throws, and the whole parse stops.
    if (!record.isHash() && !record.isNull())
        throw std::logic_error("cannot use operator[] with a string argument");
    SpriteSheetItem item;
    item.name = name;
    item.frame = toRect(record["frame"]);
    item.spriteSourceSize = toRect(record["spriteSourceSize"]);
    item.sourceSize = toSize(record["sourceSize"]);
    return item;
}

void SpriteSheet::parse(std::string_view text)
{
    const bkf::QZPackValue document = parseDocument(text);
    const bkf::QZPackValue frames = document["frames"];

    std::map<std::string, bkf::Rect<int>> rects;
    std::map<std::string, bkf::Rect<int>> spriteSourceSizes;
    std::map<std::string, glm::ivec2> sourceSizes;
    const auto add = [&](const std::string& name, const bkf::QZPackValue& record) {
        const SpriteSheetItem item = readFrame(name, record);
        rects[name] = item.frame;
        spriteSourceSizes[name] = item.spriteSourceSize;
        sourceSizes[name] = item.sourceSize;
    };
    // a hash in key order; an array by index, its frames named "0", "1", ...; anything else has none
    if (frames.isHash()) {
        for (const auto& entry : bkf::detail::HashIterator(frames))
            add(entry.key(), entry.value());
    } else if (frames.isArray()) {
        for (std::size_t i = 0; i < frames.size(); ++i)
            add(std::to_string(i), frames.at(i));
    }
    // The members are replaced only after every frame was read, so a throwing parse leaves the
    // previous frames in place.
    m_rects = std::move(rects);
    m_spriteSourceSizes = std::move(spriteSourceSizes);
    m_sourceSizes = std::move(sourceSizes);
}

void SpriteSheet::load(const std::string& name)
{
    // Example: load("ui") returns at once when the sheet already holds "ui.png".
    const bool holdsName = name.empty() ? m_textureName.empty() : m_textureName == name + ".png";
    if (holdsName)
        return;
    const std::vector<char> bytes = Locator<EngineSettings>::get()->readBuffer(name + ".json");
    parse(std::string_view(bytes.data(), bytes.size()));
    // Set only after a successful parse, so a failed load is attempted again on the next call.
    m_textureName = name + ".png";
}

bkf::Rect<int> SpriteSheet::getRect(const std::string& name) const
{
    return findOr(m_rects, name);
}

bkf::Rect<int> SpriteSheet::getSpriteSourceSize(const std::string& name) const
{
    return findOr(m_spriteSourceSizes, name);
}

glm::ivec2 SpriteSheet::getSourceSize(const std::string& name) const
{
    return findOr(m_sourceSizes, name);
}

bool SpriteSheet::hasRect(const std::string& name) const
{
    return m_rects.find(name) != m_rects.end();
}

// For an unknown name every field but the name is default.
SpriteSheetItem SpriteSheet::getItem(const std::string& name) const
{
    SpriteSheetItem item;
    item.name = name;
    item.frame = getRect(name);
    item.spriteSourceSize = getSpriteSourceSize(name);
    item.sourceSize = getSourceSize(name);
    return item;
}

std::shared_ptr<bkf::Texture> SpriteSheet::getTexture() const
{
    // Looked up by name on each call, so the result is whatever the manager holds under that name
    // now.
    return m_textureManager->getTexture(m_textureName);
}

} // namespace bk
