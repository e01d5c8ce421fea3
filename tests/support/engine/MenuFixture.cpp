#include "MenuFixture.h"

#include "FontFixture.h"

namespace brelk::testing {

std::map<std::string, MenuFrame> defaultMenuFrames()
{
    return {
        {"option_checked", {{8, 8}, {0, 255, 0, 255}}},
        {"option_unchecked", {{8, 8}, {0, 0, 255, 255}}},
        {"slider", {{40, 4}, {255, 255, 255, 255}}},
        {"slider_handle", {{3, 6}, {255, 0, 255, 255}}},
        {"error_dialog_small", {{101, 51}, {0, 128, 255, 255}}},
        {"saveload", {{120, 20}, {90, 60, 30, 255}}},
        {"saveload_slot", {{30, 17}, {200, 100, 0, 255}}},
        {"saveload_slot_frame", {{32, 19}, {255, 200, 0, 255}}},
        {"options_background", {{100, 60}, {40, 40, 80, 255}}},
    };
}

void writeMenuAssets(const std::filesystem::path& folder, const std::map<std::string, MenuFrame>& frames)
{
    for (const char* font : {"UIFontLarge", "UIFontMedium", "UIFontSmallBold", "HeadingFont"})
        writeFixtureFont(folder, font);
    std::map<std::string, MenuFrame> all = defaultMenuFrames();
    for (const auto& [name, frame] : frames)
        all[name] = frame;
    SpriteSheetWriter sheet;
    for (const auto& [name, frame] : all)
        sheet.add(name, frame.size.x, frame.size.y, frame.color);
    sheet.write(folder, "SaveLoadSheet");
}

} // namespace brelk::testing
