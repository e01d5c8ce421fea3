/*
 * Checks bkf::toPixelFormat against a table of SDL pixel formats, comparing the underlying integer
 * of the result with the expected value. Formats it does not map, here BGR444, UNKNOWN and an
 * all-ones code, give 0.
 */
#include <bkf/DisplayMode.h>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(PixelFormatTest, MapsSdlFormats)
{
    struct Case
    {
        std::uint32_t sdl;
        int expected;
    };
    const Case cases[] = {
        {SDL_PIXELFORMAT_INDEX1LSB, 1}, {SDL_PIXELFORMAT_INDEX8, 5},    {SDL_PIXELFORMAT_RGB332, 6},
        {SDL_PIXELFORMAT_BGR555, 9},    {SDL_PIXELFORMAT_BGRA5551, 17}, {SDL_PIXELFORMAT_RGB565, 18},
        {SDL_PIXELFORMAT_RGB24, 20},    {SDL_PIXELFORMAT_RGB888, 22},   {SDL_PIXELFORMAT_BGRX8888, 25},
        {SDL_PIXELFORMAT_ARGB8888, 26}, {SDL_PIXELFORMAT_BGRA8888, 29}, {SDL_PIXELFORMAT_ARGB2101010, 30},
        {SDL_PIXELFORMAT_YV12, 31},     {SDL_PIXELFORMAT_NV21, 37},     {SDL_PIXELFORMAT_BGR444, 0},
        {SDL_PIXELFORMAT_UNKNOWN, 0},   {0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(bkf::toPixelFormat(c.sdl)), c.expected) << SDL_GetPixelFormatName(c.sdl);
}

} // namespace
