#include "menus/MenuGeometry.h"

#include "core/Engine.h"
#include "core/InputSource.h"
#include "menus/Control.h"
#include "menus/ControlConstants.h"

#include <bkf/RenderTarget.h>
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
    return bkf::RenderTarget::mapPixelToCoords(input.getMousePosition(), screenView(), input.getTargetSize());
}

bool contains(const bkf::Rect<float>& rect, const glm::vec2& point)
{
    return point.x >= rect.min.x && point.x < rect.max.x && point.y >= rect.min.y && point.y < rect.max.y;
}

bool containsLocal(const bkf::Text& text, const glm::vec2& point)
{
    const glm::mat3 inverse = glm::inverse(text.getTransform().getTransform());
    return contains(text.getLocalBounds(), bkf::transform(inverse, point));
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
