/*
 * Owns an SDL window with an OpenGL context, a vertex array object and a Dear ImGui debug UI. init
 * builds them in order, and the destructor tears them down in reverse, guarded by flags. pollEvent
 * drains SDL's queue and lets the debug UI see each event. It drops events the debug UI keeps and
 * returns the first remaining one of a known kind, converted to Event. Mouse presses are routed by
 * two bit masks recording which side holds each button, so each release follows its press. Most
 * other members forward to one SDL call on m_window. dpiScale is shared by all windows and set by
 * the latest init.
 */
#include <bkf/Event.h>
#include <bkf/SdlSystem.h>
#include <bkf/Window.h>

#include <GL/glew.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <iostream>
#include <stdexcept>
#include <string>

namespace bkf {

// The ratio of drawable pixels to window units; 1 until init runs.
float Window::dpiScale = 1.0f;

namespace {

Mouse::Button toMouseButton(Uint8 sdlButton)
{
    // SDL numbers its buttons from 1 (left, middle, right, then the extra buttons); ours from 0.
    return static_cast<Mouse::Button>(static_cast<Uint8>(sdlButton - 1));
}

/// The button's bit of SDL's button masks (none for a number outside them).
std::uint32_t buttonBit(Uint8 sdlButton)
{
    // SDL button 3 (right) becomes bit 1 << 2.
    return sdlButton >= 1 && sdlButton <= 32 ? 1u << (sdlButton - 1u) : 0u;
}

std::int32_t toControllerAxis(Uint8 axis)
{
    // An out-of-range axis reports as axis 0.
    return axis < SDL_CONTROLLER_AXIS_MAX ? axis : 0;
}

std::int32_t toControllerButton(Uint8 button)
{
    // A button past DPAD_RIGHT reports as button 0.
    return button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? button : 0;
}

void fillKey(const SDL_KeyboardEvent& sdl, Event::KeyEvent& key)
{
    key.windowId = sdl.windowID;
    key.keycode = sdl.keysym.sym;
    key.scancode = sdl.keysym.scancode;
    key.modifiers = sdl.keysym.mod;
    key.repeat = sdl.repeat != 0;
}

void fillMouseButton(const SDL_MouseButtonEvent& sdl, Event::MouseButtonEvent& button)
{
    button.windowId = sdl.windowID;
    button.mouseId = sdl.which;
    button.button = toMouseButton(sdl.button);
    button.x = sdl.x;
    button.y = sdl.y;
    button.clicks = sdl.clicks;
}

/// Fills `event` from `sdl`; false for an event of no known kind.
bool convertEvent(const SDL_Event& sdl, Event& event)
{
    switch (sdl.type)
    {
    case SDL_QUIT:
        event.type = EventType::Quit;
        return true;
    case SDL_DROPFILE:
        event.type = EventType::DropFile;
        event.drop.path = sdl.drop.file != nullptr ? sdl.drop.file : "";
        // SDL hands over the dropped string, so it is copied and then freed. The DROPTEXT case
        // frees its string too, although it produces no event.
        SDL_free(sdl.drop.file);
        return true;
    case SDL_DROPTEXT:
        SDL_free(sdl.drop.file);
        return false;
    case SDL_WINDOWEVENT:
        switch (sdl.window.event)
        {
        case SDL_WINDOWEVENT_RESIZED:
        // Both SDL resize kinds map to WindowResized, so one user resize can yield two events.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.type = EventType::WindowResized;
            event.resized = {sdl.window.windowID, sdl.window.data1, sdl.window.data2};
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            event.type = EventType::WindowClosed;
            event.closed = {sdl.window.windowID};
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
        event.type = EventType::KeyPressed;
        fillKey(sdl.key, event.key);
        return true;
    case SDL_KEYUP:
        event.type = EventType::KeyReleased;
        fillKey(sdl.key, event.key);
        return true;
    case SDL_MOUSEMOTION:
        event.type = EventType::MouseMoved;
        event.mouseMove = {sdl.motion.windowID, sdl.motion.x, sdl.motion.y};
        return true;
    case SDL_MOUSEBUTTONDOWN:
        event.type = EventType::MouseButtonPressed;
        fillMouseButton(sdl.button, event.mouseButton);
        return true;
    case SDL_MOUSEBUTTONUP:
        event.type = EventType::MouseButtonReleased;
        fillMouseButton(sdl.button, event.mouseButton);
        return true;
    case SDL_MOUSEWHEEL:
        event.type = EventType::MouseWheelScrolled;
        event.mouseWheel = {sdl.wheel.windowID, sdl.wheel.x, sdl.wheel.y};
        return true;
    case SDL_CONTROLLERAXISMOTION:
        event.type = EventType::GameControllerAxisMoved;
        event.controllerAxis = {sdl.caxis.which, toControllerAxis(sdl.caxis.axis), sdl.caxis.value};
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        event.type = EventType::GameControllerButtonPressed;
        event.controllerButton = {sdl.cbutton.which, toControllerButton(sdl.cbutton.button)};
        return true;
    case SDL_CONTROLLERBUTTONUP:
        event.type = EventType::GameControllerButtonReleased;
        event.controllerButton = {sdl.cbutton.which, toControllerButton(sdl.cbutton.button)};
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        event.type = EventType::GameControllerConnected;
        event.controllerDevice = {sdl.cdevice.which};
        // SDL reports a device index when a controller is added. Opening the controller is what
        // makes SDL send its axis and button events. A failure is logged, but the connect event is
        // still returned.
        if (SDL_GameControllerOpen(sdl.cdevice.which) == nullptr)
            std::cerr << "Could not open gamepad " << sdl.cdevice.which << ": " << SDL_GetError() << '\n';
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        event.type = EventType::GameControllerDisconnected;
        event.controllerDevice = {sdl.cdevice.which};
        // On removal SDL reports an instance id; the lookup finds nothing for a controller that
        // was never opened.
        if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(sdl.cdevice.which))
            SDL_GameControllerClose(controller);
        return true;
    default:
        return false;
    }
}

} // namespace

Window::Window() = default;

// Every step is guarded, so a partly failed init is still cleaned up. The context is made current
// first, because deleting the vertex array acts on the current context.
Window::~Window()
{
    if (m_imguiOpenGL)
        ImGui_ImplOpenGL3_Shutdown();
    if (m_imguiSdl)
        ImGui_ImplSDL2_Shutdown();
    if (m_imguiContext)
        ImGui::DestroyContext();
    if (m_context != nullptr)
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        if (m_vertexArray != 0)
        {
            glBindVertexArray(0);
            glDeleteVertexArrays(1, &m_vertexArray);
        }
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window != nullptr)
        SDL_DestroyWindow(m_window);
    // Runs last, after every SDL object this window made is gone.
    priv::SdlSystem::quit();
}

