#include <bkf/Text.h>

#include <bkf/Font.h>
#include <bkf/RectangleShape.h>
#include <bkf/RenderTarget.h>
#include <bkf/StringHelper.h>
#include <bkf/Texture.h>

#include <algorithm>
#include <string>

namespace bkf {

namespace {

constexpr unsigned int Tab = '\t';
constexpr unsigned int NewLine = '\n';
constexpr unsigned int CarriageReturn = '\r';
constexpr unsigned int Space = ' ';
constexpr unsigned int ColorCode = '#';

/// The characters that a colour code spans after its '#': six hex digits and one separator.
constexpr std::size_t ColorCodeLength = 7;

bool isBreak(unsigned int ch)
{
    return ch == Tab || ch == NewLine || ch == Space || ch == ColorCode;
}

/// The colour of the (up to) six characters after the '#' at `index`.
Color readColorCode(const std::wstring& text, std::size_t index)
{
    std::string digits;
    for (std::size_t i = index + 1; i < text.size() && i <= index + 6; ++i) {
        const auto ch = static_cast<unsigned int>(text[i]);
        // Anything outside ASCII ends the hexadecimal number just as any other non-digit does.
        digits.push_back(ch < 0x80 ? static_cast<char>(ch) : '\x7f');
    }
    return Color::parseHex6(digits.c_str());
}

/// Where the first pass put one character; characters without a glyph are not drawn.
struct Placement
{
    glm::vec2 pen{0.0f, 0.0f};
    Color color;
    const Glyph* glyph{nullptr};
};

} // namespace

Text::Text(std::wstring text, const Font& font, unsigned int characterSize)
    : m_string(std::move(text)), m_font(&font), m_characterSize(characterSize), m_layoutNeeded(true)
{
}

void Text::setWideString(const std::wstring& text)
{
    if (text == m_string)
        return;
    m_string = text;
    m_layoutNeeded = true;
}

void Text::setString(const std::string& text)
{
    setWideString(StringHelper::towstring(text));
}

std::string Text::getString() const
{
    return StringHelper::tostring(m_string);
}

void Text::setFont(const Font& font)
{
    if (&font == m_font)
        return;
    m_font = &font;
    m_layoutNeeded = true;
}

void Text::setMaxWidth(float maxWidth)
{
    if (maxWidth == m_maxWidth)
        return;
    m_maxWidth = maxWidth;
    m_layoutNeeded = true;
}

void Text::setColor(const Color& color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_layoutNeeded = true;
}

Rect<float> Text::getLocalBounds() const
{
    ensureGeometryUpdate();
    return m_bounds;
}

void Text::setAnchor(Anchor anchor)
{
    ensureGeometryUpdate();
    m_transform.setOrigin(getAnchorPoint(m_bounds, anchor));
}

void Text::ensureGeometryUpdate() const
{
    if (!m_font)
        return;
    const std::shared_ptr<Texture>& texture = m_font->getTexture(m_characterSize);
    if (!m_layoutNeeded && texture == m_fontTexture)
        return;

    m_fontTexture = texture;
    m_layoutNeeded = false;
    const glm::ivec2 textureSize = m_fontTexture ? m_fontTexture->getSize() : glm::ivec2(0, 0);
    m_bounds = layout(m_string, *m_font, m_characterSize, m_color, m_maxWidth, textureSize, m_vertices);
}

Rect<float> Text::layout(const std::wstring& text, const Font& font, unsigned int characterSize, const Color& color,
                         float maxWidth, const glm::ivec2& textureSize, std::vector<Vertex>& vertices)
{
    vertices.clear();
    if (text.empty())
        return {};

    const float spaceAdvance = font.getGlyph(Space).advance;
    const std::size_t count = text.size();

    // First pass: the pen position and colour of every character, with wrapping. A wrap at a break
    // character goes back to the character after the last break and lays out the rest anew on the
    // next line; a second wrap at the same break only starts a new line.
    std::vector<Placement> placements(count);
    glm::vec2 pen(0.0f, 0.0f);
    float lineHeight = 0.0f;
    unsigned int previous = 0;
    std::size_t lastBreak = 0;
    std::size_t lastWrap = count; // none yet
    Color current = color;
    Color colorAtBreak = color;

    auto skipColorCode = [&](std::size_t index) {
        current = readColorCode(text, index);
        previous = ColorCode;
        return index + 1 + ColorCodeLength;
    };

    std::size_t i = 0;
    std::size_t visitedEnd = 0; // one past the furthest index laid out so far
    while (i < count) {
        const auto ch = static_cast<unsigned int>(text[i]);
        placements[i] = Placement{pen, current, nullptr};
        visitedEnd = std::max(visitedEnd, i + 1);
        if (ch == CarriageReturn) {
            ++i;
            continue;
        }
        pen.x += font.getKerning(previous, ch, characterSize);

        if (isBreak(ch) && maxWidth != 0.0f && pen.x >= maxWidth) {
            pen.y += lineHeight;
            lineHeight = 0.0f;
            pen.x = 0.0f;
            if (lastBreak == lastWrap) {
                // This break was already wrapped at: the rest simply goes on on the new line. A
                // colour code still only changes the colour.
                if (ch == ColorCode) {
                    i = skipColorCode(i);
                } else {
                    previous = ch;
                    ++i;
                }
                continue;
            }
            lastWrap = lastBreak;
            std::fill(placements.begin() + static_cast<std::ptrdiff_t>(lastBreak + 1),
                      placements.begin() + static_cast<std::ptrdiff_t>(std::max(lastBreak + 1, visitedEnd)),
                      Placement{});
            current = colorAtBreak;
            previous = static_cast<unsigned int>(text[lastBreak]);
            // Only the start of the text can be a colour code here (breaks are never codes): the
            // layout goes on after the code rather than inside it, so its digits stay hidden.
            i = previous == ColorCode ? skipColorCode(lastBreak) : lastBreak + 1;
            continue;
        }

        switch (ch) {
        case Tab:
            lastBreak = i;
            colorAtBreak = current;
            pen.x += 2.0f * spaceAdvance;
            break;
        case NewLine:
            lastBreak = i;
            colorAtBreak = current;
            pen.y += lineHeight;
            lineHeight = 0.0f;
            pen.x = 0.0f;
            break;
        case Space:
            lastBreak = i;
            colorAtBreak = current;
            pen.x += spaceAdvance;
            break;
        case ColorCode:
            i = skipColorCode(i);
            continue;
        default: {
            const Glyph& glyph = font.getGlyph(ch);
            placements[i].glyph = &glyph;
            pen.x += glyph.advance;
            lineHeight = std::max(lineHeight, static_cast<float>(glyph.bounds.max.y - glyph.bounds.min.y));
            break;
        }
        }
        previous = ch;
        ++i;
    }

    // Second pass: two triangles per drawn character. The far texture edges lie one texel inside.
    const float width = static_cast<float>(textureSize.x);
    const float height = static_cast<float>(textureSize.y);
    auto u = [width](int x) { return width > 0.0f ? static_cast<float>(x) / width : 0.0f; };
    auto v = [height](int y) { return height > 0.0f ? static_cast<float>(y) / height : 0.0f; };

    glm::vec2 extent(0.0f, 0.0f);
    for (const Placement& placement : placements) {
        if (!placement.glyph)
            continue;
        const Glyph& glyph = *placement.glyph;
        const float left = placement.pen.x + static_cast<float>(glyph.bounds.min.x);
        const float right = placement.pen.x + static_cast<float>(glyph.bounds.max.x);
        const float top = placement.pen.y + static_cast<float>(glyph.bounds.min.y);
        const float bottom = placement.pen.y + static_cast<float>(glyph.bounds.max.y);
        const float s0 = u(glyph.textureRect.min.x);
        const float s1 = u(glyph.textureRect.max.x - 1);
        const float t0 = v(glyph.textureRect.min.y);
        const float t1 = v(glyph.textureRect.max.y - 1);
        const Color& c = placement.color;
        vertices.push_back({{left, top}, c, {s0, t0}});
        vertices.push_back({{right, top}, c, {s1, t0}});
        vertices.push_back({{left, bottom}, c, {s0, t1}});
        vertices.push_back({{left, bottom}, c, {s0, t1}});
        vertices.push_back({{right, top}, c, {s1, t0}});
        vertices.push_back({{right, bottom}, c, {s1, t1}});
        extent = glm::max(extent, glm::vec2(right, bottom));
    }
    return Rect<float>({0.0f, 0.0f}, extent);
}

void Text::draw(RenderTarget& target, RenderStates states) const
{
    if (!m_font)
        return;
    ensureGeometryUpdate();
    // The text's own transform comes first, then the states'.
    states.transform = combineTransforms(m_transform.getTransform(), states.transform);
    states.texture = m_fontTexture.get();
    target.draw(PrimitiveType::Triangles, m_vertices.data(), m_vertices.size(), states);

    if (m_showTextBounds) {
        RectangleShape frame(m_bounds);
        frame.setOutlineThickness(2.0f);
        frame.setOutlineColor(m_color);
        frame.setColor(Colors::Transparent);
        frame.draw(target, states);
    }
}

} // namespace bkf
