// Reads arbitrary bytes as the text of one of the game's fonts and asks it for glyphs. A refusal is
// a thrown standard exception, and a refused read leaves the font as it was.

#include "world/QZFont.h"

#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bk::QZFont font;
    try {
        font.parse(text);
    } catch (const std::exception&) {
        if (!font.getGlyphs().empty())
            __builtin_trap();
    }
    for (unsigned int code : {0u, 32u, 65u, 0xFFFFFFFFu}) {
        const bkf::Glyph& glyph = font.getGlyph(code);
        if (glyph.advance < 0.0f)
            __builtin_trap();
    }
    return 0;
}
