/*
 * Generates the interface art as solid-colour sprite sheets and packs each one as a ".json" and
 * ".png" entry. The sheets are the game sheet, the verb sheet, the inventory items, a pause sheet
 * and one glyph sheet stored under both font names. packEntries builds the list once in a
 * function-local static and returns that same vector for the whole process; verbImages and texts
 * work the same way.
 */
#include "InterfaceSheets.h"

#include <core/Hud.h>

namespace brelk::testing {

namespace {

constexpr Rgba8 White{255, 255, 255, 255};

SpriteSheetWriter gameSheet()
{
    SpriteSheetWriter sheet;
    // All seven cursor frames share this 34 x 34 size.
    const int cursor = 34;
    sheet.add("cursor", cursor, cursor, InterfaceSheets::Cursor)
        .add("cursor_left", cursor, cursor, InterfaceSheets::CursorLeft)
        .add("cursor_right", cursor, cursor, InterfaceSheets::CursorRight)
        .add("cursor_back", cursor, cursor, InterfaceSheets::CursorBack)
        .add("cursor_front", cursor, cursor, InterfaceSheets::CursorFront)
        .add("hotspot_cursor", cursor, cursor, InterfaceSheets::HotspotCursor)
        .add("cursor_pause", cursor, cursor, InterfaceSheets::CursorPause)
        .add("icon_no", 16, 16, InterfaceSheets::IconNo)
        .add("hotspot_marker", 30, 30, InterfaceSheets::HotspotMarker)
        .add("ui_backing", InterfaceSheets::BackingSize.x, InterfaceSheets::BackingSize.y, White)
        .add("ui_backing_tall", InterfaceSheets::TallBackingSize.x, InterfaceSheets::TallBackingSize.y, White)
        .add("inventory_background", InterfaceSheets::SlotSize.x, InterfaceSheets::SlotSize.y, White);
    for (const char* arrow : {"scroll_up", "scroll_down", "scroll_up_retro", "scroll_down_retro"})
        sheet.add(arrow, InterfaceSheets::ArrowSize.x, InterfaceSheets::ArrowSize.y, White);
    const int icon = InterfaceSheets::IconSize;
    // icon_frame is a 24 x 4 bar trimmed into a 24 x 24 source at offset (0, 0); the trailing
    // arguments are the source size and the offset.
    sheet.add("icon_background", icon, icon, White)
        .add("icon_frame", icon, InterfaceSheets::IconFrameBar, White, {icon, icon}, {0, 0})
        .add("icon_gear", 16, 16, InterfaceSheets::IconGear)
        .add("icon_a", 16, 16, InterfaceSheets::IconA)
        .add("icon_b", 16, 16, InterfaceSheets::IconB)
        .add("icon_c", 16, 16, InterfaceSheets::IconC);
    return sheet;
}

SpriteSheetWriter verbSheet()
{
    SpriteSheetWriter sheet;
    const auto& images = InterfaceSheets::verbImages();
    for (std::size_t k = 0; k < images.size(); ++k)
    {
        // Image 0 (walk-to) is placed from (0, 0) and each image k > 0 from verbRects[k - 1].min,
        // so "open" uses verbRects[0]. Adding the (10, 10) inset puts walk-to at (10, 10).
        const glm::ivec2 corner = k == 0 ? glm::ivec2(0, 0) : bk::Hud::verbRects[k - 1].min;
        const glm::ivec2 offset = corner + InterfaceSheets::VerbFrameInset;
        // Each image gets one frame per suffix, all trimmed into a 1280 x 720 source so the offset
        // is a screen position; 10 images give 30 frames.
        for (const char* suffix : {"_en", "_retro_en", "_fr"})
            sheet.add(images[k] + suffix, InterfaceSheets::VerbFrameSize.x, InterfaceSheets::VerbFrameSize.y, White,
                      {1280, 720}, offset);
    }
    return sheet;
}

SpriteSheetWriter inventoryItems()
{
    SpriteSheetWriter sheet;
    sheet.add("key", 8, 8, InterfaceSheets::Key)
        .add("coin", 6, 6, InterfaceSheets::Coin, {10, 10}, {1, 1})
        .add("gem", 8, 8, InterfaceSheets::Gem);
    return sheet;
}

SpriteSheetWriter font()
{
    SpriteSheetWriter sheet;
    // Codes 32 to 126 give 95 glyphs, each filling its whole cell with no offset.
    for (unsigned int code = 32; code < 127; ++code)
        sheet.addGlyph(code, InterfaceSheets::GlyphWidth, InterfaceSheets::GlyphHeight,
                       {InterfaceSheets::GlyphWidth, InterfaceSheets::GlyphHeight}, {0, 0});
    return sheet;
}

void addSheet(std::vector<std::pair<std::string, std::string>>& entries, const SpriteSheetWriter& sheet,
              const std::string& name)
{
    entries.emplace_back(name + ".json", sheet.json());
    entries.emplace_back(name + ".png", sheet.pngBytes());
}

} // namespace

const std::vector<std::string>& InterfaceSheets::verbImages()
{
    static const std::vector<std::string> images{"walkto", "open", "close", "give", "pickup", "lookat",
                                                 "talkto", "push", "pull", "use"};
    return images;
}

const std::vector<std::pair<int, std::string>>& InterfaceSheets::texts()
{
    static const std::vector<std::pair<int, std::string>> texts{
        {10000, "with"}, {10001, "on"}, {10002, "in"}, {10003, "to"}, {99951, "PAUSED"}};
    return texts;
}

const std::vector<std::pair<std::string, std::string>>& InterfaceSheets::packEntries()
{
    // The lambda runs only on the first call, so the PNGs are generated once per process.
    static const std::vector<std::pair<std::string, std::string>> entries = [] {
        std::vector<std::pair<std::string, std::string>> made;
        addSheet(made, gameSheet(), "GameSheet");
        addSheet(made, verbSheet(), "VerbSheet");
        addSheet(made, inventoryItems(), "InventoryItems");
        SpriteSheetWriter saveLoad;
        saveLoad.add("pause_dialog", 100, 60, PauseDialog);
        addSheet(made, saveLoad, "SaveLoadSheet");
        // The same glyph sheet is stored under both font names, so the two fonts are identical.
        const SpriteSheetWriter glyphs = font();
        addSheet(made, glyphs, "FontRetroSheet");
        addSheet(made, glyphs, "FontModernSheet");
        return made;
    }();
    return entries;
}

} // namespace brelk::testing
