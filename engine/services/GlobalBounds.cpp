/*
 * Computes world-space bounding boxes for texts and sprites by mapping each one's local bounds
 * through its transform matrix.
 */
#include "services/GlobalBounds.h"

#include <bkf/Sprite.h>
#include <bkf/Text.h>
#include <bkf/Transform.h>

namespace bk {

bkf::Rect<float> getGlobalBounds(const bkf::Text& text)
{
    return bkf::transform(text.getTransform().getTransform(), text.getLocalBounds());
}

bkf::Rect<float> getGlobalBounds(const bkf::Sprite& sprite)
{
    return bkf::transform(sprite.getTransform().getTransform(), sprite.getLocalBounds());
}

} // namespace bk
