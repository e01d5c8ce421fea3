#pragma once

// Renders a TrueType font (read with stb_truetype) into the game's two kinds of bitmap font: a sprite
// sheet whose frames are named by character code, and a ".fnt" description with its ".png" page.

#include "assets/Canvas.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brelk::assets {

class FontMaker
{
public:
    struct Style
    {
        float pixelHeight{24.0f};
        int outline{0};       ///< dark outline around every glyph, in pixels of the final size
        int pixelScale{1};    ///< >1: rendered small without smoothing, then enlarged (a blocky look)
    };

    /// Reads the TrueType file; throws std::runtime_error when it cannot be read or is no font.
    explicit FontMaker(const std::filesystem::path& ttf);

    /// A sprite-sheet font ("<name>.json" with frames "32", "33", ... and "<name>.png"): the game's font
    /// for speech and the dialog's choices, with room above the letters for the dialog's lines.
    void writeSheetFont(const std::filesystem::path& folder, const std::string& name, const Style& style) const;
    /// A ".fnt" font ("<name>.fnt" and "<name>.png").
    void writeFntFont(const std::filesystem::path& folder, const std::string& name, const Style& style) const;

    /// One line of text drawn in `colour` (ASCII), tightly sized, with the style's outline.
    Canvas label(const std::string& text, const Style& style, Rgba colour) const;

    /// The character codes both kinds of font hold: printable ASCII and a few accented letters.
    static std::vector<int> characters();

private:
    struct Glyph
    {
        int code{0};
        Canvas picture;  ///< white glyph (with its outline), possibly empty
        int left{0};     ///< offset of the picture from the pen position
        int top{0};      ///< offset of the picture from the top of the line
        int advance{0};
    };
    struct Rendered
    {
        std::vector<Glyph> glyphs;
        int lineHeight{0};
        int base{0};
    };
    Rendered render(const Style& style) const;
    /// The empty rows a sheet font's cells need above the letters, so that the dialog's lines keep apart.
    static int roomAboveLetters(const Rendered& rendered);

    std::vector<unsigned char> m_ttf;
};

} // namespace brelk::assets
