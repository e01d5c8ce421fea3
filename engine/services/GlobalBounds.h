#pragma once

#include <bkf/Rect.h>

namespace bkf {
class Sprite;
class Text;
} // namespace bkf

namespace bk {

/// The drawable's local bounds mapped through its transform: the axis-aligned box of the corners.
[[nodiscard]] bkf::Rect<float> getGlobalBounds(const bkf::Text& text);
[[nodiscard]] bkf::Rect<float> getGlobalBounds(const bkf::Sprite& sprite);

} // namespace bk
