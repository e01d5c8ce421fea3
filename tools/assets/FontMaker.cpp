/*
 * Reads a TrueType file once and renders each code from characters() into a white glyph picture
 * with metrics. render is the shared step that writeSheetFont, writeFntFont and label each call
 * again with their own style. The glyphs then become named sheet frames with cell placements, a
 * shelf-packed page with a text description, or one tinted line of text. Inside each picture,
 * colour only tells the glyph body (white) from its outline (dark), and label relies on that when
 * tinting.
 */
#include "assets/FontMaker.h"

#include "assets/SheetBuilder.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brelk::assets {

FontMaker::FontMaker(const std::filesystem::path& ttf)
{
    std::ifstream in(ttf, std::ios::binary);
    // The whole file is read as bytes; a file that cannot be opened leaves the vector empty, and
    // the check below throws.
    m_ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (m_ttf.empty() || !stbtt_InitFont(&info, m_ttf.data(), stbtt_GetFontOffsetForIndex(m_ttf.data(), 0)))
        throw std::runtime_error("cannot read the font " + ttf.string());
}

std::vector<int> FontMaker::characters()
{
    std::vector<int> codes;
    // Printable ASCII 32 to 126, followed by the listed code points, which stb_truetype looks up
    // as Unicode.
    for (int c = 32; c < 127; ++c)
        codes.push_back(c);
    for (int c : {0xC4, 0xD6, 0xDC, 0xDF, 0xE0, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF6, 0xFC})
        codes.push_back(c);
    return codes;
}

FontMaker::Rendered FontMaker::render(const Style& style) const
{
    stbtt_fontinfo info;
    stbtt_InitFont(&info, m_ttf.data(), stbtt_GetFontOffsetForIndex(m_ttf.data(), 0));
    // The font is rendered at pixelHeight / pixelScale, and each metric and pixel is multiplied
    // back up: 24 px at scale 3 renders at 8 px and turns each source pixel into a 3 x 3 block.
    const int scaleUp = std::max(1, style.pixelScale);
    const float scale = stbtt_ScaleForPixelHeight(&info, style.pixelHeight / scaleUp);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int o = style.outline;

    Rendered out;
    // Both measures are rounded up at the small size before scaling up. The base is shifted down
    // by the outline, and the line height grows by the outline on both sides.
    out.base = static_cast<int>(std::ceil(ascent * scale)) * scaleUp + o;
    out.lineHeight = static_cast<int>(std::ceil((ascent - descent + gap) * scale)) * scaleUp + 2 * o;
    for (int code : characters())
    {
        Glyph g;
        g.code = code;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
        // Each advance is rounded at the small size and then scaled; an outline adds one pixel.
        g.advance = static_cast<int>(std::lround(advance * scale)) * scaleUp + (o > 0 ? 1 : 0);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* bitmap = stbtt_GetCodepointBitmap(&info, 0, scale, code, &w, &h, &xoff, &yoff);
        if (bitmap != nullptr && w > 0 && h > 0)
        {
            Canvas body(w * scaleUp, h * scaleUp);
            for (int y = 0; y < h * scaleUp; ++y)
                for (int x = 0; x < w * scaleUp; ++x)
                {
                    // Nearest-neighbour enlargement: destination (x, y) reads source (x / scaleUp,
                    // y / scaleUp).
                    unsigned char a = bitmap[(y / scaleUp) * w + x / scaleUp];
                    if (scaleUp > 1)
                        a = a >= 110 ? 255 : 0; // blocky: no smoothing
                    body.set(x, y, Rgba{255, 255, 255, a});
                }
            // Padding of o on every side leaves room for the outline.
            Canvas picture(body.width() + 2 * o, body.height() + 2 * o);
            if (o > 0)
                for (int y = 0; y < body.height(); ++y)
                    for (int x = 0; x < body.width(); ++x)
                        if (const std::uint8_t a = body.at(x, y).a; a > 0)
                            for (int dy = -o; dy <= o; ++dy)
                                for (int dx = -o; dx <= o; ++dx)
                                    if (dx * dx + dy * dy <= o * o + 1)
                                    {
                                        const Rgba old = picture.at(x + o + dx, y + o + dy);
                                        picture.set(x + o + dx, y + o + dy, Rgba{20, 16, 24, std::max(old.a, a)});
                                    }
            picture.draw(body, o, o);
            g.picture = picture;
            g.left = xoff * scaleUp;
            // yoff from stb_truetype is measured from the baseline, so top = base + yoff; the o is
            // subtracted because the picture starts o pixels above its body.
            g.top = out.base + yoff * scaleUp - o;
        }
        stbtt_FreeBitmap(bitmap, nullptr);
        // Codes with no pixels, such as the space, still get a glyph with an advance and an empty
        // picture.
        out.glyphs.push_back(std::move(g));
    }
    return out;
}

