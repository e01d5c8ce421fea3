#pragma once

#include <bkf/Color.h>
#include <bkf/Drawable.h>

#include <glm/vec2.hpp>

#include <vector>

namespace bk {

/// Draws the path an actor walks: a yellow line through its points with a dot on each; room
/// coordinates (y up) flipped against the height of the target's view.
class PathDrawable : public bkf::Drawable
{
public:
    explicit PathDrawable(std::vector<glm::vec2> path);
    void draw(bkf::RenderTarget& target, bkf::RenderStates states) const override;

    [[nodiscard]] const std::vector<glm::vec2>& getPath() const { return m_path; }

    /// Draws a filled circle of the radius at `position` (its top-left corner when `origin` is 0)
    /// under the states; the shared dot of the debug drawables.
    static void drawDot(bkf::RenderTarget& target, const bkf::RenderStates& states, float radius,
                        const glm::vec2& origin, const glm::vec2& position, const bkf::Color& color);

private:
    std::vector<glm::vec2> m_path;
};

} // namespace bk
