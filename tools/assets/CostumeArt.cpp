// The two actors' costumes: body, the whole head once for each mouth shape, and closed eyes for each
// facing, drawn as layers on one frame size with the feet at the bottom of the frame, and the costume
// source that lists the animations.
// The engine centres the untrimmed frame on the actor's position plus its render offset, and picks an
// actor under the mouse with the frame's rectangle turned upside down about that centre: so the figure
// fills its frame from top to bottom, and the scripts lift each actor by half the frame's height
// (ACTOR_RENDER_OFFSET_Y in Defines.nut), which puts the feet on the position and the picking rectangle on
// the figure.

#include "assets/SampleArt.h"

#include "assets/SheetBuilder.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelk::assets {

namespace {

constexpr int FrameW = 40;
constexpr int FrameH = 48;
constexpr float FeetX = 20.0f;
constexpr float FeetY = 48.0f;

struct Look
{
    std::string key;      // frame prefix and costume name
    Rgba coat, trousers, skin, hair, boots;
    bool beard;
    bool hat;
};

enum class Side
{
    Front,
    Back,
    Right
};

const char* suffix(Side s)
{
    return s == Side::Front ? "front" : s == Side::Back ? "back" : "right";
}

/// The body without the head: legs apart by `stride` (-1..1), an arm raised by `reach` (0 none, 1 to 3
/// for low, middle, high), a hand lifted when `gesture`.
Canvas body(const Look& l, Side side, float stride, int reach, bool gesture)
{
    Canvas c(FrameW, FrameH);
    const float hip = FeetY - 14;
    const float shoulder = FeetY - 30;
    // legs
    const float spread = side == Side::Right ? 5 * stride : 2.5f;
    const float lift = side == Side::Right ? 0.0f : 2.0f * stride;
    c.line(FeetX - 2, hip, FeetX - 2 - spread, FeetY - 2 - std::max(0.0f, lift), l.trousers, 4);
    c.line(FeetX + 2, hip, FeetX + 2 + spread, FeetY - 2 - std::max(0.0f, -lift), l.trousers, 4);
    c.fillRect(static_cast<int>(FeetX - 5 - spread), static_cast<int>(FeetY - 3 - std::max(0.0f, lift)), 5, 3, l.boots);
    c.fillRect(static_cast<int>(FeetX + spread), static_cast<int>(FeetY - 3 - std::max(0.0f, -lift)), 5, 3, l.boots);
    // coat
    c.fillPolygon({{FeetX - 6, shoulder}, {FeetX + 6, shoulder}, {FeetX + 8, hip + 2}, {FeetX - 8, hip + 2}}, l.coat);
    c.fillRect(static_cast<int>(FeetX - 6), static_cast<int>(hip - 1), 12, 2, l.coat.shade(0.6f)); // belt
    if (side == Side::Front)
        c.fillRect(static_cast<int>(FeetX - 1), static_cast<int>(shoulder + 2), 2, 12, l.coat.shade(0.75f));
    // arms
    const float armSwing = side == Side::Right ? 3 * stride : 0;
    const Rgba sleeve = l.coat.shade(0.85f);
    if (side != Side::Right)
        c.line(FeetX - 7, shoulder + 1, FeetX - 8, hip - 1, sleeve, 3);
    float handX = FeetX + (side == Side::Right ? 1 - armSwing : 8);
    float handY = hip - 1;
    if (reach > 0)
    {
        handX = FeetX + (side == Side::Back ? 6 : 13);
        handY = FeetY - 14 - 8 * reach;
    }
    else if (gesture)
    {
        handX = FeetX + (side == Side::Right ? 9 : 10);
        handY = shoulder + 2;
    }
    c.line(FeetX + (side == Side::Right ? 0 : 7), shoulder + 1, handX, handY, sleeve, 3);
    c.fillCircle(handX, handY + 1, 1.8f, l.skin);
    return c;
}

/// The head without a mouth.
Canvas head(const Look& l, Side side)
{
    Canvas c(FrameW, FrameH);
    const float cx = FeetX + (side == Side::Right ? 1 : 0);
    const float cy = FeetY - 36;
    c.fillRect(static_cast<int>(FeetX - 1), static_cast<int>(cy + 4), 3, 3, l.skin.shade(0.9f)); // neck
    c.fillEllipse(cx, cy, 5.5f, 6.5f, l.skin);
    if (side == Side::Back)
        c.fillEllipse(cx, cy - 1, 6, 6.5f, l.hair);
    else
        c.fillEllipse(cx - (side == Side::Right ? 2 : 0), cy - 4, 6, 3.5f, l.hair);
    if (l.beard && side != Side::Back)
        c.fillEllipse(cx + (side == Side::Right ? 1 : 0), cy + 4, 4.5f, 3, Rgba::hex(0xD0D0D0));
    if (l.hat)
    {
        c.fillRect(static_cast<int>(cx - 7), static_cast<int>(cy - 6), 14, 2, Rgba::hex(0x303038));
        c.fillRect(static_cast<int>(cx - 5), static_cast<int>(cy - 10), 10, 4, Rgba::hex(0x303038));
    }
    if (side != Side::Back)
    {
        // open eyes
        if (side == Side::Front)
        {
            c.set(static_cast<int>(cx - 2), static_cast<int>(cy - 1), Ink);
            c.set(static_cast<int>(cx + 2), static_cast<int>(cy - 1), Ink);
        }
        else
        {
            c.set(static_cast<int>(cx + 3), static_cast<int>(cy - 1), Ink);
        }
    }
    return c;
}

/// Mouth shape 1 (closed) to 6 (wide open), drawn onto a head facing front or right.
void drawMouth(Canvas& c, const Look& l, Side side, int shape)
{
    const float cx = FeetX + (side == Side::Right ? 3 : 0);
    const float cy = FeetY - 32;
    const Rgba lip = l.beard ? Rgba::hex(0x602020) : Rgba::hex(0xA04040);
    if (shape == 1)
    {
        c.fillRect(static_cast<int>(cx - 1.5f), static_cast<int>(cy), 3, 1, lip);
        return;
    }
    const float open = 0.5f + 0.4f * (shape - 1);
    const float wide = shape == 6 ? 1.5f : 2.0f + 0.2f * shape;
    c.fillEllipse(cx, cy + 0.5f, wide * (side == Side::Right ? 0.7f : 1.0f), open, Ink);
}

/// The whole head with mouth shape 1 to 6. The costume shows one head layer at a time while the actor
/// talks ("head" hidden, "head2".."head6" shown), so each of them is a complete head; from behind the
/// mouth is not seen and every shape is the same head.
Canvas headWithMouth(const Look& l, Side side, int shape)
{
    Canvas c = head(l, side);
    if (side != Side::Back)
        drawMouth(c, l, side, shape);
    return c;
}

/// The closed eyes.
Canvas blink(const Look& l, Side side)
{
    Canvas c(FrameW, FrameH);
    const float cx = FeetX + (side == Side::Right ? 1 : 0);
    const float cy = FeetY - 36;
    if (side == Side::Front)
    {
        c.fillRect(static_cast<int>(cx - 3), static_cast<int>(cy - 1), 2, 1, l.skin.shade(0.6f));
        c.fillRect(static_cast<int>(cx + 1), static_cast<int>(cy - 1), 2, 1, l.skin.shade(0.6f));
    }
    else
    {
        c.fillRect(static_cast<int>(cx + 2), static_cast<int>(cy - 1), 2, 1, l.skin.shade(0.6f));
    }
    return c;
}

std::string quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

std::string list(const std::vector<std::string>& names)
{
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + quoted(names[i]);
    return out + "]";
}

} // namespace

