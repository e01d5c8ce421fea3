#pragma once

namespace bk {

/// Which way an actor faces. Any integer may be stored; these are the four the engine names.
enum class Facing : int
{
    RIGHT = 1,
    LEFT = 2,
    FRONT = 4,
    BACK = 8,
};

/// From which side an entity is used; the same numbers as `Facing`.
enum class UseDirection : int
{
    RIGHT = 1,
    LEFT = 2,
    FRONT = 4,
    BACK = 8,
};

} // namespace bk
