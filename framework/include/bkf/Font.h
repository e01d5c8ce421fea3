#pragma once

#include <bkf/Rect.h>

#include <cstdint>
#include <memory>

namespace bkf {

class Texture;

/// One character of a font.
struct Glyph
{
    /// How far the pen moves after the character, in pixels.
    float advance{0.0f};
    /// The character's quad relative to the pen position and the top of the line.
    Rect<int> bounds;
    /// The character's pixels in the font texture.
    Rect<int> textureRect;
};

/// Pixels added between two characters.
struct Kerning
{
    std::int16_t first{0};
    std::int16_t second{0};
    std::int16_t amount{0};
};

/// What text layout asks a font for: glyphs, kerning and the texture that holds the glyphs.
class Font
{
public:
    virtual ~Font() = default;
    /// The glyph stays valid as long as the font.
    [[nodiscard]] virtual const Glyph& getGlyph(unsigned int codePoint) const = 0;
    [[nodiscard]] virtual float getKerning(unsigned int first, unsigned int second,
                                           unsigned int characterSize) const = 0;
    [[nodiscard]] virtual const std::shared_ptr<Texture>& getTexture(unsigned int characterSize) const = 0;
};

} // namespace bkf
