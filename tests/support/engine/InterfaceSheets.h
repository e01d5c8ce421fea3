#pragma once

// The sheets and fonts the engine draws its interface with ("GameSheet", "VerbSheet", "InventoryItems",
// "SaveLoadSheet", "FontRetroSheet", "FontModernSheet"), every frame a solid colour of its own, and the
// texts the interface names (the joiner words and the pause text). The engine test host's pack holds
// them all.

#include <SpriteSheetFixture.h>

#include <bkf/Rect.h>

#include <glm/vec2.hpp>

#include <string>
#include <utility>
#include <vector>

namespace brelk::testing {

struct InterfaceSheets
{
    // "GameSheet" frames: the cursors are 34 x 34.
    static constexpr Rgba8 Cursor{255, 0, 0, 255};
    static constexpr Rgba8 CursorLeft{0, 255, 0, 255};
    static constexpr Rgba8 CursorRight{0, 0, 255, 255};
    static constexpr Rgba8 CursorBack{255, 255, 0, 255};
    static constexpr Rgba8 CursorFront{0, 255, 255, 255};
    static constexpr Rgba8 HotspotCursor{255, 0, 255, 255};
    static constexpr Rgba8 CursorPause{128, 0, 0, 255};
    /// 16 x 16.
    static constexpr Rgba8 IconNo{0, 128, 0, 255};
    /// 30 x 30.
    static constexpr Rgba8 HotspotMarker{255, 255, 255, 255};
    /// "ui_backing" 640 x 160 and "ui_backing_tall" 640 x 220, white (the panel tints them).
    static constexpr glm::ivec2 BackingSize{640, 160};
    static constexpr glm::ivec2 TallBackingSize{640, 220};
    /// "inventory_background", white 40 x 40.
    static constexpr glm::ivec2 SlotSize{40, 40};
    /// "scroll_up", "scroll_down" (and their "_retro" forms), white 20 x 40.
    static constexpr glm::ivec2 ArrowSize{20, 40};
    /// "icon_background" white 24 x 24; "icon_frame" a white bar 24 x 4 at the top of a 24 x 24 source.
    static constexpr int IconSize = 24;
    static constexpr int IconFrameBar = 4;
    /// "icon_gear" and the actor icons "icon_a", "icon_b", "icon_c": 16 x 16.
    static constexpr Rgba8 IconGear{64, 64, 64, 255};
    static constexpr Rgba8 IconA{200, 100, 0, 255};
    static constexpr Rgba8 IconB{0, 100, 200, 255};
    static constexpr Rgba8 IconC{100, 200, 0, 255};

    /// "VerbSheet": for each verb image below, the frames image + "_en", image + "_retro_en" and
    /// image + "_fr", white 100 x 30, placed at button k's top-left corner + (10, 10) of the 1280 x 720
    /// screen (the walk-to verb at (10, 10)). Button k shows verb image k.
    static const std::vector<std::string>& verbImages();
    static constexpr glm::ivec2 VerbFrameSize{100, 30};
    static constexpr glm::ivec2 VerbFrameInset{10, 10};

    /// "InventoryItems": "key" 8 x 8 orange, untrimmed; "coin" 6 x 6 yellow, trimmed in a 10 x 10 source
    /// at (1, 1); "gem" 8 x 8 purple.
    static constexpr Rgba8 Key{255, 128, 0, 255};
    static constexpr Rgba8 Coin{255, 255, 0, 255};
    static constexpr Rgba8 Gem{128, 0, 255, 255};

    /// "SaveLoadSheet": "pause_dialog", 100 x 60 dark gray.
    static constexpr Rgba8 PauseDialog{60, 60, 60, 255};

    /// The game fonts hold the printable ASCII characters as white 6 x 8 glyphs (advance 2: the cell
    /// width less 4).
    static constexpr int GlyphWidth = 6;
    static constexpr int GlyphHeight = 8;

    /// The texts: 10000 "with", 10001 "on", 10002 "in", 10003 "to", 99951 "PAUSED".
    static const std::vector<std::pair<int, std::string>>& texts();

    /// The pack entries (name, bytes) of every sheet and font; made once per process.
    static const std::vector<std::pair<std::string, std::string>>& packEntries();
};

} // namespace brelk::testing
