/*
 * Queries SDL about one display by index. A failed query gives an empty name or empty bounds, and
 * the end iterator holds the display count.
 */
#include <bkf/VideoDisplay.h>

#include <SDL.h>

namespace bkf {

std::string VideoDisplay::getName() const
{
    const char* name = SDL_GetDisplayName(m_index);
    return name != nullptr ? name : "";
}

Rect<int> VideoDisplay::getBounds() const
{
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(m_index, &bounds) != 0)
        return {};
    // SDL's x, y, w, h become min and max corners.
    return {{bounds.x, bounds.y}, {bounds.x + bounds.w, bounds.y + bounds.h}};
}

VideoDisplayIterator VideoDisplayIterator::end() const
{
    return VideoDisplayIterator(SDL_GetNumVideoDisplays());
}

} // namespace bkf
