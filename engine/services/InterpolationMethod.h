#pragma once

namespace bk {

/// An easing curve: the script's interpolation value + 1 in the low bits, with the flags Looping and
/// Swing. Made from script values by `bk::toInterpolationMethod`.
enum class InterpolationMethod : int
{
    None = 0,
    Linear = 1,
    EaseIn = 2,
    EaseInOut = 3,
    EaseOut = 4,
    SlowEaseIn = 5,
    SlowEaseOut = 6,
    Looping = 0x10,
    Swing = 0x20,
};

} // namespace bk
