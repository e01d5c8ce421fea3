/*
 * Wraps an SDL cursor that is either borrowed from a raw pointer or created from a system cursor
 * type and owned. Only owned cursors are freed by `release`, which the destructor, move assignment
 * and `setType` all call before taking a new cursor.
 */
#include <bkf/Cursor.h>

#include <SDL.h>

#include <stdexcept>
#include <utility>

namespace bkf {

namespace {

SDL_SystemCursor toSystemCursor(Cursor::Type type)
{
    switch (type)
    {
    case Cursor::Type::ArrowWait: return SDL_SYSTEM_CURSOR_WAITARROW;
    case Cursor::Type::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case Cursor::Type::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case Cursor::Type::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::Type::SizeHorizontal: return SDL_SYSTEM_CURSOR_SIZEWE;
    case Cursor::Type::SizeVertical: return SDL_SYSTEM_CURSOR_SIZENS;
    case Cursor::Type::SizeTopLeftBottomRight: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case Cursor::Type::SizeBottomLeftTopRight: return SDL_SYSTEM_CURSOR_SIZENESW;
    case Cursor::Type::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::Type::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Cursor::Type::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

SDL_Cursor* createSystemCursor(Cursor::Type type)
{
    SDL_Cursor* cursor = SDL_CreateSystemCursor(toSystemCursor(type));
    // Creation failure throws instead of leaving a null cursor behind.
    if (cursor == nullptr)
        throw std::runtime_error("Could not load system cursor");
    return cursor;
}

} // namespace

Cursor::Cursor(SDL_Cursor* cursor) : m_cursor(cursor), m_owned(false) {}

Cursor::Cursor(Type type) : m_cursor(createSystemCursor(type)), m_owned(true) {}

// The source ends null and unowned, so its destructor frees nothing.
Cursor::Cursor(Cursor&& other) noexcept
    : m_cursor(std::exchange(other.m_cursor, nullptr)), m_owned(std::exchange(other.m_owned, false))
{
}

Cursor& Cursor::operator=(Cursor&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_cursor = std::exchange(other.m_cursor, nullptr);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

Cursor::~Cursor()
{
    release();
}

void Cursor::setType(Type type)
{
    // If creating the new cursor throws, this object is left empty and unowned.
    release();
    m_cursor = createSystemCursor(type);
    m_owned = true;
}

void Cursor::release()
{
    if (m_cursor != nullptr && m_owned)
        SDL_FreeCursor(m_cursor);
    m_cursor = nullptr;
    m_owned = false;
}

} // namespace bkf