// Order matters: GL attributes before the window, and a current context before GLEW or any GL
// call. Window or context failure throws std::runtime_error, and the destructor frees whatever was
// already made.
void Window::init(const WindowConfig& config)
{
    priv::SdlSystem::ensureInit();

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // ALLOW_HIGHDPI lets the drawable size differ from the window size, which dpiScale measures
    // below.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // init uses exclusive fullscreen, while setFullscreen uses desktop fullscreen.
    if (config.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    m_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.size.x,
                                config.size.y, flags);
    if (m_window == nullptr)
        throw std::runtime_error(std::string("Error when creating SDL Window (error=") + SDL_GetError() + ")");

    m_context = SDL_GL_CreateContext(m_window);
    if (m_context == nullptr)
        throw std::runtime_error(std::string("Error when creating GL context (error=") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(m_window, m_context);
    SDL_GL_SetSwapInterval(config.verticalSync ? 1 : 0);

    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    // An 800-unit-wide window with a 1600-pixel drawable gives 2.0. Only the width is used.
    dpiScale = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);

    if (glGetError() != GL_NO_ERROR)
        throw std::runtime_error(std::string("Error when initializing OpenGL ") + SDL_GetError());

    // Makes GLEW load entry points even when its extension list misses them, which a core profile
    // needs.
    glewExperimental = GL_TRUE;
    const GLenum glewResult = glewInit();
    // GLEW built for GLX loads every GL function first and only then looks for a GLX display; a
    // context that SDL made through EGL (its Wayland, KMSDRM and off-screen drivers) has none, and
    // GLEW reports that although the context is fully usable.
    if (glewResult != GLEW_OK && glewResult != GLEW_ERROR_NO_GLX_DISPLAY)
        throw std::runtime_error(std::string("Error when initializing glew ") +
                                 reinterpret_cast<const char*>(glewGetErrorString(glewResult)));
    // GLEW may trip over a core profile while probing; that error says nothing about the context.
    glGetError();

    // The renderer uses a core profile, which draws only with a bound vertex array object.
    glGenVertexArrays(1, &m_vertexArray);
    // Stays bound for the window's lifetime.
    glBindVertexArray(m_vertexArray);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Each flag records a finished step, for the destructor.
    m_imguiContext = true;
    ImGui::StyleColorsDark();
    m_imguiSdl = ImGui_ImplSDL2_InitForOpenGL(m_window, m_context);
    // The GLSL version string for ImGui's OpenGL backend shaders.
    m_imguiOpenGL = ImGui_ImplOpenGL3_Init("#version 130");
}

