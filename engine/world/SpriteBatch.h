#pragma once

#include <bkf/BlendMode.h>
#include <bkf/Color.h>
#include <bkf/Rect.h>
#include <bkf/RenderStates.h>
#include <bkf/Vertex.h>

#include <cstdint>
#include <vector>

namespace bkf {
class RenderTarget;
class Shader;
class Texture;
} // namespace bkf

namespace bk {

class LightingShader;

/// Draws consecutive sprites that share a texture, a shader and a blend mode, and need no uniforms of
/// their own, with one draw call: their corners are placed on the CPU and drawn together as triangles.
///
/// A room layer opens its batch on the target while it draws (`Scope`); sprite drawing code asks for
/// the open batch (`current`) and adds unlit sprites to it, and flushes it before it draws anything
/// else itself or changes a shader's uniforms, so that the order of the pictures stays as drawn.
class SpriteBatch
{
public:
    /// Sprites are gathered (the default) or each drawn alone: the frames look the same either way.
    static inline bool enabled{true};

    /// Opens the batch on the target for its lifetime; the batch is flushed when it ends.
    class Scope
    {
    public:
        Scope(SpriteBatch& batch, bkf::RenderTarget& target);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SpriteBatch& m_batch;
        SpriteBatch* m_pOuter;
    };

    /// The batch open on the target, or null (also while batching is off).
    [[nodiscard]] static SpriteBatch* current(const bkf::RenderTarget& target);
    /// Draws what the batch open on the target holds, if one is open.
    static void flush(const bkf::RenderTarget& target);

    /// Whether a sprite drawn with the states needs no uniforms of its own: no shader, or a lighting
    /// shader that lights nothing (no lights, white ambient).
    [[nodiscard]] static bool isUnlit(const bkf::RenderStates& states);

    /// Adds the frame of the texture, tinted, placed by the states' transform (as a `bkf::Sprite` at
    /// the origin draws); a change of texture, shader or blend mode flushes the sprites before.
    void add(const bkf::Texture& texture, const bkf::Rect<int>& frame, const bkf::Color& color,
             const bkf::RenderStates& states);
    /// Draws the gathered sprites (if any) and empties the batch; its buffers stay for the next ones.
    void flush();

    /// Sprites added since the batch was made (the benchmarks report them).
    [[nodiscard]] std::uint64_t getSpriteCount() const { return m_sprites; }

private:
    bkf::RenderTarget* m_pTarget{nullptr};
    const bkf::Texture* m_pTexture{nullptr};
    const bkf::Shader* m_pShader{nullptr};
    bkf::BlendMode m_blendMode{};
    std::vector<bkf::Vertex> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::uint64_t m_sprites{0};
};

} // namespace bk
