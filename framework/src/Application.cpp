/*
 * Drives an application's lifetime on SDL: `run` calls `onInit`, creates the render target on the
 * window, then loops with fixed 17 ms update steps and one render per pass until `onQuit` sets
 * `m_done`. Time comes from an injectable clock and wait, falling back to `StopWatch` and
 * `SDL_Delay`, so the loop can be driven without real time. The virtual hooks have small defaults;
 * `onRender` draws only the debug UI frame. Helpers in `priv` turn message box types and button
 * lists into SDL flags.
 */
#include <bkf/Application.h>
#include <bkf/Event.h>
#include <bkf/RenderWindow.h>
#include <bkf/SdlSystem.h>
#include <bkf/StopWatch.h>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

namespace bkf {

namespace {

/// The fixed update step: 17 ms (about 58.8 steps per second).
constexpr TimeSpan TimePerFrame{170000};

SDL_Window* nativeWindow(Window* window)
{
    return window != nullptr ? window->getNativeHandle() : nullptr;
}

} // namespace

namespace priv {

// Unknown types map to 0, so SDL shows the box without a type flag.
std::uint32_t toMessageBoxFlags(MessageBoxType type)
{
    switch (type)
    {
    case MessageBoxType::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxType::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxType::Information: return SDL_MESSAGEBOX_INFORMATION;
    default: return 0;
    }
}

// Button ids are positions from 0; for {"Yes","No"}, 0, 1, Yes gets the return-key flag and No the
// escape-key flag. A button named by both defaults gets only the return-key flag.
std::vector<MessageBoxButton> makeMessageBoxButtons(std::initializer_list<std::string> texts, int returnKeyDefault,
                                                    int escapeKeyDefault)
{
    std::vector<MessageBoxButton> buttons;
    buttons.reserve(texts.size());
    int id = 0;
    for (const std::string& text : texts)
    {
        std::uint32_t flags = 0;
        if (id == returnKeyDefault)
            flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        else if (id == escapeKeyDefault)
            flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({id, flags, text});
        ++id;
    }
    return buttons;
}

} // namespace priv

Application::Application() = default;

// Members go in reverse order: the render target, then the audio system, then the window.
Application::~Application() = default;

void Application::run()
{
    onInit();
    // The render target is made only after `onInit`, sized from the framebuffer of the window it
    // set up.
    auto renderWindow = std::make_unique<RenderWindow>(m_window.getFramebufferSize());
    renderWindow->setWindow(&m_window);
    m_renderTarget = std::move(renderWindow);
    // Events are taken once before the loop, so a quit during init ends `run` before any step or
    // frame.
    processEvents();

    TimeSpan fpsStart = now();
    TimeSpan frameStart = fpsStart;
    TimeSpan accumulator = TimeSpan::Zero;
    int frameCounter = 0;
    bool firstFrame = true;
    if (m_done)
        return;

    for (;;)
    {
        for (;;)
        {
            const TimeSpan frameNow = now();
            accumulator += frameNow - frameStart;
            frameStart = frameNow;
            // The first frame comes before any step. After it, a pass that owes no step waits for the
            // next one instead of drawing the same state again: without vertical sync the loop would
            // otherwise draw as fast as it can.
            if (firstFrame || accumulator > TimePerFrame)
                break;
            // The extra tick makes the accumulator end strictly above one step, as the test above
            // needs.
            sleepFor(TimePerFrame - accumulator + TimeSpan(1));
        }
        firstFrame = false;

        // Every step owed by this pass runs, also after a quit request.
        while (accumulator > TimePerFrame)
        {
            accumulator -= TimePerFrame;
            processEvents();
            onUpdate(TimePerFrame);
        }

        const TimeSpan fpsElapsed = now() - fpsStart;
        if (fpsElapsed.getTicks() >= TimeSpan::TicksPerSecond)
        {
            // Frames divided by elapsed seconds, with ticks counted in units of 1e-7 s.
            m_framesPerSecond = static_cast<float>(frameCounter) / (static_cast<float>(fpsElapsed.getTicks()) * 1e-7f);
            fpsStart = now();
            frameCounter = 1;
        }
        else
        {
            ++frameCounter;
        }

        // Rendering happens once per pass, after all owed steps; a quit seen during the steps
        // still gets this last frame.
        onRender(*m_renderTarget);
        if (m_done)
            return;
    }
}

void Application::processEvents()
{
    Event event;
    while (m_window.pollEvent(event))
    {
        // Quit events go to `onQuit` instead of `onEvent`.
        if (event.type == EventType::Quit)
            onQuit();
        else
            onEvent(event);
    }
}

void Application::quit()
{
    // Routed through the virtual `onQuit`, so an override sees programmatic quits as well.
    onQuit();
}

void Application::setClock(Clock clock, Wait wait)
{
    // An empty clock or wait makes `now` or `sleepFor` use the default.
    m_clock = std::move(clock);
    m_wait = std::move(wait);
}

TimeSpan Application::now() const
{
    return m_clock ? m_clock() : StopWatch::now();
}

void Application::sleepFor(TimeSpan duration) const
{
    if (m_wait)
    {
        m_wait(duration);
        return;
    }
    // SDL's clock counts whole milliseconds: round up, so that the step is due when the wait ends.
    const std::int64_t milliseconds =
        (duration.getTicks() + TimeSpan::TicksPerMillisecond - 1) / TimeSpan::TicksPerMillisecond;
    // A wait of 5.3 ms becomes a 6 ms delay.
    SDL_Delay(static_cast<std::uint32_t>(milliseconds));
}

void Application::onInit()
{
    m_window.init(WindowConfig{});
}

void Application::onQuit()
{
    m_done = true;
}

void Application::onUpdate(const TimeSpan&) {}

void Application::onRender(RenderTarget&)
{
    // The order matters: backend and window frames start before `ImGui::NewFrame`, and
    // `onImGuiRender` builds the UI between it and `ImGui::Render`.
    ImGui_ImplOpenGL3_NewFrame();
    m_window.newDebugUiFrame();
    ::ImGui::NewFrame();
    onImGuiRender();
    ::ImGui::Render();
    // The debug UI belongs on the window, whatever framebuffer the frame's drawing left bound.
    m_window.activate();
    ImGui_ImplOpenGL3_RenderDrawData(::ImGui::GetDrawData());
    ++m_renderedFrameCount;
    m_window.display();
}

void Application::onImGuiRender() {}

void Application::onEvent(Event&) {}

void Application::showMessageBox(const std::string& title, const std::string& message, MessageBoxType type,
                                 Window* window)
{
    // A null window shows the box without a parent.
    SDL_ShowSimpleMessageBox(priv::toMessageBoxFlags(type), title.c_str(), message.c_str(), nativeWindow(window));
}

int Application::showMessageBox(const std::string& title, const std::string& message, MessageBoxType type,
                                std::initializer_list<std::string> buttons, int returnKeyDefault,
                                int escapeKeyDefault, Window* window)
{
    // `sdlButtons` point into these strings, so `content` must live until the dialog returns.
    const std::vector<priv::MessageBoxButton> content =
        priv::makeMessageBoxButtons(buttons, returnKeyDefault, escapeKeyDefault);
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    sdlButtons.reserve(content.size());
    for (const priv::MessageBoxButton& button : content)
        sdlButtons.push_back({button.flags, button.id, button.text.c_str()});

    const SDL_MessageBoxData data{priv::toMessageBoxFlags(type),
                                  nativeWindow(window),
                                  title.c_str(),
                                  message.c_str(),
                                  static_cast<int>(sdlButtons.size()),
                                  sdlButtons.data(),
                                  nullptr};
    int pressed = -1;
    // The id of the button pressed, or -1 when SDL fails to show the box.
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return -1;
    return pressed;
}

VideoDisplayIterator Application::getVideoDisplays()
{
    // SDL must be initialised before displays can be listed; iteration starts at display 0.
    priv::SdlSystem::ensureInit();
    return VideoDisplayIterator(0);
}

} // namespace bkf
