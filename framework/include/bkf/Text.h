#pragma once

#include <bkf/Anchor.h>
#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/Rect.h>
#include <bkf/Transform.h>
#include <bkf/Vertex.h>

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

namespace bkf {

class Font;
class Texture;

/// A string laid out with a font into coloured, textured triangles, with optional wrapping at a
/// maximum width and inline colour codes ("#rrggbb" followed by one separator character).
///
/// The layout runs lazily, when the text is measured or drawn after a change (or after the font
/// handed out a new texture).
class Text : public Drawable
{
public:
    Text() = default;
    Text(std::wstring text, const Font& font, unsigned int characterSize);

    void draw(RenderTarget& target, RenderStates states) const override;

    void setWideString(const std::wstring& text);
    /// Throws std::range_error for invalid UTF-8.
    void setString(const std::string& text);
    [[nodiscard]] std::string getString() const;
    [[nodiscard]] const std::wstring& getWideString() const { return m_string; }

    void setFont(const Font& font);
    [[nodiscard]] const Font* getFont() const { return m_font; }
    [[nodiscard]] unsigned int getCharacterSize() const { return m_characterSize; }

    /// 0 disables wrapping.
    void setMaxWidth(float maxWidth);
    [[nodiscard]] float getMaxWidth() const { return m_maxWidth; }
    /// The colour of the characters before the first colour code.
    void setColor(const Color& color);
    [[nodiscard]] const Color& getColor() const { return m_color; }
    /// Also draws a rectangle around the bounds.
    void showTextBounds(bool show) { m_showTextBounds = show; }

    /// (0, 0)-(right, bottom) of the laid-out glyphs.
    [[nodiscard]] Rect<float> getLocalBounds() const;
    /// Puts the transform's origin on a point of the local bounds.
    void setAnchor(Anchor anchor);

    [[nodiscard]] Transform& getTransform() { return m_transform; }
    [[nodiscard]] const Transform& getTransform() const { return m_transform; }

    /// Lays the text out when a change (or a new font texture) needs it.
    void ensureGeometryUpdate() const;

    /// The layout itself: six vertices per drawn character into `vertices` (replaced), texture
    /// coordinates for a font texture of `textureSize` pixels. Returns the bounds.
    static Rect<float> layout(const std::wstring& text, const Font& font, unsigned int characterSize,
                              const Color& color, float maxWidth, const glm::ivec2& textureSize,
                              std::vector<Vertex>& vertices);

private:
    Transform m_transform;
    std::wstring m_string;
    const Font* m_font{nullptr};
    unsigned int m_characterSize{0};
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    mutable std::vector<Vertex> m_vertices;
    mutable Rect<float> m_bounds;
    mutable bool m_layoutNeeded{false};
    mutable std::shared_ptr<Texture> m_fontTexture;
    float m_maxWidth{0.0f};
    bool m_showTextBounds{false};
};

} // namespace bkf
