/*
 * Checks `bkf::Color`: construction from bytes or floats, parsing from integers and hex text, the
 * arithmetic operators and which of them clamp, NaN equality, named colour aliases, and the
 * four-float layout behind `value_ptr`.
 */
#include <bkf/Color.h>

#include <gtest/gtest.h>

#include <cmath>

using bkf::Color;
namespace Colors = bkf::Colors;

namespace {

void expectColor(const Color& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(Color, Constructors)
{
    // Byte components are divided by 255 and not clamped, so 510 gives 2.0. Float components are
    // stored as given.
    expectColor(Color(255, 128, 0, 255), 1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
    expectColor(Color(0.25f, 2.0f, -1.0f, 0.5f), 0.25f, 2.0f, -1.0f, 0.5f);
    expectColor(Color(Colors::Red, 0.5f), 1.0f, 0.0f, 0.0f, 0.5f);
    expectColor(Color(510, 0, 0, 0), 2.0f, 0.0f, 0.0f, 0.0f);
}

TEST(Color, FromIntegersAndText)
{
    const Color orange(255, 128, 0, 255);
    EXPECT_EQ(Color::fromRgb(0xFF8000u), orange);
    // Only the low 24 bits are read, as red, green and blue. The alpha is full.
    EXPECT_EQ(Color::fromRgb(0xABFF8000u), orange) << "bits above 23 are ignored";

    struct Case
    {
        const char* text;
        Color expected;
    };
    // Leading spaces and "0x" are accepted and trailing junk is ignored. "#" or an empty string
    // gives black. Only the low 24 bits of a longer value count, so "ff80" reads as 0x00ff80.
    const Case cases[] = {
        {"ff8000", orange},  {"FF8000", orange},   {"  0xff8000", orange},     {"ff8000zz", orange},
        {"#ff8000", Colors::Black}, {"", Colors::Black}, {"12ff8000", orange}, {"ff80", Color(0, 255, 128, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Color::parseHex6(c.text), c.expected) << c.text;
}

TEST(Color, ClampingOperators)
{
    // `+` caps each component at 1 and `-` floors it at 0, alpha included. A colour scaled by a
    // number is clamped both ways.
    EXPECT_EQ(Colors::Red + Colors::Red, Colors::Red);
    expectColor(Colors::Black - Colors::White, 0, 0, 0, 0);
    EXPECT_EQ(Colors::White * 2.0f, Colors::White);
    EXPECT_EQ(Colors::White * -1.0f, Colors::Transparent);
    expectColor(0.5f * Colors::White, 0.5f, 0.5f, 0.5f, 0.5f);
    expectColor(Color(2.f, 2.f, 2.f, 2.f) * Color(0.5f, 0.5f, 0.5f, 0.5f), 1, 1, 1, 1);
    // Colour-by-colour multiplication is not clamped: 2 × 2 gives 4.
    expectColor(Color(2.f, 2.f, 2.f, 2.f) * Color(2.f, 2.f, 2.f, 2.f), 4, 4, 4, 4);
    // Results already inside the bound are kept, so -0.5 and 2 stand.
    expectColor(Color(-1.f, 0.f, 0.f, 0.f) + Color(0.5f, 0.f, 0.f, 0.f), -0.5f, 0, 0, 0);
    expectColor(Color(3.f, 0.f, 0.f, 0.f) - Color(1.f, 0.f, 0.f, 0.f), 2, 0, 0, 0);

    Color c = Colors::Black;
    c += Color(0.25f, 0.5f, 0.75f, 1.0f);
    c -= Color(0.25f, 0.f, 0.f, 0.f);
    c *= Color(1.f, 2.f, 2.f, 1.f);
    // Alpha 1 + 1 caps at 1; red 0.25 - 0.25 gives 0; then blue 0.75 × 2 gives 1.5, unclamped.
    expectColor(c, 0, 1, 1.5f, 1);
}

TEST(Color, EqualityTreatsNanAsUnequal)
{
    const Color nan(std::nanf(""), 0.f, 0.f, 1.f);
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(Color, NamedColours)
{
    EXPECT_EQ(Colors::Gray, Colors::Grey);
    EXPECT_EQ(Colors::Aqua, Colors::Cyan);
    EXPECT_EQ(Colors::Midnightblue, Color::fromRgb(0x191970));
}

TEST(Color, ValuePtrAddressesAllFourComponents)
{
    Color c = Colors::White;
    float* p = bkf::value_ptr(c);
    p[3] = 0.25f;
    EXPECT_FLOAT_EQ(c.a, 0.25f);
    // `Color` is exactly four floats, so the pointer reaches alpha at index 3.
    static_assert(sizeof(Color) == 4 * sizeof(float));
}

} // namespace
