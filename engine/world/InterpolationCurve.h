#pragma once

#include "services/InterpolationMethod.h"

namespace bk {

/// An easing curve from 0..1 onto 0..1.
using InterpolationCurve = float (*)(float);

/// The curve of a whole method value, flags included: ease-in for 2 and 5, ease-in-out for 3,
/// ease-out for 4 and 6, linear for any other value (so every value carrying Looping or Swing).
InterpolationCurve getInterpolationCurve(InterpolationMethod method);
/// Whether the method carries Looping or Swing.
bool isLooping(InterpolationMethod method);

} // namespace bk
