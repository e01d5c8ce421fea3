/*
 * Tests parsing of a sprite-sheet style JSON font, where each key under "frames" is a character
 * code and each value gives the glyph's texture frame, its offset in the cell and the cell size.
 * The two helpers build that text. Each test parses it with QZFont and then reads glyphs, kerning
 * or texture back. A parse that throws must leave the glyphs of the last good parse in place.
 */
#include "world/QZFont.h"

#include "ScopedServices.h"
#include "ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// One "frames" entry. The frame is always (1, 2) sized 3 x 4, and the glyph sits at (offsetX, 1)
// in a cell cellWidth wide, so glyphs differ only in code, cell width and x offset.
std::string glyph(const std::string& name, int cellWidth, int offsetX)
{
    return "\"" + name + "\": {\"frame\": {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}, \"spriteSourceSize\": {\"x\": " +
           std::to_string(offsetX) + ", \"y\": 1, \"w\": 3, \"h\": 4}, \"sourceSize\": {\"w\": " +
           std::to_string(cellWidth) + ", \"h\": 9}}";
}

std::string font(const std::string& frames)
{
    return "{\"frames\": {" + frames + "}}";
}

TEST(QZFontParse, TheAdvanceIsTheCellWidthLessTheOffsetLessFourAndNeverNegative)
{
    bk::QZFont qzFont;
    qzFont.parse(font(glyph("65", 10, 2) + ", " + glyph("66", 5, 2)));
    const bkf::Glyph& a = qzFont.getGlyph(65);
    // For "65" the advance is 10 - 2 - 4 = 4. Bounds run from the offset (2, 1) to offset plus
    // size (5, 5), and the texture rect runs from (1, 2) to (4, 6).
    EXPECT_FLOAT_EQ(a.advance, 4.0f);
    EXPECT_EQ(a.bounds, bkf::Rect<int>({2, 1}, {5, 5}));
    EXPECT_EQ(a.textureRect, bkf::Rect<int>({1, 2}, {4, 6}));
    // For "66" the advance is 5 - 2 - 4 = -1, which is clamped to 0.
    EXPECT_FLOAT_EQ(qzFont.getGlyph(66).advance, 0.0f);
}

TEST(QZFontParse, CodesAreReadAsStringToIntDoes)
{
    bk::QZFont qzFont;
    // "065" and "65" are both 65: the later in byte order ("65") wins
    qzFont.parse(font(glyph("065", 20, 0) + ", " + glyph("65", 10, 0) + ", " + glyph(" 32x", 8, 0) + ", " +
                      glyph("-1", 6, 0)));
    // "065" alone would give 20 - 4 = 16, so getting 6 shows that the "65" entry replaced it.
    EXPECT_FLOAT_EQ(qzFont.getGlyph(65).advance, 6.0f);
    // std::stoi skips the leading space and stops at the "x", so " 32x" is code 32 with advance 8
    // - 4 = 4.
    EXPECT_FLOAT_EQ(qzFont.getGlyph(32).advance, 4.0f);
    // a negative code is taken as unsigned
    EXPECT_FLOAT_EQ(qzFont.getGlyph(0xFFFFFFFFu).advance, 2.0f);
}

TEST(QZFontParse, AMissingCharacterIsTheSpace)
{
    bk::QZFont qzFont;
    qzFont.parse(font(glyph("32", 9, 0)));
    // Both calls give the same address, so an unknown code hands back the space glyph itself, not
    // a copy.
    EXPECT_EQ(&qzFont.getGlyph(1234), &qzFont.getGlyph(32));
}

TEST(QZFontParse, AFontWithoutTheCharacterAndASpaceGivesAnEmptyGlyphAndLogsOnce)
{
    brelk::testing::ScopedWorkingDirectory folder;
    brelk::testing::ScopedServices services;
    bk::QZFont qzFont;
    qzFont.parse(font(glyph("65", 9, 0)));
    const bkf::Glyph& missing = qzFont.getGlyph(66);
    EXPECT_FLOAT_EQ(missing.advance, 0.0f);
    EXPECT_EQ(missing.textureRect, bkf::Rect<int>());
    (void)qzFont.getGlyph(67);
    const std::string log = services.logText();
    const auto first = log.find("nor a space");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("nor a space", first + 1), std::string::npos);
}

TEST(QZFontParse, KerningIsZeroAndTheTextureIsOneForEverySize)
{
    bk::QZFont qzFont;
    EXPECT_FLOAT_EQ(qzFont.getKerning(65, 66, 12), 0.0f);
    EXPECT_EQ(&qzFont.getTexture(0), &qzFont.getTexture(100));
}

TEST(QZFontParse, BadFontsAreRefusedAndTheFontStaysAsItWas)
{
    struct Case
    {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {font(glyph("A", 9, 0)), "stoi"},
        {font(glyph("99999999999", 9, 0)), "stoi"},
        {R"({"frames": [{"frame": {}}]})", "cannot use operator[] with a string argument"},
        {R"({"frames": {"65": 3}})", "cannot use operator[] with a string argument"},
    };
    for (const Case& c : cases) {
        bk::QZFont qzFont;
        // A good parse runs first, so the size check below shows that the failed parse kept the
        // earlier single glyph.
        qzFont.parse(font(glyph("66", 9, 0)));
        try {
            qzFont.parse(c.text);
            ADD_FAILURE() << c.text << " parses";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error) << c.text;
        }
        EXPECT_EQ(qzFont.getGlyphs().size(), 1u) << c.text;
    }
}

TEST(QZFontParse, AnEmptyFrameArrayGivesNoGlyphs)
{
    bk::QZFont qzFont;
    EXPECT_NO_THROW(qzFont.parse(R"({"frames": []})"));
    EXPECT_TRUE(qzFont.getGlyphs().empty());
}

} // namespace
