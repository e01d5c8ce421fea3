/*
 * Turns the points a derived shape supplies through getPointCount and getPoint into a filled
 * polygon with an optional outline. updateGeometry lays the points out as a triangle fan around
 * their bounding-box centre, then refreshes colours, texture coordinates and the outline; each
 * setter refreshes only what it changed. Texture coordinates map the bounds from updateBounds or
 * updateAutoBounds linearly onto the texture rect.
 */
#include <bkf/Shape.h>

#include <bkf/RenderTarget.h>
#include <bkf/Texture.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

namespace bkf {

namespace {

/// The unit vector of `v`, or zero for a zero-length `v` (two equal points give no direction).
glm::vec2 normalizeOrZero(const glm::vec2& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec2(0.0f);
}

/// The outer offset of an outline corner from the normals of its two edges: the mitre that keeps
/// both edges at unit distance. Edges that fold back onto each other (na = -nb) have no mitre; the
/// corner is then offset along one edge's normal.
glm::vec2 mitreOffset(const glm::vec2& na, const glm::vec2& nb)
{
    // The offset's projection on each normal is (1 + na.nb) / denominator = 1. For example, na =
    // (1,0) and nb = (0,1) give denominator 1 and offset (1,1).
    const float denominator = 1.0f + glm::dot(na, nb);
    if (denominator > 1e-6f)
        return (na + nb) / denominator;
    return na != glm::vec2(0.0f) ? na : nb;
}

} // namespace

void Shape::draw(RenderTarget& target, RenderStates states) const
{
    states.transform = combineTransforms(states.transform, m_transform.getTransform());
    states.texture = m_texture;
    target.draw(PrimitiveType::TriangleFan, m_vertices.data(), m_vertices.size(), states);
    // Drawn after the fill and without its texture. With zero thickness, outline vertices left
    // from before are not drawn.
    if (m_outlineThickness > 0.0f) {
        states.texture = nullptr;
        target.draw(PrimitiveType::TriangleStrip, m_outlineVertices.data(), m_outlineVertices.size(), states);
    }
}

void Shape::setTexture(const Texture& texture, bool resetRect)
{
    m_texture = &texture;
    if (resetRect) {
        m_textureRect = Rect<float>({0.0f, 0.0f}, {1.0f, 1.0f});
        updateTexCoords();
    }
}

void Shape::setTextureRect(const Rect<float>& rect)
{
    m_textureRect = rect;
    updateTexCoords();
}

void Shape::setTextureRect(const Rect<int>& rect)
{
    // Pixel rectangles need the texture size to convert, so this does nothing before a texture is
    // set.
    if (!m_texture)
        return;
    m_textureRect = m_texture->computeTextureCoords(rect);
    updateTexCoords();
}

void Shape::setColor(const Color& color)
{
    m_fillColor = color;
    updateColors();
}

void Shape::setOutlineColor(const Color& color)
{
    m_outlineColor = color;
    updateOutlineColors();
}

void Shape::setOutlineThickness(float thickness)
{
    m_outlineThickness = thickness;
    updateOutline();
}

void Shape::setAnchor(Anchor anchor)
{
    // The origin is taken from the current bounds once; later changes to the bounds do not move
    // it.
    m_transform.setOrigin(getAnchorPoint(m_bounds, anchor));
}

void Shape::updateGeometry()
{
    const std::size_t count = getPointCount();
    // Vertex 0 is the centre, 1 to count are the points, and count + 1 repeats point 1 to close
    // the fan. A square (0,0),(2,0),(2,2),(0,2) gives centre (1,1) and six vertices.
    m_vertices.resize(count + 2);

    constexpr float huge = std::numeric_limits<float>::max();
    glm::vec2 low(huge, huge);
    glm::vec2 high(-huge, -huge);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec2 point = getPoint(i);
        m_vertices[i + 1].pos = point;
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    m_vertices[count + 1].pos = m_vertices[1].pos;
    m_vertices[0].pos = count == 0 ? glm::vec2(0.0f) : (low + high) * 0.5f;

    updateColors();
    updateTexCoords();
    updateOutline();
}

void Shape::updateOutline()
{
    // Without a fill (the geometry is not built yet) there is no edge to outline: the geometry's
    // build runs this again.
    if (m_outlineThickness <= 0.0f || m_vertices.size() < 2)
        return;

    const std::size_t count = m_vertices.size() - 2;
    // Holds an inner and an outer point per corner, plus the first pair repeated to close the
    // strip.
    m_outlineVertices.resize(2 * count + 2);
    const glm::vec2 centre = m_vertices[0].pos;
    for (std::size_t i = 0; i < count; ++i) {
        // For the first corner the previous point wraps to the last one; for the last corner, p2
        // is the repeated first point.
        const glm::vec2 p0 = m_vertices[i == 0 ? count : i].pos;
        const glm::vec2 p1 = m_vertices[i + 1].pos;
        const glm::vec2 p2 = m_vertices[i + 2].pos;

        // Each normal is perpendicular to its edge. Tracing square corner (2,0): na = (0,1) and nb
        // = (-1,0) are flipped to (0,-1) and (1,0), so the outer point is (2,0) +
        // (1,-1)*thickness.
        glm::vec2 na = normalizeOrZero({p0.y - p1.y, p1.x - p0.x});
        glm::vec2 nb = normalizeOrZero({p1.y - p2.y, p2.x - p1.x});
        // Both normals point away from the centre.
        if (glm::dot(na, centre - p1) > 0.0f)
            na = -na;
        if (glm::dot(nb, centre - p1) > 0.0f)
            nb = -nb;

        m_outlineVertices[2 * i].pos = p1;
        m_outlineVertices[2 * i + 1].pos = p1 + mitreOffset(na, nb) * m_outlineThickness;
    }
    m_outlineVertices[2 * count].pos = m_outlineVertices[0].pos;
    m_outlineVertices[2 * count + 1].pos = m_outlineVertices[1].pos;
    updateOutlineColors();
}

void Shape::updateBounds(const Rect<float>& bounds)
{
    m_bounds = bounds;
    updateTexCoords();
}

void Shape::updateAutoBounds()
{
    // The centre and the closing duplicate lie inside the points' box, so all vertices give the
    // points' bounds. The outline is not included.
    if (m_vertices.empty()) {
        m_bounds = Rect<float>();
    } else {
        glm::vec2 low = m_vertices[0].pos;
        glm::vec2 high = low;
        for (const Vertex& vertex : m_vertices) {
            low = glm::min(low, vertex.pos);
            high = glm::max(high, vertex.pos);
        }
        m_bounds = Rect<float>(low, high);
    }
    updateTexCoords();
}

void Shape::updateColors()
{
    for (Vertex& vertex : m_vertices)
        vertex.color = m_fillColor;
}

void Shape::updateOutlineColors()
{
    for (Vertex& vertex : m_outlineVertices)
        vertex.color = m_outlineColor;
}

void Shape::updateTexCoords()
{
    const glm::vec2 boundsSize = m_bounds.getSize();
    const glm::vec2 rectSize = m_textureRect.getSize();
    // Zero-width or zero-height bounds would divide by zero, so every vertex then takes the rect's
    // min corner instead.
    const bool hasArea = boundsSize.x > 0.0f && boundsSize.y > 0.0f;
    for (Vertex& vertex : m_vertices) {
        // For example, bounds (0,0)-(100,50) and rect (0,0)-(0.5,1) map vertex (50,25) to
        // (0.25,0.5).
        vertex.texCoords =
            hasArea ? m_textureRect.min + (vertex.pos - m_bounds.min) / boundsSize * rectSize : m_textureRect.min;
    }
}

} // namespace bkf
