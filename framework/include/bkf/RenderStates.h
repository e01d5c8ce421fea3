#pragma once

#include <bkf/BlendMode.h>

#include <glm/mat3x3.hpp>

namespace bkf {

class Shader;
class Texture;

/// What a draw call is drawn with. Passed by value; the pointers do not own.
struct RenderStates
{
    /// Maps the vertex positions into world coordinates before the target's view is applied.
    glm::mat3 transform{1.0f};
    const Texture* texture{nullptr};
    const Shader* shader{nullptr};
    BlendMode blendMode{};
};

/// The matrix that applies `first` to a point, then `second` (matrices in the layout of View.h).
inline glm::mat3 combineTransforms(const glm::mat3& first, const glm::mat3& second)
{
    // Points are row vectors (x, y, 1) multiplied from the left: p·first·second.
    return first * second;
}

} // namespace bkf