// Returns at most one event per call, so callers loop until false. Events of unknown kinds and
// those kept by the debug UI are consumed along the way.
bool Window::pollEvent(Event& event)
{
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0)
    {
        if (m_imguiSdl)
        {
            // When take returns true the backend does not see the event here; the routing decision
            // below runs either way.
            if (!m_debugUiInput.take(sdl))
                ImGui_ImplSDL2_ProcessEvent(&sdl);
            if (isTakenByDebugUi(sdl))
                continue;
        }
        // SDL's millisecond timestamp passes through float into TimeSpan::milliseconds.
        event.time = TimeSpan::milliseconds(static_cast<float>(sdl.common.timestamp));
        if (convertEvent(sdl, event))
            return true;
    }
    return false;
}

void Window::newDebugUiFrame()
{
    // The backend frame must start before m_debugUiInput feeds ImGui's IO.
    ImGui_ImplSDL2_NewFrame();
    m_debugUiInput.feed(ImGui::GetIO());
}

// Keys and text go to the debug UI while it wants text, motion and wheel while it wants the mouse.
// Presses are decided by debugUiTakesPress and recorded for their release.
bool Window::isTakenByDebugUi(const SDL_Event& sdl)
{
    const ImGuiIO& io = ImGui::GetIO();
    switch (sdl.type)
    {
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        return io.WantTextInput;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_MOUSEBUTTONDOWN:
    {
        const std::uint32_t bit = buttonBit(sdl.button.button);
        const bool taken = debugUiTakesPress(sdl.button.x, sdl.button.y);
        (taken ? m_debugUiButtons : m_programButtons) |= bit;
        return taken;
    }
    case SDL_MOUSEBUTTONUP:
    {
        // a release goes where its press went
        const std::uint32_t bit = buttonBit(sdl.button.button);
        const bool taken = (m_debugUiButtons & bit) != 0;
        // Both masks are cleared, so the button belongs to neither side until pressed again.
        m_debugUiButtons &= ~bit;
        m_programButtons &= ~bit;
        return taken;
    }
    default:
        // a key's release ends what its press began in the program, and window, quit and drop
        // events are always the program's
        return false;
    }
}

// Decides from last frame's window geometry, because the press arrives before the next frame is
// built. If the program holds the right button, a left press over an ImGui window still goes to
// the program.
bool Window::debugUiTakesPress(int x, int y) const
{
    // While one side holds a button, the other press goes to the same side.
    if (m_programButtons != 0)
        return false;
    if (m_debugUiButtons != 0)
        return true;
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    // An open popup takes every click (one outside it closes it).
    if (!context.OpenPopupStack.empty())
        return true;
    // The windows as the last frame drew them, each with the margin in which it counts as hovered.
    const ImVec2 point(static_cast<float>(x), static_cast<float>(y));
    for (const ImGuiWindow* pWindow : context.Windows)
    {
        // Inactive, hidden and input-ignoring windows cannot take the press.
        if (!pWindow->Active || pWindow->Hidden || (pWindow->Flags & ImGuiWindowFlags_NoMouseInputs) != 0)
            continue;
        ImRect area = pWindow->OuterRectClipped;
        // Resizable top-level windows get the wider hover padding for their resize borders; the
        // rest get the touch padding.
        const bool resizable = (pWindow->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoResize |
                                                  ImGuiWindowFlags_AlwaysAutoResize)) == 0;
        area.Expand(resizable ? context.WindowsHoverPadding : context.Style.TouchExtraPadding);
        if (area.Contains(point))
            return true;
    }
    return false;
}

