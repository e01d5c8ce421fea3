#pragma once

#include <glm/vec2.hpp>

namespace bkf {

/// An axis-aligned rectangle given by its minimum and maximum corners (not position and size).
/// In the framework's drawing coordinates `min` is the top-left corner.
template<typename T>
struct Rect
{
    using Vec = glm::vec<2, T, glm::defaultp>;

    Vec min{0, 0};
    Vec max{0, 0};

    constexpr Rect() = default;
    constexpr Rect(const Vec& minCorner, const Vec& maxCorner) : min(minCorner), max(maxCorner) {}

    constexpr T getWidth() const { return max.x - min.x; }
    constexpr T getHeight() const { return max.y - min.y; }
    constexpr Vec getSize() const { return max - min; }

    friend constexpr bool operator==(const Rect& left, const Rect& right)
    {
        return left.min == right.min && left.max == right.max;
    }
    friend constexpr bool operator!=(const Rect& left, const Rect& right) { return !(left == right); }
};

using IntRect = Rect<int>;
using FloatRect = Rect<float>;

} // namespace bkf
