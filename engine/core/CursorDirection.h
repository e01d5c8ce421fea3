#pragma once

namespace bk {

/// The shape of the cursor, a bit set worked out at every update.
enum class CursorDirection
{
    None = 0,
    Left = 1,
    Right = 2,
    Back = 4,
    Front = 8,
    Hotspot = 16,
};

constexpr CursorDirection operator|(CursorDirection left, CursorDirection right)
{
    return static_cast<CursorDirection>(static_cast<int>(left) | static_cast<int>(right));
}

constexpr CursorDirection& operator|=(CursorDirection& left, CursorDirection right)
{
    left = left | right;
    return left;
}

/// Whether the two values share a bit.
constexpr bool operator&(CursorDirection left, CursorDirection right)
{
    return (static_cast<int>(left) & static_cast<int>(right)) != 0;
}

} // namespace bk
