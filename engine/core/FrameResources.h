#pragma once

#include <bkf/RenderTexture.h>
#include <bkf/Shader.h>

#include <glm/vec2.hpp>

#include <array>
#include <memory>

namespace bk {

/// What the engine draws a frame with: the room's effect shader, the fade shader and the four render
/// textures of the room's composition. The shaders compile on first use; the textures live across
/// frames and are made anew only when the target's size changes.
struct FrameResources
{
    bkf::Shader effectShader;
    /// The fade shader was tried (it may have failed to build).
    bool fadeShaderTried{false};
    bkf::Shader fadeShader;
    /// The room, the room through its effect, the fading room, and that one copied.
    std::array<std::unique_ptr<bkf::RenderTexture>, 4> textures;
    glm::ivec2 size{0, 0};

    /// Render textures made so far by every engine of the process (the frame benchmark counts them).
    static inline long long texturesCreated{0};
};

} // namespace bk
