#pragma once

#include <filesystem>

namespace brelk::testing {

/// A one-page bitmap font: a ".fnt" description and its ".png" page, written by `writeFixtureFont`.
///
/// Glyphs are 5 x 7 pixel letters (A-Z, 0-9, '?', '!', '.', ',', ':') drawn opaque white in cells of
/// 6 x 8 on a 64 x 64 page; each glyph's rectangle is its whole cell, with one empty column on the
/// right and one empty row at the bottom. Every glyph advances 6 pixels, the space 4. The font lists one kerning
/// pair, ('A', 'V') = -1. Its "page" line names "unused.png": the page actually read is the ".png"
/// beside the ".fnt".
struct FixtureFont
{
    static constexpr int PageSize = 64;
    static constexpr int CellWidth = 6;
    static constexpr int CellHeight = 8;
    static constexpr int GlyphWidth = 5;
    static constexpr int GlyphHeight = 7;
    static constexpr int Advance = 6;
    static constexpr int SpaceAdvance = 4;

    std::filesystem::path fnt;
    std::filesystem::path png;
};

/// Writes "<name>.fnt" and "<name>.png" into `directory`.
FixtureFont writeFixtureFont(const std::filesystem::path& directory, const std::string& name = "fixture");

} // namespace brelk::testing
