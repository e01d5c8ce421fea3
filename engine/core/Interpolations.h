#pragma once

namespace bk {

/// The engine's easing curves, each mapping 0..1 onto 0..1.
namespace Interpolations {

float linear(float t);
/// t to the fourth.
float easeIn(float t);
/// 1 - (t - 1) to the fourth.
float easeOut(float t);
/// 8 t^4 below one half, 1 - 8 (t - 1)^4 from there on.
float easeInOut(float t);

} // namespace Interpolations

} // namespace bk
