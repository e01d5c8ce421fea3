#pragma once

// The art of the menus for tests: the four ".fnt" fonts (the fixture font: capitals, digits and a
// little punctuation) and the sheet "SaveLoadSheet" with its frames in solid colours, written as loose
// files into the data folder.

#include "SpriteSheetFixture.h"

#include <glm/vec2.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

struct MenuFrame
{
    glm::ivec2 size;
    Rgba8 color;
};

/// The frames of "SaveLoadSheet" by name, in art pixels, with the colour each is drawn in.
std::map<std::string, MenuFrame> defaultMenuFrames();

/// The texts (id, text) of the menus' buttons, labels and headings, in capitals as the fixture font has
/// them: for `EngineTestOptions::texts`.
std::vector<std::pair<int, std::string>> menuTexts();

/// Writes "UIFontLarge.fnt", "UIFontMedium.fnt", "UIFontSmallBold.fnt", "HeadingFont.fnt" (with their
/// pages) and "SaveLoadSheet.json"/".png" with the frames (the defaults with `frames` put over them).
void writeMenuAssets(const std::filesystem::path& folder, const std::map<std::string, MenuFrame>& frames = {});

} // namespace brelk::testing
