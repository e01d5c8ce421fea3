/*
 * Registers a pack's natives as global script functions, one table row at a time, in table order.
 */
#include "scripting/Pack.h"

#include "scripting/ScriptEngine.h"

namespace bk {

Pack::~Pack() = default;

void Pack::registerNatives(std::initializer_list<NativeFunction> natives)
{
    for (const auto& native : natives)
        ScriptEngine::registerGlobalFunction(native.function, native.name);
}

} // namespace bk
