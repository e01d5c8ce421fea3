/*
 * Draws the current frame of an animation and of its direct layers. framePlacement builds the
 * matrix that puts a trimmed sheet frame back where it sat in its untrimmed source image, centred
 * on the origin and optionally mirrored. drawFrame combines that matrix with the caller's
 * transform. For unlit states it hands the sprite to the target's current sprite batch; otherwise
 * it flushes the batch, sets the lighting shader's uniforms and draws the sprite itself. Frames
 * that are hidden, out of range or null, or whose texture is missing or empty, are skipped.
 */
#include "world/AnimDrawable.h"

#include "services/Locator.h"
#include "world/Animation.h"
#include "world/LightingShader.h"
#include "world/ResourceManager.h"
#include "world/SpriteBatch.h"

#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/Texture.h>
#include <bkf/Transform.h>

#include <cmath>

namespace bk {

glm::mat3 AnimDrawable::framePlacement(const SpriteSheetItem& item, const glm::ivec2& offset, bool flipX)
{
    // in floats: the numbers come from data files and may be anything
    const auto sourceWidth = static_cast<float>(item.sourceSize.x);
    const auto sourceHeight = static_cast<float>(item.sourceSize.y);
    // Half the source size, truncated, with the height rounded up: a 40x61 source gives (20, 31).
    const glm::vec2 origin(std::trunc(sourceWidth * 0.5f), std::trunc((sourceHeight + 1.0f) * 0.5f));
    const auto minX = static_cast<float>(item.spriteSourceSize.min.x);
    const auto minY = static_cast<float>(item.spriteSourceSize.min.y);
    const auto ox = static_cast<float>(offset.x);
    const auto oy = static_cast<float>(offset.y);
    // The offset's y is subtracted. With source 40x61, trim min (5, 3) and offset (2, 1), the
    // frame goes to (7, 2) - (20, 31) = (-13, -29); flipped, x becomes 40 - 5 - 2 = 33, giving
    // (13, -29).
    const glm::vec2 placed = flipX ? glm::vec2(sourceWidth - minX - ox, minY - oy) : glm::vec2(minX + ox, minY - oy);

    bkf::Transform transform;
    // Mirroring happens around the frame's local x 0, so the frame spans leftward from the placed
    // x, which is measured from the source's right edge.
    if (flipX)
        transform.setScale({-1.0f, 1.0f});
    transform.setPosition(placed - origin);
    return transform.getTransform();
}

void AnimDrawable::drawFrame(const Animation& animation, const glm::vec2& position, bkf::RenderTarget& target,
                             const bkf::RenderStates& states) const
{
    if (!animation.visible || animation.frames.empty())
        return;
    const int index = animation.frameIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= animation.frames.size())
        return;
    const SpriteSheetItem& item = animation.frames[static_cast<std::size_t>(index)];
    if (item.isNull)
        return;
    // Offsets may be shorter than the frames, and a frame past their end gets no displacement.
    const glm::ivec2 offset = static_cast<std::size_t>(index) < animation.offsets.size()
                                  ? animation.offsets[static_cast<std::size_t>(index)]
                                  : glm::ivec2(0, 0);

    ResourceManager* resources = Locator<ResourceManager>::get();
    // Without a resource manager nothing is drawn.
    if (!resources)
        return;
    const std::shared_ptr<bkf::Texture> texture = resources->tryGetTexture(animation.texture);
    if (!texture || texture->getSize().x == 0 || texture->getSize().y == 0)
        return;
    const glm::mat3 placement = framePlacement(item, offset, m_flipX);
    bkf::RenderStates spriteStates = states;
    spriteStates.transform = bkf::combineTransforms(placement, states.transform);

    SpriteBatch* batch = SpriteBatch::current(target);
    // The batch takes the sprite only when the states are unlit, and no direct draw follows.
    if (batch && SpriteBatch::isUnlit(states)) {
        batch->add(*texture, item.frame, m_color, spriteStates);
        return;
    }
    // a lit sprite sets uniforms of its own: what was gathered is drawn first
    if (batch)
        batch->flush();
    if (LightingShader* shader = LightingShader::from(states.shader)) {
        const glm::vec2 textureSize(texture->getSize());
        const glm::vec2 frameSize(item.frame.getSize());
        const glm::vec2 sourceSize(item.sourceSize);
        shader->setTexture(*texture);
        shader->setContentSize(sourceSize);
        // The shader gets the room position with y negated, shifted by half the frame size.
        shader->setSpriteOffset({position.x - frameSize.x / 2.0f, -position.y - frameSize.y / 2.0f});
        // Sheet position as a fraction of the texture: a frame at (64, 128) in a 512x512 texture
        // gives (0.125, 0.25). The size passed next uses the untrimmed source size, not the
        // frame's size.
        shader->setSpritePosInSheet(glm::vec2(item.frame.min) / textureSize);
        shader->setSpriteSizeRelToSheet(sourceSize / textureSize);
    }

    bkf::Sprite sprite(*texture, item.frame);
    sprite.setColor(m_color);
    sprite.draw(target, spriteStates);
}

void AnimDrawable::draw(const glm::vec2& position, bkf::RenderTarget& target, bkf::RenderStates states) const
{
    // The animation's own frame is drawn first and each direct layer over it in order; layers
    // nested deeper are not drawn.
    if (!m_animation || (m_animation->frames.empty() && m_animation->layers.empty()))
        return;
    drawFrame(*m_animation, position, target, states);
    for (const Animation& layer : m_animation->layers)
        drawFrame(layer, position, target, states);
}

} // namespace bk
