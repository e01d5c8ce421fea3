/*
 * Maps interpolation method values to easing curves and tells whether a method repeats.
 */
#include "world/InterpolationCurve.h"

#include "core/Interpolations.h"

namespace bk {

InterpolationCurve getInterpolationCurve(InterpolationMethod method)
{
    // The switch uses the whole integer, so any flag bit sends the value to the linear default.
    switch (static_cast<int>(method)) {
    case 2:
    case 5:
        return Interpolations::easeIn;
    case 3:
        return Interpolations::easeInOut;
    case 4:
    case 6:
        return Interpolations::easeOut;
    default:
        return Interpolations::linear;
    }
}

bool isLooping(InterpolationMethod method)
{
    return (static_cast<int>(method) & 0x30) != 0;
}

} // namespace bk
