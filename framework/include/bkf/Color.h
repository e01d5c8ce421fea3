/*
 * Holds a colour as four floats that are built from 0-255 integers, from floats as given, from
 * another colour with a new alpha, or from a 0xRRGGBB number. Arithmetic is declared with its
 * clamping rules: sums capped at 1, differences floored at 0, component products unclamped, and
 * scalar products clamped to 0..1. value_ptr exposes the components as a float array, and the
 * Colors namespace gives named constants built through the integer constructor.
 */
#pragma once

namespace bkf {

/// A colour as four floats (red, green, blue, alpha), each nominally in 0..1.
struct Color
{
    // value_ptr hands out the address of r, so anything reading four floats from it depends on
    // this r, g, b, a order.
    float r{0.0f};
    float g{0.0f};
    float b{0.0f};
    // Alpha defaults to 1, so a default Color is opaque black, not transparent.
    float a{1.0f};

    constexpr Color() = default;
    // Each channel is divided by 255 with no clamping: 128 gives about 0.502, and 300 would give
    // about 1.176.
    constexpr Color(int red, int green, int blue, int alpha)
        : r(static_cast<float>(red) / 255.0f), g(static_cast<float>(green) / 255.0f),
          b(static_cast<float>(blue) / 255.0f), a(static_cast<float>(alpha) / 255.0f)
    {
    }
    // Stored as given. Integer literals select the 0-255 constructor instead, so Color(1, 0, 0, 1)
    // gives r and a of about 0.0039, not opaque red.
    constexpr Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // Keeps the colour and replaces only alpha: Color(Colors::Red, 0.5f) is half-transparent red.
    constexpr Color(const Color& color, float alpha) : r(color.r), g(color.g), b(color.b), a(alpha) {}
    // Copying is declared constexpr, so the named constants below can be copied in constant
    // expressions.
    constexpr Color(const Color&) = default;
    constexpr Color& operator=(const Color&) = default;

