#include <bkf/Font.h>
#include <bkf/Text.h>

#include <gtest/gtest.h>

#include <array>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bkf::Color;
using bkf::Glyph;
using bkf::Rect;

/// A font of a few hand-made glyphs that counts how often the layout asks for them.
class FakeFont : public bkf::Font
{
public:
    FakeFont()
    {
        add(' ', 5, {0, 0, 0, 0});
        add('A', 10, {0, 0, 8, 12});
        add('B', 10, {1, 2, 9, 10});
        add('V', 10, {0, 0, 10, 12});
        add('W', 60, {0, 0, 60, 10});
        add('?', 7, {0, 0, 7, 12});
        m_glyphs['T'] = Glyph{10.0f, Rect<int>({0, 0}, {8, 12}), Rect<int>({8, 16}, {16, 28})};
    }

    const Glyph& getGlyph(unsigned int codePoint) const override
    {
        ++glyphRequests;
        const auto it = m_glyphs.find(codePoint);
        return it != m_glyphs.end() ? it->second : m_glyphs.at('?');
    }
    float getKerning(unsigned int first, unsigned int second, unsigned int) const override
    {
        return first == 'A' && second == 'V' ? -3.0f : 0.0f;
    }
    const std::shared_ptr<bkf::Texture>& getTexture(unsigned int) const override { return m_texture; }

    mutable int glyphRequests{0};

private:
    void add(unsigned int ch, float advance, const std::array<int, 4>& bounds)
    {
        m_glyphs[ch] = Glyph{advance, Rect<int>({bounds[0], bounds[1]}, {bounds[2], bounds[3]}), Rect<int>()};
    }

    std::map<unsigned int, Glyph> m_glyphs;
    std::shared_ptr<bkf::Texture> m_texture;
};

struct Layout
{
    std::vector<bkf::Vertex> vertices;
    Rect<float> bounds;

    std::size_t quads() const { return vertices.size() / 6; }
    /// The pen position of drawn character `n`, recovered from its top-left vertex and its glyph.
    glm::vec2 topLeft(std::size_t n) const { return vertices.at(6 * n).pos; }
    const Color& color(std::size_t n) const { return vertices.at(6 * n).color; }
};

Layout layOut(const std::wstring& text, float maxWidth = 0.0f, const Color& color = bkf::Colors::White)
{
    FakeFont font;
    Layout layout;
    layout.bounds = bkf::Text::layout(text, font, 0, color, maxWidth, {64, 64}, layout.vertices);
    return layout;
}

TEST(TextLayout, EmptyTextAndSpacesDrawNothing)
{
    for (const std::wstring text : {L"", L"   ", L"\r\n \t"}) {
        const Layout layout = layOut(text);
        EXPECT_TRUE(layout.vertices.empty());
        EXPECT_EQ(layout.bounds, Rect<float>());
    }
}

TEST(TextLayout, GlyphsAdvanceAndSpanTheirBounds)
{
    const Layout layout = layOut(L"AB");
    ASSERT_EQ(layout.quads(), 2u);
    EXPECT_EQ(layout.topLeft(0), glm::vec2(0, 0));
    // B starts 10 further, its quad offset by its bounds (1, 2).
    EXPECT_EQ(layout.topLeft(1), glm::vec2(11, 2));
    const glm::vec2 expected[] = {{11, 2}, {19, 2}, {11, 10}, {11, 10}, {19, 2}, {19, 10}};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(layout.vertices[6 + i].pos, expected[i]) << i;
    EXPECT_EQ(layout.bounds, Rect<float>({0, 0}, {19, 12}));
}

TEST(TextLayout, TextureCoordinatesStopOneTexelInside)
{
    const Layout layout = layOut(L"T");
    ASSERT_EQ(layout.quads(), 1u);
    EXPECT_EQ(layout.vertices[0].texCoords, glm::vec2(8.0f / 64, 16.0f / 64));
    EXPECT_EQ(layout.vertices[5].texCoords, glm::vec2(15.0f / 64, 27.0f / 64));
}

TEST(TextLayout, KerningMovesTheCharactersAfterThePair)
{
    const Layout layout = layOut(L"AVA");
    ASSERT_EQ(layout.quads(), 3u);
    EXPECT_EQ(layout.topLeft(1).x, 10.0f);
    EXPECT_EQ(layout.topLeft(2).x, 17.0f);
}

TEST(TextLayout, BreakCharacters)
{
    struct Case
    {
        const wchar_t* text;
        glm::vec2 lastPen;
    };
    const Case cases[] = {
        {L"A\nB", {0, 12}},       // B on the next line, one glyph height down
        {L"A\n\nB", {0, 12}},     // a second newline adds no empty line
        {L"\tA", {10, 0}},        // a tab is two spaces
        {L"A B", {15, 0}},
        {L"A\rB", {10, 0}},       // carriage returns are ignored
    };
    for (const Case& c : cases) {
        const Layout layout = layOut(c.text);
        ASSERT_GE(layout.quads(), 1u);
        const std::size_t last = layout.quads() - 1;
        // Undo the offset of B's bounds to get its pen position.
        const glm::vec2 offset = c.text[std::wcslen(c.text) - 1] == L'B' ? glm::vec2(1, 2) : glm::vec2(0, 0);
        EXPECT_EQ(layout.topLeft(last) - offset, c.lastPen) << std::wstring(c.text).size();
    }
}

