/*
 * Converts SDL display-mode data into the framework's own types and walks the modes of one
 * display. toPixelFormat maps SDL pixel format codes onto PixelFormat. DisplayMode asks SDL for
 * one mode by display and mode index, then fills in its size, depth, refresh rate and format.
 * DisplayModeIterator holds one DisplayMode and steps it from index 0 up to the mode count SDL
 * reports, asking SDL again at each step.
 */
#include <bkf/DisplayMode.h>

#include <SDL.h>

namespace bkf {

// Each listed SDL code maps onto the enumerator of the same name; any other code yields
// PixelFormat::Unlisted.
PixelFormat toPixelFormat(std::uint32_t sdlFormat)
{
    switch (sdlFormat)
    {
    case SDL_PIXELFORMAT_INDEX1LSB: return PixelFormat::Index1Lsb;
    case SDL_PIXELFORMAT_INDEX1MSB: return PixelFormat::Index1Msb;
    case SDL_PIXELFORMAT_INDEX4LSB: return PixelFormat::Index4Lsb;
    case SDL_PIXELFORMAT_INDEX4MSB: return PixelFormat::Index4Msb;
    case SDL_PIXELFORMAT_INDEX8: return PixelFormat::Index8;
    case SDL_PIXELFORMAT_RGB332: return PixelFormat::RGB332;
    case SDL_PIXELFORMAT_RGB444: return PixelFormat::RGB444;
    case SDL_PIXELFORMAT_RGB555: return PixelFormat::RGB555;
    case SDL_PIXELFORMAT_BGR555: return PixelFormat::BGR555;
    case SDL_PIXELFORMAT_ARGB4444: return PixelFormat::ARGB4444;
    case SDL_PIXELFORMAT_RGBA4444: return PixelFormat::RGBA4444;
    case SDL_PIXELFORMAT_ABGR4444: return PixelFormat::ABGR4444;
    case SDL_PIXELFORMAT_BGRA4444: return PixelFormat::BGRA4444;
    case SDL_PIXELFORMAT_ARGB1555: return PixelFormat::ARGB1555;
    case SDL_PIXELFORMAT_RGBA5551: return PixelFormat::RGBA5551;
    case SDL_PIXELFORMAT_ABGR1555: return PixelFormat::ABGR1555;
    case SDL_PIXELFORMAT_BGRA5551: return PixelFormat::BGRA5551;
    case SDL_PIXELFORMAT_RGB565: return PixelFormat::RGB565;
    case SDL_PIXELFORMAT_BGR565: return PixelFormat::BGR565;
    case SDL_PIXELFORMAT_RGB24: return PixelFormat::RGB24;
    case SDL_PIXELFORMAT_BGR24: return PixelFormat::BGR24;
    case SDL_PIXELFORMAT_RGB888: return PixelFormat::RGB888;
    case SDL_PIXELFORMAT_RGBX8888: return PixelFormat::RGBX8888;
    case SDL_PIXELFORMAT_BGR888: return PixelFormat::BGR888;
    case SDL_PIXELFORMAT_BGRX8888: return PixelFormat::BGRX8888;
    case SDL_PIXELFORMAT_ARGB8888: return PixelFormat::ARGB8888;
    case SDL_PIXELFORMAT_RGBA8888: return PixelFormat::RGBA8888;
    case SDL_PIXELFORMAT_ABGR8888: return PixelFormat::ABGR8888;
    case SDL_PIXELFORMAT_BGRA8888: return PixelFormat::BGRA8888;
    case SDL_PIXELFORMAT_ARGB2101010: return PixelFormat::ARGB2101010;
    case SDL_PIXELFORMAT_YV12: return PixelFormat::YV12;
    case SDL_PIXELFORMAT_IYUV: return PixelFormat::IYUV;
    case SDL_PIXELFORMAT_YUY2: return PixelFormat::YUY2;
    case SDL_PIXELFORMAT_UYVY: return PixelFormat::UYVY;
    case SDL_PIXELFORMAT_YVYU: return PixelFormat::YVYU;
    case SDL_PIXELFORMAT_NV12: return PixelFormat::NV12;
    case SDL_PIXELFORMAT_NV21: return PixelFormat::NV21;
    default: return PixelFormat::Unlisted;
    }
}

DisplayMode::DisplayMode(int display, int mode) : displayIndex(display), modeIndex(mode)
{
    SDL_DisplayMode sdl{};
    // When SDL reports an error, for example for a mode index past the last one, the indices are
    // kept but size, depth, rate and format stay as their member initializers left them.
    if (SDL_GetDisplayMode(display, mode, &sdl) != 0)
        return;
    size = {sdl.w, sdl.h};
    // Bits 8 to 15 of an SDL format code hold its bits per pixel, the same field SDL_BITSPERPIXEL
    // reads; for ARGB8888 this gives 32.
    bitsPerPixel = static_cast<std::int32_t>((sdl.format >> 8) & 0xFF);
    refreshRate = sdl.refresh_rate;
    format = toPixelFormat(sdl.format);
}

DisplayModeIterator::DisplayModeIterator(int displayIndex) : m_mode(displayIndex, 0) {}

DisplayModeIterator::DisplayModeIterator(int displayIndex, int modeIndex) : m_mode(displayIndex, modeIndex) {}

DisplayModeIterator DisplayModeIterator::begin() const
{
    return DisplayModeIterator(m_mode.displayIndex, 0);
}

DisplayModeIterator DisplayModeIterator::end() const
{
    const int count = SDL_GetNumDisplayModes(m_mode.displayIndex);
    // SDL returns a negative count on error; clamping gives end() index 0, the same index begin()
    // uses.
    return DisplayModeIterator(m_mode.displayIndex, count < 0 ? 0 : count);
}

DisplayModeIterator& DisplayModeIterator::operator++()
{
    // Advancing builds a fresh DisplayMode for the next index, so each step is one SDL query;
    // stepping onto the end index asks for a mode that does not exist and leaves its fields
    // unfilled.
    m_mode = DisplayMode(m_mode.displayIndex, m_mode.modeIndex + 1);
    return *this;
}

DisplayModeIterator DisplayModeIterator::operator++(int)
{
    // The copy is taken before the step, so the caller gets the mode the iterator pointed at
    // beforehand.
    DisplayModeIterator previous = *this;
    ++*this;
    return previous;
}

} // namespace bkf
