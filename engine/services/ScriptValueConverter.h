#pragma once

#include <bkf/QZPackValue.h>

#include <squirrel.h>

namespace bk {

/// Turns a script value into a value tree for savegames and dumps. Plain data is kept: null, bools (as
/// 0 or 1), integers (their low 32 bits), floats (as doubles), strings, arrays and tables. Functions,
/// classes, instances and the like are dropped, and so are table slots whose names begin with "_" or
/// are not strings. A nested table standing for an actor, an object or a room (its "_id") becomes a
/// reference naming it by key ({"_actorKey": ...}, {"_objectKey": ...[, "_roomKey": ...]},
/// {"_roomKey": ...}), or is dropped when it is stored under its own key or names no such object. A
/// container that holds nothing storable gives null.
///
/// A container met again inside itself (a cycle) gives null, and so does one nested deeper than
/// `MaxScriptValueDepth`, so that the tree always stays readable by `bkf::QZPackHashReader`.
/// `vm` is used for its stack, which is left as it was.
[[nodiscard]] bkf::QZPackValue toQZPackValue(HSQUIRRELVM vm, HSQOBJECT value);

/// The same on the script engine's VM (null while there is none).
[[nodiscard]] bkf::QZPackValue toQZPackValue(HSQOBJECT value);

/// The deepest nesting of arrays and tables that is converted (the outermost container is level 1).
inline constexpr int MaxScriptValueDepth = 900;

} // namespace bk
