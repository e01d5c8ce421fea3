#pragma once

#include <bkf/Color.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>

namespace bkf {

/// One vertex as it lies in the GL vertex buffer: position, colour, normalised texture coordinates.
struct Vertex
{
    glm::vec2 pos{0.0f, 0.0f};
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec2 texCoords{0.0f, 0.0f};
};

static_assert(sizeof(Vertex) == 32, "Vertex is uploaded to GL as 32 tightly packed bytes");
static_assert(offsetof(Vertex, color) == 8 && offsetof(Vertex, texCoords) == 24, "unexpected Vertex layout");

/// How a vertex array is assembled into primitives.
enum class PrimitiveType : std::uint32_t
{
    Points,
    LineStrip,
    LineLoop,
    Lines,
    TriangleStrip,
    TriangleFan,
    Triangles,
};

} // namespace bkf
