#pragma once

#include <bkf/Drawable.h>

namespace bkf {
class Walkbox;
}

namespace bk {

/// Draws the outline of a walkbox: green while enabled, red when not; room coordinates (y up)
/// flipped against the given height.
class WalkboxDrawable : public bkf::Drawable
{
public:
    WalkboxDrawable(const bkf::Walkbox& walkbox, float height);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

private:
    const bkf::Walkbox& m_walkbox;
    float m_height;
};

} // namespace bk
