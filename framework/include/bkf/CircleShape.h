#pragma once

#include <bkf/Shape.h>

namespace bkf {

/// A regular polygon approximating a circle inside the square (0, 0)-(2r, 2r); point 0 is at the top
/// and the points run clockwise on the screen.
class CircleShape : public Shape
{
public:
    CircleShape(float radius, std::size_t pointCount);

    void setRadius(float radius);
    [[nodiscard]] float getRadius() const { return m_radius; }
    void setPointCount(std::size_t count);

    [[nodiscard]] std::size_t getPointCount() const override { return m_pointCount; }
    [[nodiscard]] glm::vec2 getPoint(std::size_t index) const override;

private:
    float m_radius;
    std::size_t m_pointCount;
};

} // namespace bkf
