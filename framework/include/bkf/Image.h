#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace bkf {

/// An RGBA pixel buffer: rows top to bottom, four bytes (R, G, B, A) per pixel.
class Image
{
public:
    Image() = default;
    /// Copies size.x × size.y × 4 bytes from `pixels` (a null pointer gives an image without pixels).
    Image(const glm::uvec2& size, const std::uint8_t* pixels);

    const glm::uvec2& getSize() const { return m_size; }

    /// The first pixel byte; null (with a report on stderr) when the image holds no pixels.
    std::uint8_t* getPixelsPtr();
    const std::uint8_t* getPixelsPtr() const;

    /// Decodes any format the image decoder knows into RGBA. On failure the image keeps its size but
    /// holds no pixels.
    bool loadFromMemory(const void* data, std::size_t size);
    /// Reads the whole stream and decodes it. Throws std::length_error when the stream has no length
    /// (a file that failed to open).
    bool load(std::istream& stream);

    /// Writes ".png", ".jpg", ".bmp" or ".tga" (by the exact extension), last row first.
    void saveToFile(const std::filesystem::path& path) const;
    /// The bytes of the PNG file `saveToFile` writes (last row first); empty when the image holds no
    /// pixels or cannot be encoded.
    std::string encodePng() const;

private:
    glm::uvec2 m_size{0, 0};
    std::vector<std::uint8_t> m_pixels;
    std::int32_t m_channels{0};
};

} // namespace bkf
