#pragma once

// What the menus share about the 1280 x 720 screen they are laid out in: its view, the pointer
// mapped into it, hit tests and the colour of a control's state.

#include <bkf/Color.h>
#include <bkf/Rect.h>
#include <bkf/View.h>

#include <glm/vec2.hpp>

#include <string>

namespace bkf {
class RenderTarget;
class Text;
} // namespace bkf

namespace bk {

class Engine;
class SpriteSheet;

namespace MenuGeometry {

inline constexpr float ScreenWidth = 1280.0f;
inline constexpr float ScreenHeight = 720.0f;
inline constexpr float CenterX = 640.0f;
/// The menus' pictures are drawn at four times the size of their 320 x 180 art.
inline constexpr float ArtScale = 4.0f;

/// A view of the whole 1280 x 720 screen.
[[nodiscard]] bkf::View screenView();
/// The pointer of the engine's button snapshot (where this update's click was made) mapped into the
/// 1280 x 720 screen over the render target.
[[nodiscard]] glm::vec2 screenPointer(const Engine& engine);
/// Minimum corner inside, maximum corner outside.
[[nodiscard]] bool contains(const bkf::Rect<float>& rect, const glm::vec2& point);
/// The point taken into the text's own coordinates lies in its local bounds (half-open).
[[nodiscard]] bool containsLocal(const bkf::Text& text, const glm::vec2& point);
/// Dims the whole screen with half-transparent black and draws the sheet's frame centred on it, in the
/// 320 x 180 art view (origin on whole pixels when asked); the target's view is left as it was.
void drawBackdrop(bkf::RenderTarget& target, const SpriteSheet& sheet, const std::string& frame,
                  bool wholePixelOrigin = false);
/// Normal, hovered or disabled colour by a control's state.
[[nodiscard]] bkf::Color stateColor(int state);

} // namespace MenuGeometry
} // namespace bk
