#pragma once

namespace bk {

/// The kind of a room object; only ordinary objects can be touched.
enum class ObjectType : int
{
    Object = 0,
    Spot = 1,
    Prop = 2,
    Trigger = 3,
};

} // namespace bk
