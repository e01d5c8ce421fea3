#include "services/ScriptObject.h"

namespace bk {

ScriptObject::~ScriptObject() = default;

} // namespace bk
