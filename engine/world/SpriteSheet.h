#pragma once

#include "world/SpriteSheetItem.h"

#include <bkf/QZPackValue.h>
#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bkf {
class Texture;
}

namespace bk {

class ResourceManager;

/// A named set of rectangular frames inside one image: the text file name + ".json" lists the frames,
/// the image is name + ".png". A plain value: copying a sheet copies its frames and names.
class SpriteSheet
{
public:
    /// Reads the sheet's ".json" through the engine settings. Nothing happens when the sheet already
    /// holds this name (a sheet never loaded holds the empty name). The frames are read completely
    /// before anything changes: a missing or damaged file throws and leaves the sheet as it was, so
    /// the next load of the same name reads again.
    void load(const std::string& name);

    /// Replaces the frames by those of the sheet text (JSON dialect, read up to the first zero
    /// byte). Throws std::logic_error for a frame record that is neither a hash nor null, leaving
    /// the sheet unchanged. The texture name is not touched.
    void parse(std::string_view text);

    /// The pixel rectangle of a frame in the sheet image; empty for a name the sheet lacks.
    [[nodiscard]] bkf::Rect<int> getRect(const std::string& name) const;
    /// Where the trimmed frame lies inside its source image; empty for a name the sheet lacks.
    [[nodiscard]] bkf::Rect<int> getSpriteSourceSize(const std::string& name) const;
    /// The untrimmed size; (0, 0) for a name the sheet lacks.
    [[nodiscard]] glm::ivec2 getSourceSize(const std::string& name) const;
    [[nodiscard]] bool hasRect(const std::string& name) const;
    /// The frame as a value; for a name the sheet lacks an item with that name and empty rectangles.
    [[nodiscard]] SpriteSheetItem getItem(const std::string& name) const;
    /// The frame names in their order.
    [[nodiscard]] const std::map<std::string, bkf::Rect<int>>& getRects() const { return m_rects; }

    void setTextureManager(ResourceManager* textureManager) { m_textureManager = textureManager; }
    [[nodiscard]] ResourceManager* getTextureManager() const { return m_textureManager; }
    /// The sheet image through the texture manager (read on the first call for its name).
    [[nodiscard]] std::shared_ptr<bkf::Texture> getTexture() const;
    /// The loaded name followed by ".png"; empty before the first load.
    [[nodiscard]] const std::string& getTextureName() const { return m_textureName; }

    /// Reads one frame record (a hash with "frame", "spriteSourceSize" and "sourceSize", or null);
    /// missing or non-numeric numbers read as 0, reals are truncated toward zero. Throws
    /// std::logic_error "cannot use operator[] with a string argument" for any other kind of record.
    static SpriteSheetItem readFrame(const std::string& name, const bkf::QZPackValue& record);
    /// Parses the JSON-dialect text of a sheet or game font up to its first zero byte.
    static bkf::QZPackValue parseDocument(std::string_view text);
    static bkf::QZPackValue parseDocument(const std::vector<char>& bytes);

private:
    ResourceManager* m_textureManager{nullptr};
    std::map<std::string, bkf::Rect<int>> m_rects;
    std::map<std::string, bkf::Rect<int>> m_spriteSourceSizes;
    std::map<std::string, glm::ivec2> m_sourceSizes;
    std::string m_textureName;
};

} // namespace bk
