/*
 * Draws part of a texture as a four-vertex triangle fan. Its size is the texture size times the
 * normalised texture rect: a 256x128 texture with rect (0,0)-(0.5,0.5) gives a 128x64 quad.
 * updateGeometry rewrites positions, texture coordinates and bounds but not colours, so setColor
 * survives texture changes.
 */
#include <bkf/Sprite.h>

#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

namespace bkf {

Sprite::Sprite(const Texture& texture) : m_texture(&texture)
{
    updateGeometry();
}

Sprite::Sprite(const Texture& texture, const Rect<int>& rect)
    : m_texture(&texture), m_textureRect(texture.computeTextureCoords(rect))
{
    updateGeometry();
}

Sprite::Sprite(const Texture& texture, const Rect<float>& rect) : m_texture(&texture), m_textureRect(rect)
{
    updateGeometry();
}

void Sprite::draw(RenderTarget& target, RenderStates states) const
{
    states.transform = combineTransforms(states.transform, m_transform.getTransform());
    states.texture = m_texture;
    target.draw(PrimitiveType::TriangleFan, m_vertices.data(), m_vertices.size(), states);
}

void Sprite::setTexture(const Texture& texture, bool resetRect)
{
    m_texture = &texture;
    if (resetRect)
        m_textureRect = Rect<float>({0.0f, 0.0f}, {1.0f, 1.0f});
    updateGeometry();
}

void Sprite::setTextureRect(const Rect<int>& rect)
{
    if (!m_texture)
        return;
    m_textureRect = m_texture->computeTextureCoords(rect);
    updateGeometry();
}

void Sprite::updateGeometry()
{
    // Without a texture, the vertices and bounds keep their previous values.
    if (!m_texture)
        return;
    const glm::vec2 textureSize(m_texture->getSize());
    const glm::vec2 size = textureSize * m_textureRect.getSize();
    const glm::vec2 uvMin = m_textureRect.min;
    const glm::vec2 uvMax = m_textureRect.max;
    m_bounds = Rect<float>({0.0f, 0.0f}, size);
    // Texture v grows with position y: the y = 0 edge takes uvMin.y.
    m_vertices[0].pos = {0.0f, size.y};
    m_vertices[0].texCoords = {uvMin.x, uvMax.y};
    m_vertices[1].pos = size;
    m_vertices[1].texCoords = uvMax;
    m_vertices[2].pos = {size.x, 0.0f};
    m_vertices[2].texCoords = {uvMax.x, uvMin.y};
    m_vertices[3].pos = {0.0f, 0.0f};
    m_vertices[3].texCoords = uvMin;
}

void Sprite::setColor(const Color& color)
{
    for (Vertex& vertex : m_vertices)
        vertex.color = color;
}

void Sprite::setAnchor(Anchor anchor)
{
    m_transform.setOrigin(getAnchorPoint(m_bounds, anchor));
}

void Sprite::flipVertically()
{
    const glm::vec2 uvMin = m_textureRect.min;
    const glm::vec2 uvMax = m_textureRect.max;
    // These are fixed values rather than a swap, so a second call leaves the sprite flipped. Any
    // later updateGeometry restores the unflipped coordinates.
    m_vertices[0].texCoords = uvMin;
    m_vertices[1].texCoords = {uvMax.x, uvMin.y};
    m_vertices[2].texCoords = uvMax;
    m_vertices[3].texCoords = {uvMin.x, uvMax.y};
}

} // namespace bkf
