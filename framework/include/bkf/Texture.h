#pragma once

#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace bkf {

class Image;

/// One GL texture object with its pixel format, size and filter.
class Texture
{
public:
    enum class Type : std::uint32_t
    {
        Texture1D,
        Texture2D,
    };

    /// Pixel formats. `Alpha` holds one byte per pixel, which shaders read as alpha.
    enum class Format : std::uint32_t
    {
        Rgba,
        Rgb,
        Alpha,
    };

    /// A texture name without storage.
    Texture(Type type, Format format);
    /// Two-dimensional storage of `size` pixels filled from `data` (may be null for empty storage).
    Texture(Format format, const glm::ivec2& size, const void* data);
    /// Two-dimensional, from the image's pixels.
    explicit Texture(const Image& image);
    /// One-dimensional storage of `width` pixels filled from `data` (may be null).
    Texture(Format format, int width, const void* data);
    /// Two-dimensional empty RGBA storage.
    explicit Texture(const glm::ivec2& size);
    /// Two-dimensional RGBA decoded from an image file (see `load`).
    explicit Texture(const std::filesystem::path& path);

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    /// Linear (true) or nearest (false) filtering.
    void setSmooth(bool smooth);
    [[nodiscard]] bool isSmooth() const { return m_smooth; }
    /// Sets the minifying and magnifying filters on the bound texture of this texture's target.
    void updateFilters() const;

    /// Replaces the pixels from the origin; the storage must be at least `size` large.
    void loadFromMemory(const glm::ivec2& size, const void* data);
    /// Decodes an image from the whole stream and replaces the texture's storage by it.
    void loadFromStream(std::istream& input);
    /// Decodes an image file. A file that cannot be opened throws std::length_error.
    void load(const std::filesystem::path& path);

    /// Binds the texture on its target; null (or a texture without a name) unbinds both targets.
    static void bind(const Texture* texture);

    /// The pixel rectangle in normalised texture coordinates.
    [[nodiscard]] Rect<float> computeTextureCoords(const Rect<int>& rect) const;

    /// Uploads one byte per pixel (`rect` wide and high, rows tightly packed) into the rectangle of a
    /// two-dimensional texture.
    void update(const std::uint8_t* data, const Rect<int>& rect);

    /// The pixels as RGBA, bottom row first; an empty image for a texture without a name.
    [[nodiscard]] Image copyToImage() const;

    [[nodiscard]] const glm::ivec2& getSize() const { return m_size; }
    [[nodiscard]] Format getFormat() const { return m_format; }
    [[nodiscard]] Type getType() const { return m_type; }
    [[nodiscard]] unsigned int getHandle() const { return m_handle; }

private:
    void create2D(const void* data);

    Type m_type;
    Format m_format;
    glm::ivec2 m_size{0, 0};
    bool m_smooth{false};
    unsigned int m_handle{0};
};

} // namespace bkf
