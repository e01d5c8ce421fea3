#pragma once

// What the world's tests share about time: one update's step, seconds, and a trigger that counts.

#include "core/Trigger.h"

#include <bkf/TimeSpan.h>

#include <string>

namespace brelk::testing {

/// One update of the engine (17 ms).
inline const bkf::TimeSpan Frame(17 * bkf::TimeSpan::TicksPerMillisecond);

inline bkf::TimeSpan seconds(float s)
{
    return bkf::TimeSpan::seconds(s);
}

/// A trigger that counts how often it fired.
struct CountingTrigger : bk::Trigger
{
    int fired{0};
    std::string getName() override { return "counting"; }
    void trigCore() override { ++fired; }
};

} // namespace brelk::testing