void Window::display()
{
    // Presents the drawn frame; with a swap interval of 1 it waits for the display refresh.
    SDL_GL_SwapWindow(m_window);
}

// Switches context only when needed, then binds the default framebuffer so drawing goes to this
// window.
void Window::activate()
{
    if (SDL_GL_GetCurrentContext() != m_context)
        SDL_GL_MakeCurrent(m_window, m_context);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

glm::ivec2 Window::getFramebufferSize() const
{
    glm::ivec2 size{0, 0};
    // In drawable pixels, which exceed window units when dpiScale is above 1.
    SDL_GL_GetDrawableSize(m_window, &size.x, &size.y);
    return size;
}

glm::ivec2 Window::getSize() const
{
    // Reports pixels, not SDL window units.
    return getFramebufferSize();
}

void Window::setVerticalSyncEnabled(bool enabled)
{
    SDL_GL_SetSwapInterval(enabled ? 1 : 0);
}

bool Window::isVerticalSyncEnabled() const
{
    return SDL_GL_GetSwapInterval() != 0;
}

void Window::setTitle(const std::string& title)
{
    SDL_SetWindowTitle(m_window, title.c_str());
}

std::string Window::getTitle() const
{
    const char* title = SDL_GetWindowTitle(m_window);
    return title != nullptr ? title : "";
}

void Window::setFullscreen(bool fullscreen)
{
    // Desktop fullscreen keeps the desktop resolution.
    SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::isFullscreen() const
{
    // The DESKTOP mask includes the plain fullscreen bit, so the exclusive fullscreen set by init
    // also reads as true.
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setWindowResizable(bool resizable)
{
    SDL_SetWindowResizable(m_window, resizable ? SDL_TRUE : SDL_FALSE);
}

bool Window::isWindowResizable() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_RESIZABLE) != 0;
}

void Window::setSize(const glm::ivec2& size)
{
    // Scales by dpiScale: 400 with dpiScale 2 asks SDL for 800.
    SDL_SetWindowSize(m_window, static_cast<int>(static_cast<float>(size.x) * dpiScale),
                      static_cast<int>(static_cast<float>(size.y) * dpiScale));
}

glm::ivec2 Window::getPosition() const
{
    glm::ivec2 position{0, 0};
    SDL_GetWindowPosition(m_window, &position.x, &position.y);
    return position;
}

void Window::setPosition(const glm::ivec2& position)
{
    SDL_SetWindowPosition(m_window, position.x, position.y);
}

float Window::getBrightness() const
{
    return SDL_GetWindowBrightness(m_window);
}

void Window::setBrightness(float brightness)
{
    SDL_SetWindowBrightness(m_window, brightness);
}

bool Window::isMinimized() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::minimize()
{
    SDL_MinimizeWindow(m_window);
}

bool Window::isMaximized() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void Window::maximize()
{
    SDL_MaximizeWindow(m_window);
}

void Window::restore()
{
    SDL_RestoreWindow(m_window);
}

bool Window::isVisible() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
}

void Window::setVisible(bool visible)
{
    if (visible)
        SDL_ShowWindow(m_window);
    else
        SDL_HideWindow(m_window);
}

bool Window::isDecorated() const
{
    // Decorated means the borderless flag is clear.
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_BORDERLESS) == 0;
}

void Window::setDecorated(bool decorated)
{
    SDL_SetWindowBordered(m_window, decorated ? SDL_TRUE : SDL_FALSE);
}

void Window::setMouseCursorVisible(bool visible)
{
    // SDL cursor visibility is global, not per window.
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool Window::isMouseCursorVisible() const
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void Window::setMouseCursorGrabbed(bool grabbed)
{
    SDL_SetWindowGrab(m_window, grabbed ? SDL_TRUE : SDL_FALSE);
}

bool Window::isMouseCursorGrabbed() const
{
    return SDL_GetWindowGrab(m_window) == SDL_TRUE;
}

void Window::setMouseCursor(const Cursor& cursor)
{
    // A cursor with a null handle is ignored, and the current cursor stays.
    if (cursor.getHandle() != nullptr)
        SDL_SetCursor(cursor.getHandle());
}

Cursor Window::getMouseCursor() const
{
    return Cursor(SDL_GetCursor());
}

} // namespace bkf
