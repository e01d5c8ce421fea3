#pragma once

#include <cstdint>

namespace bkf {

/// A duration as a signed count of 100-nanosecond ticks.
class TimeSpan
{
public:
    static constexpr std::int64_t TicksPerMillisecond = 10000;
    static constexpr std::int64_t TicksPerSecond = 10000000;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : m_ticks(ticks) {}

    /// `value` units of `unitMilliseconds` ms each, rounded half away from zero to whole milliseconds.
    /// Throws std::invalid_argument for NaN and std::overflow_error when out of range.
    static TimeSpan interval(float value, int unitMilliseconds);
    static TimeSpan seconds(float value) { return interval(value, 1000); }
    static TimeSpan milliseconds(float value) { return interval(value, 1); }

    constexpr std::int64_t getTicks() const { return m_ticks; }
    float getTotalSeconds() const { return static_cast<float>(m_ticks) * 1e-7f; }
    float getTotalMilliseconds() const { return static_cast<float>(m_ticks) * 1e-4f; }

    TimeSpan& operator+=(TimeSpan other);
    TimeSpan& operator-=(TimeSpan other);

    static const TimeSpan Zero;

private:
    std::int64_t m_ticks{0};
};

inline constexpr TimeSpan TimeSpan::Zero{};

TimeSpan operator+(TimeSpan left, TimeSpan right);
TimeSpan operator-(TimeSpan left, TimeSpan right);

constexpr bool operator==(TimeSpan l, TimeSpan r) { return l.getTicks() == r.getTicks(); }
constexpr bool operator!=(TimeSpan l, TimeSpan r) { return l.getTicks() != r.getTicks(); }
constexpr bool operator<(TimeSpan l, TimeSpan r) { return l.getTicks() < r.getTicks(); }
constexpr bool operator>(TimeSpan l, TimeSpan r) { return l.getTicks() > r.getTicks(); }
constexpr bool operator<=(TimeSpan l, TimeSpan r) { return l.getTicks() <= r.getTicks(); }
constexpr bool operator>=(TimeSpan l, TimeSpan r) { return l.getTicks() >= r.getTicks(); }

} // namespace bkf
