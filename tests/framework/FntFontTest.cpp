/*
 * Tests FntFont, which reads a text font description of info, common, page, char and kerning lines
 * into glyphs, kerning pairs and page image paths. parse builds a font from a stream and the .fnt
 * path; load also hands each page path to a loader callback for a texture. Read failures surface
 * as std::runtime_error from load and loadFromFile. The cases pin how duplicates, missing values,
 * unknown keys, stray lines and missing glyphs are handled.
 */
#include <bkf/FntFont.h>

#include "FontFixture.h"
#include "ImageFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bkf::FntFont;
using bkf::Rect;

// Holds a repeated glyph id, a repeated kerning pair, a kerning line with no amount, an unknown
// common key and a line of no known kind. Parsing must get past all of them, since the parse
// helper still expects success.
const char* const SmallFont = "info face=\"Small\" size=12\n"
                              "common lineHeight=14 base=11 scaleW=128 scaleH=64 pages=1 packed=0 alphaChnl=1 "
                              "redChnl=0 greenChnl=0 blueChnl=0 unknown=3\n"
                              "page id=0 file=\"whatever.png\"\n"
                              "chars count=3\n"
                              "char id=65 x=10 y=20 width=7 height=9 xoffset=-1 yoffset=2 xadvance=6.5 page=0 chnl=15\n"
                              "char id=66 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7 page=0 chnl=15\n"
                              "char id=66 x=30 y=0 width=8 height=9 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15\n"
                              "kernings count=3\n"
                              "kerning first=65 second=66 amount=-2\n"
                              "kerning first=65 second=66 amount=5\n"
                              "kerning first=66 second=65\n"
                              "garbage line without=meaning\n";

// The path argument matters because page image paths are built from it.
FntFont parse(const std::string& text, const std::string& path = "fonts/menu.fnt")
{
    FntFont font;
    std::istringstream input(text);
    EXPECT_TRUE(font.parse(path, input));
    return font;
}

TEST(FntFont, ParsesGlyphsCommonValuesAndKerning)
{
    const FntFont font = parse(SmallFont);
    const bkf::Glyph& a = font.getGlyph('A');
    EXPECT_EQ(a.advance, 6.5f);
    // Bounds run from the offsets to offset plus size: xoffset -1 with width 7 gives -1 to 6, and
    // yoffset 2 with height 9 gives 2 to 11. The texture rectangle is built the same way from x
    // 10, y 20.
    EXPECT_EQ(a.bounds, Rect<int>({-1, 2}, {6, 11}));
    EXPECT_EQ(a.textureRect, Rect<int>({10, 20}, {17, 29}));
    // A later line of the same id replaces the glyph.
    EXPECT_EQ(font.getGlyph('B').textureRect, Rect<int>({30, 0}, {38, 9}));

    const auto& common = font.getCharSet().common;
    EXPECT_EQ(common.lineHeight, 14);
    EXPECT_EQ(common.base, 11);
    EXPECT_EQ(common.scaleW, 128);
    EXPECT_EQ(common.scaleH, 64);
    EXPECT_EQ(common.alphaChnl, 1);

    // The first listed pair wins; a pair with another second has none; missing amounts are 0.
    EXPECT_EQ(font.getKerning('A', 'B', 12), -2.0f);
    EXPECT_EQ(font.getKerning('A', 'A', 12), 0.0f);
    // The B-then-A line has no amount, so it counts as 0 whatever the third argument.
    EXPECT_EQ(font.getKerning('B', 'A', 99), 0.0f);
}

TEST(FntFont, PageImageIsNamedAfterTheFntFile)
{
    const FntFont font = parse(SmallFont, "fonts/menu.fnt");
    ASSERT_EQ(font.getCharSet().pages.size(), 1u);
    // The page's own file value is not used: the image takes the .fnt path with its extension
    // changed to .png.
    EXPECT_EQ(font.getCharSet().pages[0], "fonts/menu.png");

    const FntFont paged = parse("page id=2 file=\"x.png\"\n", "a.fnt");
    ASSERT_EQ(paged.getCharSet().pages.size(), 3u);
    // A page id of 2 grows the list to three entries and leaves the lower ones as empty strings.
    EXPECT_EQ(paged.getCharSet().pages[2], "a.png");
    EXPECT_EQ(paged.getCharSet().pages[0], "");
}

