#pragma once

namespace bk {

/// How high an actor reaches for a thing.
enum class Reaching : int
{
    High = 0,
    Med = 1,
    Low = 2,
};

} // namespace bk
