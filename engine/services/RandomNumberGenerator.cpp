/*
 * Draws random numbers from the C library generator: setSeed reseeds it, and the two generators
 * map rand() into integer and float ranges.
 */
#include "services/RandomNumberGenerator.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace bk {

RandomNumberGenerator::RandomNumberGenerator()
{
    setSeed(static_cast<long>(std::time(nullptr)));
}

void RandomNumberGenerator::setSeed(long seed)
{
    m_seed = seed;
    // Reseeding the shared generator also changes what every other rand() user in the process
    // gets.
    std::srand(static_cast<unsigned int>(seed));
}

long RandomNumberGenerator::generateLong(long min, long max)
{
    if (max < min)
        std::swap(min, max);
    // the span in unsigned arithmetic: no overflow, and the full range wraps to 0 (any number fits)
    const std::uint64_t span = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min) + 1u;
    const auto draw = static_cast<std::uint64_t>(std::rand());
    // For 1 to 6 the span is 6, so a draw of 17 gives offset 5 and the result 6.
    const std::uint64_t offset = span == 0 ? draw : draw % span;
    return static_cast<long>(static_cast<std::uint64_t>(min) + offset);
}

float RandomNumberGenerator::generateFloat(float min, float max)
{
    return min + (max - min) * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f));
}

} // namespace bk
