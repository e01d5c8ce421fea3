/*
 * Supplies the default step of a Function, which does nothing.
 */
#include "core/Function.h"

namespace bk {

void Function::operator()(const bkf::TimeSpan&) {}

} // namespace bk
