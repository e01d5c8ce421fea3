#pragma once

#include <glm/vec2.hpp>

namespace bkf {

/// A line segment with its bounding values and its line a·x + b·y + c = 0, normalised so that
/// `distance` is a true signed distance (unless the segment has no length).
struct Segment
{
    glm::vec2 start;
    glm::vec2 end;
    float minX;
    float maxX;
    float minY;
    float maxY;
    float a;
    float b;
    float c;

    Segment(const glm::vec2& start, const glm::vec2& end);

    /// Divides a, b and c by √(a² + b²) when that is above 1e-9; returns the length.
    float normalize();
    /// Signed distance of the point from the line.
    float distance(const glm::vec2& point) const { return a * point.x + b * point.y + c; }

    friend bool operator==(const Segment& left, const Segment& right)
    {
        return left.start == right.start && left.end == right.end;
    }
    friend bool operator!=(const Segment& left, const Segment& right) { return !(left == right); }
};

} // namespace bkf
