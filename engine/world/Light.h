#pragma once

#include "services/ScriptObject.h"

#include <bkf/Color.h>

#include <glm/vec2.hpp>
#include <squirrel.h>

namespace bk {

/// One light record of a room: a point light shining into a cone over the room's ambient colour.
/// Rooms build their 50 records with themselves; scripts take them with `createLight`.
class Light : public ScriptObject
{
public:
    /// Takes the next light id.
    Light();
    ~Light() override;

    /// The script table `createLight` made for the light (null until then).
    HSQOBJECT table{};
    bkf::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Room coordinates.
    glm::ivec2 pos{0, 0};
    float brightness{1.0f};
    /// Degrees.
    float coneDirection{0.0f};
    /// The full opening in degrees.
    float coneAngle{0.0f};
    /// The part of the cone range over which the cone's edge fades.
    float coneFalloff{0.0f};
    /// Pixels.
    float cutOffRadius{0.0f};
    /// A fraction of the cut-off radius.
    float halfRadius{0.0f};
    bool on{true};
};

} // namespace bk