void SampleArt::writeCostumes() const
{
    const Look looks[] = {
        {"wren", Rgba::hex(0x4A7A3A), Rgba::hex(0x5A4A3A), Rgba::hex(0xE8B890), Rgba::hex(0x8A4A20), Rgba::hex(0x3A2A1A),
         false, false},
        {"odo", Rgba::hex(0x2C4A7A), Rgba::hex(0x3A3A44), Rgba::hex(0xD8A080), Rgba::hex(0xB8B8B8), Rgba::hex(0x202020),
         true, true},
    };
    for (const Look& l : looks)
    {
        SheetBuilder sheet;
        const std::string p = l.key + "_";
        std::string animations;
        const auto layersFor = [&](Side side) {
            const std::string s = suffix(side);
            std::string layers = "{name: \"head\", frames: [" + quoted(p + "head_" + s + "_1") + "]}";
            for (int k = 1; k <= 6; ++k)
                layers += ", {name: \"head" + std::to_string(k) + "\", frames: [" +
                          quoted(p + "head_" + s + "_" + std::to_string(k)) + "]}";
            layers += ", {name: \"blink\", frames: [" + quoted(side == Side::Back ? "null" : p + "blink_" + s) + "]}";
            return "[" + layers + "]";
        };
        const auto animation = [&](const std::string& name, const std::vector<std::string>& frames, int fps,
                                   bool loop, Side side, const std::string& triggers = "") {
            animations += std::string(animations.empty() ? "" : ",\n") + "  {name: " + quoted(name) +
                          ", fps: " + std::to_string(fps) + ", loop: " + (loop ? "1" : "0") + ", frames: " + list(frames) +
                          (triggers.empty() ? "" : ", triggers: " + triggers) + ", layers: " + layersFor(side) + "}";
        };
        for (Side side : {Side::Front, Side::Back, Side::Right})
        {
            const std::string s = suffix(side);
            sheet.add(p + "body_" + s, body(l, side, 0, 0, false));
            for (int k = 1; k <= 6; ++k)
                sheet.add(p + "head_" + s + "_" + std::to_string(k), headWithMouth(l, side, k));
            if (side != Side::Back)
                sheet.add(p + "blink_" + s, blink(l, side));
            std::vector<std::string> walk;
            const float strides[] = {1.0f, 0.0f, -1.0f, 0.0f};
            for (int f = 0; f < 4; ++f)
            {
                const std::string name = p + "walk_" + s + "_" + std::to_string(f + 1);
                sheet.add(name, body(l, side, strides[f], 0, false));
                walk.push_back(name);
            }
            sheet.add(p + "talk_" + s, body(l, side, 0, 0, true));
            animation("stand_" + s, {p + "body_" + s}, 10, false, side);
            // a footstep whenever a foot is set down: sound trigger 1, which the game's scripts fill in
            animation("walk_" + s, walk, 8, true, side, "[\"@1\", null, \"@1\", null]");
            animation("talk_" + s, {p + "talk_" + s, p + "body_" + s}, 4, false, side);
            const char* heights[] = {"low", "med", "high"};
            for (int r = 1; r <= 3; ++r)
            {
                const std::string name = p + "reach_" + heights[r - 1] + "_" + s;
                sheet.add(name, body(l, side, 0, r, false));
                animation(std::string("reach_") + heights[r - 1] + "_" + s, {name, name, name}, 6, false, side);
            }
        }
        const std::string sheetName = l.key == "wren" ? "WrenSheet" : "OdoSheet";
        sheet.write(m_out, sheetName);
        const std::string costume = l.key == "wren" ? "WrenCostume" : "OdoCostume";
        std::ofstream file(m_out / (costume + ".json.jdict"), std::ios::trunc);
        file << "{\nsheet: " << quoted(sheetName) << "\nanimations: [\n" << animations << "\n]\n}\n";
        if (!file)
            throw std::runtime_error("cannot write the costume " + costume);
    }
}

} // namespace brelk::assets
