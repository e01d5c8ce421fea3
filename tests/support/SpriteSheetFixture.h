#pragma once

// Writes sprite sheets (and the game's fonts, which are sprite sheets whose frames are named by
// character codes): the JSON-dialect frame list and a PNG in which every frame is a solid colour.

#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PackWriter.h"

namespace brelk::testing {

using Rgba8 = std::array<std::uint8_t, 4>;

class SpriteSheetWriter
{
public:
    struct Frame
    {
        std::string name;
        /// The frame's pixels in the sheet image.
        bkf::Rect<int> frame;
        /// Where the frame lies inside its untrimmed source image.
        bkf::Rect<int> spriteSourceSize;
        glm::ivec2 sourceSize{0, 0};
        Rgba8 color{255, 255, 255, 255};
    };

    /// A frame of w x h pixels of one colour, placed right of the previous one in the image; it is
    /// untrimmed (its source is the frame itself) unless `sourceSize` and `offset` say otherwise.
    SpriteSheetWriter& add(const std::string& name, int width, int height, Rgba8 color);
    SpriteSheetWriter& add(const std::string& name, int width, int height, Rgba8 color, glm::ivec2 sourceSize,
                           glm::ivec2 offset);
    /// A glyph of a game font: the frame named by the decimal code.
    SpriteSheetWriter& addGlyph(unsigned int code, int width, int height, glm::ivec2 cellSize, glm::ivec2 offset);

    [[nodiscard]] const std::vector<Frame>& frames() const { return m_frames; }
    [[nodiscard]] glm::ivec2 imageSize() const;
    /// The sheet text: {"frames": {name: {"frame": ..., "spriteSourceSize": ..., "sourceSize": ...}}}.
    [[nodiscard]] std::string json() const;
    /// RGBA, top row first.
    [[nodiscard]] std::vector<std::uint8_t> pixels() const;
    [[nodiscard]] std::string pngBytes() const;

    /// Writes name + ".json" and name + ".png" into the folder (loose files).
    void write(const std::filesystem::path& folder, const std::string& name) const;
    /// Adds name + ".json" and name + ".png" to the pack.
    void addTo(PackWriter& pack, const std::string& name) const;

    /// A solid-colour PNG image of the size.
    static std::string solidPng(glm::ivec2 size, Rgba8 color);

private:
    std::vector<Frame> m_frames;
    int m_nextX{0};
};

} // namespace brelk::testing
