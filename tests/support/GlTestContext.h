#pragma once

#include <bkf/Image.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace brelk::testing {

/// A hidden SDL window with an OpenGL 3.0 core context, GLEW loaded and one vertex array object
/// bound, created once per test process and kept current. Tests that draw derive their fixture from
/// `GlTest`.
class GlTestContext
{
public:
    /// Creates the context on first use; throws std::runtime_error when no display or GL is there.
    static void ensure();

    /// Waits until GL has carried out every command given to the context. The context is never
    /// deleted: a later test in the same process that shuts SDL down (a bkf::Window does at its
    /// end) closes the X display, which destroys the context with it, and Mesa's llvmpipe can hang
    /// for good when that meets rendering still in flight.
    static void finish();
};

class GlTest : public ::testing::Test
{
protected:
    void SetUp() override { GlTestContext::ensure(); }
    void TearDown() override { GlTestContext::finish(); }
};

using Rgba = std::array<std::uint8_t, 4>;

/// The pixel at (x, y) counted from the top-left of an image read back from GL (bottom row first).
Rgba glPixel(const bkf::Image& image, unsigned int x, unsigned int y);

/// Whether every channel of `actual` is within `tolerance` of `expected`.
::testing::AssertionResult nearPixel(const Rgba& actual, const Rgba& expected, int tolerance = 2);

} // namespace brelk::testing
