// The interface sheets: cursors, verb buttons, inventory, actor icons, menus and help screens.

#include "assets/SampleArt.h"

#include "assets/SheetBuilder.h"
#include "assets/VerbLayout.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::assets {

namespace {

// Colours shared by the interface pictures below, next to Ink from SampleArt.h.
const Rgba Paper = Rgba::hex(0xF4E8C8);
const Rgba Amber = Rgba::hex(0xF0B040);
const Rgba Sea = Rgba::hex(0x3C6E8C);
const Rgba White = Rgba::hex(0xFFFFFF);

/// A cursor picture (68 x 68, drawn at that size): a cross, optionally with an arrow towards a side.
Canvas cursor(Rgba colour, int arrow /* 0 none, 1 left, 2 right, 3 back (up), 4 front (down) */, bool hotspot)
{
    // The centre of the 68 x 68 picture is (34,34).
    Canvas c(68, 68);
    // The 8-pixel Ink stroke under a 4-pixel colour stroke leaves a 2-pixel dark outline on each
    // side.
    const auto bar = [&](float x0, float y0, float x1, float y1) {
        c.line(x0, y0, x1, y1, Ink, 8.0f);
        c.line(x0, y0, x1, y1, colour, 4.0f);
    };
    // The four arms stop 8 pixels short of the centre, leaving a 16-pixel gap (26..42) in the
    // middle of the cross.
    bar(34, 10, 34, 26);
    bar(34, 42, 34, 58);
    bar(10, 34, 26, 34);
    bar(42, 34, 58, 34);
    // The hotspot dot is an Ink disc of radius 7 under a coloured disc of radius 5, a 2-pixel
    // outline.
    if (hotspot)
    {
        c.fillCircle(34, 34, 7, Ink);
        c.fillCircle(34, 34, 5, colour);
    }
    // tips is indexed by arrow, and entry 0 is empty to match "none". Each triangle points to an
    // edge: the left tip is at (2,34) with its base at x = 14.
    const std::vector<std::pair<float, float>> tips[] = {
        {}, {{2, 34}, {14, 24}, {14, 44}}, {{66, 34}, {54, 24}, {54, 44}}, {{34, 2}, {24, 14}, {44, 14}}, {{34, 66}, {24, 54}, {44, 54}}};
    if (arrow > 0)
    {
        c.fillPolygon(tips[arrow], colour);
    }
    return c;
}

/// A rounded panel with a border.
Canvas panel(int w, int h, Rgba fill, Rgba border, int borderWidth = 1)
{
    // The two border rectangles each leave out one row or column at the ends, so the four corner
    // pixels stay transparent and the corners look rounded. The fill is then inset by borderWidth.
    Canvas c(w, h);
    c.fillRect(1, 0, w - 2, h, border);
    c.fillRect(0, 1, w, h - 2, border);
    c.fillRect(borderWidth, borderWidth, w - 2 * borderWidth, h - 2 * borderWidth, fill);
    return c;
}

Canvas arrow(int w, int h, bool up, Rgba colour)
{
    Canvas c(w, h);
    // Up: the triangle runs from y = 8 to h/2 and the shaft from h/2 down for h/2 - 8 rows. With h
    // = 68 that is a head over 8..34 and a shaft over 34..60.
    const float cx = w / 2.0f;
    if (up)
        c.fillPolygon({{cx, 8}, {static_cast<float>(w - 2), h / 2.0f}, {2, h / 2.0f}}, colour);
    else
        c.fillPolygon({{2, h / 2.0f}, {static_cast<float>(w - 2), h / 2.0f}, {cx, h - 8.0f}}, colour);
    c.fillRect(w / 2 - 3, up ? h / 2 : 8, 6, h / 2 - 8, colour);
    return c;
}

Canvas blockyArrow(int w, int h, bool up, Rgba colour)
{
    Canvas c(w, h);
    // Six stepped rows, 4 pixels tall and 4 pixels wider each step (4 to 24 wide), form the head.
    // Pointing up they sit at y = 10..30; pointing down at h-14 up to h-34.
    for (int row = 0; row < 6; ++row)
    {
        const int y = up ? 10 + row * 4 : h - 14 - row * 4;
        c.fillRect(w / 2 - row * 2 - 2, y, row * 4 + 4, 4, colour);
    }
    // The shaft is h - 42 rows long: with h = 68 it spans 34..60 when up and 8..34 when down.
    c.fillRect(w / 2 - 3, up ? 34 : 8, 6, h - 42, colour);
    return c;
}

} // namespace

