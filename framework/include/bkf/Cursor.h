#pragma once

struct SDL_Cursor;

namespace bkf {

/// A mouse cursor: an SDL system cursor that it owns, or an existing SDL cursor that it only wraps.
class Cursor
{
public:
    enum class Type
    {
        Arrow = 0,
        ArrowWait = 1,
        Wait = 2,
        IBeam = 3,
        Hand = 4,
        SizeHorizontal = 5,
        SizeVertical = 6,
        SizeTopLeftBottomRight = 7,
        SizeBottomLeftTopRight = 8,
        SizeAll = 9,
        Cross = 10,
        NotAllowed = 11,
    };

    /// Wraps `cursor` without owning it.
    explicit Cursor(SDL_Cursor* cursor);
    /// Creates the system cursor of `type` (the arrow for unknown values). Throws std::runtime_error
    /// "Could not load system cursor" when SDL cannot create it.
    explicit Cursor(Type type);
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor();

    /// Frees the owned cursor and creates the system cursor of `type`; holds none when that fails
    /// (and throws as the constructor does).
    void setType(Type type);

    SDL_Cursor* getHandle() const { return m_cursor; }
    bool isOwned() const { return m_owned; }

private:
    void release();

    SDL_Cursor* m_cursor{nullptr};
    bool m_owned{false};
};

} // namespace bkf
