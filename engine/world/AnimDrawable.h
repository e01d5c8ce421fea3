#pragma once

#include <bkf/Color.h>
#include <bkf/RenderStates.h>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

namespace bkf {
class RenderTarget;
}

namespace bk {

struct Animation;
struct SpriteSheetItem;

/// Draws the current frame of an animation (not owned) and of its direct layers through the room's
/// lighting shader.
class AnimDrawable
{
public:
    void setAnim(const Animation* animation) { m_animation = animation; }
    [[nodiscard]] const Animation* getAnim() const { return m_animation; }
    void setFlipX(bool flipX) { m_flipX = flipX; }
    void setColor(const bkf::Color& color) { m_color = color; }

    /// `position` is the owner's room position, which only the lighting shader reads; the states'
    /// shader should be the room's `LightingShader`.
    void draw(const glm::vec2& position, bkf::RenderTarget& target, bkf::RenderStates states) const;

    /// Where a frame goes, before the states' transform: the matrix that maps the frame's own pixels
    /// so that its untrimmed source image is centred on (0, 0), mirrored with it when flipped.
    static glm::mat3 framePlacement(const SpriteSheetItem& item, const glm::ivec2& offset, bool flipX);

private:
    void drawFrame(const Animation& animation, const glm::vec2& position, bkf::RenderTarget& target,
                   const bkf::RenderStates& states) const;

    const Animation* m_animation{nullptr};
    bool m_flipX{false};
    bkf::Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace bk
