#pragma once

namespace bk {

/// Random numbers over the C library's srand/rand, whose one state the whole process shares.
class RandomNumberGenerator
{
public:
    /// Seeds with the current calendar time in seconds.
    RandomNumberGenerator();

    void setSeed(long seed);
    [[nodiscard]] long getSeed() const { return m_seed; }

    /// A number from min to max inclusive; bounds given the wrong way round are swapped.
    long generateLong(long min, long max);
    /// min + (max - min) * (rand() * 2^-31), in single precision.
    float generateFloat(float min, float max);

private:
    long m_seed{0};
};

} // namespace bk
