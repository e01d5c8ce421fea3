#pragma once

#include <bkf/Anchor.h>
#include <bkf/Color.h>
#include <bkf/Drawable.h>
#include <bkf/Rect.h>
#include <bkf/Transform.h>
#include <bkf/Vertex.h>

#include <array>

namespace bkf {

class Texture;

/// A textured rectangle cut out of a texture, (0, 0)-(w, h) in local coordinates, where w and h are
/// the pixel size of the part of the texture it shows.
class Sprite : public Drawable
{
public:
    Sprite() = default;
    explicit Sprite(const Texture& texture);
    /// Shows the pixel rectangle `rect` of the texture.
    Sprite(const Texture& texture, const Rect<int>& rect);
    /// Shows the normalised rectangle `rect` of the texture.
    Sprite(const Texture& texture, const Rect<float>& rect);

    void draw(RenderTarget& target, RenderStates states) const override;

    /// Keeps a pointer to the texture; with `resetRect` the whole texture is shown.
    void setTexture(const Texture& texture, bool resetRect);
    [[nodiscard]] const Texture* getTexture() const { return m_texture; }
    /// The part of the texture shown, in texture pixels; nothing happens without a texture.
    void setTextureRect(const Rect<int>& rect);
    [[nodiscard]] const Rect<float>& getTextureRect() const { return m_textureRect; }
    /// Rebuilds the quad from the texture's size and the texture rectangle.
    void updateGeometry();

    void setColor(const Color& color);
    [[nodiscard]] const Color& getColor() const { return m_vertices[0].color; }

    /// (0, 0)-(w, h).
    [[nodiscard]] const Rect<float>& getLocalBounds() const { return m_bounds; }
    /// Puts the transform's origin on a point of the local bounds.
    void setAnchor(Anchor anchor);

    /// Shows the texture upside down (for images stored bottom row first) until the quad is rebuilt.
    void flipVertically();

    [[nodiscard]] Transform& getTransform() { return m_transform; }
    [[nodiscard]] const Transform& getTransform() const { return m_transform; }

    [[nodiscard]] const std::array<Vertex, 4>& getVertices() const { return m_vertices; }

private:
    const Texture* m_texture{nullptr};
    Rect<float> m_textureRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    Rect<float> m_bounds;
    std::array<Vertex, 4> m_vertices{};
    Transform m_transform;
};

} // namespace bkf
