#pragma once

#include <bkf/Color.h>
#include <bkf/Drawable.h>

namespace bk {

/// A bar pointing an object's use direction (right 1, left 2, front 4, back 8) away from the origin;
/// any other direction draws nothing.
class ArrowShape : public bkf::Drawable
{
public:
    ArrowShape(float barLength, int useDirection, const bkf::Color& barColor)
        : length(barLength), direction(useDirection), color(barColor)
    {
    }

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    float length;
    int direction;
    bkf::Color color;
};

} // namespace bk
