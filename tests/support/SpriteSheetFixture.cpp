/*
 * Builds test sprite sheets in memory. Frames are placed left to right along the top of one image,
 * each filled with a single colour. The sheet is rendered as a JSON frame list plus PNG bytes,
 * which write stores as loose files and addTo adds to a pack. The PNG bytes are produced by
 * writing a temporary file through writePng and reading it back.
 */
#include "SpriteSheetFixture.h"

#include "ImageFixture.h"
#include "PackWriter.h"

#include <glm/common.hpp>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace brelk::testing {

namespace {

std::string rectText(const bkf::Rect<int>& rect)
{
    std::ostringstream text;
    // Converts the min/max rect to the JSON's x, y, w, h form: a rect from {4,0} to {6,5} gives x
    // 4, y 0, w 2, h 5.
    text << "{\"x\": " << rect.min.x << ", \"y\": " << rect.min.y << ", \"w\": " << rect.getWidth()
         << ", \"h\": " << rect.getHeight() << "}";
    return text.str();
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string pngOf(glm::ivec2 size, const std::vector<std::uint8_t>& pixels)
{
    // a file of its own: the test's folder may be in use
    static int counter = 0;
    // The process ID and a running counter make the name distinct between calls and between test
    // processes sharing the temp directory. The file is removed once it has been read.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("brelk-sheet-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + ".png");
    writePng(path, glm::uvec2(size), pixels);
    std::string bytes = readFile(path);
    std::filesystem::remove(path);
    return bytes;
}

} // namespace

SpriteSheetWriter& SpriteSheetWriter::add(const std::string& name, int width, int height, Rgba8 color)
{
    return add(name, width, height, color, {width, height}, {0, 0});
}

SpriteSheetWriter& SpriteSheetWriter::add(const std::string& name, int width, int height, Rgba8 color,
                                          glm::ivec2 sourceSize, glm::ivec2 offset)
{
    Frame frame;
    frame.name = name;
    // Example: adding a 4x3 frame then a 2x5 frame gives {0,0}-{4,3} and {4,0}-{6,5}. Frames never
    // overlap, since each starts where the previous one ended.
    frame.frame = {{m_nextX, 0}, {m_nextX + width, height}};
    // The trim rect is the frame's own size shifted by offset inside sourceSize; with the defaults
    // it equals the frame's size at {0,0}.
    frame.spriteSourceSize = {offset, offset + glm::ivec2(width, height)};
    frame.sourceSize = sourceSize;
    frame.color = color;
    m_frames.push_back(frame);
    m_nextX += width;
    return *this;
}

SpriteSheetWriter& SpriteSheetWriter::addGlyph(unsigned int code, int width, int height, glm::ivec2 cellSize,
                                               glm::ivec2 offset)
{
    // Green carries the code's low byte, so code 65 gives {255,65,255,255} and neighbouring glyphs
    // differ in colour. Codes 256 apart share one colour.
    const auto shade = static_cast<std::uint8_t>(code & 0xFF);
    return add(std::to_string(code), width, height, {255, shade, 255, 255}, cellSize, offset);
}

glm::ivec2 SpriteSheetWriter::imageSize() const
{
    // Starting at 1x1 keeps a writer with no frames producing a valid image. Otherwise the size is
    // the far corner of the frames, {6,5} in the example above.
    glm::ivec2 size{1, 1};
    for (const Frame& frame : m_frames)
        size = glm::max(size, frame.frame.max);
    return size;
}

std::string SpriteSheetWriter::json() const
{
    std::ostringstream text;
    text << "{\"frames\": {";
    bool first = true;
    for (const Frame& frame : m_frames) {
        text << (first ? "" : ", ") << "\"" << frame.name << "\": {\"frame\": " << rectText(frame.frame)
             << ", \"rotated\": false, \"trimmed\": true, \"spriteSourceSize\": " << rectText(frame.spriteSourceSize)
             << ", \"sourceSize\": {\"w\": " << frame.sourceSize.x << ", \"h\": " << frame.sourceSize.y << "}}";
        first = false;
    }
    text << "}, \"meta\": {\"app\": \"tests\", \"format\": \"RGBA8888\"}}";
    return text.str();
}

std::vector<std::uint8_t> SpriteSheetWriter::pixels() const
{
    const glm::ivec2 size = imageSize();
    // Pixels outside every frame stay zero, which is transparent black.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
    for (const Frame& frame : m_frames) {
        for (int y = frame.frame.min.y; y < frame.frame.max.y; ++y) {
            for (int x = frame.frame.min.x; x < frame.frame.max.x; ++x) {
                // Four bytes per pixel, in rows size.x pixels wide.
                const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                                 static_cast<std::size_t>(x)) * 4;
                std::copy(frame.color.begin(), frame.color.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
    }
    return pixels;
}

std::string SpriteSheetWriter::pngBytes() const
{
    return pngOf(imageSize(), pixels());
}

std::string SpriteSheetWriter::solidPng(glm::ivec2 size, Rgba8 color)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    // One copy of the colour per pixel, size.x times size.y copies in all.
    for (int i = 0; i < size.x * size.y; ++i)
        pixels.insert(pixels.end(), color.begin(), color.end());
    return pngOf(size, pixels);
}

void SpriteSheetWriter::write(const std::filesystem::path& folder, const std::string& name) const
{
    PackWriter::writeFile(folder / (name + ".json"), json());
    PackWriter::writeFile(folder / (name + ".png"), pngBytes());
}

void SpriteSheetWriter::addTo(PackWriter& pack, const std::string& name) const
{
    pack.add(name + ".json", json());
    pack.add(name + ".png", pngBytes());
}

} // namespace brelk::testing
