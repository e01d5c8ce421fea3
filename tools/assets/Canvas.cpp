/*
 * Holds a picture as a row-major byte vector with four bytes (R, G, B, A) per pixel, and draws
 * into it. Every shape comes down to blend on single pixels, which skips points outside the canvas
 * and composites by alpha, while set overwrites. fillRect clips its span first; frameRect,
 * gradientRect and line are built from fillRect, fillPolygon and fillCircle. draw and crop copy
 * between canvases through at, which reads points outside as transparent black, and savePng hands
 * the bytes to stb_image_write.
 */
#include "assets/Canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace brelk::assets {

Rgba Rgba::shade(float factor) const
{
    const auto scale = [factor](std::uint8_t v) {
        // A factor up to 1 scales towards 0, and a factor above 1 moves the value towards 255 by
        // (factor - 1) of the gap: 100 at 1.3 gives 100 + 155 * 0.3 = 146.5, truncated to 146. The
        // clamp keeps large or negative factors in range, and alpha is kept.
        const float out = factor <= 1.0f ? v * factor : v + (255 - v) * (factor - 1.0f);
        return static_cast<std::uint8_t>(std::clamp(out, 0.0f, 255.0f));
    };
    return Rgba{scale(r), scale(g), scale(b), a};
}

// Negative sizes become 0, which gives an empty pixel vector that every drawing call then clips
// away.
Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4)
{
    // The pixels start zeroed, so the blend keeps the fill's own colour and alpha: with a
    // destination alpha of 0, oa equals sa and the colour term divides back to the source.
    fillRect(0, 0, m_width, m_height, fill);
    if (fill.a == 0)
        std::fill(m_pixels.begin(), m_pixels.end(), 0);
}

