// The random pick of a sound trigger, apart from the trigger's play so that it stands alone.
#include "services/SoundTrigger.h"

namespace bk {

int SoundTrigger::pick(std::uint32_t& state, int count)
{
    constexpr std::uint64_t Modulus = 2147483647;
    const auto n = static_cast<std::uint64_t>(count);
    const std::uint64_t share = (Modulus - 2) / n;
    do
    {
        state = static_cast<std::uint32_t>(static_cast<std::uint64_t>(state) * 16807 % Modulus);
    } while (state - 1 >= n * share);
    return static_cast<int>((state - 1) / share);
}

} // namespace bk
