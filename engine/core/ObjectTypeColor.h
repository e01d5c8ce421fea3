#pragma once

#include "world/ObjectType.h"

#include <bkf/Color.h>

namespace bk {

/// The debug colour of an object type: object red, spot green, prop blue, trigger magenta, else black.
[[nodiscard]] bkf::Color toColor(const ObjectType& type);

} // namespace bk
