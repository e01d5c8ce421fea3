#pragma once

namespace bk {

/// Which walkboxes the debug drawing shows: bit 1 the merged walkboxes, bit 2 the path-finding graph,
/// bit 4 the room's walkboxes.
enum class WalkboxesFlags
{
    None = 0,
    Merged = 1,
    Graph = 2,
    Walkboxes = 4,
};

constexpr WalkboxesFlags operator|(WalkboxesFlags left, WalkboxesFlags right)
{
    return static_cast<WalkboxesFlags>(static_cast<int>(left) | static_cast<int>(right));
}

/// Whether the two values share a bit.
constexpr bool operator&(WalkboxesFlags left, WalkboxesFlags right)
{
    return (static_cast<int>(left) & static_cast<int>(right)) != 0;
}

} // namespace bk