Canvas FontMaker::label(const std::string& text, const Style& style, Rgba colour) const
{
    const Rendered r = render(style);
    const auto glyphOf = [&r](int code) -> const Glyph* {
        for (const Glyph& g : r.glyphs)
            if (g.code == code)
                return &g;
        return nullptr;
    };
    int width = 0;
    // Each byte of the text is looked up as a code; bytes with no glyph add no width and draw
    // nothing.
    for (unsigned char c : text)
        if (const Glyph* g = glyphOf(c))
            width += g->advance;
    // Width is the sum of the advances, plus the outline on both sides, plus 2 pixels.
    Canvas out(width + 2 * style.outline + 2, r.lineHeight);
    int pen = style.outline;
    for (unsigned char c : text)
    {
        const Glyph* g = glyphOf(c);
        if (g == nullptr)
            continue;
        Canvas tinted = g->picture;
        for (int y = 0; y < tinted.height(); ++y)
            for (int x = 0; x < tinted.width(); ++x)
            {
                const Rgba p = tinted.at(x, y);
                // Only body pixels (red above 128) take the colour, with alpha scaled by the
                // colour's alpha; outline pixels keep their dark colour.
                if (p.r > 128)
                    tinted.set(x, y, Rgba{colour.r, colour.g, colour.b, static_cast<std::uint8_t>(p.a * colour.a / 255)});
            }
        out.draw(tinted, pen + g->left, g->top);
        pen += g->advance;
    }
    return out;
}

int FontMaker::roomAboveLetters(const Rendered& rendered)
{
    // The game shows the dialog's choices in its font: each line two thirds of the previous line's height
    // below it, a line's height reaching from the top of its cells to the bottom of its lowest letter, and
    // a line is lit in its own rows only, from the bottom of the line above down. With room above the
    // letters, the highest letter of a line starts below the whole box of the line above, a few pixels
    // clear of its lowest, so the lines do not touch and each letter lies in its own line's rows:
    // room + top >= (room + bottom) / 3 + Gap.
    constexpr int Gap = 3;
    int top = rendered.lineHeight;
    int bottom = 0;
    for (const Glyph& g : rendered.glyphs)
    {
        if (g.picture.width() == 0)
            continue;
        top = std::min(top, std::max(0, g.top));
        bottom = std::max(bottom, std::max(0, g.top) + g.picture.height());
    }
    // Solves room + top ≥ (room + bottom) / 3 + Gap, which gives room ≥ (bottom - 3·top + 3·Gap) /
    // 2; the +1 rounds up. With top 4 and bottom 20, room is 9 (13 ≥ 12.67), while 8 would fail
    // (12 < 12.33).
    return std::max(0, (bottom - 3 * top + 3 * Gap + 1) / 2);
}

void FontMaker::writeSheetFont(const std::filesystem::path& folder, const std::string& name, const Style& style) const
{
    const Rendered r = render(style);
    const int room = roomAboveLetters(r);
    SheetBuilder sheet;
    for (const Glyph& g : r.glyphs)
    {
        // The engine advances by the cell width less the glyph's left offset less 4.
        const int left = std::max(0, g.left);
        // A glyph with no pixels gets a 1 x 1 transparent frame, so every code has a frame.
        const Canvas picture = g.picture.width() > 0 ? g.picture : Canvas(1, 1);
        sheet.addPlaced(std::to_string(g.code), picture,
                        SheetBuilder::Placement{left, room + std::max(0, g.top), g.advance + left + 4,
                                                room + r.lineHeight});
    }
    sheet.write(folder, name);
}

void FontMaker::writeFntFont(const std::filesystem::path& folder, const std::string& name, const Style& style) const
{
    const Rendered r = render(style);
    int area = 0;
    for (const Glyph& g : r.glyphs)
        area += (g.picture.width() + 2) * (g.picture.height() + 2);
    int size = 64;
    // The page is a square power of two, at least 64, doubled until it holds twice the padded
    // glyph area: an area of 5000 skips 64 (4096 < 10000) and stops at 128.
    while (size * size < area * 2)
        size *= 2;
    Canvas page(size, size);
    std::ofstream fnt(folder / (name + ".fnt"), std::ios::trunc);
    fnt << "info face=\"" << name << "\" size=" << static_cast<int>(style.pixelHeight)
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    fnt << "common lineHeight=" << r.lineHeight << " base=" << r.base << " scaleW=" << size << " scaleH=" << size
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << name << ".png\"\n";
    fnt << "chars count=" << r.glyphs.size() << "\n";
    // Shelf packing: glyphs go left to right with 2-pixel gaps from (1, 1), and a new row starts
    // below the tallest glyph of the current row when the next one would cross the edge.
    int x = 1, y = 1, shelf = 0;
    for (const Glyph& g : r.glyphs)
    {
        if (x + g.picture.width() + 1 > size)
        {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        page.draw(g.picture, x, y);
        fnt << "char id=" << g.code << " x=" << x << " y=" << y << " width=" << g.picture.width()
            << " height=" << g.picture.height() << " xoffset=" << g.left << " yoffset=" << g.top
            << " xadvance=" << g.advance << " page=0 chnl=15\n";
        x += g.picture.width() + 2;
        shelf = std::max(shelf, g.picture.height());
    }
    // The stream is checked once, after all writes, and the page PNG is written last.
    if (!fnt)
        throw std::runtime_error("cannot write " + (folder / (name + ".fnt")).string());
    page.savePng(folder / (name + ".png"));
}

} // namespace brelk::assets
