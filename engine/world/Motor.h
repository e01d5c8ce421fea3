#pragma once

#include "core/Function.h"

#include <memory>

namespace bk {

/// One motor slot of an entity: the function that drives a property and whether it runs. A disabled
/// slot keeps its function until a new one of its kind replaces it.
struct Motor
{
    bool enabled{false};
    std::unique_ptr<Function> function;
};

} // namespace bk
