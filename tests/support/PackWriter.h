#pragma once

// The tests' pack writer is the packing tool's (tools/packing/PackWriter.h), under the tests' names.

#include "packing/PackWriter.h"

namespace brelk::testing {

using brelk::packing::PackWriter;
using brelk::packing::scramble;
using brelk::packing::scrambled;

} // namespace brelk::testing
