/*
 * Writes a bitmap font fixture: a descriptor in the BMFont text format and a 64 x 64 RGBA page.
 * Each entry of Letters is painted into the next free cell of the page, filling each row of cells
 * left to right before moving down, and gets a char line whose id is its character code and whose
 * rectangle is that cell. The space gets a char line with an empty rectangle, and one kerning line
 * follows. The stream is checked once after every line has been written, and the page is saved
 * last through writePng, top row first.
 */
#include "FontFixture.h"

#include "ImageFixture.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::testing {

namespace {

// One glyph: its character and seven rows of exactly five characters, where '#' marks a lit pixel
// and anything else leaves it transparent.
struct Letter
{
    char ch;
    std::array<const char*, 7> rows;
};

// clang-format off
const Letter Letters[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {',', {"     ", "     ", "     ", "     ", "     ", "  #  ", " #   "}},
    {':', {"     ", "  #  ", "     ", "     ", "     ", "  #  ", "     "}},
};
// clang-format on

} // namespace

FixtureFont writeFixtureFont(const std::filesystem::path& directory, const std::string& name)
{
    constexpr int size = FixtureFont::PageSize;
    // Integer division gives 10 cells per row (64 / 6), which leaves the page's 4 rightmost pixel
    // columns unused.
    constexpr int perRow = size / FixtureFont::CellWidth;
    // Zero-filled RGBA, so every pixel that no glyph lights stays transparent black.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 0);

    FixtureFont font;
    font.fnt = directory / (name + ".fnt");
    font.png = directory / (name + ".png");

    std::ofstream fnt(font.fnt);
    fnt << "info face=\"Fixture Sans\" size=8 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1\n";
    fnt << "common lineHeight=8 base=7 scaleW=" << size << " scaleH=" << size
        << " pages=1 packed=0 alphaChnl=1 redChnl=0 greenChnl=0 blueChnl=0\n";
    fnt << "page id=0 file=\"unused.png\"\n";
    // The count covers every letter plus the space written on the next line, so it stays right
    // when Letters grows.
    fnt << "chars count=" << (std::size(Letters) + 1) << "\n";
    // The space has no rectangle and no pixels on the page; only its advance is used.
    fnt << "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" << FixtureFont::SpaceAdvance
        << " page=0 chnl=15\n";

    int index = 0;
    for (const Letter& letter : Letters) {
        // Cell position of the index-th letter: 'M' at index 12 lands in column 2 and row 1, at x
        // = 12 and y = 8.
        const int x = (index % perRow) * FixtureFont::CellWidth;
        const int y = (index / perRow) * FixtureFont::CellHeight;
        ++index;
        for (int row = 0; row < FixtureFont::GlyphHeight; ++row) {
            for (int column = 0; column < FixtureFont::GlyphWidth; ++column) {
                // Rows and columns stay within 7 x 5, matching the length of every row string in
                // Letters.
                if (letter.rows[static_cast<std::size_t>(row)][column] != '#')
                    continue;
                // Byte offset of the pixel in the top-first page: for 'A' (cell 0,0), row 0 and
                // column 1 give (0 * 64 + 1) * 4 = 4.
                const std::size_t at = (static_cast<std::size_t>(y + row) * size + static_cast<std::size_t>(x + column)) * 4;
                // All four channels set to 255 make the glyph pixel opaque white.
                pixels[at] = pixels[at + 1] = pixels[at + 2] = pixels[at + 3] = 255;
            }
        }
        fnt << "char id=" << int(letter.ch) << " x=" << x << " y=" << y << " width=" << FixtureFont::CellWidth
            << " height=" << FixtureFont::CellHeight << " xoffset=0 yoffset=0 xadvance=" << FixtureFont::Advance
            << " page=0 chnl=15\n";
    }
    // The count line must agree with the single kerning line written after it.
    fnt << "kernings count=1\n";
    fnt << "kerning first=" << int('A') << " second=" << int('V') << " amount=-1\n";
    // One check after all writes catches a failed open as well as any failed write, since a failed
    // stream stays failed.
    if (!fnt)
        throw std::runtime_error("cannot write " + font.fnt.string());

    // The pixel buffer is built top row first, which is the order writePng expects.
    writePng(font.png, glm::uvec2(size, size), pixels);
    return font;
}

} // namespace brelk::testing
