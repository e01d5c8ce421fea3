#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <iterator>

namespace bkf {

/// A pixel format of a display mode; `Unlisted` stands for every format not named here.
enum class PixelFormat
{
    Unlisted = 0,
    Index1Lsb,
    Index1Msb,
    Index4Lsb,
    Index4Msb,
    Index8,
    RGB332,
    RGB444,
    RGB555,
    BGR555,
    ARGB4444,
    RGBA4444,
    ABGR4444,
    BGRA4444,
    ARGB1555,
    RGBA5551,
    ABGR1555,
    BGRA5551,
    RGB565,
    BGR565,
    RGB24,
    BGR24,
    RGB888,
    RGBX8888,
    BGR888,
    BGRX8888,
    ARGB8888,
    RGBA8888,
    ABGR8888,
    BGRA8888,
    ARGB2101010,
    YV12,
    IYUV,
    YUY2,
    UYVY,
    YVYU,
    NV12,
    NV21,
};

/// The pixel format of an SDL pixel format value.
PixelFormat toPixelFormat(std::uint32_t sdlFormat);

/// One display mode, copied from SDL when it is made. A mode index that SDL does not know gives
/// a zero size, zero bits, zero refresh rate and an unlisted format.
struct DisplayMode
{
    std::int32_t displayIndex{0};
    std::int32_t modeIndex{0};
    glm::ivec2 size{0, 0};
    std::int32_t bitsPerPixel{0};
    std::int32_t refreshRate{0}; ///< Hz, 0 when SDL gives none
    PixelFormat format{PixelFormat::Unlisted};

    DisplayMode(int displayIndex, int modeIndex);
};

/// Walks the display modes of one display.
class DisplayModeIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DisplayMode;
    using difference_type = std::ptrdiff_t;
    using pointer = const DisplayMode*;
    using reference = const DisplayMode&;

    explicit DisplayModeIterator(int displayIndex);
    DisplayModeIterator(int displayIndex, int modeIndex);

    DisplayModeIterator begin() const;
    DisplayModeIterator end() const;
    DisplayModeIterator cbegin() const { return begin(); }
    DisplayModeIterator cend() const { return end(); }

    DisplayModeIterator& operator++();
    DisplayModeIterator operator++(int);
    const DisplayMode& operator*() const { return m_mode; }
    const DisplayMode* operator->() const { return &m_mode; }

    friend bool operator==(const DisplayModeIterator& left, const DisplayModeIterator& right)
    {
        return left.m_mode.displayIndex == right.m_mode.displayIndex &&
               left.m_mode.modeIndex == right.m_mode.modeIndex;
    }
    friend bool operator!=(const DisplayModeIterator& left, const DisplayModeIterator& right)
    {
        return !(left == right);
    }

private:
    DisplayMode m_mode;
};

} // namespace bkf
