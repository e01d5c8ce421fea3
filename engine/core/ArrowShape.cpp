/*
 * Draws the use-direction arrow as one thin filled rectangle on the side its direction flag names.
 * The flags are single bits, so a combined value matches no case and draws nothing.
 */
#include "core/ArrowShape.h"

#include "core/FillRectangle.h"

namespace bk {

namespace {

constexpr int Right = 1;
constexpr int Left = 2;
constexpr int Front = 4;
constexpr int Back = 8;

} // namespace

void ArrowShape::draw(bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // Example: length 30 gives w 10, so Right draws at offset {20, -10} with size {1, 30}.
    const float w = length / 3.0f;
    switch (direction)
    {
    case Right: fillRectangle(target, states, {length - w, -w}, {1.0f, length}, color); break;
    case Left: fillRectangle(target, states, {w - length, -w}, {1.0f, length}, color); break;
    case Front: fillRectangle(target, states, {-w, length - w}, {length, 1.0f}, color); break;
    case Back: fillRectangle(target, states, {-w, w - length}, {length, 1.0f}, color); break;
    default: break;
    }
}

} // namespace bk