TEST(TextLayout, ColourCodesColourTheFollowingCharactersOnly)
{
    const Layout layout = layOut(L"A#ff8000 B#00ff00_A", 0.0f, Color(1.0f, 1.0f, 1.0f, 0.5f));
    ASSERT_EQ(layout.quads(), 3u);
    EXPECT_EQ(layout.color(0), Color(1.0f, 1.0f, 1.0f, 0.5f));
    // The code and the character after it are neither drawn nor measured; the alpha becomes 1.
    EXPECT_EQ(layout.color(1), Color(255, 128, 0, 255));
    EXPECT_EQ(layout.topLeft(1), glm::vec2(11, 2));
    EXPECT_EQ(layout.color(2), Color(0, 255, 0, 255));
    EXPECT_EQ(layout.topLeft(2), glm::vec2(20, 0));
}

TEST(TextLayout, ColourCodeCutOffByTheEnd)
{
    const Layout layout = layOut(L"A#f");
    ASSERT_EQ(layout.quads(), 1u);
    EXPECT_EQ(layout.bounds, Rect<float>({0, 0}, {8, 12}));
}

TEST(TextLayout, WrapsAtTheLastBreakBeforeTheWidth)
{
    // Three 60-pixel words with a maximum width of 100: the second word starts the second line and
    // the third follows it there, as no break character comes after it.
    const Layout layout = layOut(L"W W W", 100.0f);
    ASSERT_EQ(layout.quads(), 3u);
    EXPECT_EQ(layout.topLeft(0), glm::vec2(0, 0));
    EXPECT_EQ(layout.topLeft(1), glm::vec2(0, 10));
    EXPECT_EQ(layout.topLeft(2), glm::vec2(65, 10));
    EXPECT_EQ(layout.bounds, Rect<float>({0, 0}, {125, 20}));
}

TEST(TextLayout, OverlongFirstWordKeepsOnlyItsFirstCharacter)
{
    const Layout layout = layOut(L"AAAAAA A", 30.0f);
    ASSERT_EQ(layout.quads(), 7u);
    EXPECT_EQ(layout.topLeft(0), glm::vec2(0, 0));
    EXPECT_EQ(layout.topLeft(1), glm::vec2(0, 12));
    EXPECT_EQ(layout.topLeft(5), glm::vec2(40, 12));
    EXPECT_EQ(layout.topLeft(6), glm::vec2(0, 24));
}

TEST(TextLayout, WrappedLineKeepsTheColourInEffectAtItsStart)
{
    // The wrap at the final space moves "W#ff0000_W" to the next line: its first W was white.
    const Layout layout = layOut(L"A W#ff0000_W ", 100.0f);
    ASSERT_EQ(layout.quads(), 3u);
    EXPECT_EQ(layout.topLeft(1), glm::vec2(0, 12));
    EXPECT_EQ(layout.color(1), bkf::Colors::White);
    EXPECT_EQ(layout.topLeft(2), glm::vec2(60, 12));
    EXPECT_EQ(layout.color(2), Color(255, 0, 0, 255));
}

TEST(TextLayout, LeadingColourCodeIsNeverDrawnWhenTheFirstWordWraps)
{
    // The first word is too wide: the wrap goes back to the start of the text, which is a colour
    // code. Its digits and separator stay hidden and its colour stays in effect.
    const Layout layout = layOut(L"#ff0000_AAAAAA A", 30.0f);
    ASSERT_EQ(layout.quads(), 7u);
    for (std::size_t n = 0; n < layout.quads(); ++n)
        EXPECT_EQ(layout.color(n), Color(255, 0, 0, 255)) << n;
    EXPECT_EQ(layout.topLeft(0), glm::vec2(0, 12));
    EXPECT_EQ(layout.topLeft(5), glm::vec2(50, 12));
    EXPECT_EQ(layout.topLeft(6), glm::vec2(0, 24));
}

TEST(TextLayout, UnknownCharactersUseTheFontsFallback)
{
    const Layout layout = layOut(L"\u00e9");
    ASSERT_EQ(layout.quads(), 1u);
    EXPECT_EQ(layout.bounds, Rect<float>({0, 0}, {7, 12}));
}

TEST(Text, LaysOutOnlyWhenAChangeNeedsIt)
{
    FakeFont font;
    bkf::Text text(L"AB", font, 12);
    EXPECT_EQ(text.getLocalBounds(), Rect<float>({0, 0}, {19, 12}));
    const int requests = font.glyphRequests;
    ASSERT_GT(requests, 0);

    (void)text.getLocalBounds();
    text.setColor(bkf::Colors::White);
    text.setMaxWidth(0.0f);
    text.setFont(font);
    text.setWideString(L"AB");
    (void)text.getLocalBounds();
    EXPECT_EQ(font.glyphRequests, requests);

    text.setColor(bkf::Colors::Red);
    (void)text.getLocalBounds();
    EXPECT_GT(font.glyphRequests, requests);

    text.setString("A\xc3\xa9");
    EXPECT_EQ(text.getWideString(), std::wstring(L"A\u00e9"));
    EXPECT_EQ(text.getString(), "A\xc3\xa9");
    EXPECT_EQ(text.getLocalBounds(), Rect<float>({0, 0}, {17, 12}));
    EXPECT_THROW(text.setString("\xff"), std::range_error);
}

TEST(Text, AnchorUsesTheLaidOutBounds)
{
    FakeFont font;
    bkf::Text text(L"AB", font, 12);
    text.setAnchor(bkf::Anchor::BottomRight);
    EXPECT_EQ(text.getTransform().getOrigin(), glm::vec2(19, 12));
    text.setAnchor(bkf::Anchor::Center);
    EXPECT_EQ(text.getTransform().getOrigin(), glm::vec2(9.5f, 6));
}

TEST(Text, WithoutAFontNothingIsLaidOut)
{
    bkf::Text text;
    text.setWideString(L"AB");
    EXPECT_EQ(text.getLocalBounds(), Rect<float>());
}

} // namespace
