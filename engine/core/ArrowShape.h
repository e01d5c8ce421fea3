#pragma once

#include <bkf/Color.h>
#include <bkf/Drawable.h>

namespace bk {

/// A bar pointing an object's use direction (right 1, left 2, front 4, back 8) away from the origin;
/// any other direction draws nothing.
class ArrowShape : public bkf::Drawable
{
public:
    ArrowShape(float length, int direction, const bkf::Color& color)
        : length(length), direction(direction), color(color)
    {
    }

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    float length;
    int direction;
    bkf::Color color;
};

} // namespace bk