Rgba Canvas::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Rgba{0, 0, 0, 0};
    // The byte offset is (y * width + x) * 4: on a canvas 10 wide, pixel (3, 2) starts at byte 92.
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Canvas::set(int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Canvas::blend(int x, int y, Rgba c)
{
    // An opaque colour replaces the pixel without float arithmetic; set does its own bounds check.
    if (c.a == 255)
    {
        set(x, y, c);
        return;
    }
    if (c.a == 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    const float sa = c.a / 255.0f;
    const float da = p[3] / 255.0f;
    // Straight-alpha "over": oa = sa + da(1 - sa), and each channel is the alpha-weighted sum
    // divided by oa. Half alpha (128) over an opaque pixel gives oa 1 and about a 50/50 mix. oa
    // cannot be 0 here because sa is above 0.
    const float oa = sa + da * (1.0f - sa);
    const auto mix = [&](std::uint8_t s, std::uint8_t d) {
        return static_cast<std::uint8_t>(std::lround((s * sa + d * da * (1.0f - sa)) / oa));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c)
{
    // The loop bounds clip the rectangle to the canvas; a zero or negative w or h draws nothing.
    for (int j = std::max(0, y); j < std::min(m_height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(m_width, x + w); ++i)
            blend(i, j, c);
}

void Canvas::frameRect(int x, int y, int w, int h, Rgba c, int t)
{
    // The top and bottom bands span the full width and the sides fill only the rows between them,
    // so no pixel is blended twice, which matters for translucent colours.
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

void Canvas::gradientRect(int x, int y, int w, int h, Rgba top, Rgba bottom)
{
    for (int j = 0; j < h; ++j)
    {
        // t runs from 0 on the first row to 1 on the last: with h 5, row 2 gets t 0.5. A single
        // row uses the top colour.
        const float t = h > 1 ? static_cast<float>(j) / (h - 1) : 0.0f;
        const auto lerp = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * t)); };
        fillRect(x, y + j, w, 1, Rgba{lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), lerp(top.a, bottom.a)});
    }
}

void Canvas::fillEllipse(float cx, float cy, float rx, float ry, Rgba c)
{
    if (rx <= 0 || ry <= 0)
        return;
    // Scans the bounding box and keeps pixels whose centre satisfies the normalised ellipse test.
    // For a circle of radius 2 at (10, 10), pixel (11, 11) has dx = dy = 0.75, so the sum is 1.125
    // and the pixel stays empty.
    for (int j = static_cast<int>(std::floor(cy - ry)); j <= static_cast<int>(std::ceil(cy + ry)); ++j)
        for (int i = static_cast<int>(std::floor(cx - rx)); i <= static_cast<int>(std::ceil(cx + rx)); ++i)
        {
            const float dx = (i + 0.5f - cx) / rx;
            const float dy = (j + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f)
                blend(i, j, c);
        }
}

void Canvas::fillPolygon(const std::vector<std::pair<float, float>>& points, Rgba c)
{
    if (points.size() < 3)
        return;
    float minY = points[0].second, maxY = points[0].second;
    for (const auto& p : points)
    {
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    for (int j = static_cast<int>(std::floor(minY)); j <= static_cast<int>(std::ceil(maxY)); ++j)
    {
        const float y = j + 0.5f;
        std::vector<float> xs;
        for (std::size_t k = 0; k < points.size(); ++k)
        {
            const auto& a = points[k];
            const auto& b = points[(k + 1) % points.size()];
            // Half-open crossing rule: an edge counts when one end is at or above the scanline and
            // the other is below it. Horizontal edges never count, which avoids a division by
            // zero, and a vertex shared by two edges is counted once.
            if ((a.second <= y && b.second > y) || (b.second <= y && a.second > y))
                xs.push_back(a.first + (y - a.second) / (b.second - a.second) * (b.first - a.first));
        }
        std::sort(xs.begin(), xs.end());
        // Crossings are sorted and filled in pairs, and pixel i is filled when its centre i + 0.5
        // lies in [xs[k], xs[k+1]). Crossings at 2.3 and 5.7 give first i = ceil(1.8) = 2 and last
        // i = 5, because 5.5 < 5.7.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int i = static_cast<int>(std::ceil(xs[k] - 0.5f)); i + 0.5f < xs[k + 1]; ++i)
                blend(i, j, c);
    }
}

void Canvas::line(float x0, float y0, float x1, float y1, Rgba c, float thickness)
{
    const float length = std::hypot(x1 - x0, y1 - y0);
    // A zero-length line becomes a dot whose diameter is the thickness.
    if (length == 0.0f)
    {
        fillCircle(x0, y0, thickness / 2, c);
        return;
    }
    // (nx, ny) is the segment's unit normal scaled to half the thickness, so the polygon is a
    // rectangle with square ends. From (0, 0) to (10, 0) with thickness 2, nx is 0 and ny is 1,
    // which covers y from -1 to 1.
    const float nx = -(y1 - y0) / length * thickness / 2;
    const float ny = (x1 - x0) / length * thickness / 2;
    fillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Canvas::draw(const Canvas& other, int x, int y, bool flipX)
{
    // Each pixel of other is read through at, from column width - 1 - i when mirrored, and
    // blended, so its transparent pixels leave this canvas unchanged.
    for (int j = 0; j < other.height(); ++j)
        for (int i = 0; i < other.width(); ++i)
            blend(x + i, y + j, other.at(flipX ? other.width() - 1 - i : i, j));
}

Canvas Canvas::crop(int x, int y, int w, int h) const
{
    // The new canvas starts transparent, and set copies alpha exactly; any part of the rectangle
    // beyond this canvas stays transparent because at returns transparent black there.
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.set(i, j, at(x + i, y + j));
    return out;
}

void Canvas::savePng(const std::filesystem::path& path) const
{
    // An empty canvas throws instead of being written; the row stride is width * 4 bytes.
    if (m_width == 0 || m_height == 0 ||
        !stbi_write_png(path.string().c_str(), m_width, m_height, 4, m_pixels.data(), m_width * 4))
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace brelk::assets
