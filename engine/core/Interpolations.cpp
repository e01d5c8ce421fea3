/*
 * Easing curves built on the fourth power; easeInOut scales both halves by 8 so they meet at 0.5
 * when t is 0.5, and easeOut(0.5) is 0.9375.
 */
#include "core/Interpolations.h"

namespace bk::Interpolations {

namespace {

float fourth(float value)
{
    const float square = value * value;
    return square * square;
}

} // namespace

float linear(float t)
{
    return t;
}

float easeIn(float t)
{
    return fourth(t);
}

float easeOut(float t)
{
    return 1.0f - fourth(t - 1.0f);
}

float easeInOut(float t)
{
    return t < 0.5f ? 8.0f * fourth(t) : 1.0f - 8.0f * fourth(t - 1.0f);
}

} // namespace bk::Interpolations
