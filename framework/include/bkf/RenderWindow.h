#pragma once

#include <bkf/RenderTarget.h>

namespace bkf {

class Window;

/// The application window as a render target: GL's default framebuffer, sized by the window's
/// drawable size.
class RenderWindow : public RenderTarget
{
public:
    /// `size` is the window's drawable size; the window is attached right after with `setWindow`.
    explicit RenderWindow(const glm::ivec2& size);

    void setWindow(Window* window) { m_window = window; }
    [[nodiscard]] Window* getWindow() const { return m_window; }

    /// Makes the window's context current and binds the default framebuffer.
    void activate() override;
    /// The window's drawable size in pixels (the construction size while no window is attached).
    [[nodiscard]] glm::ivec2 getSize() const override;
    [[nodiscard]] unsigned int getHandle() const override { return 0; }

private:
    Window* m_window{nullptr};
    glm::ivec2 m_size;
};

} // namespace bkf
