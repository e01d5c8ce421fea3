#pragma once

#include <cstddef>
#include <cstdint>

namespace bk {

/// One named integer constant that scripts see as a compile-time constant.
struct ScriptConstant
{
    std::int32_t value;
    const char* name;
};

/// The constants the script engine registers at start-up, in order of registration.
extern const ScriptConstant ScriptConstantTable[];
extern const std::size_t ScriptConstantCount;

/// The value of the root-table integer "PLATFORM" (the constant LINUX).
inline constexpr std::int32_t ScriptPlatform = 3;

} // namespace bk
