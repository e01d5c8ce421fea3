#pragma once

#include "core/NonCopyable.h"

#include <bkf/TimeSpan.h>

namespace bk {

/// Something stepped once per update until it reports itself finished: property motors, script
/// waits, the steps of a verb sentence, timed callbacks. Owned through a `std::unique_ptr` by whoever
/// runs it.
class Function : public NonCopyable
{
public:
    /// True once the function has finished.
    [[nodiscard]] virtual bool isElapsed() = 0;
    /// One step, with the time elapsed since the previous one; nothing by default.
    virtual void operator()(const bkf::TimeSpan& elapsed);
    virtual ~Function() = default;
};

} // namespace bk
