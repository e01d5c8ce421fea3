/*
 * Builds TimeSpan values from a float count of some unit and adds or subtracts them on their int64
 * tick count. Any result that would not fit throws std::overflow_error instead of wrapping.
 */
#include <bkf/TimeSpan.h>

#include <cmath>
#include <stdexcept>

namespace bkf {

namespace {

// The float nearest to INT64_MAX / 10000: the largest whole millisecond count that still fits in ticks.
constexpr float MaxMilliseconds = 922337180385280.0f;

std::int64_t checkedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum;
    // The GCC/Clang builtin stores the wrapped sum and returns true when it overflowed.
    if (__builtin_add_overflow(a, b, &sum))
        throw std::overflow_error("TimeSpan overflow");
    return sum;
}

std::int64_t checkedSub(std::int64_t a, std::int64_t b)
{
    std::int64_t diff;
    if (__builtin_sub_overflow(a, b, &diff))
        throw std::overflow_error("TimeSpan overflow");
    return diff;
}

} // namespace

// unitMilliseconds is the unit's length in milliseconds. The value is rounded to whole
// milliseconds before conversion to ticks: 1.5 with unit 1000 gives 1500.5, which truncates to
// 1500, and -2.3 with unit 1 gives -2.8, which truncates to -2.
TimeSpan TimeSpan::interval(float value, int unitMilliseconds)
{
    if (std::isnan(value))
        throw std::invalid_argument("value cannot be nan (not a number)");
    const float product = static_cast<float>(unitMilliseconds) * value;
    // Round half away from zero; -0.0 counts as non-negative.
    const double rounded = static_cast<double>(product) + (value >= 0.0f ? 0.5 : -0.5);
    const float milliseconds = static_cast<float>(rounded);
    // The negated form makes a NaN product (zero unit times infinity) fail too; infinities are out
    // of range. Both throw overflow_error.
    if (!(milliseconds <= MaxMilliseconds && milliseconds >= -MaxMilliseconds))
        throw std::overflow_error("Specifed time is tool int64_t");
    // The int64 cast truncates toward zero; together with the ±0.5 above, that does the rounding.
    return TimeSpan(static_cast<std::int64_t>(milliseconds) * TicksPerMillisecond);
}

TimeSpan& TimeSpan::operator+=(TimeSpan other)
{
    m_ticks = checkedAdd(m_ticks, other.m_ticks);
    return *this;
}

TimeSpan& TimeSpan::operator-=(TimeSpan other)
{
    m_ticks = checkedSub(m_ticks, other.m_ticks);
    return *this;
}

// left is a copy, so the compound operator never changes the caller's value.
TimeSpan operator+(TimeSpan left, TimeSpan right)
{
    return left += right;
}

TimeSpan operator-(TimeSpan left, TimeSpan right)
{
    return left -= right;
}

} // namespace bkf
