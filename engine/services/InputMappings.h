#pragma once

#include "services/Input.h"

#include <string>

namespace bk {

/// The key of a one-byte key preference (read with `defaultValue`), the byte taken as a signed char;
/// any other length gives 0 (no key).
[[nodiscard]] InputConstants toKey(const std::string& preferenceName, const std::string& defaultValue);

/// The default key bindings.
class InputMappings
{
public:
    /// Reads the nine key preferences and binds the fifteen default chords in the manager of
    /// `Locator<CommandManager>`.
    static void registerMappings();
};

} // namespace bk