void SampleArt::writeInterface() const
{
    // GameSheet: frames in screen pixels unless noted.
    SheetBuilder game;
    // Cursors stay untrimmed, so every cursor frame is the full 68 x 68 with the cross at its
    // centre.
    game.add("cursor", cursor(White, 0, false), false);
    game.add("cursor_left", cursor(White, 1, false), false);
    game.add("cursor_right", cursor(White, 2, false), false);
    game.add("cursor_back", cursor(White, 3, false), false);
    game.add("cursor_front", cursor(White, 4, false), false);
    game.add("hotspot_cursor", cursor(Amber, 0, true), false);
    game.add("hotspot_cursor_left", cursor(Amber, 1, true), false);
    game.add("hotspot_cursor_right", cursor(Amber, 2, true), false);
    game.add("hotspot_cursor_back", cursor(Amber, 3, true), false);
    game.add("hotspot_cursor_front", cursor(Amber, 4, true), false);
    {
        // Two pause bars, each a 12 x 40 Ink block under an 8 x 36 white one, giving a 2-pixel
        // outline.
        Canvas pause(68, 68);
        pause.fillRect(18, 14, 12, 40, Ink);
        pause.fillRect(20, 16, 8, 36, White);
        pause.fillRect(38, 14, 12, 40, Ink);
        pause.fillRect(40, 16, 8, 36, White);
        game.add("cursor_pause", pause, false);
    }
    // the backing is tinted black by the engine: white where it covers
    game.add("ui_backing", Canvas(1280, 160, White), false);
    // A taller backing, 220 rows instead of 160.
    game.add("ui_backing_tall", Canvas(1280, 220, White), false);
    game.add("inventory_background", panel(136, 74, White.shade(0.85f), White), false);
    game.add("scroll_up", arrow(24, 68, true, White), false);
    game.add("scroll_down", arrow(24, 68, false, White), false);
    game.add("scroll_up_retro", blockyArrow(24, 68, true, White), false);
    game.add("scroll_down_retro", blockyArrow(24, 68, false, White), false);
    // actor icons: drawn at scale 2, 26 x 26 art pixels
    game.add("icon_background", panel(26, 26, White, White), false);
    {
        // A 26 x 26 outline with a 2-pixel border.
        Canvas frame(26, 26);
        frame.frameRect(0, 0, 26, 26, White, 2);
        game.add("icon_frame", frame, false);
    }
    {
        // Eight grey spokes 45 degrees apart, each 10 pixels long, under a hub of radius 7 with an
        // Ink centre of radius 3.
        Canvas gear(26, 26);
        for (int k = 0; k < 8; ++k)
        {
            const float a = k * 3.14159265f / 4;
            gear.line(13, 13, 13 + 10 * std::cos(a), 13 + 10 * std::sin(a), Rgba::hex(0xB0B0B0), 4);
        }
        gear.fillCircle(13, 13, 7, Rgba::hex(0xB0B0B0));
        gear.fillCircle(13, 13, 3, Ink);
        game.add("icon_gear", gear, false);
    }
    {
        // The two actors' portraits, built from a body ellipse, a face circle and hair or a beard
        // and a hat.
        Canvas wren(26, 26);
        wren.fillEllipse(13, 17, 8, 9, Rgba::hex(0x4A7A3A));
        wren.fillCircle(13, 10, 6, Rgba::hex(0xE8B890));
        wren.fillEllipse(13, 6, 7, 4, Rgba::hex(0x8A4A20));
        game.add("icon_wren", wren, false);
        Canvas odo(26, 26);
        odo.fillEllipse(13, 18, 9, 9, Rgba::hex(0x2C4A7A));
        odo.fillCircle(13, 11, 6, Rgba::hex(0xD8A080));
        odo.fillEllipse(13, 15, 6, 3, Rgba::hex(0xC8C8C8));
        odo.fillRect(6, 4, 14, 3, Rgba::hex(0x303030));
        game.add("icon_odo", odo, false);
    }
    {
        Canvas no(26, 26);
        // The red disc with a transparent disc of radius 8 punched out of it forms a 4-pixel ring.
        no.fillCircle(13, 13, 12, Rgba::hex(0xD03030));
        no.fillCircle(13, 13, 8, Rgba{0, 0, 0, 0});
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                if (no.at(x, y).a == 0 && (x - 13) * (x - 13) + (y - 13) * (y - 13) < 64)
                    no.set(x, y, Rgba{0, 0, 0, 0});
        // A diagonal red stroke from lower left to upper right crosses the ring.
        no.line(6, 20, 20, 6, Rgba::hex(0xD03030), 3);
        game.add("icon_no", no, false);
    }
    {
        // A white ring of radius 9 around a transparent hole of radius 5.
        Canvas marker(30, 30);
        marker.fillCircle(15, 15, 9, White);
        marker.fillCircle(15, 15, 5, Rgba{0, 0, 0, 0});
        game.add("hotspot_marker", marker, false);
    }
    game.write(m_out, "GameSheet");

    // VerbSheet: each verb label sits where its button is on the 1280 x 720 screen.
    SheetBuilder verbs;
    // The normal and retro label styles differ only in their third field.
    FontMaker::Style normal{30.0f, 2, 1};
    FontMaker::Style retro{30.0f, 2, 3};
    // Each button gets two frames, one per style.
    for (const VerbLayout::Button& b : VerbLayout::buttons())
    {
        for (const bool isRetro : {false, true})
        {
            // the verb shader colours green above 0.8 with the highlight tint, the rest with the shadow tint
            const Canvas label = m_labels.label(b.label, isRetro ? retro : normal, White);
            // Centres the label in its button, so the recorded offset is the label's top-left on
            // the screen.
            const int x = b.x + (VerbLayout::ButtonWidth - label.width()) / 2;
            const int y = b.y + (VerbLayout::ButtonHeight - label.height()) / 2;
            // The name is the button's image, with "_retro" for the retro style, followed by
            // "_en". A 1280 x 720 source turns the offset into a screen position.
            verbs.addPlaced(b.image + (isRetro ? "_retro" : "") + "_en", label,
                            SheetBuilder::Placement{x, y, 1280, 720});
        }
    }
    verbs.write(m_out, "VerbSheet");

    // InventoryItems: icons drawn at scale 4, so 30 x 16 art pixels fill a slot.
    SheetBuilder items;
    {
        // Item icons use the default trim, so their transparent margins are cut away and the
        // offset is recorded.
        Canvas can(30, 16);
        can.fillRect(9, 4, 12, 11, Rgba::hex(0xC04030));
        can.fillRect(10, 5, 3, 9, Rgba::hex(0xE07060));
        can.line(20, 6, 27, 1, Rgba::hex(0x909090), 2);
        can.fillRect(12, 2, 6, 2, Rgba::hex(0x707070));
        can.frameRect(9, 4, 12, 11, Ink);
        items.add("oilcan", can);
        Canvas ticket(30, 16);
        ticket.fillRect(6, 3, 18, 10, Paper);
        ticket.frameRect(6, 3, 18, 10, Ink);
        ticket.fillRect(9, 6, 12, 1, Sea);
        ticket.fillRect(9, 9, 8, 1, Sea);
        items.add("ticket", ticket);
    }
    items.write(m_out, "InventoryItems");

    // SaveLoadSheet: menu art on the 320 x 180 grid.
    SheetBuilder menus;
    // Menu panels share a fill just lighter than Ink and a 2-pixel Amber border.
    menus.add("options_background", panel(200, 176, Ink.shade(1.1f), Amber, 2), false);
    menus.add("saveload", panel(316, 176, Ink.shade(1.1f), Amber, 2), false);
    // a slot is 312 x 176 screen pixels and its frame is drawn four times enlarged: 78 x 44, so the labels
    // at its top and bottom edges lie inside it
    menus.add("saveload_slot_frame", [] {
        Canvas f(78, 44);
        f.frameRect(0, 0, 78, 44, Amber, 2);
        return f;
    }(), false);
    // The fill and the border are the same colour, so the slot is a plain block with rounded
    // corners. 74 x 40 equals the 78 x 44 frame minus its 2-pixel border on each side.
    menus.add("saveload_slot", panel(74, 40, Sea.shade(0.6f), Sea.shade(0.6f)), false);
    menus.add("error_dialog_small", panel(160, 60, Ink.shade(1.1f), Amber, 2), false);
    menus.add("pause_dialog", panel(140, 50, Ink.shade(1.1f), Amber, 2), false);
    // An empty 10 x 10 checkbox with a 1-pixel white border.
    menus.add("option_unchecked", panel(10, 10, Ink, White), false);
    {
        Canvas checked = panel(10, 10, Ink, White);
        // The tick is a 4 x 4 white square in the middle of the 10 x 10 box (pixels 3..6).
        checked.fillRect(3, 3, 4, 4, White);
        menus.add("option_checked", checked, false);
    }
    {
        // The slider is a 2-pixel track on rows 2-3, with 1-pixel ticks at both ends as tall as
        // the picture.
        Canvas slider(60, 6);
        slider.fillRect(0, 2, 60, 2, White);
        slider.fillRect(0, 0, 1, 6, White);
        slider.fillRect(59, 0, 1, 6, White);
        menus.add("slider", slider, false);
        menus.add("slider_handle", panel(4, 8, White, White), false);
    }
    menus.write(m_out, "SaveLoadSheet");
}

