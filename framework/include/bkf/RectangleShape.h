#pragma once

#include <bkf/Shape.h>

namespace bkf {

/// A rectangle from (0, 0) to its size.
class RectangleShape : public Shape
{
public:
    explicit RectangleShape(const glm::vec2& size = {0.0f, 0.0f});
    /// A rectangle of the rect's size, positioned at its minimum corner.
    explicit RectangleShape(const Rect<float>& rect);

    void setSize(const glm::vec2& size);
    [[nodiscard]] const glm::vec2& getSize() const { return m_size; }

    [[nodiscard]] std::size_t getPointCount() const override { return 4; }
    [[nodiscard]] glm::vec2 getPoint(std::size_t index) const override;

private:
    glm::vec2 m_size;
};

} // namespace bkf
