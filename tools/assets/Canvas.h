#pragma once

// An RGBA picture drawn with a few filled shapes: the sample game's art is made of these.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace brelk::assets {

struct Rgba
{
    std::uint8_t r{0}, g{0}, b{0}, a{255};

    /// From 0xRRGGBB, opaque.
    static constexpr Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255)
    {
        return Rgba{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb), alpha};
    }
    /// This colour scaled towards black (factor below 1) or white (above 1).
    Rgba shade(float factor) const;
};

class Canvas
{
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = Rgba{0, 0, 0, 0});

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba at(int x, int y) const;
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

    /// Blends `c` over the pixel (alpha blending); points outside are ignored.
    void blend(int x, int y, Rgba c);
    /// Replaces the pixel.
    void set(int x, int y, Rgba c);

    void fillRect(int x, int y, int w, int h, Rgba c);
    void frameRect(int x, int y, int w, int h, Rgba c, int thickness = 1);
    /// A vertical gradient from `top` to `bottom`.
    void gradientRect(int x, int y, int w, int h, Rgba top, Rgba bottom);
    void fillEllipse(float cx, float cy, float rx, float ry, Rgba c);
    void fillCircle(float cx, float cy, float r, Rgba c) { fillEllipse(cx, cy, r, r, c); }
    /// A filled polygon (even-odd rule over pixel centres).
    void fillPolygon(const std::vector<std::pair<float, float>>& points, Rgba c);
    void line(float x0, float y0, float x1, float y1, Rgba c, float thickness = 1.0f);
    /// Copies `other` with its top-left corner at (x, y), blended; `flipX` mirrors it.
    void draw(const Canvas& other, int x, int y, bool flipX = false);
    /// The part (x, y, w, h) as a new canvas.
    Canvas crop(int x, int y, int w, int h) const;

    /// Writes the picture as PNG; throws std::runtime_error on failure.
    void savePng(const std::filesystem::path& path) const;

private:
    int m_width{0};
    int m_height{0};
    std::vector<std::uint8_t> m_pixels;
};

} // namespace brelk::assets