namespace {

/// One help picture: a heading and the lines under it.
struct HelpPage
{
    std::string heading;
    std::vector<std::string> lines;
};

/// The keyboard page: the engine's keys and each verb's shortcut, read from the text table.
HelpPage keyboardPage(const std::map<int, std::string>& texts)
{
    // The fixed lines come first; the verb shortcut rows are appended after "The verbs' keys:".
    HelpPage page{"Keyboard", {"Space: pause    Tab (held): show what can be used",
                               "Ctrl+O: options    Ctrl+U: hide or show the verbs",
                               "Ctrl+D: debug tools    Esc: skip a cutscene if it can be",
                               ". : skip a line of a conversation", "The verbs' keys:"}};
    std::string row;
    int inRow = 0;
    for (const VerbLayout::Button& b : VerbLayout::buttons())
    {
        const auto key = texts.find(b.keyTextId);
        // Skips buttons with key text id 0, ids missing from the table and key texts that are not
        // exactly one character.
        if (b.keyTextId == 0 || key == texts.end() || key->second.size() != 1)
            continue;
        // Each entry is the upper-cased key, a space and the verb's label; entries in a row are
        // separated by four spaces.
        row += (inRow ? "    " : "") + std::string(1, static_cast<char>(std::toupper(key->second[0]))) + " " + b.label;
        // Five shortcuts per row: nine usable buttons give a row of five and a row of four.
        if (++inRow == 5)
        {
            page.lines.push_back(row);
            row.clear();
            inRow = 0;
        }
    }
    // Keeps a last row that has fewer than five entries.
    if (!row.empty())
        page.lines.push_back(row);
    return page;
}

} // namespace

