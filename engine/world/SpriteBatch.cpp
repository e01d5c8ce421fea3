/*
 * Gathers sprites into one vertex and index buffer for each run of equal texture, shader and blend
 * mode, and draws each run as a single indexed triangle call. A Scope makes a batch the open one
 * on a render target through the file-level pointers. It flushes any batch that was open before
 * and restores that batch when the scope ends, so nested scopes behave as a stack. The static
 * current and flush let drawing code reach the open batch by its target. add places each sprite's
 * four corners on the CPU.
 */
#include "world/SpriteBatch.h"

#include "world/LightingShader.h"

#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace bk {

namespace {

/// The batch open for drawing (drawing happens on one thread).
SpriteBatch* g_pOpen = nullptr;
// The target of the open batch, so that drawing on another target neither joins nor flushes it.
const bkf::RenderTarget* g_pOpenTarget = nullptr;

/// Quads a batch holds at most: their corners must be numbered by 16-bit indices.
constexpr std::size_t MaxSprites = 65536 / 4;

bool sameBlend(const bkf::BlendMode& a, const bkf::BlendMode& b)
{
    return a.colorSrcFactor == b.colorSrcFactor && a.colorDstFactor == b.colorDstFactor &&
           a.colorEquation == b.colorEquation && a.alphaSrcFactor == b.alphaSrcFactor &&
           a.alphaDstFactor == b.alphaDstFactor && a.alphaEquation == b.alphaEquation;
}

} // namespace

SpriteBatch::Scope::Scope(SpriteBatch& batch, bkf::RenderTarget& target) : m_batch(batch), m_pOuter(g_pOpen)
{
    // The outer batch's sprites must reach their target before anything the inner batch draws, to
    // keep drawing order.
    if (m_pOuter != nullptr)
        m_pOuter->flush();
    m_batch.m_pTarget = &target;
    g_pOpen = &batch;
    g_pOpenTarget = &target;
}

SpriteBatch::Scope::~Scope()
{
    m_batch.flush();
    g_pOpen = m_pOuter;
    // The outer batch becomes open again on its own target.
    g_pOpenTarget = m_pOuter != nullptr ? m_pOuter->m_pTarget : nullptr;
}

SpriteBatch* SpriteBatch::current(const bkf::RenderTarget& target)
{
    return enabled && g_pOpenTarget == &target ? g_pOpen : nullptr;
}

void SpriteBatch::flush(const bkf::RenderTarget& target)
{
    if (g_pOpenTarget == &target && g_pOpen != nullptr)
        g_pOpen->flush();
}

bool SpriteBatch::isUnlit(const bkf::RenderStates& states)
{
    if (states.shader == nullptr)
        return true;
    const LightingShader* pLighting = LightingShader::from(states.shader);
    // Any other shader yields null from from(), or has lights or tinted ambient, and so needs its
    // own draw.
    return pLighting != nullptr && pLighting->getNumberLights() == 0 &&
           pLighting->getAmbientColor() == bkf::Colors::White;
}

void SpriteBatch::add(const bkf::Texture& texture, const bkf::Rect<int>& frame, const bkf::Color& color,
                      const bkf::RenderStates& states)
{
    // Example: MaxSprites is 16384, so at 65536 vertices the batch is flushed; the last sprite
    // kept used indices 65532 to 65535, which still fit 16 bits.
    if (!m_vertices.empty() && (m_pTexture != &texture || m_pShader != states.shader ||
                                !sameBlend(m_blendMode, states.blendMode) || m_vertices.size() >= 4 * MaxSprites))
        flush();
    m_pTexture = &texture;
    m_pShader = states.shader;
    m_blendMode = states.blendMode;

    // the corners and texture coordinates of a sprite of the frame, as `bkf::Sprite` makes them
    const bkf::Rect<float> uv = texture.computeTextureCoords(frame);
    const glm::vec2 size = glm::vec2(texture.getSize()) * uv.getSize();
    const glm::vec2 corners[4] = {{0.0f, size.y}, size, {size.x, 0.0f}, {0.0f, 0.0f}};
    const glm::vec2 coords[4] = {{uv.min.x, uv.max.y}, uv.max, {uv.max.x, uv.min.y}, uv.min};
    // Index of this sprite's first corner: the fourth sprite gets 12.
    const auto first = static_cast<std::uint16_t>(m_vertices.size());
    for (int i = 0; i < 4; ++i)
    {
        // points are row vectors multiplied from the left, as the vertex shader does
        const glm::vec3 placed = glm::vec3(corners[i], 1.0f) * states.transform;
        m_vertices.push_back({{placed.x, placed.y}, color, coords[i]});
    }
    // Two triangles, corners 0-1-2 and 0-2-3; for a first index of 8 this adds 8, 9, 10, 8, 10,
    // 11.
    for (const int corner : {0, 1, 2, 0, 2, 3})
        m_indices.push_back(static_cast<std::uint16_t>(first + corner));
    // Counts every sprite ever added; flush does not reset it.
    ++m_sprites;
}

void SpriteBatch::flush()
{
    // Without a target the gathered sprites stay in the buffers.
    if (m_vertices.empty() || m_pTarget == nullptr)
        return;
    bkf::RenderStates states;
    states.texture = m_pTexture;
    states.shader = m_pShader;
    states.blendMode = m_blendMode;
    m_pTarget->draw(bkf::PrimitiveType::Triangles, m_vertices.data(), m_vertices.size(), m_indices.data(),
                    m_indices.size(), states);
    m_vertices.clear();
    m_indices.clear();
}

} // namespace bk
