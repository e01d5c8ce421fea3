/*
 * Draws the use-position cross as a vertical and a horizontal one-pixel bar meeting at the origin.
 */
#include "core/CrossShape.h"

#include "core/FillRectangle.h"

namespace bk {

void CrossShape::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    fillRectangle(target, states, {0.0f, -3.0f}, {1.0f, 7.0f}, color);
    fillRectangle(target, states, {-3.0f, 0.0f}, {7.0f, 1.0f}, color);
}

} // namespace bk