void SampleArt::writeHelpScreens() const
{
    // A full-screen 1280 x 720 gradient from Ink to a darkened Sea.
    Canvas background(1280, 720);
    background.gradientRect(0, 0, 1280, 720, Ink, Sea.shade(0.5f));
    background.savePng(m_out / "HelpScreen_bg");
    const FontMaker::Style heading{56.0f, 3, 1};
    const FontMaker::Style body{30.0f, 2, 1};
    // The options' help topics: introduction 1 to 6, mouse 7 to 9, controller 10 to 14 and 15, keyboard 16.
    const HelpPage pages[] = {
        {"The Lamplighter's Errand",
         {"You are Wren, the lamplighter.", "Dusk is falling: cross the water and light the beacon",
          "before dark. Odo the ferryman can take you, but his", "gangway hangs on a winch that has rusted solid."}},
        {"Verbs",
         {"The verbs wait at the bottom left of the screen.", "Click a verb, then a thing in the room:",
          "Look at, Pick up, Open, Close, Push, Pull, Use, Give,", "Talk to. The line by the pointer tells what a click does."}},
        {"Walking",
         {"Click the floor and Wren walks there; hold the button", "down and she follows the pointer.",
          "Without a verb, a click on a thing walks to it, opens", "a closed door or talks to a person."}},
        {"The inventory",
         {"What Wren carries shows at the bottom right.", "To use an item on something: Use, the item,",
          "then the thing. To give it to someone: Give,", "the item, then the person.",
          "Click an item without a verb to look at it."}},
        {"Talking",
         {"Talk to a person, then click the line Wren should say.", "Some questions can be asked only once.",
          "Press . to skip a spoken line of the conversation."}},
        {"Saving",
         {"Open the options with the gear at the top right or Ctrl+O.", "Save Game keeps the game in one of eight slots,",
          "Load Game brings it back. The game keeps itself in the", "Autosave slot whenever Wren steps out onto the quay."}},
        {"The mouse",
         {"Left click: walk, or do the chosen verb on a thing.", "Right click: the thing's own verb, shown brighter",
          "in the verb panel while the pointer is over it."}},
        {"Hotspots",
         {"The pointer lights up over things that can be used,", "and the line by the pointer names them.",
          "Hold Tab to see every hotspot of the room at once."}},
        {"Options",
         {"Sound: the volumes of sounds, music and voices.", "Text and Speech: how fast lines are shown,",
          "whether to show them, to hear them, and the language.", "Controls: verb colours and the retro look."}},
        {"Controllers", {"The sample game is played with the mouse", "and the keyboard; a controller's buttons do nothing."}},
        {"Controllers", {"Use the mouse to point and click:", "see the mouse tips."}},
        {"Controllers", {"Ctrl+O opens the options,", "Space pauses the game."}},
        {"Controllers", {"Esc skips a cutscene when it can be skipped."}},
        {"Controllers", {"The keyboard page lists every key."}},
        {"Controller map", {"No controller is needed for this game:", "see the keyboard map."}},
        keyboardPage(m_texts),
    };
    // The count of pages is checked at compile time, so a missing or extra page fails the build.
    static_assert(sizeof pages / sizeof pages[0] == 16, "the options name help pictures 1 to 16");
    for (int page = 1; page <= 16; ++page)
    {
        // Picture numbers 1 to 16 map to pages[0] to pages[15].
        const HelpPage& content = pages[page - 1];
        Canvas picture(1000, 560, Ink.shade(1.3f));
        picture.frameRect(0, 0, 1000, 560, Amber, 6);
        const Canvas title = m_labels.label(content.heading, heading, Amber);
        // The heading is centred horizontally at y = 50.
        picture.draw(title, (1000 - title.width()) / 2, 50);
        // Body lines start at y = 160 and step down 52 pixels each, so a fifth line sits at y =
        // 368.
        int y = 160;
        for (const std::string& line : content.lines)
        {
            const Canvas text = m_labels.label(line, body, Paper);
            // A line wider than 900 pixels (the picture minus a 50-pixel margin on each side) or
            // reaching below y = 540 throws instead of being clipped.
            if (text.width() > 900 || y + text.height() > 540)
                throw std::runtime_error("the help line does not fit its picture: " + line);
            picture.draw(text, 50, y);
            y += 52;
        }
        char name[32];
        // %02d pads the number to two digits, giving "HelpScreen_01_en" to "HelpScreen_16_en".
        std::snprintf(name, sizeof name, "HelpScreen_%02d_en", page);
        picture.savePng(m_out / name);
    }
}

} // namespace brelk::assets
