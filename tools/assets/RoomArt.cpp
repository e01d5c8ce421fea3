// The rooms: the start screen, the lamplighter's workshop and the quay, each one sheet with its
// background and the frames of its objects (room art is 320 x 180, drawn four times enlarged).

#include "assets/SampleArt.h"

#include "assets/SheetBuilder.h"

#include <cmath>

namespace brelk::assets {

namespace {

const Rgba Lamp = Rgba::hex(0xFFD878);

void stars(Canvas& c, int count, int maxY, unsigned seed)
{
    for (int i = 0; i < count; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>((seed >> 8) % 320);
        seed = seed * 1103515245u + 12345u;
        const int y = static_cast<int>((seed >> 8) % static_cast<unsigned>(maxY));
        c.set(x, y, Rgba::hex(0xF0F0FF, static_cast<std::uint8_t>(120 + (seed >> 20) % 130)));
    }
}

void waves(Canvas& c, int top, int bottom, Rgba sea)
{
    c.gradientRect(0, top, 320, bottom - top, sea.shade(0.7f), sea);
    for (int y = top + 3; y < bottom; y += 5)
        for (int x = (y * 7) % 11; x < 320; x += 17)
            c.fillRect(x, y, 6, 1, sea.shade(1.3f));
}

Canvas lighthouse()
{
    Canvas c(40, 110);
    c.fillPolygon({{12, 30}, {28, 30}, {33, 110}, {7, 110}}, Rgba::hex(0xE8E0D0));
    for (int y = 45; y < 110; y += 20)
        c.fillPolygon({{11.0f - (y - 30) / 16.0f, static_cast<float>(y)},
                       {29.0f + (y - 30) / 16.0f, static_cast<float>(y)},
                       {30.0f + (y - 20) / 16.0f, static_cast<float>(y + 10)},
                       {10.0f - (y - 20) / 16.0f, static_cast<float>(y + 10)}},
                      Rgba::hex(0xC03030));
    c.fillRect(10, 24, 20, 6, Ink);
    c.fillRect(13, 12, 14, 12, Lamp);
    c.fillPolygon({{10, 12}, {30, 12}, {20, 2}}, Ink);
    return c;
}

} // namespace

void SampleArt::writeRooms() const
{
    // Start screen: a lighthouse at night over the sea, with the title.
    {
        SheetBuilder sheet;
        Canvas bg(320, 180);
        bg.gradientRect(0, 0, 320, 120, Rgba::hex(0x0C1030), Rgba::hex(0x30406C));
        stars(bg, 90, 110, 7);
        bg.fillCircle(262, 34, 12, Rgba::hex(0xF4F0D8));
        waves(bg, 120, 180, Rgba::hex(0x1C3A5C));
        bg.fillPolygon({{0, 180}, {0, 122}, {60, 118}, {120, 130}, {150, 180}}, Rgba::hex(0x202028));
        bg.draw(lighthouse(), 50, 14);
        // the beam
        bg.fillPolygon({{83, 30}, {320, 8}, {320, 58}}, Rgba::hex(0xFFE8A0, 50));
        // the title below the start screen's menu, whose buttons reach down to about y 133 (the thanks
        // line of the ending shows at the top)
        const FontMaker::Style title{20.0f, 1, 1};
        const Canvas name = m_labels.label("The Lamplighter's Errand", title, Lamp);
        bg.draw(name, (320 - name.width()) / 2, 142);
        const FontMaker::Style small{9.0f, 0, 1};
        const Canvas line = m_labels.label("a sample game for the Brelk engine", small, Rgba::hex(0xC8D0E8));
        bg.draw(line, (320 - line.width()) / 2, 166);
        sheet.add("startscreen_bg", bg, false);
        sheet.write(m_out, "StartScreenSheet");
    }

    // The rooms' floors lie between the picture's rows 90 and 132 (room y 48 to 90): the verb panel covers
    // the bottom 170 screen pixels (about 43 rows of the picture), so nobody stands there.

    // Workshop: plank walls, a bench under the window, a shelf with the oil can, a clock and the door.
    {
        SheetBuilder sheet;
        Canvas bg(320, 180);
        bg.fillRect(0, 0, 320, 88, Rgba::hex(0x6A4A30));
        for (int x = 0; x < 320; x += 16)
            bg.fillRect(x, 0, 1, 88, Rgba::hex(0x4A3220));
        bg.fillRect(0, 86, 320, 4, Rgba::hex(0x3A2818));
        bg.gradientRect(0, 90, 320, 90, Rgba::hex(0x5A3E28), Rgba::hex(0x2A1A10));
        for (int y = 96; y < 180; y += 9)
            bg.fillRect(0, y, 320, 1, Rgba::hex(0x2E1E12));
        // window with the evening outside
        bg.fillRect(120, 12, 50, 38, Rgba::hex(0x2A1A10));
        bg.gradientRect(123, 15, 44, 32, Rgba::hex(0x40507C), Rgba::hex(0xE08858));
        bg.fillRect(144, 15, 2, 32, Rgba::hex(0x2A1A10));
        bg.fillRect(123, 30, 44, 2, Rgba::hex(0x2A1A10));
        // bench under the window
        bg.fillRect(100, 62, 90, 7, Rgba::hex(0x8A6A44));
        bg.fillRect(104, 69, 6, 21, Rgba::hex(0x5A4028));
        bg.fillRect(180, 69, 6, 21, Rgba::hex(0x5A4028));
        for (int i = 0; i < 4; ++i)
            bg.fillCircle(116 + i * 20.0f, 58, 4, Rgba::hex(0xB0A070));
        // shelf
        bg.fillRect(206, 40, 56, 4, Rgba::hex(0x8A6A44));
        bg.fillRect(210, 30, 10, 10, Rgba::hex(0x4A6A8A));
        bg.fillRect(224, 26, 8, 14, Rgba::hex(0x8A8A4A));
        sheet.add("workshop_bg", bg, false);

        Canvas doorClosed(34, 80, Rgba::hex(0x3A2818));
        doorClosed.fillRect(3, 3, 28, 77, Rgba::hex(0x8A5A30));
        for (int x = 3; x < 31; x += 7)
            doorClosed.fillRect(x, 3, 1, 77, Rgba::hex(0x6A4222));
        doorClosed.fillCircle(8, 44, 2, Rgba::hex(0xE0C060));
        sheet.add("door_closed", doorClosed, false);
        Canvas doorOpen(34, 80, Rgba::hex(0x3A2818));
        doorOpen.gradientRect(3, 3, 28, 77, Rgba::hex(0x50608C), Rgba::hex(0x806858));
        doorOpen.fillRect(26, 3, 5, 77, Rgba::hex(0x8A5A30));
        sheet.add("door_open", doorOpen, false);

        Canvas can(12, 12);
        can.fillRect(2, 3, 7, 8, Rgba::hex(0xC04030));
        can.frameRect(2, 3, 7, 8, Ink);
        can.line(8, 5, 11, 1, Rgba::hex(0x909090), 1.5f);
        can.fillRect(4, 1, 3, 2, Rgba::hex(0x707070));
        sheet.add("oilcan", can, false);

        for (int k = 0; k < 2; ++k)
        {
            Canvas clock(20, 40);
            clock.fillRect(2, 0, 16, 40, Rgba::hex(0x4A2A18));
            clock.fillCircle(10, 9, 6, Rgba::hex(0xF0E8D0));
            clock.line(10, 9, 10, 5, Ink);
            clock.line(10, 9, 13, 9, Ink);
            clock.fillRect(5, 18, 10, 20, Rgba::hex(0x2A180E));
            const float swing = k == 0 ? -3.0f : 3.0f;
            clock.line(10, 18, 10 + swing, 32, Rgba::hex(0xD0B050));
            clock.fillCircle(10 + swing, 33, 2.5f, Rgba::hex(0xD0B050));
            sheet.add("clock_" + std::to_string(k), clock, false);
        }
        sheet.write(m_out, "WorkshopSheet");
    }

    // Quay: dusk over the sea, the workshop's front on the left, a winch, a lantern post, the ferry.
    {
        SheetBuilder sheet;
        Canvas bg(320, 180);
        bg.gradientRect(0, 0, 320, 40, Rgba::hex(0x303C70), Rgba::hex(0xF09860));
        stars(bg, 25, 20, 3);
        waves(bg, 40, 84, Rgba::hex(0x2A5478));
        bg.fillRect(0, 84, 320, 96, Rgba::hex(0x7A6650));
        for (int y = 88; y < 180; y += 7)
            bg.fillRect(0, y, 320, 1, Rgba::hex(0x5A4A38));
        for (int x = 0; x < 320; x += 23)
            bg.fillRect(x, 84, 1, 96, Rgba::hex(0x5A4A38, 120));
        bg.fillRect(0, 82, 320, 3, Rgba::hex(0x4A3A2A));
        // the workshop front
        bg.fillRect(0, 16, 70, 70, Rgba::hex(0x8A6A50));
        bg.fillPolygon({{0, 18}, {76, 18}, {38, 0}}, Rgba::hex(0x5A3030));
        bg.fillRect(6, 30, 16, 14, Rgba::hex(0xF0C070));
        // bollards at the pier's edge
        for (int x : {100, 160})
        {
            bg.fillRect(x, 76, 8, 10, Ink);
            bg.fillRect(x - 1, 74, 10, 3, Ink.shade(1.5f));
        }
        sheet.add("quay_bg", bg, false);

        Canvas quayDoor(26, 56, Rgba::hex(0x3A2818));
        quayDoor.fillRect(3, 3, 20, 53, Rgba::hex(0x8A5A30));
        quayDoor.fillCircle(19, 30, 2, Rgba::hex(0xE0C060));
        sheet.add("quaydoor", quayDoor, false);

        for (int k = 0; k < 4; ++k)
        {
            Canvas winch(36, 34);
            winch.fillRect(2, 26, 32, 8, Rgba::hex(0x505058));
            winch.fillRect(6, 8, 4, 20, Rgba::hex(0x606068));
            winch.fillRect(26, 8, 4, 20, Rgba::hex(0x606068));
            winch.fillCircle(18, 14, 8, Rgba::hex(k == 0 ? 0x8A5030 : 0x9A9AA8));
            const float a = k * 0.785398f;
            winch.line(18, 14, 18 + 9 * std::cos(a), 14 + 9 * std::sin(a), Ink, 2);
            winch.line(18, 14, 18 - 9 * std::cos(a), 14 - 9 * std::sin(a), Ink, 2);
            winch.fillRect(30, 2, 3, 12, Rgba::hex(0x404048));
            sheet.add("winch_" + std::to_string(k), winch, false);
        }

        // both gangway frames share one box so that the object keeps its place when it is lowered: raised,
        // the plank stands upright at the ferry's stern; lowered, it runs from the ferry down to the pier
        Canvas gangwayUp(30, 34);
        gangwayUp.fillRect(4, 0, 6, 34, Rgba::hex(0x9A7A50));
        gangwayUp.frameRect(4, 0, 6, 34, Rgba::hex(0x5A4028));
        sheet.add("gangway_up", gangwayUp, false);
        Canvas gangwayDown(30, 34);
        gangwayDown.fillPolygon({{0, 2}, {6, 0}, {30, 30}, {24, 34}}, Rgba::hex(0x9A7A50));
        sheet.add("gangway_down", gangwayDown, false);

        Canvas lantern(14, 60);
        lantern.fillRect(6, 12, 3, 48, Ink);
        lantern.fillRect(2, 2, 11, 12, Ink);
        lantern.fillRect(4, 4, 7, 8, Lamp);
        sheet.add("lantern", lantern, false);

        Canvas ferry(90, 30);
        ferry.fillPolygon({{0, 12}, {90, 12}, {80, 28}, {8, 28}}, Rgba::hex(0x6A2A20));
        ferry.fillRect(0, 10, 90, 3, Rgba::hex(0xE0D8C8));
        ferry.fillRect(30, 0, 30, 11, Rgba::hex(0xE0D8C8));
        ferry.fillRect(34, 3, 6, 5, Rgba::hex(0x50608C));
        ferry.fillRect(46, 3, 6, 5, Rgba::hex(0x50608C));
        sheet.add("ferry", ferry, false);
        sheet.write(m_out, "QuaySheet");
    }
}

} // namespace brelk::assets
