#pragma once

#include <bkf/Cursor.h>

#include <glm/vec2.hpp>

#include <string>

struct SDL_Window;

namespace bkf {

struct Event;

struct WindowConfig
{
    std::string title;
    glm::ivec2 size{1024, 768};
    bool verticalSync{true};
    bool fullscreen{false};
    bool resizable{true};
};

/// The one window of the program with its OpenGL context, the vertex array object that the renderer
/// draws with, and the debug UI's back ends.
class Window
{
public:
    /// Drawable width divided by window width, measured by the last `init`.
    static float dpiScale;

    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    /// Opens the window, creates its GL context and starts the debug UI. Throws std::runtime_error
    /// when SDL, the window, the context or GLEW fails; what was created is released by the destructor.
    void init(const WindowConfig& config);

    /// Takes the next SDL event; true when `event` was filled. False for an empty queue, for an event
    /// that the debug UI takes (it wants text input or the mouse) and for an event of no known kind.
    bool pollEvent(Event& event);
    /// Presents the frame.
    void display();
    /// Makes the window's context current (when another one is) and binds framebuffer 0.
    void activate();

    /// The drawable size in pixels.
    glm::ivec2 getFramebufferSize() const;
    /// The drawable size in pixels.
    glm::ivec2 getSize() const;

    void setVerticalSyncEnabled(bool enabled);
    bool isVerticalSyncEnabled() const;
    void setTitle(const std::string& title);
    std::string getTitle() const;
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const;
    void setWindowResizable(bool resizable);
    bool isWindowResizable() const;
    void setSize(const glm::ivec2& size);
    glm::ivec2 getPosition() const;
    void setPosition(const glm::ivec2& position);
    float getBrightness() const;
    void setBrightness(float brightness);
    bool isMinimized() const;
    void minimize();
    bool isMaximized() const;
    void maximize();
    void restore();
    bool isVisible() const;
    void setVisible(bool visible);
    bool isDecorated() const;
    void setDecorated(bool decorated);
    void setMouseCursorVisible(bool visible);
    bool isMouseCursorVisible() const;
    void setMouseCursorGrabbed(bool grabbed);
    bool isMouseCursorGrabbed() const;
    void setMouseCursor(const Cursor& cursor);
    Cursor getMouseCursor() const;

    SDL_Window* getNativeHandle() const { return m_window; }
    void* getGLContext() const { return m_context; }

private:
    SDL_Window* m_window{nullptr};
    void* m_context{nullptr};
    unsigned int m_vertexArray{0};
    bool m_imguiContext{false};
    bool m_imguiSdl{false};
    bool m_imguiOpenGL{false};
};

} // namespace bkf
