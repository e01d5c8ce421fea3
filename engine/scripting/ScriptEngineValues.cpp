// Engine values as script values: points and rectangles as plain tables.
#include "scripting/ScriptEngine.h"

namespace bk {

namespace {

/// A coordinate truncated toward zero, saturated at the integer range (NaN reads as 0).
int truncate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

void setInteger(HSQUIRRELVM v, const char* name, SQInteger value)
{
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    sq_newslot(v, -3, SQFalse);
}

} // namespace

template <>
void ScriptEngine::push<glm::ivec2>(HSQUIRRELVM v, glm::ivec2 value)
{
    sq_newtable(v);
    setInteger(v, "x", value.x);
    setInteger(v, "y", value.y);
}

template <>
void ScriptEngine::push<glm::vec2>(HSQUIRRELVM v, glm::vec2 value)
{
    push(v, glm::ivec2(truncate(value.x), truncate(value.y)));
}

template <>
void ScriptEngine::push<bkf::Rect<int>>(HSQUIRRELVM v, bkf::Rect<int> value)
{
    sq_newtable(v);
    setInteger(v, "x1", value.min.x);
    setInteger(v, "y1", value.min.y);
    setInteger(v, "x2", value.max.x);
    setInteger(v, "y2", value.max.y);
}

} // namespace bk
