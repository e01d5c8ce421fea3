/*
 * Colour arithmetic on float components in [0, 1], plus parsing of six-digit hex text. Addition
 * and subtraction saturate at 1 and 0, colour-by-colour products are unclamped, and scaling by a
 * float clamps every component, alpha included.
 */
#include <bkf/Color.h>

#include <algorithm>
#include <cstdlib>

namespace bkf {

namespace {

template <typename Op>
Color componentwise(const Color& l, const Color& r, Op op)
{
    return Color(op(l.r, r.r), op(l.g, r.g), op(l.b, r.b), op(l.a, r.a));
}

} // namespace

Color Color::parseHex6(const char* text)
{
    // Text with no leading hex digits parses as 0; only the low 24 bits are kept, so longer input
    // keeps its last six digits.
    const unsigned long value = std::strtoul(text, nullptr, 16);
    return fromRgb(static_cast<unsigned int>(value & 0xFFFFFFu));
}

bool operator==(const Color& l, const Color& r)
{
    return l.r == r.r && l.g == r.g && l.b == r.b && l.a == r.a;
}

bool operator!=(const Color& l, const Color& r)
{
    return !(l == r);
}

Color operator+(const Color& l, const Color& r)
{
    // Saturating: 0.6 + 0.7 gives 1.0.
    return componentwise(l, r, [](float x, float y) { return std::min(x + y, 1.0f); });
}

Color& operator+=(Color& l, const Color& r)
{
    return l = l + r;
}

Color operator-(const Color& l, const Color& r)
{
    return componentwise(l, r, [](float x, float y) { return std::max(x - y, 0.0f); });
}

Color& operator-=(Color& l, const Color& r)
{
    return l = l - r;
}

Color operator*(const Color& l, const Color& r)
{
    return componentwise(l, r, [](float x, float y) { return x * y; });
}

Color& operator*=(Color& l, const Color& r)
{
    return l = l * r;
}

Color operator*(const Color& color, float value)
{
    const auto scale = [value](float x) { return std::clamp(x * value, 0.0f, 1.0f); };
    return Color(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

Color operator*(float value, const Color& color)
{
    return color * value;
}

} // namespace bkf