TEST(FntFont, MissingCharactersFallBackToQuestionMarkThenToAnEmptyGlyph)
{
    const FntFont withQuestionMark =
        parse("char id=63 x=1 y=1 width=4 height=5 xoffset=0 yoffset=0 xadvance=5\n");
    // A character the font lacks takes the question mark's glyph, here with advance 5.
    EXPECT_EQ(withQuestionMark.getGlyph(0x4e2d).advance, 5.0f);

    const FntFont empty = parse(SmallFont);
    const bkf::Glyph& none = empty.getGlyph('Z');
    EXPECT_EQ(none.advance, 0.0f);
    EXPECT_EQ(none.bounds, Rect<int>());
    EXPECT_EQ(none.textureRect, Rect<int>());
}

TEST(FntFont, FontWithoutPagesHasNoTexture)
{
    const FntFont font = parse("char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n");
    EXPECT_EQ(font.getTexture(12), nullptr);
    // A default-constructed font has no texture either, whatever the argument.
    EXPECT_EQ(FntFont().getTexture(0), nullptr);
}

TEST(FntFont, LoadAsksTheLoaderForEveryPage)
{
    FntFont font;
    std::istringstream input("page id=0 file=\"a.png\"\npage id=1 file=\"b.png\"\n");
    std::vector<std::filesystem::path> asked;
    font.load("data/title.fnt", input, [&asked](const std::filesystem::path& path) {
        asked.push_back(path);
        return std::shared_ptr<bkf::Texture>();
    });
    // Both pages ask for the same path built from the .fnt name; the file values a.png and b.png
    // play no part.
    EXPECT_EQ(asked, (std::vector<std::filesystem::path>{"data/title.png", "data/title.png"}));

    std::istringstream again("page id=0 file=\"a.png\"\n");
    // A null loader becomes an empty std::function, and calling it for the one page throws
    // std::bad_function_call.
    EXPECT_THROW(FntFont().load("x.fnt", again, nullptr), std::bad_function_call);
}

TEST(FntFont, ReportsUnreadableInput)
{
    std::istringstream broken("char id=65\n");
    // Setting badbit makes reading fail at once. The message quotes the path and escapes the
    // quotes inside it.
    broken.setstate(std::ios::badbit);
    try {
        FntFont().load("dir/my \"font\".fnt", broken, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot parse file: \"dir/my \\\"font\\\".fnt\"");
    }

    const std::filesystem::path missing = brelk::testing::makeTestDirectory() / "missing.fnt";
    try {
        FntFont().loadFromFile(missing);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // A path that cannot be opened is reported before any parsing.
        EXPECT_EQ(std::string(error.what()), "Failed to open font file \"\"" + missing.string() + "\"\"");
    }
}

TEST(FntFont, ReadsTheGeneratedFixture)
{
    const auto fixture = brelk::testing::writeFixtureFont(brelk::testing::makeTestDirectory());
    FntFont font;
    std::ifstream input(fixture.fnt, std::ios::binary);
    ASSERT_TRUE(font.parse(fixture.fnt, input));
    // The one page path is the full string of the image the fixture writes beside the .fnt file.
    EXPECT_EQ(font.getCharSet().pages, std::vector<std::string>{fixture.png.string()});
    EXPECT_EQ(font.getGlyph('B').textureRect, Rect<int>({6, 0}, {12, 8}));
    EXPECT_EQ(font.getGlyph(' ').advance, 4.0f);
    EXPECT_EQ(font.getKerning('A', 'V', 0), -1.0f);
}

} // namespace
