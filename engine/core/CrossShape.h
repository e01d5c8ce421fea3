#pragma once

#include <bkf/Color.h>
#include <bkf/Drawable.h>

namespace bk {

/// A small cross (7 pixels wide and high) centred on the origin: marks an object's use position.
class CrossShape : public bkf::Drawable
{
public:
    explicit CrossShape(const bkf::Color& crossColor) : color(crossColor) {}

    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    bkf::Color color;
};

} // namespace bk
