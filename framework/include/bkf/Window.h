#pragma once

#include <bkf/Cursor.h>
#include <bkf/DebugUiInput.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

struct SDL_Window;
union SDL_Event;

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

    /// Takes the next SDL event for the program; true when `event` was filled, false once the queue is
    /// empty. Every event goes to the debug UI first; the mouse and keyboard events it takes, and events
    /// of no known kind, are passed over. The debug UI takes a key press or typed text while it wants
    /// text input, mouse moves and wheels while it wants the mouse, and a button press that lands on one
    /// of its windows or popups (decided for that press, where it lands), together with its release.
    /// Key releases, window, quit and drop events always reach the program.
    bool pollEvent(Event& event);
    /// Starts the debug UI's frame on the SDL side (the back end's frame start) and hands it the keys,
    /// mouse buttons and typed text that the events brought since, each change in a frame of its own,
    /// so that a key or button pressed and released between two frames is still seen down and up.
    void newDebugUiFrame();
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
    /// Whether the debug UI keeps the event to itself.
    bool isTakenByDebugUi(const SDL_Event& sdl);
    /// Whether a button press at that window position is the debug UI's.
    bool debugUiTakesPress(int x, int y) const;

    SDL_Window* m_window{nullptr};
    void* m_context{nullptr};
    unsigned int m_vertexArray{0};
    bool m_imguiContext{false};
    bool m_imguiSdl{false};
    bool m_imguiOpenGL{false};
    /// The buttons (SDL_BUTTON masks) held since a press that the debug UI took, or the program got.
    std::uint32_t m_debugUiButtons{0};
    std::uint32_t m_programButtons{0};
    /// The debug UI's keys, buttons and text waiting for the frames that show them.
    priv::DebugUiInput m_debugUiInput;
};

} // namespace bkf
