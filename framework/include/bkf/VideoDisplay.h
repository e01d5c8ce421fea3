#pragma once

#include <bkf/DisplayMode.h>
#include <bkf/Rect.h>

#include <iterator>
#include <string>

namespace bkf {

/// One connected display, by its SDL index; every query asks SDL.
class VideoDisplay
{
public:
    explicit VideoDisplay(int index) : m_index(index) {}

    int getId() const { return m_index; }
    /// The display's name, empty for an index that SDL does not know.
    std::string getName() const;
    /// The display's area in desktop coordinates, from (x, y) to (x + w, y + h).
    Rect<int> getBounds() const;
    /// The modes of this display, at the first one.
    DisplayModeIterator getDisplayModes() const { return DisplayModeIterator(m_index); }

private:
    int m_index;
};

/// Walks the connected displays.
class VideoDisplayIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = VideoDisplay;
    using difference_type = std::ptrdiff_t;
    using pointer = const VideoDisplay*;
    using reference = const VideoDisplay&;

    VideoDisplayIterator() : m_display(0) {}
    explicit VideoDisplayIterator(int index) : m_display(index) {}

    VideoDisplayIterator begin() const { return VideoDisplayIterator(0); }
    VideoDisplayIterator end() const;
    VideoDisplayIterator cbegin() const { return begin(); }
    VideoDisplayIterator cend() const { return end(); }

    VideoDisplayIterator& operator++()
    {
        m_display = VideoDisplay(m_display.getId() + 1);
        return *this;
    }
    VideoDisplayIterator operator++(int)
    {
        VideoDisplayIterator previous = *this;
        ++*this;
        return previous;
    }
    const VideoDisplay& operator*() const { return m_display; }
    const VideoDisplay* operator->() const { return &m_display; }

    friend bool operator==(const VideoDisplayIterator& left, const VideoDisplayIterator& right)
    {
        return left.m_display.getId() == right.m_display.getId();
    }
    friend bool operator!=(const VideoDisplayIterator& left, const VideoDisplayIterator& right)
    {
        return !(left == right);
    }

private:
    VideoDisplay m_display;
};

} // namespace bkf
