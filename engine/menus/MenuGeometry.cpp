/*
 * Holds the layout helpers the menus share: the fixed 1280 by 720 view, the pointer mapped into
 * it, half-open hit tests, the dimmed art backdrop and the state colours.
 */
#include "menus/MenuGeometry.h"

#include "core/Engine.h"
#include "core/InputSource.h"
#include "menus/Control.h"
#include "menus/ControlConstants.h"

#include "world/SpriteSheet.h"

#include <bkf/RectangleShape.h>
#include <bkf/RenderTarget.h>
#include <bkf/Sprite.h>
#include <bkf/Text.h>
#include <bkf/Transform.h>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace bk::MenuGeometry {

bkf::View screenView()
{
    return bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {ScreenWidth, ScreenHeight}));
}

glm::vec2 screenPointer(const Engine& engine)
{
    const InputSource& input = engine.getInputSource();
    // The snapshot pixel is mapped through the screen view stretched over the target size, so on a
    // 2560 by 1440 target the pixel (1280, 720) becomes (640, 360).
    return bkf::RenderTarget::mapPixelToCoords(input.getSnapshotPosition(), screenView(), input.getTargetSize());
}

bool contains(const bkf::Rect<float>& rect, const glm::vec2& point)
{
    // The test is half-open, so of two rectangles that share an edge, only one is hit by a point
    // on that edge.
    return point.x >= rect.min.x && point.x < rect.max.x && point.y >= rect.min.y && point.y < rect.max.y;
}

bool containsLocal(const bkf::Text& text, const glm::vec2& point)
{
    // Undoing the text's transform removes its position, origin and scale before the point is
    // compared with the untransformed bounds.
    const glm::mat3 inverse = glm::inverse(text.getTransform().getTransform());
    return contains(text.getLocalBounds(), bkf::transform(inverse, point));
}

void drawBackdrop(bkf::RenderTarget& target, const SpriteSheet& sheet, const std::string& frame, bool wholePixelOrigin)
{
    const bkf::View kept = target.getView();
    target.setView(bkf::View(bkf::Rect<float>({0.0f, 0.0f}, {320.0f, 180.0f})));
    bkf::RectangleShape shade({320.0f, 180.0f});
    shade.setColor(bkf::Color(0, 0, 0, 128));
    shade.draw(target, {});
    if (const auto texture = sheet.getTexture())
    {
        const bkf::Rect<int> rect = sheet.getRect(frame);
        bkf::Sprite sprite(*texture, rect);
        // Integer halving keeps the origin on a whole art pixel: a 75 by 41 frame gets (37, 20)
        // instead of (37.5, 20.5).
        sprite.getTransform().setOrigin(wholePixelOrigin ? glm::vec2(rect.getSize() / 2) : glm::vec2(rect.getSize()) / 2.0f);
        sprite.getTransform().setPosition({160.0f, 90.0f});
        sprite.draw(target, {});
    }
    target.setView(kept);
}

bkf::Color stateColor(int state)
{
    switch (state)
    {
    case Control::Hovered:
        return ControlConstants::HoverColor;
    case Control::Disabled:
        return ControlConstants::DisabledColor;
    default:
        return ControlConstants::NormalColor;
    }
}

} // namespace bk::MenuGeometry
