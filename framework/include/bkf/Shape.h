#pragma once

#include <bkf/Anchor.h>
#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/Rect.h>
#include <bkf/Transform.h>
#include <bkf/Vertex.h>

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace bkf {

class Texture;

/// A filled polygon with an optional outline outside its edge. The fill is a triangle fan around the
/// centre of the points; the outline a triangle strip of inner and outer vertex pairs.
class Shape : public Drawable
{
public:
    Shape() = default;

    void draw(RenderTarget& target, RenderStates states) const override;

    [[nodiscard]] virtual std::size_t getPointCount() const = 0;
    /// Point `index` in local coordinates.
    [[nodiscard]] virtual glm::vec2 getPoint(std::size_t index) const = 0;

    [[nodiscard]] Transform& getTransform() { return m_transform; }
    [[nodiscard]] const Transform& getTransform() const { return m_transform; }

    /// Keeps a pointer to the texture; with `resetRect` the whole texture is shown.
    void setTexture(const Texture& texture, bool resetRect);
    [[nodiscard]] const Texture* getTexture() const { return m_texture; }
    /// The part of the texture shown, in normalised texture coordinates.
    void setTextureRect(const Rect<float>& rect);
    /// The part of the texture shown, in texture pixels; nothing happens without a texture.
    void setTextureRect(const Rect<int>& rect);
    [[nodiscard]] const Rect<float>& getTextureRect() const { return m_textureRect; }

    void setColor(const Color& color);
    [[nodiscard]] const Color& getColor() const { return m_fillColor; }
    void setOutlineColor(const Color& color);
    [[nodiscard]] const Color& getOutlineColor() const { return m_outlineColor; }
    /// 0 draws no outline.
    void setOutlineThickness(float thickness);
    [[nodiscard]] float getOutlineThickness() const { return m_outlineThickness; }

    [[nodiscard]] const Rect<float>& getLocalBounds() const { return m_bounds; }
    /// Puts the transform's origin on a point of the local bounds.
    void setAnchor(Anchor anchor);

    [[nodiscard]] const std::vector<Vertex>& getFillVertices() const { return m_vertices; }
    [[nodiscard]] const std::vector<Vertex>& getOutlineVertices() const { return m_outlineVertices; }

protected:
    /// Rebuilds the fill from the points, then the outline.
    void updateGeometry();
    /// Rebuilds the outline from the fill (only with a positive thickness).
    void updateOutline();
    void updateBounds(const Rect<float>& bounds);
    /// Bounds = the bounding box of the fill.
    void updateAutoBounds();
    void updateColors();
    void updateOutlineColors();
    void updateTexCoords();

private:
    const Texture* m_texture{nullptr};
    std::vector<Vertex> m_vertices;
    std::vector<Vertex> m_outlineVertices;
    Rect<float> m_bounds;
    Rect<float> m_textureRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    Color m_fillColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_outlineColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_outlineThickness{0.0f};
    Transform m_transform;
};

} // namespace bkf