    /// 0xRRGGBB (higher bits ignored), opaque.
    static constexpr Color fromRgb(unsigned int value)
    {
        // Each shift and mask picks one byte. For 0x12FF8000, the top byte 0x12 is dropped, red is
        // 255 (1.0), green 128 (about 0.502) and blue 0, with alpha always 255.
        return Color(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                     static_cast<int>(value & 0xFF), 255);
    }
    /// Reads a hexadecimal number as the C library does (stops at the first non-hex character) and
    /// takes its low 24 bits as 0xRRGGBB.
    static Color parseHex6(const char* text);
};

bool operator==(const Color& left, const Color& right);
bool operator!=(const Color& left, const Color& right);
/// Sum per component, capped at 1.
Color operator+(const Color& left, const Color& right);
Color& operator+=(Color& left, const Color& right);
/// Difference per component, floored at 0.
Color operator-(const Color& left, const Color& right);
Color& operator-=(Color& left, const Color& right);
/// Product per component, not clamped.
Color operator*(const Color& left, const Color& right);
// Because the component product is unclamped, multiplying by White leaves a colour unchanged, and
// Red times Gray gives (0.502, 0, 0, 1).
Color& operator*=(Color& left, const Color& right);
/// Product with a scalar, clamped to 0..1.
Color operator*(const Color& color, float value);
Color operator*(float value, const Color& color);

// The non-const form lets a caller write through the pointer and change the colour in place; the
// const form only reads.
inline float* value_ptr(Color& color) { return &color.r; }
inline const float* value_ptr(const Color& color) { return &color.r; }

namespace Colors {
// Every entry but Transparent passes 0-255 integers with alpha 255, so each is opaque and each
// channel is value/255, e.g. AliceBlue red 240/255 ≈ 0.941.
inline constexpr Color AliceBlue{240, 248, 255, 255};
inline constexpr Color AntiqueWhite{250, 235, 215, 255};
// Aqua and Cyan have identical values, and so do Fuchsia and Magenta; comparing them gives equal
// colours.
inline constexpr Color Aqua{0, 255, 255, 255};
inline constexpr Color Aquamarine{127, 255, 212, 255};
inline constexpr Color Azure{240, 255, 255, 255};
inline constexpr Color Beige{245, 245, 220, 255};
inline constexpr Color Bisque{255, 228, 196, 255};
inline constexpr Color Black{0, 0, 0, 255};
inline constexpr Color BlanchedAlmond{255, 235, 205, 255};
inline constexpr Color Blue{0, 0, 255, 255};
inline constexpr Color BlueViolet{138, 43, 226, 255};
inline constexpr Color Brown{165, 42, 42, 255};
inline constexpr Color BurlyWood{222, 184, 135, 255};
inline constexpr Color CadetBlue{95, 158, 160, 255};
inline constexpr Color Chartreuse{127, 255, 0, 255};
inline constexpr Color Chocolate{210, 105, 30, 255};
inline constexpr Color Coral{255, 127, 80, 255};
inline constexpr Color CornflowerBlue{100, 149, 237, 255};
inline constexpr Color Cornsilk{255, 248, 220, 255};
inline constexpr Color Crimson{220, 20, 60, 255};
inline constexpr Color Cyan{0, 255, 255, 255};
inline constexpr Color DarkBlue{0, 0, 139, 255};
inline constexpr Color DarkCyan{0, 139, 139, 255};
inline constexpr Color DarkGoldenrod{184, 134, 11, 255};
// DarkGray (169) is lighter than Gray (128); both spellings, Gray and Grey, exist for each grey.
inline constexpr Color DarkGray{169, 169, 169, 255};
inline constexpr Color DarkGreen{0, 100, 0, 255};
inline constexpr Color DarkGrey{169, 169, 169, 255};
inline constexpr Color DarkKhaki{189, 183, 107, 255};
inline constexpr Color DarkMagenta{139, 0, 139, 255};
inline constexpr Color DarkOliveGreen{85, 107, 47, 255};
inline constexpr Color DarkOrange{255, 140, 0, 255};
inline constexpr Color DarkOrchid{153, 50, 204, 255};
inline constexpr Color DarkRed{139, 0, 0, 255};
inline constexpr Color DarkSalmon{233, 150, 122, 255};
inline constexpr Color DarkSeaGreen{143, 188, 143, 255};
inline constexpr Color DarkSlateBlue{72, 61, 139, 255};
inline constexpr Color DarkSlateGray{47, 79, 79, 255};
inline constexpr Color DarkSlateGrey{47, 79, 79, 255};
inline constexpr Color DarkTurquoise{0, 206, 209, 255};
inline constexpr Color DarkViolet{148, 0, 211, 255};
inline constexpr Color DeepPink{255, 20, 147, 255};
inline constexpr Color DeepSkyBlue{0, 191, 255, 255};
inline constexpr Color DimGray{105, 105, 105, 255};
inline constexpr Color DimGrey{105, 105, 105, 255};
inline constexpr Color DodgerBlue{30, 144, 255, 255};
inline constexpr Color Firebrick{178, 34, 34, 255};
inline constexpr Color FloralWhite{255, 250, 240, 255};
inline constexpr Color ForestGreen{34, 139, 34, 255};
inline constexpr Color Fuchsia{255, 0, 255, 255};
inline constexpr Color Gainsboro{220, 220, 220, 255};
inline constexpr Color GhostWhite{248, 248, 255, 255};
inline constexpr Color Gold{255, 215, 0, 255};
// Gray's channels are 128/255 ≈ 0.502, not exactly 0.5.
inline constexpr Color Gray{128, 128, 128, 255};
// Green has only 128 in green; full-intensity green is Lime.
inline constexpr Color Green{0, 128, 0, 255};
inline constexpr Color GreenYellow{173, 255, 47, 255};
inline constexpr Color Grey{128, 128, 128, 255};
// Goldenrod sits after Grey, outside the otherwise alphabetical order, so a search for it by order
// would look in the wrong place.
inline constexpr Color Goldenrod{218, 165, 32, 255};
inline constexpr Color Honeydew{240, 255, 240, 255};
inline constexpr Color HotPink{255, 105, 180, 255};
inline constexpr Color IndianRed{205, 92, 92, 255};
inline constexpr Color Indigo{75, 0, 130, 255};
inline constexpr Color Ivory{255, 255, 240, 255};
inline constexpr Color Khaki{240, 230, 140, 255};
inline constexpr Color Lavender{230, 230, 250, 255};
inline constexpr Color LavenderBlush{255, 240, 245, 255};
inline constexpr Color LawnGreen{124, 252, 0, 255};
inline constexpr Color LemonChiffon{255, 250, 205, 255};
inline constexpr Color LightBlue{173, 216, 230, 255};
inline constexpr Color LightCoral{240, 128, 128, 255};
inline constexpr Color LightCyan{224, 255, 255, 255};
inline constexpr Color LightGoldenrodYellow{250, 250, 210, 255};
inline constexpr Color LightGray{211, 211, 211, 255};
inline constexpr Color LightGreen{144, 238, 144, 255};
inline constexpr Color LightGrey{211, 211, 211, 255};
inline constexpr Color LightPink{255, 182, 193, 255};
inline constexpr Color LightSalmon{255, 160, 122, 255};
inline constexpr Color LightSeaGreen{32, 178, 170, 255};
inline constexpr Color LightSkyBlue{135, 206, 250, 255};
inline constexpr Color LightSlateGray{119, 136, 153, 255};
inline constexpr Color LightSlateGrey{119, 136, 153, 255};
inline constexpr Color LightSteelBlue{176, 196, 222, 255};
inline constexpr Color LightYellow{255, 255, 224, 255};
inline constexpr Color Lime{0, 255, 0, 255};
inline constexpr Color LimeGreen{50, 205, 50, 255};
inline constexpr Color Linen{250, 240, 230, 255};
inline constexpr Color Magenta{255, 0, 255, 255};
inline constexpr Color Maroon{128, 0, 0, 255};
inline constexpr Color MediumAquamarine{102, 205, 170, 255};
inline constexpr Color MediumBlue{0, 0, 205, 255};
inline constexpr Color MediumOrchid{186, 85, 211, 255};
inline constexpr Color MediumPurple{147, 112, 219, 255};
inline constexpr Color MediumSeaGreen{60, 179, 113, 255};
inline constexpr Color MediumSlateBlue{123, 104, 238, 255};
inline constexpr Color MediumSpringGreen{0, 250, 154, 255};
inline constexpr Color MediumTurquoise{72, 209, 204, 255};
inline constexpr Color MediumVioletRed{199, 21, 133, 255};
// The name is spelled with a lowercase b, so MidnightBlue does not compile.
inline constexpr Color Midnightblue{25, 25, 112, 255};
inline constexpr Color MintCream{245, 255, 250, 255};
inline constexpr Color MistyRose{255, 228, 225, 255};
inline constexpr Color Moccasin{255, 228, 181, 255};
inline constexpr Color NavajoWhite{255, 222, 173, 255};
inline constexpr Color Navy{0, 0, 128, 255};
inline constexpr Color OldLace{253, 245, 230, 255};
inline constexpr Color Olive{128, 128, 0, 255};
inline constexpr Color OliveDrab{107, 142, 35, 255};
inline constexpr Color Orange{255, 165, 0, 255};
inline constexpr Color OrangeRed{255, 69, 0, 255};
inline constexpr Color Orchid{218, 112, 214, 255};
inline constexpr Color PaleGoldenrod{238, 232, 170, 255};
inline constexpr Color PaleGreen{152, 251, 152, 255};
inline constexpr Color PaleTurquoise{175, 238, 238, 255};
inline constexpr Color PaleVioletRed{219, 112, 147, 255};
inline constexpr Color PapayaWhip{255, 239, 213, 255};
inline constexpr Color PeachPuff{255, 218, 185, 255};
inline constexpr Color Peru{205, 133, 63, 255};
inline constexpr Color Pink{255, 192, 203, 255};
inline constexpr Color Plum{221, 160, 221, 255};
inline constexpr Color PowderBlue{176, 224, 230, 255};
inline constexpr Color Purple{128, 0, 128, 255};
inline constexpr Color Red{255, 0, 0, 255};
inline constexpr Color RosyBrown{188, 143, 143, 255};
inline constexpr Color RoyalBlue{65, 105, 225, 255};
inline constexpr Color SaddleBrown{139, 69, 19, 255};
inline constexpr Color Salmon{250, 128, 114, 255};
inline constexpr Color SandyBrown{244, 164, 96, 255};
inline constexpr Color SeaGreen{46, 139, 87, 255};
inline constexpr Color SeaShell{255, 245, 238, 255};
inline constexpr Color Sienna{160, 82, 45, 255};
inline constexpr Color Silver{192, 192, 192, 255};
inline constexpr Color SkyBlue{135, 206, 235, 255};
inline constexpr Color SlateBlue{106, 90, 205, 255};
inline constexpr Color SlateGray{112, 128, 144, 255};
inline constexpr Color SlateGrey{112, 128, 144, 255};
inline constexpr Color Snow{255, 250, 250, 255};
inline constexpr Color SpringGreen{0, 255, 127, 255};
inline constexpr Color SteelBlue{70, 130, 180, 255};
inline constexpr Color Tan{210, 180, 140, 255};
inline constexpr Color Teal{0, 128, 128, 255};
inline constexpr Color Thistle{216, 191, 216, 255};
inline constexpr Color Tomato{255, 99, 71, 255};
// Float arguments select the float constructor, making this the only entry with alpha 0; its
// colour channels are black.
inline constexpr Color Transparent{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Turquoise{64, 224, 208, 255};
inline constexpr Color Violet{238, 130, 238, 255};
inline constexpr Color Wheat{245, 222, 179, 255};
// 255/255 gives exactly 1.0 in each channel, so White is the identity of the component product.
inline constexpr Color White{255, 255, 255, 255};
inline constexpr Color WhiteSmoke{245, 245, 245, 255};
inline constexpr Color Yellow{255, 255, 0, 255};
// Yellow and YellowGreen close the list; like the others they are constexpr and usable at compile
// time.
inline constexpr Color YellowGreen{154, 205, 50, 255};
} // namespace Colors

} // namespace bkf
